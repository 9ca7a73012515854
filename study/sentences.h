// The sentence a word of a text read comes from, kept with the study item
// added from it, and the words of a text that the learner does not know
// yet: what the reader's "Add unknown words" offers.
#pragma once

#include "readingmarks.h"

#include <QString>
#include <string>
#include <vector>

// Sentences are cut this long at most, around their word.
inline constexpr int kMaxSentence = 200;

// The sentence around the code points [start, start + length) of a text:
// from the end of the sentence before (。！？!?) or the line's start to the
// end of its own (that mark included) or the line's end, blanks trimmed;
// a longer one is cut around the word, "…" where it was cut.
QString sentenceAround(const std::u32string &text, std::size_t start, std::size_t length);

// The sentence as HTML, the word in bold wherever it occurs.
QString sentenceHtml(const QString &sentence, const QString &word);

struct UnknownWord {
    QString text; // simplified
    QString pinyin, english;
    int hsk = 0;
    WordMark mark = WordMark::New; // New or AboveLevel
    QString sentence;              // of its first occurrence
};

// The different words of a text read that are marked New or AboveLevel
// (readingmarks.h), in the order they first occur, each with the sentence
// of that occurrence; with onlyAboveLevel, only those of an HSK level
// above the learner's. Words with no entry of their own (names the
// segmenter found, words read by their parts; a single character by its
// card is kept) and words with no reading or meaning are left out: the
// study list could not show them.
std::vector<UnknownWord> unknownWords(const ReadText &read, const Annotator &annotator, const StudyStates &states,
                                      int level, bool onlyAboveLevel);
