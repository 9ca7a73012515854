#include "searches.h"

#include "english_index.h"
#include "lookup.h"
#include "pinyin.h"
#include "resultline.h"
#include "tables.h"
#include "text.h"

#include <algorithm>

std::vector<int> searchRows(SearchMode mode, const QString &typed)
{
    std::vector<int> rows;
    switch (mode) {
    case SearchMode::Pinyin: rows = commonestFirst(pinyinRows(pinyinKey(typed))); break;
    case SearchMode::Wubi: rows = commonestFirst(wubiRows(trimmed32(lowerAscii(typed)))); break;
    case SearchMode::FourCorner: rows = commonestFirst(fourCornerRows(fourCornerPattern(typed))); break;
    // The index has ranked them already, commonness among its tie-breaks.
    case SearchMode::English: rows = englishIndex().search(typed); break;
    }
    return rows;
}

int searchCapacity(SearchMode mode)
{
    // In four-corner mode four characters are a new code, so a choice has
    // at most three digits: the list keeps no line it could not name.
    return mode == SearchMode::FourCorner ? std::min(kFcCapacity, 999) : kEntryListCapacity;
}
