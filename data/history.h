// The characters shown in this run, for Back and Forward: like a web
// browser's history, by GB position. An entry may also say that a search's
// result list was on show in the memo, so that Back brings the list back.
#pragma once

#include <vector>

class History {
public:
    // Records what is now shown: a character, and the number the window
    // gave the result list on show with it (0 for none). Showing the
    // current entry again adds nothing; after Back, a new entry drops the
    // entries ahead.
    void visit(int position, int list = 0);

    bool canGoBack() const { return m_at > 0; }
    bool canGoForward() const { return m_at + 1 < int(m_entries.size()); }
    // Moves one entry and returns the position there; 0 when there is none.
    int back();
    int forward();
    // The position shown, 0 before the first visit.
    int current() const { return m_at >= 0 ? m_entries[m_at].position : 0; }
    // The result list of the current entry, 0 for none.
    int currentList() const { return m_at >= 0 ? m_entries[m_at].list : 0; }

    // The oldest entries go once a run has visited this many.
    static constexpr int kLimit = 1000;

private:
    struct Entry {
        int position;
        int list;
    };
    std::vector<Entry> m_entries;
    int m_at = -1;
};
