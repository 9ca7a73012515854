// The dictionary: a GB text file and an encoded UTF-16 file holding the same
// lines. Every line is kept as an entry and filed under the character whose
// GB code begins it.
#pragma once

#include "contains_index.h"
#include "tables.h"

#include <QByteArray>
#include <QString>
#include <memory>
#include <optional>
#include <vector>

struct CedictLoad {
    std::unique_ptr<CedictEntryTable> entries;
    std::unique_ptr<GbCedictTable> filed;
    int lines = 0;          // data lines kept
    int leftOut = 0;        // data lines beyond the table's capacity
    QString lastGlyph;      // glyph of the last line that found its character
    // The lines whose GB text, converted to wide text, differs from their
    // wide copy: (line, converted text).
    std::vector<std::pair<int, QString>> gbWideDiffs;
    std::optional<ContainsIndex> contains; // built over `entries`
};

// The GB key of a dictionary line: the first two bytes, in upper-case hex,
// of the trimmed text before the first "[". Empty when there is none.
QString gbKey(const QByteArray &gbLine);

// Both files read and checked, each line's key found, but nothing filed:
// this part touches no shared table and may run on any thread.
struct CedictLines {
    CedictLoad load; // without `filed` and `lastGlyph`
    // The lines of each key (the value of its two bytes), joined in file
    // order by "<<<<", with the last of them.
    struct Joined {
        QByteArray explain;
        QString explainWS;
        int lastLine = 0;
    };
    std::vector<int> joinedAt; // [key]: index into joined, or -1
    std::vector<Joined> joined;
};
// `room`, when given, is filled instead of a fresh table. Throws DataError
// naming the file on any failure.
CedictLines readCedictLines(const QString &gbPath, const QString &ucsPath,
                            std::unique_ptr<CedictEntryTable> room = nullptr);
// Files the lines under the rows of the loaded gbDatabase.
CedictLoad fileCedictLines(CedictLines &&read);

// Reads both files into a fresh load and files the lines under the rows of
// the loaded gbDatabase. Throws DataError naming the file on any failure.
CedictLoad readCedict(const QString &gbPath, const QString &ucsPath);

// Writes the GB text of every entry slot, one line each; the old file stays
// when the write fails (DataError).
void writeCedictDump(const CedictEntryTable &entries, const QString &path);
// The same in two steps: the bytes of the dump, then the write, which is
// skipped when the file holds them already (`alreadyThere`: known to).
QByteArray cedictDumpBytes(const CedictEntryTable &entries);
// The texts the dump is made of, taken from a table that is about to be
// handed over: the dump can then be made from them on another thread.
std::vector<QByteArray> cedictDumpTexts(const CedictEntryTable &entries);
QByteArray cedictDumpBytes(const std::vector<QByteArray> &texts);
void writeCedictDump(const QByteArray &bytes, const QString &path, bool alreadyThere = false);
// Whether the file is there and holds exactly these bytes.
bool fileHolds(const QString &path, const QByteArray &bytes);

// Puts a load in place and rebuilds the index of lines by character. The
// tables it replaces are kept as room for the next load.
void commitCedict(CedictLoad &&load);
