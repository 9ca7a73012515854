#include "hugepages.h"

#include "prefault.h"

#include <cstdlib>
#include <new>
#include <sys/mman.h>

namespace {

constexpr std::size_t kHugePage = std::size_t(2) << 20;

// Qt frees a string's block with free(): a block from aligned_alloc() may be
// handed to it, as long as it is laid out as Qt lays out its own, the
// header first and the units right after it.
template <typename Str, typename Unit>
Str onHugePages(qsizetype units)
{
    constexpr std::size_t header = sizeof(QArrayData);
    const std::size_t bytes = header + (std::size_t(units) + 1) * sizeof(Unit);
    if (units <= 0 || bytes < (std::size_t(1) << 20))
        return Str(units, Qt::Uninitialized);
#ifdef MADV_HUGEPAGE
    const std::size_t room = (bytes + kHugePage - 1) / kHugePage * kHugePage;
    void *memory = std::aligned_alloc(kHugePage, room);
    if (!memory)
        return Str(units, Qt::Uninitialized);
    // Before anything touches it: a page touched first stays small.
    ::madvise(memory, room, MADV_HUGEPAGE);
    auto *d = static_cast<QTypedArrayData<Unit> *>(::new (memory) QArrayData{});
    d->ref_.storeRelaxed(1);
    d->flags = QArrayData::ArrayOptionDefault;
    // Room is kept for the NUL after the last unit.
    d->alloc = qsizetype((room - header) / sizeof(Unit)) - 1;
    Unit *data = reinterpret_cast<Unit *>(static_cast<char *>(memory) + header);
    data[units] = Unit(0);
    return Str(QArrayDataPointer<Unit>(d, data, units));
#else
    return Str(units, Qt::Uninitialized);
#endif
}

} // namespace

QString hugeString(qsizetype units)
{
    return onHugePages<QString, char16_t>(units);
}

QByteArray hugeBytes(qsizetype units)
{
    return onHugePages<QByteArray, char>(units);
}

void adviseHugePages(void *memory, std::size_t size)
{
#ifdef MADV_HUGEPAGE
    adviseWholeUnits(memory, size, kHugePage, MADV_HUGEPAGE);
#else
    (void)memory;
    (void)size;
#endif
}
