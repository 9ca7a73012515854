/*
 * Numbers each kept list in order and holds only the newest kKept in a deque.
 */
#include "resultlists.h"

#include <algorithm>

int ResultLists::keep(ResultList list)
{
    m_lists.emplace_back(++m_count, std::move(list));
    if (m_lists.size() > kKept)
        m_lists.pop_front();
    return m_count;
}

const ResultList *ResultLists::find(int number) const
{
    // A linear scan is enough for at most kKept lists, and numbers are never reused.
    const auto it = std::find_if(m_lists.begin(), m_lists.end(), [number](const auto &l) { return l.first == number; });
    return it == m_lists.end() ? nullptr : &it->second;
}
