// Reading a whole data file into memory. The file is never mapped, so one
// cut short while it is read cannot pull pages from under the readers, and
// opening never waits: a FIFO or a device in place of a data file is
// refused, not read.
#pragma once

#include <QByteArray>
#include <QString>

// Far above the largest real data file (about 4 MB); a larger one is a
// damaged file or something else put in its place.
inline constexpr qint64 kMaxDataFileSize = qint64(64) << 20;

// The whole file. Throws DataError naming the file when it cannot be
// opened or read, is not a regular file, is larger than `limit`, or changes
// size while it is read.
QByteArray readWholeFile(const QString &path, qint64 limit = kMaxDataFileSize);

// The same, read into a string of 16-bit units, for a file of such units
// (as stored: little-endian on this machine). A file of an odd size has a
// last unit whose high byte is 0. `bytes` receives the file's size.
QString readWholeFileAsUnits(const QString &path, qsizetype &bytes, qint64 limit = kMaxDataFileSize);

// "a FIFO", "a folder", ... for a file mode that is not a regular file.
QString fileKindName(unsigned mode);

// The absolute path, size and modification time of the file at `path`: a
// table loaded on first use is read again when this changes.
QString fileKey(const QString &path);
