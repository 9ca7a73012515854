#include "gbsort.h"

#include "lookup_index.h"
#include "tables.h"

#include <vector>

namespace {

// The codes walked are four upper-case hex digits, so only rows holding
// exactly such a code can match; a flat array by code value finds the last
// of them without comparing every code with every row.
template <typename Table>
std::vector<int> lastRowByCode(const Table &table)
{
    std::vector<int> last(0x10000, 0);
    for (int r = 1; r <= kGbChars; ++r)
        if (const int v = codeValue(table[r].gbcode); v >= 0)
            last[size_t(v)] = r;
    return last;
}

QString hexCode(int value)
{
    static const char16_t digits[] = u"0123456789ABCDEF";
    const char16_t text[4] = {digits[(value >> 12) & 15], digits[(value >> 8) & 15], digits[(value >> 4) & 15],
                              digits[value & 15]};
    return QString(reinterpret_cast<const QChar *>(text), 4);
}

} // namespace

int rebuildGbSortTable()
{
    const std::vector<int> dbRow = lastRowByCode(gbDatabase);
    const std::vector<int> cedictRow = lastRowByCode(gbCedictTable);
    int n = 0;
    for (int hi = 0xB0; hi <= 0xF7; ++hi) {
        for (int lo = 0xA1; lo <= 0xFE; ++lo) {
            const int code = hi << 8 | lo;
            if (const int p = dbRow[size_t(code)]; p != 0 && n < kGbChars)
                gbSortTable[++n] = gbSortRec{hexCode(code), p, cedictRow[size_t(code)]};
        }
    }
    rebuildLookupIndex();
    return n;
}
