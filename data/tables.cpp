#include "tables.h"

#include <cstdint>
#include "prefault.h"

GbDatabaseTable gbDatabase;
GbCedictTable gbCedictTable;
CedictEntryTable cedictEntries;
GbSortTable gbSortTable;
FcIndexTable fcIndex;
EntryList entryList;
EntryListWS entryListWS;

int gbIdx = 0;
int dbIdx = 0;
int memoPage = 0;
int memoPageSize = 0;
bool memoChanged = false;
int entryCount = 0;
int foundCount = 0;
std::uint8_t searchMode = 0;
QString gridCode;
QByteArray lastGridPage;
QString dbHeaderLine;

void touchTables()
{
    populate(&gbDatabase, sizeof gbDatabase);
    populate(&gbCedictTable, sizeof gbCedictTable);
    populate(&cedictEntries, sizeof cedictEntries);
    populate(&gbSortTable, sizeof gbSortTable);
    populate(&fcIndex, sizeof fcIndex);
    populate(&entryList, sizeof entryList);
    populate(&entryListWS, sizeof entryListWS);
}
