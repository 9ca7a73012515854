// What a user types, searched as pinyin of words and as English over a
// small word table: any text is taken apart without overrunning, and every
// hit is an entry of the table.
#include "fixtures.h"
#include "wordsearch.h"
#include "words.h"

#include "fuzz_util.h"

namespace {

// An entry whose traditional form is copied from its simplified form; the pinyin, frequency and
// senses are taken as given.
WordEntry entry(const char *simp, const char *pinyin, std::uint32_t frequency, QStringList senses)
{
    WordEntry e;
    e.simplified = QString::fromUtf8(simp);
    e.traditional = e.simplified;
    e.pinyin = QString::fromUtf8(pinyin);
    e.frequency = frequency;
    e.senses = std::move(senses);
    return e;
}

// Built on the first call and shared by every input of the run, so each input pays only for its
// searches; if fromBytes refused the fixture, the first call would throw.
const WordTable &table()
{
    static const WordTable t = WordTable::fromBytes(
        wordTableBytes({entry("学生", "xue2 sheng5", 9, {"student", "schoolchild (old)"}),
                        entry("学", "xue2", 8, {"to learn", "to study"}),
                        entry("西安", "xi1 an1", 7, {"Xi'an, city"}),
                        entry("女孩", "nv3 hai2", 6, {"girl", "lass"}),
                        entry("阿姨", "a1 yi2", 5, {"(coll.) auntie", "café owner, naïve"}),
                        entry("AA制", "a a zhi4", 4, {"to go Dutch", "CL:次[ci4]"})}),
        QStringLiteral("words.dat"));
    return t;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // Any bytes are taken as UTF-8, and malformed sequences still become a string, so every input
    // reaches the parsers.
    const QString typed = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    const TypedPinyin p = parseTypedPinyin(typed);
    if (p.valid) {
        // A parse called valid has letters, and its last word ends where the letters end; each
        // tone names a letter inside them and a tone from 1 to 5.
        FUZZ_CHECK(!p.letters.isEmpty() && !p.ends.empty() && p.ends.back() == p.letters.size());
        for (const auto &[letter, tone] : p.tones)
            FUZZ_CHECK(letter >= 0 && letter < p.letters.size() && tone >= 1 && tone <= 5);
    }
    for (int e : pinyinWordEntries(table(), typed))
        FUZZ_CHECK(e >= 0 && e < table().size());
    // A word hit must name an entry of the table; any other hit must name a row above zero.
    for (const SearchHit &h : englishHits(table(), typed))
        FUZZ_CHECK(h.isWord() ? h.entry < table().size() : h.row > 0);
    return 0;
}
