#include "searches.h"

#include "english_index.h"
#include "lookup.h"
#include "pinyin.h"
#include "radicalsearch.h"
#include "resultline.h"
#include "tables.h"
#include "text.h"

std::vector<int> searchRows(SearchMode mode, const QString &typed)
{
    std::vector<int> rows;
    switch (mode) {
    case SearchMode::Pinyin: rows = commonestFirst(pinyinRows(pinyinKey(typed))); break;
    case SearchMode::Wubi: rows = commonestFirst(wubiRows(trimmed32(lowerAscii(typed)))); break;
    case SearchMode::FourCorner: rows = commonestFirst(fourCornerRows(fourCornerPattern(typed))); break;
    // The index has ranked them already, commonness among its tie-breaks.
    case SearchMode::English: rows = englishIndex().search(typed); break;
    case SearchMode::Radical: rows = radicalRows(typed); break;
    }
    return rows;
}

QString searchProblem(SearchMode mode, const QString &typed)
{
    return mode == SearchMode::Radical ? radicalSearchProblem(typed) : QString();
}

int searchCapacity(SearchMode mode)
{
    return mode == SearchMode::FourCorner ? kFcCapacity : kEntryListCapacity;
}
