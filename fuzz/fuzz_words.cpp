// The word-table reader on arbitrary bytes. A table it refuses is refused
// with a message naming it; a table it takes answers every lookup and
// search within its bounds, and resolves its cross-references without
// looping (pointers at each other, at themselves, at nothing).
#include "crossref.h"
#include "errors.h"
#include "wordsearch.h"
#include "words.h"

#include "fuzz_util.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString name = QStringLiteral("words.dat");
    WordTable table;
    try {
        table = WordTable::fromBytes(inputBytes(data, size), name);
    } catch (const DataError &e) {
        FUZZ_CHECK(e.message().startsWith(name + u' '));
        return 0;
    }
    FUZZ_CHECK(table.size() > 0);
    for (int i = 0; i < table.size() && i < 64; ++i) {
        const WordEntry e = table.entry(i);
        const auto [first, last] = table.find(e.simplified);
        FUZZ_CHECK(first <= i && i < last);
        FUZZ_CHECK(e.hsk >= 0 && e.hsk <= 6);
        FUZZ_CHECK(table.simplifiedAt(i) == e.simplified);
        const QStringList resolved = resolvedSenses(table, i);
        FUZZ_CHECK(resolved.size() == e.senses.size());
        for (qsizetype s = 0; s < resolved.size(); ++s)
            FUZZ_CHECK(resolved[s].startsWith(e.senses[s]));
        for (int k : pinyinWordEntries(table, e.pinyin))
            FUZZ_CHECK(k >= 0 && k < table.size());
        for (const QString &w : englishWords(e.english())) {
            const auto [p, q] = table.sensesWith(w);
            for (auto u = p; u != q; ++u)
                FUZZ_CHECK(int(*u >> WordTable::kSenseBits) < table.size());
            for (const SearchHit &h : englishHits(table, w)) {
                FUZZ_CHECK(h.isWord() ? h.entry < table.size() : h.row > 0);
                FUZZ_CHECK(h.matchEntry < table.size());
                FUZZ_CHECK(h.matchEntry < 0 || (h.matchSense >= 0 && h.matchSense < (1 << WordTable::kSenseBits)));
                // The item the search counted; blank where the index names
                // a sense that lacks the word (a damaged index it takes).
                (void)matchedItem(table, h);
            }
        }
    }
    return 0;
}
