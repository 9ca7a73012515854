// The command line's searches as plain functions: the rows each one lists,
// in the order it lists them, for the window and the terminal alike.
#pragma once

#include "wordsearch.h"

#include <QString>
#include <vector>

enum class SearchMode { Pinyin = 1, Wubi = 2, FourCorner = 3, English = 4, Radical = 5 };

// The rows a search for the typed text finds, in the order they are listed:
// pinyin, wubi and four-corner hits commonest first, English hits best match
// first, radical hits by residual strokes and then commonest first. The
// lists keep the first searchCapacity of them.
std::vector<int> searchRows(SearchMode mode, const QString &typed);

// The lines a search lists: the characters searchRows finds, and words as
// well where the typing asks for them: pinyin of two or more syllables
// lists the words of that reading (commonest first) instead of characters,
// English lists characters and words in one ranked list. Without the word
// table the lists are those of searchRows.
std::vector<SearchHit> searchHits(SearchMode mode, const QString &typed);

// Why the typed text is no search of the mode at all (a radical search for
// "abc" or "215"), to be said instead of "nothing found"; empty when it is
// one, found or not.
QString searchProblem(SearchMode mode, const QString &typed);

// How many hits a search keeps for its choose step: 800, or 999 for a
// four-corner code (a choice there has at most three digits).
int searchCapacity(SearchMode mode);
