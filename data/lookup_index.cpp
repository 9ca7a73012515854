#include "lookup_index.h"

#include "tables.h"

#include <QHash>
#include <QList>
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
    for (int r = 1; r <= kGbChars; ++r) {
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
