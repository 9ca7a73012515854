// Finding characters by English meaning: an index of the words of every
// character's gloss and of its dictionary lines, built once from the loaded
// tables.
#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <vector>

class EnglishIndex {
public:
    // Where a word was found, best first.
    enum Tier : std::uint8_t { Gloss = 0, OwnEntry = 1, HeadedWord = 2 };

    // Indexes gbDatabase's english field and the dictionary lines filed
    // under each row.
    void build();
    bool empty() const { return m_unitRow.empty(); }

    // The rows in which some gloss holds every word of the query as a whole
    // word: matches in the character's own gloss first, then in its own
    // dictionary entries, then in the words it heads; within each, a gloss
    // that is nothing but the query before one that says more; ties go to
    // the commoner character. Case and a leading "to " are ignored. Empty for a query
    // without words.
    std::vector<int> search(const QString &query) const;

    // The words of a text as the index holds them: lower-case runs of
    // letters and digits.
    static QStringList words(QStringView text);

private:
    void addUnit(int row, Tier tier, QStringView text);

    QHash<QString, std::vector<std::uint32_t>> m_postings; // word -> units, ascending
    std::vector<std::uint16_t> m_unitRow;
    std::vector<Tier> m_unitTier;
    std::vector<std::uint8_t> m_unitWords; // words in the gloss, a leading "to" not counted
    std::vector<int> m_commonness; // by row
};

// The index over the loaded tables, built on first use.
const EnglishIndex &englishIndex();
// Tables were reloaded: the next englishIndex() builds afresh.
void englishIndexStale();
// Counts the reloads, for other caches over the tables.
int englishIndexGeneration();
