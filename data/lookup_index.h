// Maps over the loaded character tables, so that a lookup by GB code or by
// glyph need not scan every row. Each answers exactly as a scan of the table
// would: where several rows match, the last one wins. The loaders rebuild
// them whenever they change gbDatabase or gbSortTable.
#pragma once

#include <QString>
#include <QStringView>
#include <span>

void rebuildLookupIndex();

// The value of a code of four upper-case hex digits, the shape the loaded
// tables hold; -1 for anything else.
int codeValue(QStringView code);

// Last gbDatabase row whose gbcode equals code, or 0.
int lastRowWithCode(QStringView code);
// Every gbDatabase row whose gbcode equals code, in row order.
std::span<const int> rowsWithCode(QStringView code);
// Last gbDatabase row whose gbUCGlyph equals glyph, or 0.
int lastRowWithGlyph(QStringView glyph);
// Last gbSortTable position whose gbcode equals code, or 0.
int lastPositionWithCode(QStringView code);

// Every gbDatabase row (ascending) with a wubi code, or a reading, that
// begins with the character c (A to Z count as a to z): the rows a search
// by code or reading need look at.
std::span<const int> rowsWithWubiStarting(QChar c);
std::span<const int> rowsWithReadingStarting(QChar c);
