#include "tables.h"

#include <cstdint>
#include <sys/mman.h>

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

template <typename T>
static void touch(T &table)
{
    auto *bytes = reinterpret_cast<unsigned char *>(&table);
#ifdef MADV_POPULATE_WRITE
    // One call for all pages, where the kernel offers it (Linux 5.14 on);
    // the whole pages inside the table only, the rest is touched below.
    const auto begin = (reinterpret_cast<std::uintptr_t>(bytes) + 4095) & ~std::uintptr_t(4095);
    const auto end = (reinterpret_cast<std::uintptr_t>(bytes) + sizeof table) & ~std::uintptr_t(4095);
    if (end > begin && ::madvise(reinterpret_cast<void *>(begin), end - begin, MADV_POPULATE_WRITE) == 0) {
        volatile unsigned char *edge = bytes;
        edge[0] = edge[0];
        edge[sizeof table - 1] = edge[sizeof table - 1];
        return;
    }
#endif
    volatile unsigned char *v = bytes;
    for (size_t i = 0; i < sizeof table; i += 4096)
        v[i] = v[i];
    v[sizeof table - 1] = v[sizeof table - 1];
}

void touchTables()
{
    touch(gbDatabase);
    touch(gbCedictTable);
    touch(cedictEntries);
    touch(gbSortTable);
    touch(fcIndex);
    touch(entryList);
    touch(entryListWS);
}
