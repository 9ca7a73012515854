// The tables a benchmark of searches needs, loaded as the program loads
// them; false, said on stderr, when they cannot be read.
#pragma once

#include "errors.h"
#include "loadtables.h"

#include <cstdio>

namespace bench {

inline bool loadAllTables()
{
    try {
        loadTables();
        return true;
    } catch (const DataError &e) {
        std::fprintf(stderr, "%s: run from the repository root\n", qPrintable(e.message()));
        return false;
    }
}

} // namespace bench
