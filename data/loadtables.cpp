#include "loadtables.h"

#include "cedict.h"
#include "errors.h"
#include "gbdatabase.h"
#include "paths.h"
#include "wline.h"

void loadTables()
{
    if (!paths::dataFound())
        throw DataError(paths::noDataMessage());
    ByteFile data;
    data.open(paths::dataFile(paths::gbData));
    commitGbDatabase(readGbDatabase(data, paths::dataFile(paths::gbSort), true));
    commitCedict(readCedict(paths::dataFile(paths::cedictGb), paths::dataFile(paths::cedictUcs)));
}
