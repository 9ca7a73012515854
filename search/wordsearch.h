// Finding words as well as characters: the pinyin of a whole word, and
// English meanings ranked over the word table and the character database
// together.
#pragma once

#include <QString>
#include <cstdint>
#include <vector>

class WordTable;

// One line of a result list: a character (a gbDatabase row) or a word (an
// entry of the word table).
struct SearchHit {
    int row = 0;    // the character's row, 0 for a word
    int entry = -1; // the word's entry, -1 for a character
    // Where an English search met the query: the word table's entry (the
    // word's own, or the character's), its sense (from 0, as the senses are
    // stored) and the item of that sense (from 0, between ";"; -1 when the
    // query's words are spread over its items); matchEntry is -1 when the
    // search was another or found the hit some other way.
    int matchEntry = -1;
    std::int16_t matchSense = -1, matchItem = -1;
    bool isWord() const { return entry >= 0; }
    friend bool operator==(const SearchHit &, const SearchHit &) = default;
};

// Typed pinyin, taken apart: its letters (a-z, ü as v) and what the typing
// says of the syllables: where one ends (a tone number, a blank or an
// apostrophe after it) and which tone it has (a number after it, or a mark
// on one of its letters). `valid` is false for anything else in the text.
struct TypedPinyin {
    QByteArray letters;
    std::vector<int> ends;                   // positions in letters where a syllable ends
    std::vector<std::pair<int, int>> tones;  // (position of a letter of the syllable, tone 1-5)
    bool valid = false;
};
TypedPinyin parseTypedPinyin(const QString &typed);

// Whether the typed text is one syllable that some character reads: such a
// search lists characters, as it always has.
bool isOneSyllable(const QString &typed);

// The entries whose reading the typed pinyin spells, commonest first: a
// syllable typed without a tone matches every tone, and one the dictionary
// gives in the neutral tone also matches its character's own tone
// (xue2sheng1 finds 学生 xue2 sheng5). Several entries of one word with
// the same reading are listed once.
std::vector<int> pinyinWordEntries(const WordTable &table, const QString &typed);

// The words of an English text as the word table indexes them: lower-case
// runs of ASCII letters and digits and of accented Latin letters.
QStringList englishWords(QStringView text);

// How an English search weighs what it finds: each hit costs what matched
// and where, less how common it is, and the cheapest come first. The query
// and an item of a sense (its senses split at ";") are compared with a
// leading "to" left out on both sides, so "estimate" finds "to estimate".
// The defaults were tuned with bench_english_rank --tune on lists apart
// from those it measures.
struct EnglishRanking {
    // An item that is the query costs nothing; one that is the query beside
    // an aside ("(of a person) short") costs exactAside, and notVerb more
    // when "to" was typed and the item has none.
    float exactAside = 0.0f, notVerb = 0.625f;
    // An item marked classical, literary, archaic, old, dialect or Taiwan's
    // ("(classical) to say").
    float register_ = 0.75f;
    // An item holding the query's words among others, and extraWord for each
    // other word; a sense holding them only in asides or spread over items.
    float holds = 0.75f, extraWord = 0.45f, inAside = 8.0f;
    // For each sense before the matched one (classifiers and surnames not
    // counted), and each item before it in its sense.
    float laterSense = 0.75f, laterItem = 1.125f;
    // Taken off for each power of ten of the word's frequency per billion
    // words, and for each HSK level below 7. The frequency is the
    // headword's, whatever the reading: a reading after the headword's
    // first costs laterReading, unless HSK lists it.
    float frequency = 0.7f, hsk = 0.2f, laterReading = 2.25f;
};

// Characters and words whose meaning holds every word of the query, in one
// list, best first as `ranking` weighs them (see EnglishRanking): an item
// of the first sense that is the query, in a common word, comes first; a
// sense with the words only in an aside comes last. Case does not count. A
// character is listed once, by its row, as its best entry ranks; a word once
// for each reading. Characters without an entry of their own in the word
// table are found by the card's gloss (its parts between ";" as senses).
std::vector<SearchHit> englishHits(const WordTable &table, const QString &query, const EnglishRanking &ranking);
std::vector<SearchHit> englishHits(const WordTable &table, const QString &query);

// The item of a sense where an English search met the query
// ("to estimate"), or the whole sense when no one item holds the query,
// simplified; empty when the hit does not say.
QString matchedItem(const WordTable &table, const SearchHit &hit);
