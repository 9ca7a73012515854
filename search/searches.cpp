/*
 * Sends each search mode to its own row lookup and ordering. Hit lists wrap those rows as
 * characters, or use word-table results instead for pinyin of several syllables and for English.
 */
#include "searches.h"

#include "english_index.h"
#include "lookup.h"
#include "pinyin.h"
#include "radicalsearch.h"
#include "resultline.h"
#include "tables.h"
#include "text.h"
#include "words.h"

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
    // Left in the order radicalRows returns, with no commonness sort here.
    case SearchMode::Radical: rows = radicalRows(typed); break;
    }
    return rows;
}

QString searchProblem(SearchMode mode, const QString &typed)
{
    // Only a radical search can reject the typed text; every other mode reports no problem.
    return mode == SearchMode::Radical ? radicalSearchProblem(typed) : QString();
}

int searchCapacity(SearchMode mode)
{
    // In four-corner mode four characters are a new code, so a choice has
    // at most three digits: the list keeps no line it could not name.
    return mode == SearchMode::FourCorner ? std::min(kFcCapacity, 999) : kEntryListCapacity;
}

std::vector<SearchHit> searchHits(SearchMode mode, const QString &typed)
{
    std::vector<SearchHit> hits;
    // Wraps each row searchRows finds as a character hit with entry -1; every mode falls back to
    // this.
    const auto characters = [&] {
        for (int row : searchRows(mode, typed))
            hits.push_back(SearchHit{row, -1});
    };
    switch (mode) {
    case SearchMode::Pinyin:
        // "xue2 sheng1" has two syllable ends, so it is not one syllable and lists words; text
        // that does not parse as pinyin lists characters.
        if (isOneSyllable(typed) || !parseTypedPinyin(typed).valid) {
            characters();
        } else if (const WordTable *table = wordTable()) {
            // A word hit carries row 0 and its entry number.
            for (int e : pinyinWordEntries(*table, typed))
                hits.push_back(SearchHit{0, e});
        } else {
            characters();
        }
        break;
    case SearchMode::English:
        // Without a word table, English lists only characters in the ranking of the character
        // index.
        if (const WordTable *table = wordTable())
            hits = englishHits(*table, typed);
        else
            characters();
        break;
    default: characters();
    }
    return hits;
}
