#include "contains_index.h"

#include "codepage.h"
#include "tables.h"

#include <algorithm>

namespace {

// The definitions are mostly ASCII, and no character of the table is; lines
// are indexed by their other characters only, and an ASCII needle is looked
// for the slow way.
constexpr char16_t kFirstIndexed = 0x80;

ContainsIndex g_index;

// textOf(n) gives the text of line n.
template <typename TextOf>
void build(CharLines &index, TextOf &&textOf)
{
    // One pass collects (character, line) for the first occurrence of every
    // character after the start of its line; a counting sort then groups
    // them by character, keeping file order.
    // Scratch space kept from one load to the next (on each thread).
    thread_local std::vector<int> seenAt, counts, lineOf;
    thread_local std::vector<char16_t> chars;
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

ContainsIndex buildContainsIndex(const CedictEntryTable &entries,
                                 const std::vector<std::pair<int, QString>> &gbWideDiffs)
{
    ContainsIndex index;
    build(index.wide, [&entries](int n) { return QStringView(entries[n].entryWS); });
    index.bytesSameAsWide = gbWideDiffs.empty();
    if (index.bytesSameAsWide)
        return index;
    std::vector<const QString *> text(kCedictCapacity + 1);
    for (int n = 1; n <= kCedictCapacity; ++n)
        text[size_t(n)] = &entries[n].entryWS;
    for (const auto &[n, converted] : gbWideDiffs)
        text[size_t(n)] = &converted;
    build(index.bytes, [&text](int n) { return QStringView(*text[size_t(n)]); });
    return index;
}

void installContainsIndex(ContainsIndex &&index)
{
    g_index = std::move(index);
}

void rebuildContainsIndex(const std::vector<std::pair<int, QString>> &gbWideDiffs)
{
    installContainsIndex(buildContainsIndex(cedictEntries, gbWideDiffs));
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
        const CharLines &index = (text == LineText::Bytes && !g_index.bytesSameAsWide) ? g_index.bytes : g_index.wide;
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
