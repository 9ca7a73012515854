// What the learner knows of each word of a text read: in the study list and
// not learned yet, learned, at or below the learner's HSK level (taken as
// known, unmarked), above it, or new to the learner. The reader draws these
// marks and counts them in its header.
#pragma once

#include "studystate.h"

#include <cstdint>
#include <vector>

struct ReadText;
class Annotator;

enum class WordMark : std::uint8_t {
    None,       // known by the level, or no word
    Studying,   // in the study list, not learned yet
    Learned,    // in the study list, learned
    New,        // not in the list, and no HSK level up to the learner's
    AboveLevel, // not in the list, of an HSK level above the learner's
};

// `hsk` the word's level (0 for none), `state` its state in the list (null
// when not in it), `level` the learner's (0 for none: nothing is taken as
// known by its level).
WordMark wordMark(int hsk, const StudyState *state, int level);

struct TextMarks {
    std::vector<WordMark> byWord; // by Annotator word index; None where the text has no such word
    int words = 0;   // the text's words, each time it has one
    int unknown = 0; // different words marked New or AboveLevel
    int inList = 0;  // different words in the study list
};

// One look-up of each different word of the text.
TextMarks textMarks(const ReadText &read, const Annotator &annotator, const StudyStates &states, int level);
