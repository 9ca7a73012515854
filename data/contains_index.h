// For every character, the dictionary lines in which it first stands after
// the line's first position, in file order. Built once per dictionary load so
// that showing a character need not scan every line; answers exactly as a
// scan of cedictEntries with the same test would.
#pragma once

#include <QString>
#include <QStringView>
#include <utility>
#include <vector>

enum class LineText {
    Bytes, // the GB text of the line, converted to wide text
    Wide,  // the wide copy of the line
};

// Builds both indexes over cedictEntries. `gbWideDiffs` lists the lines whose
// converted GB text differs from their wide copy, with that text.
void rebuildContainsIndex(const std::vector<std::pair<int, QString>> &gbWideDiffs);
// The same, converting the GB text of every line itself.
void rebuildContainsIndex();

// Entry numbers (ascending) of the lines whose `text` first holds `needle`
// after position 1; at most `limit` of them.
std::vector<int> entriesContaining(LineText text, QStringView needle, int limit);
