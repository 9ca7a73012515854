#include "contains_index.h"

#include "codepage.h"
#include "tables.h"

#include <algorithm>
#include <array>

namespace {

// Compressed lists: the lines of character c are lines[offsets[c] .. offsets[c + 1]).
struct CharLines {
    std::vector<int> offsets;
    std::vector<int> lines;
    bool sameAsWide = false; // the byte index equals the wide one
};

CharLines g_wide;
CharLines g_bytes;

QString lineText(LineText text, int n)
{
    return text == LineText::Wide ? cedictEntries[n].entryWS : codepage::toWide(cedictEntries[n].entrystr);
}

// Calls f(c) for every distinct unit c of s whose first occurrence is not at
// the start of s.
template <typename F>
void forFirstOccurrences(QStringView s, std::vector<int> &seenAt, int stamp, F &&f)
{
    for (qsizetype i = 0; i < s.size(); ++i) {
        const char16_t c = s[i].unicode();
        if (seenAt[c] == stamp)
            continue;
        seenAt[c] = stamp;
        if (i > 0)
            f(c);
    }
}

void build(CharLines &index, const std::vector<QString> &texts)
{
    std::vector<int> seenAt(0x10000, 0);
    std::vector<int> counts(0x10001, 0);
    for (int n = 1; n <= kCedictCapacity; ++n)
        forFirstOccurrences(texts[n], seenAt, n, [&](char16_t c) { ++counts[c + 1]; });
    for (size_t c = 1; c < counts.size(); ++c)
        counts[c] += counts[c - 1];
    index.offsets = counts;
    index.lines.assign(size_t(counts.back()), 0);
    std::fill(seenAt.begin(), seenAt.end(), 0);
    for (int n = 1; n <= kCedictCapacity; ++n)
        forFirstOccurrences(texts[n], seenAt, n, [&](char16_t c) { index.lines[size_t(counts[c]++)] = n; });
}

} // namespace

void rebuildContainsIndex()
{
    std::vector<QString> wide(kCedictCapacity + 1);
    std::vector<QString> bytes(kCedictCapacity + 1);
    bool same = true;
    for (int n = 1; n <= kCedictCapacity; ++n) {
        wide[n] = cedictEntries[n].entryWS;
        bytes[n] = codepage::toWide(cedictEntries[n].entrystr);
        same = same && bytes[n] == wide[n];
    }
    build(g_wide, wide);
    g_bytes.sameAsWide = same;
    if (same) {
        g_bytes.offsets.clear();
        g_bytes.lines.clear();
    } else {
        build(g_bytes, bytes);
    }
}

std::vector<int> entriesContaining(LineText text, QStringView needle, int limit)
{
    std::vector<int> out;
    if (limit <= 0)
        return out;
    if (needle.size() == 1) {
        const CharLines &index = (text == LineText::Bytes && !g_bytes.sameAsWide) ? g_bytes : g_wide;
        if (index.offsets.empty())
            return out;
        const char16_t c = needle[0].unicode();
        const int begin = index.offsets[c];
        const int end = std::min(index.offsets[c + 1], begin + limit);
        out.assign(index.lines.begin() + begin, index.lines.begin() + end);
        return out;
    }
    // Longer needles never come from a loaded table; scan for them.
    for (int n = 1; n <= kCedictCapacity && int(out.size()) < limit; ++n)
        if (lineText(text, n).indexOf(needle) > 0)
            out.push_back(n);
    return out;
}
