// Writing the files the program owns (the dump, the error log, the memos)
// so that nothing is lost: a link or anything but a regular file in the
// file's place is refused rather than written through, every write and the
// final flush are checked, and a failed save leaves the earlier file whole.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

// Throws DataError naming the file when `path` exists and is a symbolic
// link or not a regular file (a FIFO, a folder, ...). A missing file passes.
void checkWriteTarget(const QString &path);

// Replaces the file with `bytes` through a temporary file renamed over it.
// Returns the reason on failure (the temporary file is removed and the
// earlier file stays as it was), an empty text on success.
QString saveWholeFile(const QString &path, const QByteArray &bytes);

// Creates the file empty (or empties it) and opens it into `file` for
// writing; never follows a link and never waits on a FIFO. Throws DataError
// naming the file.
void createEmptyFile(QFile &file, const QString &path);
