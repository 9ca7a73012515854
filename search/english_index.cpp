#include "english_index.h"

#include "resultline.h"
#include "tables.h"

#include <algorithm>

QStringList EnglishIndex::words(QStringView text)
{
    QStringList out;
    QString word;
    for (QChar c : text) {
        if (c.isLetterOrNumber()) {
            word += c.toLower();
        } else if (!word.isEmpty()) {
            out.append(word);
            word.clear();
        }
    }
    if (!word.isEmpty())
        out.append(word);
    return out;
}

void EnglishIndex::addUnit(int row, Tier tier, QStringView text)
{
    QStringList ws = words(text);
    if (ws.isEmpty())
        return;
    const auto unit = std::uint32_t(m_unitRow.size());
    m_unitRow.push_back(std::uint16_t(row));
    m_unitTier.push_back(tier);
    const qsizetype counted = ws.size() - (ws.size() > 1 && ws.first() == u"to");
    m_unitWords.push_back(std::uint8_t(std::min<qsizetype>(counted, 255)));
    ws.removeDuplicates();
    for (const QString &w : ws)
        m_postings[w].push_back(unit);
}

void EnglishIndex::build()
{
    m_postings.clear();
    m_unitRow.clear();
    m_unitTier.clear();
    m_unitWords.clear();
    m_commonness.assign(kGbChars + 1, 0);
    for (int row = 1; row <= kGbChars; ++row) {
        m_commonness[size_t(row)] = commonness(row);
        // Each gloss between separators is a unit of its own, so that the
        // words of a query must meet in one meaning. The character's own
        // gloss separates senses with ";" and synonyms with ",".
        const QString &english = gbDatabase[row].english;
        qsizetype from = 0;
        for (qsizetype k = 0; k <= english.size(); ++k)
            if (k == english.size() || english[k] == u';' || english[k] == u',') {
                addUnit(row, Gloss, QStringView(english).mid(from, k - from));
                from = k + 1;
            }
        for (QStringView line : QStringView(gbCedictTable[row].explainWS).tokenize(QStringLiteral("<<<<"))) {
            const qsizetype space = line.indexOf(u' ');
            const qsizetype slash = line.indexOf(u'/');
            if (space <= 0 || slash < 0)
                continue;
            const Tier tier = line.left(space).size() == 1 ? OwnEntry : HeadedWord;
            for (QStringView gloss : line.mid(slash).tokenize(u'/'))
                addUnit(row, tier, gloss);
        }
    }
}

std::vector<int> EnglishIndex::search(const QString &query) const
{
    QStringList ws = words(query);
    if (ws.size() > 1 && ws.first() == u"to")
        ws.removeFirst();
    ws.removeDuplicates();
    if (ws.isEmpty())
        return {};
    std::vector<const std::vector<std::uint32_t> *> lists;
    for (const QString &w : ws) {
        const auto it = m_postings.constFind(w);
        if (it == m_postings.cend())
            return {};
        lists.push_back(&it.value());
    }
    std::sort(lists.begin(), lists.end(), [](auto *a, auto *b) { return a->size() < b->size(); });

    constexpr std::uint8_t kNone = 0xFF;
    std::vector<std::uint8_t> best(kGbChars + 1, kNone);
    std::vector<int> rows;
    for (std::uint32_t unit : *lists.front()) {
        bool all = true;
        for (size_t k = 1; k < lists.size() && all; ++k)
            all = std::binary_search(lists[k]->begin(), lists[k]->end(), unit);
        if (!all)
            continue;
        const int row = m_unitRow[unit];
        if (best[size_t(row)] == kNone)
            rows.push_back(row);
        const bool whole = m_unitWords[unit] == ws.size();
        const auto rank = std::uint8_t(m_unitTier[unit] * 2 + (whole ? 0 : 1));
        best[size_t(row)] = std::min(best[size_t(row)], rank);
    }
    std::sort(rows.begin(), rows.end(), [&](int a, int b) {
        if (best[size_t(a)] != best[size_t(b)])
            return best[size_t(a)] < best[size_t(b)];
        if (m_commonness[size_t(a)] != m_commonness[size_t(b)])
            return m_commonness[size_t(a)] > m_commonness[size_t(b)];
        return a < b;
    });
    return rows;
}

namespace {
EnglishIndex g_index;
bool g_stale = true;
int g_generation = 0;
} // namespace

const EnglishIndex &englishIndex()
{
    if (g_stale) {
        g_index.build();
        g_stale = false;
    }
    return g_index;
}

void englishIndexStale()
{
    g_stale = true;
    ++g_generation;
}

int englishIndexGeneration()
{
    return g_generation;
}
