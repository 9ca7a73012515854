// For every character, the dictionary lines in which it first stands after
// the line's first position, in file order. Built once per dictionary load so
// that showing a character need not scan every line; answers exactly as a
// scan of cedictEntries with the same test would.
#pragma once

#include "tables.h"

#include <QString>
#include <QStringView>
#include <utility>
#include <vector>

enum class LineText {
    Bytes, // the GB text of the line, converted to wide text
    Wide,  // the wide copy of the line
};

// Compressed lists: the lines of character c are lines[offsets[c] .. offsets[c + 1]).
struct CharLines {
    std::vector<int> offsets;
    std::vector<int> lines;
};
struct ContainsIndex {
    CharLines wide, bytes;
    bool bytesSameAsWide = true;
};
// Builds both indexes over a table of lines not yet in place, on any thread.
ContainsIndex buildContainsIndex(const CedictEntryTable &entries,
                                 const std::vector<std::pair<int, QString>> &gbWideDiffs);
// Puts an index built over the lines now in cedictEntries in place.
void installContainsIndex(ContainsIndex &&index);

// Builds both indexes over cedictEntries. `gbWideDiffs` lists the lines whose
// converted GB text differs from their wide copy, with that text.
void rebuildContainsIndex(const std::vector<std::pair<int, QString>> &gbWideDiffs);
// The same, converting the GB text of every line itself.
void rebuildContainsIndex();

// Entry numbers (ascending) of the lines whose `text` first holds `needle`
// after position 1; at most `limit` of them.
std::vector<int> entriesContaining(LineText text, QStringView needle, int limit);
