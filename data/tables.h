// The character tables shared by the whole program. Every table has a fixed
// capacity and is indexed from 1 (element 0 exists but is unused), except
// fcIndex, entryList and entryListWS, whose element 0 has a meaning of its own.
#pragma once

#include <QByteArray>
#include <QString>
#include <array>
#include <cstdint>

inline constexpr int kGbChars = 6763;          // hanzi of GB2312 level 1 and 2
inline constexpr int kCedictCapacity = 31993;  // dictionary lines
inline constexpr int kFcCapacity = 1500;       // four-corner hits kept
inline constexpr int kEntryListCapacity = 800; // lines of one entry list

// The sixteen properties of one hanzi, in the order of a database line.
struct gbDBrec {
    QString gbcode;         // "B0A1": GB2312 lead and trail byte in upper-case hex
    QString intuni;         // code point as four hex digits
    QString utf8uni;
    QString big5code;
    QString gbcoord;
    QString cangjie;
    QString english;
    QString fourcorner;
    QString totalstrokes;
    QString indonesian;
    QString wubi;           // codes joined by "-"
    QString py;             // readings joined by "-"
    QString equbig5code;
    QString equbig5intuni;
    QString gbUCGlyph;      // the character itself, one code unit
    QString equbig5UCglpyh; // its traditional form
};

// The dictionary lines filed under one hanzi, joined by "<<<<".
struct gbCedictRec {
    QString gbcode;
    QString gbUCGlyph;
    QByteArray explain; // GB text
    QString explainWS;  // the same lines as wide text
};

struct CedictEntryRec {
    QByteArray entrystr; // the line as GB bytes
    QString entryWS;     // the same line as wide text
};

struct FCRec {
    QString fourcorner;
    QString entryWS; // the glyph of the hit
};

struct gbSortRec {
    QString gbcode;
    int posGBDB = 0;
    int posCedict = 0;
};

using GbDatabaseTable = std::array<gbDBrec, kGbChars + 1>;
using GbCedictTable = std::array<gbCedictRec, kGbChars + 1>;
using CedictEntryTable = std::array<CedictEntryRec, kCedictCapacity + 1>;
using GbSortTable = std::array<gbSortRec, kGbChars + 1>;
using FcIndexTable = std::array<FCRec, kFcCapacity + 1>;
using EntryList = std::array<QByteArray, kEntryListCapacity + 1>;
using EntryListWS = std::array<QString, kEntryListCapacity + 1>;

extern GbDatabaseTable gbDatabase;   // Unicode order, row 1 is U+4E00
extern GbCedictTable gbCedictTable;  // row r belongs to gbDatabase row r
extern CedictEntryTable cedictEntries;
extern GbSortTable gbSortTable;      // GB2312 order, position 1 is B0A1
extern FcIndexTable fcIndex;
extern EntryList entryList;          // [0]: line count as decimal text
extern EntryListWS entryListWS;

extern int gbIdx;        // current position in GB2312 order
extern int dbIdx;        // current row of gbDatabase
extern int memoPage;     // 0-based page of entryListWS shown in the memo
extern int memoPageSize;
extern bool memoChanged; // the enlarged view copies the memo when set
extern int entryCount;
extern int foundCount;
extern std::uint8_t searchMode;
extern QString gridCode;
extern QByteArray lastGridPage;
extern QString dbHeaderLine;

// Puts every memory page of the big tables in place, without writing a
// byte, so that filling them costs no page faults; start-up has a reading
// thread do it while the window is built.
void touchTables();

// dbIdx must stay a valid row even when the sort table holds 0 or too much.
inline int clampRow(int row)
{
    return row > kGbChars ? kGbChars : (row < 1 ? 1 : row);
}
