// The lookups of the command line: plain scans over gbDatabase that return
// the matching rows in row order.
#pragma once

#include <QString>
#include <vector>

// Rows with a reading that is the syllable plus one tone character, or the
// syllable itself. ASCII letters compare without regard to case.
std::vector<int> pinyinRows(const QString &syllable);

// Rows with a wubi code that begins with the letters (lower-cased first).
std::vector<int> wubiRows(const QString &letters);

// The four-position pattern of a typed text: trimmed, cut to four, padded
// with "x"; "xxxx" when it holds no digit.
QString fourCornerPattern(const QString &text);

// Rows whose four-corner code has the pattern's digits at their positions.
std::vector<int> fourCornerRows(const QString &pattern);
