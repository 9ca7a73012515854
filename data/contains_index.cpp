#include "contains_index.h"

#include "codepage.h"
#include "tables.h"

#include <algorithm>

namespace {

// The definitions are mostly ASCII, and no character of the table is; lines
// are indexed by their other characters only, and an ASCII needle is looked
// for the slow way.
constexpr char16_t kFirstIndexed = 0x80;

// Compressed lists: the lines of character c are lines[offsets[c] .. offsets[c + 1]).
struct CharLines {
    std::vector<int> offsets;
    std::vector<int> lines;
};

CharLines g_wide;
CharLines g_bytes;
bool g_bytesSameAsWide = true;

// textOf(n) gives the text of line n.
template <typename TextOf>
void build(CharLines &index, TextOf &&textOf)
{
    // One pass collects (character, line) for the first occurrence of every
    // character after the start of its line; a counting sort then groups
    // them by character, keeping file order.
    // Scratch space kept from one load to the next.
    static std::vector<int> seenAt, counts, lineOf;
    static std::vector<char16_t> chars;
    seenAt.assign(0x10000, 0);
    counts.assign(0x10001, 0);
    chars.clear();
    lineOf.clear();
    for (int n = 1; n <= kCedictCapacity; ++n) {
        const QStringView s = textOf(n);
        for (qsizetype i = 0; i < s.size(); ++i) {
            const char16_t c = s[i].unicode();
            if (c < kFirstIndexed || seenAt[c] == n)
                continue;
            seenAt[c] = n;
            if (i > 0) {
                chars.push_back(c);
                lineOf.push_back(n);
                ++counts[size_t(c) + 1];
            }
        }
    }
    for (size_t c = 1; c < counts.size(); ++c)
        counts[c] += counts[c - 1];
    index.offsets = counts;
    index.lines.assign(chars.size(), 0);
    for (size_t k = 0; k < chars.size(); ++k)
        index.lines[size_t(counts[chars[k]]++)] = lineOf[k];
}

} // namespace

void rebuildContainsIndex(const std::vector<std::pair<int, QString>> &gbWideDiffs)
{
    build(g_wide, [](int n) { return QStringView(cedictEntries[n].entryWS); });
    g_bytesSameAsWide = gbWideDiffs.empty();
    if (g_bytesSameAsWide) {
        g_bytes = {};
        return;
    }
    std::vector<const QString *> text(kCedictCapacity + 1);
    for (int n = 1; n <= kCedictCapacity; ++n)
        text[size_t(n)] = &cedictEntries[n].entryWS;
    for (const auto &[n, converted] : gbWideDiffs)
        text[size_t(n)] = &converted;
    build(g_bytes, [&text](int n) { return QStringView(*text[size_t(n)]); });
}

void rebuildContainsIndex()
{
    std::vector<std::pair<int, QString>> diffs;
    for (int n = 1; n <= kCedictCapacity; ++n) {
        QString converted = codepage::toWide(cedictEntries[n].entrystr);
        if (converted != cedictEntries[n].entryWS)
            diffs.emplace_back(n, std::move(converted));
    }
    rebuildContainsIndex(diffs);
}

std::vector<int> entriesContaining(LineText text, QStringView needle, int limit)
{
    std::vector<int> out;
    if (limit <= 0)
        return out;
    if (needle.size() == 1 && needle[0].unicode() >= kFirstIndexed) {
        const CharLines &index = (text == LineText::Bytes && !g_bytesSameAsWide) ? g_bytes : g_wide;
        if (index.offsets.empty())
            return out;
        const char16_t c = needle[0].unicode();
        const int begin = index.offsets[c];
        const int end = std::min(index.offsets[size_t(c) + 1], begin + limit);
        out.assign(index.lines.begin() + begin, index.lines.begin() + end);
        return out;
    }
    // Other needles never come from a loaded table; scan for them.
    for (int n = 1; n <= kCedictCapacity && int(out.size()) < limit; ++n) {
        const QString line = text == LineText::Wide ? cedictEntries[n].entryWS : codepage::toWide(cedictEntries[n].entrystr);
        if (line.indexOf(needle) > 0)
            out.push_back(n);
    }
    return out;
}
