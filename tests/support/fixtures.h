// Data files written by the tests themselves, in a temporary working folder.
#pragma once

#include "errors.h"
#include "tables.h"

#include <QByteArray>
#include <QMap>
#include <QMessageBox>
#include <QStringList>
#include <QTemporaryDir>
#include <QVariant>
#include <map>
#include <string>
#include <vector>

// The bytes of a UTF-16 data file: two leading bytes, then each line with its
// units stored plain or encoded, ended by 0D 00 0A 00.
QByteArray dataFileBytes(const QStringList &lines, bool encoded = true);

// A database line: sixteen fields joined by "##".
QString databaseLine(const gbDBrec &r);

// Records for the first `count` GB2312 hanzi in GB order, each with its real
// code, glyph and code point, and made-up readings; returned in Unicode order
// as the database file holds them.
std::vector<gbDBrec> syntheticRows(int count = kGbChars);

// The index lines "k:CODE:row:row" for rows in Unicode order.
QByteArray sortIndexFor(const std::vector<gbDBrec> &rows);

// The bytes of a word table (table/words.dat) holding these entries, with
// its indexes, as the generator writes it. Entries are sorted as the file
// keeps them (by simplified headword, stable).
struct WordEntry;
QByteArray wordTableBytes(std::vector<WordEntry> entries);

// The bytes of a segmentation word list (table/segwords.dat) of these words
// and counts, laid out as the generator lays it out: breadth first, each
// node's children in code point order.
QByteArray segWordsBytes(const std::map<std::u32string, quint32> &words, quint64 total);

// A temporary working folder with a table/ and chid/ folder; the process
// works in it while the object lives.
class Workdir {
public:
    Workdir();
    ~Workdir();
    QString path(const QString &relative) const;
    void write(const QString &relative, const QByteArray &bytes) const;
    // Database file (encoded) and index for rows.
    void writeDatabase(const std::vector<gbDBrec> &rows) const;
    // Both dictionary files: a title line, then the lines.
    void writeDictionary(const QStringList &lines) const;

private:
    QTemporaryDir m_dir;
    QTemporaryDir m_settings; // the user's settings, apart from the files the tests compare
    QString m_previous;
};

// A digest of every global table and index the loaders fill, for telling
// whether anything changed.
QByteArray tablesDigest();

// The files below a folder, by relative path, with a digest of each.
QMap<QString, QByteArray> filesUnder(const QString &folder);

// A small file system of its own (a tmpfs of `options`, e.g. "size=256k")
// on a folder, when the tests may mount one (as root with the right to);
// nothing otherwise.
class SmallDisk {
public:
    SmallDisk(const QString &dir, const char *options);
    ~SmallDisk();
    SmallDisk(const SmallDisk &) = delete;
    SmallDisk &operator=(const SmallDisk &) = delete;
    bool mounted() const { return m_mounted; }
    bool makeReadOnly();
    // Takes every free byte, with a file of the given name.
    bool fill(const QString &filler);

private:
    QByteArray m_dir;
    const char *m_options;
    bool m_mounted;
};

// Where no small disk can be mounted, a limit on the size of the files this
// process writes stands in for a full one (for as long as it lives).
class FileSizeLimit {
public:
    explicit FileSizeLimit(qint64 bytes);
    ~FileSizeLimit();
    FileSizeLimit(const FileSizeLimit &) = delete;
    FileSizeLimit &operator=(const FileSizeLimit &) = delete;
    bool set() const { return m_set; }

private:
    qint64 m_before[2];
    void (*m_handler)(int);
    bool m_set;
};

// Runs statements on an SQLite file through a connection of its own, as
// another program (or an older Tavrel) writes it; each must succeed.
void runSql(const QString &path, const QStringList &statements);
// The first value of a query on an SQLite file, through a connection of
// its own; null when it cannot be opened or gives nothing.
QVariant sqlValue(const QString &path, const QString &sql);

// Clears every global table, as at program start.
void resetTables();

// Answers every message box that opens, remembering its text.
class MessageBoxCatcher : public QObject {
public:
    MessageBoxCatcher();
    QStringList texts;

private:
    void timerEvent(QTimerEvent *) override;
};

class QuizPad;
// Drags the mouse along the points (in the stroke data's box) over the
// writing quiz's pad, as a learner writes one stroke.
void drawOnPad(QuizPad *pad, const QList<QPointF> &boxPoints);

// Answers the next message box with one of its buttons, keeping its text.
void answerNextBox(QMessageBox::StandardButton button, QString *text);

// The text of the DataError f throws, or "" when it throws none.
template <typename F>
QString errorOf(F &&f)
{
    try {
        f();
    } catch (const DataError &e) {
        return e.message();
    }
    return {};
}
