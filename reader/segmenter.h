// Splitting a text into words: the most probable path through the words of
// the list that the text holds (each word weighs its count), with the
// model finding the words of runs that no listed word covers. Traditional
// characters are read as their simplified forms. Latin words and numbers,
// runs of blanks, each punctuation mark and each hanzi outside GB2312 are
// segments of their own.
#pragma once

#include "segtables.h"

#include <string>
#include <string_view>
#include <vector>

enum class SegmentKind : std::uint8_t {
    Word,   // holds GB2312 hanzi (traditional ones read as simplified)
    Latin,  // letters and digits of other scripts: "iPhone6", "3.14", "50%"
    Space,  // a run of blanks and line ends
    Symbol, // one punctuation mark or other sign
    Hanzi,  // one hanzi outside GB2312: passed through, unglossed
};

struct Segment {
    std::uint32_t start = 0;  // in code points
    std::uint32_t length = 0; // in code points
    // For a Word, the node of its (simplified) text in the word list, -1
    // when it is no prefix of a listed word: a key for what is known of it.
    std::int32_t node = -1;
    SegmentKind kind = SegmentKind::Symbol;
};

// The text as the segmenter reads it: traditional characters as their
// simplified forms and full-width ASCII as ASCII, one code point for one.
std::u32string simplifiedText(std::u32string_view text, const SegmentTables &tables);

// The segments of a text, in order; together they cover it exactly.
std::vector<Segment> segmentText(std::u32string_view text, const SegmentTables &tables);
// The same for a text simplifiedText() has already read.
std::vector<Segment> segmentSimplified(std::u32string_view simplified, const SegmentTables &tables);
