// The command line's searches as plain functions: the rows each one lists,
// in the order it lists them, for the window and the terminal alike.
#pragma once

#include <QString>
#include <vector>

enum class SearchMode { Pinyin = 1, Wubi = 2, FourCorner = 3, English = 4 };

// The rows a search for the typed text finds, in the order they are listed:
// pinyin, wubi and four-corner hits commonest first, English hits best match
// first. The lists keep the first searchCapacity of them.
std::vector<int> searchRows(SearchMode mode, const QString &typed);

// How many hits a search keeps for its choose step: 800, or 999 for a
// four-corner code (a choice there has at most three digits).
int searchCapacity(SearchMode mode);
