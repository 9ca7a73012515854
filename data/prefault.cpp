#include "prefault.h"

#include "hugepages.h"

#include <cstdint>
#include <malloc.h>
#include <sys/mman.h>

namespace {
// The tables are pieces of a few blocks of megabytes each. Left to itself,
// the allocator raises its threshold for mapping blocks each time one is
// freed, after which the next load's blocks come from the heap and a freed
// load is kept by the process; a fixed threshold keeps every block mapped,
// and a load that is replaced goes back to the system.
const bool g_blocksMapped = mallopt(M_MMAP_THRESHOLD, 128 * 1024) != 0;
} // namespace

bool adviseWholeUnits(void *memory, std::size_t size, std::size_t unit, int advice)
{
    const auto at = reinterpret_cast<std::uintptr_t>(memory);
    const std::uintptr_t begin = (at + unit - 1) & ~std::uintptr_t(unit - 1);
    const std::uintptr_t end = (at + size) & ~std::uintptr_t(unit - 1);
    return end > begin && ::madvise(reinterpret_cast<void *>(begin), end - begin, advice) == 0;
}

void prefault(void *memory, std::size_t size)
{
    if (size == 0)
        return;
    adviseHugePages(memory, size);
    auto *bytes = static_cast<unsigned char *>(memory);
#ifdef MADV_POPULATE_WRITE
    // One call for all pages, where the kernel offers it (Linux 5.14 on),
    // which costs a third less than a fault for each; the whole pages inside
    // the range only, the rest is touched below.
    if (adviseWholeUnits(bytes, size, 4096, MADV_POPULATE_WRITE)) {
        volatile unsigned char *edge = bytes;
        edge[0] = edge[0];
        edge[size - 1] = edge[size - 1];
        return;
    }
#endif
    volatile unsigned char *v = bytes;
    for (std::size_t i = 0; i < size; i += 4096)
        v[i] = v[i];
    v[size - 1] = v[size - 1];
}

void populate(void *memory, std::size_t size)
{
    adviseHugePages(memory, size);
#ifdef MADV_POPULATE_WRITE
    adviseWholeUnits(memory, size, 4096, MADV_POPULATE_WRITE);
#else
    (void)memory;
    (void)size;
#endif
}
