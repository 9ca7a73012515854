// How common each hanzi is: table/frequency.txt lists the characters one a
// line, commonest first (layout in table/README.md). The file is read on
// first use, so start-up never waits for it; without it, or with a damaged
// one, nothing is ranked and the result lists keep their other order.
#pragma once

#include <QHash>
#include <QString>

namespace paths {
inline const QString frequency = QStringLiteral("table/frequency.txt");
} // namespace paths

// Far above the real file (about 27 KB).
inline constexpr qint64 kMaxFrequencyFileSize = qint64(1) << 20;

// Glyph -> rank, 1 for the commonest. Throws DataError naming the file and
// the line when it cannot be read, is not a regular file, is too large, or
// holds anything but one hanzi a line, each once.
QHash<char16_t, int> readFrequency(const QString &path);

// The ranks of the data in use (paths::dataFile(paths::frequency)), read
// the first time and again when the data folder or the file changes. Empty
// when the file is missing or damaged; frequencyError() then says why (and
// the first failure for a file is also printed as a warning).
const QHash<char16_t, int> &frequencyRanks();
QString frequencyError();
