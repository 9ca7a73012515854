#include "contextrules.h"

#include "readingrules.h"

#include <array>

// Per word index, what the rules have found out about it.
struct RuleCache {
    std::vector<std::uint8_t> marks; // 0 not yet looked at, 1 no rule names it or a part, 2 one does
    std::vector<QStringList> units;  // the word as rules see it: itself when listed, else its parts
};

namespace {

// What stands next to a word, as a rule sees it.
struct Unit {
    enum Kind : std::uint8_t { Edge, Word, Number, Other };
    Kind kind = Edge;
    QString text; // of a Word
};

// Numeral characters, and 第 before them: 一, 三十, 第五.
bool isNumeral(const QString &w)
{
    static const QString digits = QStringLiteral("〇零一二三四五六七八九十百千万亿两");
    qsizetype i = w.startsWith(u'第') && w.size() > 1 ? 1 : 0;
    for (; i < w.size(); ++i)
        if (!digits.contains(w[i]))
            return false;
    return !w.isEmpty();
}

class Words {
public:
    Words(const ReadText &read, const Annotator &annotator, RuleCache &cache)
        : m_read(read), m_annotator(annotator), m_cache(cache)
    {
    }

    const QStringList &units(int word)
    {
        if (size_t(word) >= m_cache.units.size())
            m_cache.units.resize(size_t(word) + 1);
        QStringList &u = m_cache.units[size_t(word)];
        if (u.isEmpty()) {
            const ReadWord &w = m_annotator.word(word);
            u = w.annotation.listed ? QStringList{w.simplified} : m_annotator.parts(w.simplified);
        }
        return u;
    }

    // Whether a rule names the word of segment k or one of its parts.
    bool named(size_t k, const ReadingRules &rules)
    {
        const int w = m_read.words[k];
        if (size_t(w) >= m_cache.marks.size())
            m_cache.marks.resize(size_t(w) + 1, 0);
        std::uint8_t &mark = m_cache.marks[size_t(w)];
        if (mark == 0) {
            mark = 1;
            const Segment &s = m_read.segments[k];
            bool may = false;
            for (char32_t c : std::u32string_view(m_read.simplified).substr(s.start, s.length))
                may = may || rules.mayName(c);
            if (may)
                for (const QString &u : units(w))
                    if (rules.readRules(u) || (u.size() > 1 && rules.splitRules(u)))
                        mark = 2;
        }
        return mark == 2;
    }

    // The two units before segment k, nearest first, and the two after;
    // blanks within a line are passed over, and past a clause's end there
    // is only Edge.
    std::array<Unit, 2> before(size_t k)
    {
        std::array<Unit, 2> out;
        int n = 0;
        for (size_t j = k; j-- > 0 && n < 2;)
            if (!take(j, out, n, true))
                break;
        return out;
    }
    std::array<Unit, 2> after(size_t k)
    {
        std::array<Unit, 2> out;
        int n = 0;
        for (size_t j = k + 1; j < m_read.segments.size() && n < 2; ++j)
            if (!take(j, out, n, false))
                break;
        return out;
    }

private:
    // Adds segment j's units to out; false at a clause's end.
    bool take(size_t j, std::array<Unit, 2> &out, int &n, bool backwards)
    {
        const Segment &s = m_read.segments[j];
        const std::u32string_view text = std::u32string_view(m_read.simplified).substr(s.start, s.length);
        switch (s.kind) {
        case SegmentKind::Space:
            return text.find_first_of(U"\n\r") == std::u32string_view::npos;
        case SegmentKind::Symbol:
            return false;
        case SegmentKind::Latin:
            out[size_t(n++)].kind = text[0] >= U'0' && text[0] <= U'9' ? Unit::Number : Unit::Other;
            return true;
        case SegmentKind::Hanzi:
            out[size_t(n++)].kind = Unit::Other;
            return true;
        case SegmentKind::Word:
            break;
        }
        if (m_read.words[j] < 0)
            return true;
        const QStringList &parts = units(m_read.words[j]);
        for (qsizetype i = 0; i < parts.size() && n < 2; ++i)
            out[size_t(n++)] = {Unit::Word, parts[backwards ? parts.size() - 1 - i : i]};
        return true;
    }

    const ReadText &m_read;
    const Annotator &m_annotator;
    RuleCache &m_cache;
};

bool matches(const RuleCondition &c, const Unit &u, const Annotator &annotator)
{
    bool hit = false;
    switch (u.kind) {
    case Unit::Edge:
        hit = c.edge;
        break;
    case Unit::Number:
        hit = c.number;
        break;
    case Unit::Other:
        break;
    case Unit::Word:
        hit = c.anyWord || (c.compound && u.text.size() > 1) || (c.number && isNumeral(u.text)) ||
              c.words.count(u.text) || (c.verb && annotator.isVerb(u.text));
        break;
    }
    return hit != c.negated;
}

// Whether every condition holds for the unit at `at` of `units`, which has
// two units of context either side.
bool holds(const ReadingRule &rule, const std::vector<Unit> &units, size_t at, const Annotator &annotator)
{
    static constexpr int kOffset[] = {-2, -1, 1, 2}; // by RuleCondition::Where
    for (const RuleCondition &c : rule.conditions)
        if (!matches(c, units[size_t(int(at) + kOffset[c.where])], annotator))
            return false;
    return true;
}

// The first rule of `list` that holds at `at`; null for none.
const ReadingRule *firstHolding(const ReadingRules &rules, const std::vector<int> *list, const std::vector<Unit> &units,
                                size_t at, const Annotator &annotator)
{
    if (list)
        for (int r : *list)
            if (holds(rules.rules()[size_t(r)], units, at, annotator))
                return &rules.rules()[size_t(r)];
    return nullptr;
}

} // namespace

void applyReadingRules(ReadText &read, Annotator &annotator)
{
    const ReadingRules &rules = annotator.tables().rules;
    if (rules.empty())
        return;
    if (!annotator.ruleCache())
        annotator.ruleCache() = std::make_shared<RuleCache>();
    Words words(read, annotator, *annotator.ruleCache());
    std::vector<Unit> units;
    for (size_t k = 0; k < read.segments.size(); ++k) {
        if (read.words[k] < 0 || !words.named(k, rules))
            continue;
        const int w = read.words[k];
        QStringList parts = words.units(w);
        const std::array<Unit, 2> before = words.before(k), after = words.after(k);
        auto place = [&] {
            units.assign({before[1], before[0]});
            for (const QString &p : parts)
                units.push_back({Unit::Word, p});
            units.push_back(after[0]);
            units.push_back(after[1]);
        };
        place();
        // A joined word (the word itself, or a listed part of a word read by
        // its parts) that a split rule names is read by its characters.
        bool changed = false;
        for (qsizetype i = 0; i < parts.size(); ++i) {
            if (parts[i].size() < 2 || !firstHolding(rules, rules.splitRules(parts[i]), units, size_t(2 + i), annotator))
                continue;
            const QString joined = parts.takeAt(i);
            for (qsizetype c = 0; c < joined.size(); ++c)
                parts.insert(i + c, joined.mid(c, 1));
            place();
            changed = true;
        }
        std::vector<PartReading> readings;
        for (qsizetype i = 0; i < parts.size(); ++i) {
            PartReading p{parts[i], {}, {}};
            if (const ReadingRule *rule = firstHolding(rules, rules.readRules(parts[i]), units, size_t(2 + i), annotator)) {
                p.pinyin = rule->pinyin;
                p.sense = rule->sense;
                changed = true;
            }
            readings.push_back(std::move(p));
        }
        if (changed)
            read.words[k] = annotator.variant(annotator.word(w).simplified, readings);
    }
}
