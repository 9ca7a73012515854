// Putting the pages of memory about to be filled in place at once: a good
// deal quicker than one fault for each, which is what filling fresh memory
// costs otherwise (about half a millisecond per megabyte on a virtual
// machine).
#pragma once

#include <cstddef>

void prefault(void *memory, std::size_t size);
// The same for the whole pages inside the range only, without writing a
// byte: safe while another thread uses the memory (where the kernel cannot,
// it does nothing).
void populate(void *memory, std::size_t size);
// Gives `advice` (see madvise) for the whole units of `unit` bytes, a
// power of two, that lie inside the range; false when there are none or
// the kernel refused.
bool adviseWholeUnits(void *memory, std::size_t size, std::size_t unit, int advice);
template <typename Table>
void prefault(Table &table)
{
    prefault(&table, sizeof table);
}
