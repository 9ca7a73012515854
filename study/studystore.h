// The study list's database: one SQLite file (through Qt's QSQLITE driver)
// that several Tavrel processes may use at once. It is opened on first use
// and created only when something is added. WAL journal, a busy timeout,
// a schema version (PRAGMA user_version) with migrations, and every change
// in one transaction: a process killed at any moment loses nothing it
// reported done. A file that is not Tavrel's study list (by its id and its
// tables), or a damaged one, is refused with a message naming it and is
// never written to. Where nothing can be written beside it (a read-only
// folder, a full disk) it is read as it is, its log included, and a change
// says why it cannot be made.
#pragma once

#include "studyitem.h"

#include <QString>
#include <QStringList>
#include <memory>
#include <optional>
#include <vector>

class QSqlDatabase;
class QSqlError;
class QSqlQuery;
class QTemporaryDir;

// $XDG_DATA_HOME/tavrel/study.sqlite (normally ~/.local/share/tavrel/).
QString defaultStudyPath();

// How long an operation waits for another process's change to end before
// it gives up (default 5000 ms).
void setStudyBusyTimeout(int ms);
int studyBusyTimeout();

// New items introduced (first graded) per day.
inline constexpr int kNewPerDay = 20;

struct StudyCounts {
    int items = 0;
    int dueReviews = 0;      // graded before, due now
    int newItems = 0;        // never graded
    int introducedToday = 0; // first graded since the start of today
    // What a review session holds now: the due reviews and today's share
    // of new items.
    int due() const;
};

class StudyStore {
public:
    explicit StudyStore(QString path = defaultStudyPath());
    ~StudyStore();
    StudyStore(const StudyStore &) = delete;
    StudyStore &operator=(const StudyStore &) = delete;

    const QString &path() const { return m_path; }

    // Everything below throws DataError, naming the file, when the file is
    // refused, locked past the timeout, or cannot be written (then nothing
    // of that call was changed). Reading a list whose file does not exist
    // yet gives an empty list and creates nothing.

    // Adds the items whose text is not in the list yet, in one
    // transaction; says for each whether it was added. Their schedule is
    // ignored: they start new.
    std::vector<bool> add(const std::vector<StudyItem> &items, std::int64_t now);
    // Removes, in one transaction; says for each text whether it was there.
    std::vector<bool> remove(const QStringList &texts);
    // Grades an item at a time no earlier than its last review and returns
    // it as it is now. Throws DataError when it is not in the list or the
    // time is before its last review.
    StudyItem grade(const QString &text, fsrs::Grade grade, std::int64_t at);

    std::optional<StudyItem> find(const QString &text);
    // In the order they come up: graded items by due time, then new items
    // in the order they were added.
    std::vector<StudyItem> items();
    StudyCounts counts(std::int64_t now, std::int64_t startOfToday);
    // The item to review now: the due review with the earliest due time,
    // else the first new item while today's share lasts.
    std::optional<StudyItem> next(std::int64_t now, std::int64_t startOfToday);

private:
    class Transaction;
    enum class Need { Read, Write };
    // Opens and checks the file; false when it does not exist and only a
    // read was asked for.
    bool open(Need need);
    void setSource(QSqlDatabase &db);
    QString copyWithLog();
    void close();
    void checkIntegrity();
    void checkSchema(int version);
    void prepareSchema();
    [[noreturn]] void refuseForeign();
    [[noreturn]] void refuse(const QString &message);
    [[noreturn]] void fail(const QString &doing, const QSqlError &error);
    QSqlQuery query() const;
    void prepare(QSqlQuery &q, const QString &sql);
    void exec(QSqlQuery &q, const QString &doing);

    QString m_path;
    QString m_connection;
    QString m_refused; // once set, every operation fails with it
    bool m_open = false;
    bool m_checked = false; // integrity checked before the first write
    QString m_noLogs; // why the list is read without its log and index, if it is
    std::unique_ptr<QTemporaryDir> m_copy; // the list and its log, copied to be read
};
