// The characters shown in this run, for Back and Forward: like a web
// browser's history, by GB position.
#pragma once

#include <vector>

class History {
public:
    // Records the character now shown. Showing the current one again adds
    // nothing; after Back, a new character drops the entries ahead.
    void visit(int position);

    bool canGoBack() const { return m_at > 0; }
    bool canGoForward() const { return m_at + 1 < int(m_entries.size()); }
    // Moves one entry and returns the position there; 0 when there is none.
    int back();
    int forward();
    // The position shown, 0 before the first visit.
    int current() const { return m_at >= 0 ? m_entries[m_at] : 0; }

    // The oldest entries go once a run has visited this many.
    static constexpr int kLimit = 1000;

private:
    std::vector<int> m_entries;
    int m_at = -1;
};
