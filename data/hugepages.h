// Fresh memory for the big blocks of a load, on huge pages where the system
// offers them (Linux's transparent huge pages, "madvise" mode).
//
// A load fills a few blocks of megabytes each. In small pages every page is
// a fault of its own, and on a virtual machine the faults of a reading
// thread slow the other threads of the program too; a huge page is one
// fault for 512 pages' worth.
#pragma once

#include <QByteArray>
#include <QString>
#include <cstddef>

// A string of `units` units, not initialized, followed by a NUL as Qt's own
// strings are. A block of a megabyte or more is laid on whole huge pages
// (at most one page's worth more than it needs); a smaller one, or where
// that cannot be had, is an ordinary allocation. It is freed, grown and
// shared as any other string.
QString hugeString(qsizetype units);
QByteArray hugeBytes(qsizetype units);

// Asks for huge pages in the whole ones that lie inside the range, before
// its pages are first touched; the range may be in use.
void adviseHugePages(void *memory, std::size_t size);
