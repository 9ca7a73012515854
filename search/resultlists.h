// The result lists of the last searches, kept by the number each was given,
// so that the window can bring one back (Back after a choice) and choose
// from it again.
#pragma once

#include "wordsearch.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <vector>

struct ResultList {
    std::uint8_t mode = 0;       // the search mode it came from
    std::vector<SearchHit> hits; // characters and words, in list order
    int found = 0;               // all the search found, listed or not
};

class ResultLists {
public:
    // Keeps a list and returns its number (1 for the first); the oldest
    // go once more than kKept are kept.
    int keep(ResultList list);
    // The list of that number, or null when it has gone (or never was).
    const ResultList *find(int number) const;

    static constexpr std::size_t kKept = 20;

private:
    std::deque<std::pair<int, ResultList>> m_lists;
    int m_count = 0;
};
