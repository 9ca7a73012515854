// The memo file of a character: the lines of the dictionary memo, saved in
// chid/ under a name made of the character's GB code and Unicode value.
#pragma once

#include "tables.h"

#include <QString>
#include <QStringList>

// "chid/gb" + gbcode + "uc" + intuni + "GB.txt". Both fields come from the
// data file, so anything but four hex digits in either is refused
// (DataError) rather than let it steer the name out of the folder.
QString memoFileName(const gbDBrec &rec);

// The lines in the system code page, each followed by CR LF.
QByteArray memoFileBytes(const QStringList &lines);

// Writes (or replaces) the file; a failed write leaves the old file whole.
// Throws DataError naming the folder or the file.
void writeMemoFile(const QString &name, const QStringList &lines);
