#include "lookup_index.h"

#include "tables.h"

#include <QHash>

namespace {
QHash<QString, QList<int>> g_rowsByCode;
QHash<QString, int> g_rowByGlyph;
QHash<QString, int> g_positionByCode;
const QList<int> g_none;
} // namespace

void rebuildLookupIndex()
{
    g_rowsByCode.clear();
    g_rowByGlyph.clear();
    g_positionByCode.clear();
    g_rowsByCode.reserve(kGbChars);
    g_rowByGlyph.reserve(kGbChars);
    g_positionByCode.reserve(kGbChars);
    for (int r = 1; r <= kGbChars; ++r) {
        g_rowsByCode[gbDatabase[r].gbcode].append(r);
        g_rowByGlyph.insert(gbDatabase[r].gbUCGlyph, r);
        g_positionByCode.insert(gbSortTable[r].gbcode, r);
    }
}

int lastRowWithCode(const QString &code)
{
    const auto it = g_rowsByCode.constFind(code);
    return it == g_rowsByCode.cend() ? 0 : it->last();
}

const QList<int> &rowsWithCode(const QString &code)
{
    const auto it = g_rowsByCode.constFind(code);
    return it == g_rowsByCode.cend() ? g_none : *it;
}

int lastRowWithGlyph(const QString &glyph)
{
    return g_rowByGlyph.value(glyph, 0);
}

int lastPositionWithCode(const QString &code)
{
    return g_positionByCode.value(code, 0);
}
