#include "history.h"

void History::visit(int position, int list)
{
    if (m_at >= 0 && m_entries[m_at].position == position && m_entries[m_at].list == list)
        return;
    m_entries.resize(m_at + 1);
    m_entries.push_back({position, list});
    if (int(m_entries.size()) > kLimit)
        m_entries.erase(m_entries.begin());
    m_at = int(m_entries.size()) - 1;
}

int History::back()
{
    if (!canGoBack())
        return 0;
    return m_entries[--m_at].position;
}

int History::forward()
{
    if (!canGoForward())
        return 0;
    return m_entries[++m_at].position;
}
