// Reading the character database and the GB-order index into fresh tables,
// and putting a complete load in place.
#pragma once

#include "tables.h"
#include "wline.h"

#include <QStringList>
#include <vector>

struct GbDatabaseLoad {
    QString header;
    std::vector<gbDBrec> rows;    // rows[0] is database row 1
    std::vector<gbSortRec> order; // order[0] is GB position 1
};

// Turns a stored "a-b-a-c-" list into "c-b-a": items are those followed by
// "-", duplicates dropped, the rest joined in reverse.
QString SplitCodeList(const QString &field);

// How many "##"-separated fields the line has, counting at most 16 (the
// sixteenth runs to the end of the line).
int databaseFieldCount(QStringView line);

// The sixteen "##"-separated fields of a data line; missing ones are empty.
gbDBrec parseDatabaseLine(const QString &line);

// Reads header and data lines of the database file, encoded or plain.
// Throws DataError on a read failure or when the file holds more rows than
// the table; nothing global is touched.
void readDatabaseRows(ByteFile &file, bool encoded, GbDatabaseLoad &load);

// Reads the GB-order index; throws DataError naming file and line.
std::vector<gbSortRec> readGbSortIndex(const QString &path);

// Throws DataError unless the index places every one of `rows` database
// rows exactly once and names no row beyond them.
void checkIndexAgainstRows(const std::vector<gbSortRec> &order, int rows, const QString &sortPath,
                           const QString &dataPath);

// Reads both files into a fresh load and checks them against each other.
GbDatabaseLoad readGbDatabase(ByteFile &dataFile, const QString &sortPath, bool encoded);

// Puts a complete load in place: rows and positions it holds are replaced,
// the rest emptied; every character's dictionary text except the wide copy
// of the rows loaded is emptied; the current character becomes the first.
void commitGbDatabase(GbDatabaseLoad &&load);
