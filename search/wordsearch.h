// Finding words as well as characters: the pinyin of a whole word, and
// English meanings ranked over the word table and the character database
// together.
#pragma once

#include <QString>
#include <vector>

class WordTable;

// One line of a result list: a character (a gbDatabase row) or a word (an
// entry of the word table).
struct SearchHit {
    int row = 0;    // the character's row, 0 for a word
    int entry = -1; // the word's entry, -1 for a character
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

// Characters and words whose meaning holds every word of the query, in one
// list: first those whose first sense is the query, then those with another
// sense that is exactly the query, then those with a sense that holds its
// words, last those that hold them only in an aside in parentheses;
// commoner first among equals. Case and a leading "to" do not count; a
// sense with an aside ("dragon (as a decorative design)") is not exactly
// the query. A character is listed once, by its row; characters without an
// entry of their own in the word table are found by the card's gloss.
std::vector<SearchHit> englishHits(const WordTable &table, const QString &query);
