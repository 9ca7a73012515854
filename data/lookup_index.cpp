#include "lookup_index.h"

#include "tables.h"

#include <QHash>
#include <QList>
#include <array>
#include <vector>

namespace {

// Codes of four upper-case hex digits and one-unit glyphs, the shapes a
// loaded table holds, are looked up in flat arrays; anything else in a hash.
int glyphKey(QStringView glyph)
{
    return glyph.size() == 1 ? glyph[0].unicode() : -1;
}

template <typename Key>
struct LastMatch {
    std::vector<int> flat = std::vector<int>(0x10000, 0);
    QHash<QString, int> other;
    int empty = 0; // the empty text, which every row of empty tables holds

    void clear()
    {
        std::fill(flat.begin(), flat.end(), 0);
        other.clear();
        empty = 0;
    }
    void set(const QString &text, int value)
    {
        if (text.isEmpty()) {
            empty = value;
            return;
        }
        const int k = Key()(text);
        if (k >= 0)
            flat[size_t(k)] = value;
        else
            other.insert(text, value);
    }
    int get(QStringView text) const
    {
        if (text.isEmpty())
            return empty;
        const int k = Key()(text);
        return k >= 0 ? flat[size_t(k)] : other.value(text.toString(), 0);
    }
};

struct CodeKey {
    int operator()(QStringView s) const { return codeValue(s); }
};
struct GlyphKey {
    int operator()(QStringView s) const { return glyphKey(s); }
};

LastMatch<CodeKey> g_rowByCode;
LastMatch<GlyphKey> g_rowByGlyph;
LastMatch<CodeKey> g_positionByCode;
// The rows of each first character of a "-"-separated list's items.
struct FirstCharacters {
    std::array<std::vector<int>, 128> ascii;
    QHash<char16_t, std::vector<int>> other;

    void clear()
    {
        for (auto &rows : ascii)
            rows.clear();
        other.clear();
    }
    static char16_t fold(char16_t c) { return (c >= u'A' && c <= u'Z') ? char16_t(c + 32) : c; }
    std::vector<int> &rowsOf(char16_t c) { return c < 128 ? ascii[c] : other[c]; }
    void add(QStringView field, int row)
    {
        const char16_t *s = field.utf16();
        for (qsizetype i = 0, n = field.size(); i < n; ++i) {
            if (i > 0 && s[i - 1] != u'-')
                continue;
            if (s[i] == u'-')
                continue; // an empty item begins with nothing
            std::vector<int> &rows = rowsOf(fold(s[i]));
            if (rows.empty() || rows.back() != row)
                rows.push_back(row);
        }
    }
    std::span<const int> get(QChar c) const
    {
        const char16_t f = fold(c.unicode());
        if (f < 128)
            return ascii[f];
        const auto it = other.constFind(f);
        return it == other.cend() ? std::span<const int>() : std::span<const int>(*it);
    }
};
FirstCharacters g_wubiStarts, g_readingStarts;

// Codes that stand on more than one row, or are not of the usual shape;
// the rows without a code apart.
QHash<QString, QList<int>> g_rowsByCode;
QList<int> g_rowsWithoutCode;

} // namespace

int codeValue(QStringView code)
{
    if (code.size() != 4)
        return -1;
    int value = 0;
    for (QChar c : code) {
        const char16_t u = c.unicode();
        if (u >= u'0' && u <= u'9')
            value = value * 16 + (u - u'0');
        else if (u >= u'A' && u <= u'F')
            value = value * 16 + (u - u'A' + 10);
        else
            return -1;
    }
    return value;
}

void rebuildLookupIndex()
{
    g_rowByCode.clear();
    g_rowByGlyph.clear();
    g_positionByCode.clear();
    g_rowsByCode.clear();
    g_rowsWithoutCode.clear();
    g_wubiStarts.clear();
    g_readingStarts.clear();
    for (int r = 1; r <= kGbChars; ++r) {
        g_wubiStarts.add(gbDatabase[r].wubi, r);
        g_readingStarts.add(gbDatabase[r].py, r);
        const QString &code = gbDatabase[r].gbcode;
        if (code.isEmpty()) {
            g_rowsWithoutCode.append(r);
        } else if (const int earlier = g_rowByCode.get(code); earlier != 0 || codeValue(code) < 0) {
            QList<int> &rows = g_rowsByCode[code];
            if (rows.isEmpty() && earlier != 0)
                rows.append(earlier);
            rows.append(r);
        }
        g_rowByCode.set(code, r);
        g_rowByGlyph.set(gbDatabase[r].gbUCGlyph, r);
        g_positionByCode.set(gbSortTable[r].gbcode, r);
    }
}

int lastRowWithCode(QStringView code)
{
    return g_rowByCode.get(code);
}

std::span<const int> rowsWithCode(QStringView code)
{
    if (code.isEmpty())
        return {g_rowsWithoutCode.constData(), size_t(g_rowsWithoutCode.size())};
    const int k = codeValue(code);
    if (k >= 0 && g_rowByCode.flat[size_t(k)] == 0)
        return {};
    if (!g_rowsByCode.isEmpty()) {
        const auto it = g_rowsByCode.constFind(code.toString());
        if (it != g_rowsByCode.cend())
            return {it->constData(), size_t(it->size())};
    }
    if (k < 0)
        return {};
    return {&g_rowByCode.flat[size_t(k)], 1};
}

int lastRowWithGlyph(QStringView glyph)
{
    return g_rowByGlyph.get(glyph);
}

int lastPositionWithCode(QStringView code)
{
    return g_positionByCode.get(code);
}

std::span<const int> rowsWithWubiStarting(QChar c)
{
    return g_wubiStarts.get(c);
}

std::span<const int> rowsWithReadingStarting(QChar c)
{
    return g_readingStarts.get(c);
}
