// Rules that read a character or word by its neighbours, as the reader
// applies them after cutting and annotating a text: the adverbial 地 of
// 认真地学习 is de5, the measure word 只 of 一只猫 zhi1; and words that the
// segmenter joins but whose only entry does not fit (一行 "delegation" in
// 每一行) read by their characters. Read from table/readingrules.txt with
// the reader's other tables; the layout is in table/README.md.
#pragma once

#include <QByteArrayView>
#include <QHashFunctions>
#include <QString>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace paths {
inline const QString readingRules = QStringLiteral("table/readingrules.txt");
} // namespace paths

// Far above the real file (a few KB).
inline constexpr qint64 kMaxReadingRulesSize = qint64(1) << 20;

// What the word before or after must (or must not) be.
struct RuleCondition {
    enum Where : std::uint8_t { Prev2, Prev, Next, Next2 };
    Where where = Prev;
    bool negated = false;
    // Any of these: listed words (classes expanded), or the built-in
    // classes below.
    std::unordered_set<QString> words;
    bool edge = false;   // "." : no word, at a clause's start or end
    bool number = false; // {number}: digits, or numeral characters (第 before them allowed)
    bool verb = false;   // {verb}: a word whose shown entry has a sense "to ..."
    bool anyWord = false; // {word}: any word of hanzi
    bool compound = false; // {compound}: a word of two or more hanzi
};

struct ReadingRule {
    enum Kind : std::uint8_t { Read, Split };
    Kind kind = Read;
    QString target; // hanzi of the Basic Multilingual Plane
    QString pinyin; // Read: the reading, as the word table writes it
    QString sense;  // Read: a word of the sense to show first; "" for the entry's order
    std::vector<RuleCondition> conditions; // all must hold
    int line = 0;
};

class ReadingRules {
public:
    // Throws DataError naming `name`, the line and what is wrong.
    static ReadingRules fromBytes(QByteArrayView bytes, const QString &name);
    static ReadingRules read(const QString &path);

    bool empty() const { return m_rules.empty(); }
    const std::vector<ReadingRule> &rules() const { return m_rules; }
    // The rules for a word or character, in the file's order; null for none.
    const std::vector<int> *readRules(const QString &target) const { return find(m_read, target); }
    const std::vector<int> *splitRules(const QString &target) const { return find(m_split, target); }
    // Whether a character is in any rule's word: a word without one needs
    // no closer look.
    bool mayName(char32_t c) const { return c < m_chars.size() && m_chars[c]; }

private:
    using Index = std::unordered_map<QString, std::vector<int>>;
    static const std::vector<int> *find(const Index &index, const QString &target)
    {
        const auto it = index.find(target);
        return it == index.end() ? nullptr : &it->second;
    }

    std::vector<ReadingRule> m_rules;
    Index m_read, m_split;
    std::vector<bool> m_chars;
};
