#include "loadtables.h"

#include "cedict.h"
#include "errors.h"
#include "gbdatabase.h"
#include "paths.h"
#include "wline.h"

#include <future>

void loadTables()
{
    if (!paths::dataFound())
        throw DataError(paths::noDataMessage());
    // The dictionary is read on the other core while the database loads;
    // it is filed once the database is in place. A database that fails is
    // said first, as when the two were read one after the other.
    auto dictionary = std::async(std::launch::async, [gb = paths::dataFile(paths::cedictGb),
                                                      ucs = paths::dataFile(paths::cedictUcs)] {
        return readCedictLines(gb, ucs);
    });
    ByteFile data;
    data.open(paths::dataFile(paths::gbData));
    commitGbDatabase(readGbDatabase(data, paths::dataFile(paths::gbSort), true));
    commitCedict(fileCedictLines(dictionary.get()));
}

void loadDatabase()
{
    if (!paths::dataFound())
        throw DataError(paths::noDataMessage());
    ByteFile data;
    data.open(paths::dataFile(paths::gbData));
    commitGbDatabase(readGbDatabase(data, paths::dataFile(paths::gbSort), true));
}
