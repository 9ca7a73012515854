#include "contextrules.h"

#include "readingrules.h"

#include <array>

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

class Neighbours {
public:
    Neighbours(const ReadText &read, const Annotator &annotator) : m_read(read), m_annotator(annotator) {}

    // The parts of a word index as rules see them: the word when listed.
    QStringList units(int word) const
    {
        const ReadWord &w = m_annotator.word(word);
        return w.annotation.listed ? QStringList{w.simplified} : m_annotator.parts(w.simplified);
    }

    // The two units before segment k, nearest first, and the two after;
    // blanks within a line are passed over, and past a clause's end there
    // is only Edge.
    std::array<Unit, 2> before(size_t k) const
    {
        std::array<Unit, 2> out;
        int n = 0;
        for (size_t j = k; j-- > 0 && n < 2;) {
            if (!take(j, out, n, true))
                break;
        }
        return out;
    }
    std::array<Unit, 2> after(size_t k) const
    {
        std::array<Unit, 2> out;
        int n = 0;
        for (size_t j = k + 1; j < m_read.segments.size() && n < 2; ++j) {
            if (!take(j, out, n, false))
                break;
        }
        return out;
    }

private:
    // Adds segment j's units to out; false at a clause's end.
    bool take(size_t j, std::array<Unit, 2> &out, int &n, bool backwards) const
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
        const QStringList parts = m_read.words[j] >= 0 ? units(m_read.words[j]) : QStringList{};
        for (qsizetype i = 0; i < parts.size() && n < 2; ++i)
            out[size_t(n++)] = {Unit::Word, parts[backwards ? parts.size() - 1 - i : i]};
        return true;
    }

    const ReadText &m_read;
    const Annotator &m_annotator;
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
        hit = c.anyWord || (c.compound && u.text.size() > 1) || (c.number && isNumeral(u.text)) || (!c.words.empty() && c.words.count(u.text.toStdU32String())) ||
              (c.verb && annotator.isVerb(u.text));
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

} // namespace

void applyReadingRules(ReadText &read, Annotator &annotator)
{
    const ReadingRules &rules = annotator.tables().rules;
    if (rules.empty())
        return;
    std::vector<std::uint8_t> &marks = annotator.ruleMarks();
    const Neighbours neighbours(read, annotator);
    for (size_t k = 0; k < read.segments.size(); ++k) {
        const int w = read.words[k];
        if (w < 0)
            continue;
        if (size_t(w) >= marks.size())
            marks.resize(size_t(w) + 1, 0);
        if (marks[size_t(w)] == 0) {
            const Segment &s = read.segments[k];
            marks[size_t(w)] = 1;
            for (char32_t c : std::u32string_view(read.simplified).substr(s.start, s.length))
                if (rules.mayName(c))
                    marks[size_t(w)] = 2;
        }
        if (marks[size_t(w)] == 1)
            continue;

        const QString word = annotator.word(w).simplified;
        QStringList parts = neighbours.units(w);
        const std::array<Unit, 2> before = neighbours.before(k), after = neighbours.after(k);
        std::vector<Unit> units{before[1], before[0]};
        auto place = [&](const QStringList &middle) {
            units.resize(2);
            for (const QString &p : middle)
                units.push_back({Unit::Word, p});
            units.push_back(after[0]);
            units.push_back(after[1]);
        };
        place(parts);
        // A joined word (the word itself, or a listed part of a word read by
        // its parts) that a split rule names is read by its characters.
        bool changed = false;
        for (qsizetype i = 0; i < parts.size(); ++i) {
            const std::vector<int> *split = parts[i].size() > 1 ? rules.splitRules(parts[i].toStdU32String()) : nullptr;
            if (!split)
                continue;
            for (int r : *split) {
                if (!holds(rules.rules()[size_t(r)], units, size_t(2 + i), annotator))
                    continue;
                const QString joined = parts.takeAt(i);
                for (qsizetype c = 0; c < joined.size(); ++c)
                    parts.insert(i + c, joined.mid(c, 1));
                place(parts);
                changed = true;
                break;
            }
        }
        std::vector<PartReading> readings;
        for (qsizetype i = 0; i < parts.size(); ++i) {
            PartReading p{parts[i], {}, {}};
            if (const std::vector<int> *named = rules.readRules(parts[i].toStdU32String())) {
                for (int r : *named) {
                    const ReadingRule &rule = rules.rules()[size_t(r)];
                    if (holds(rule, units, size_t(2 + i), annotator)) {
                        p.pinyin = rule.pinyin;
                        p.sense = rule.sense;
                        changed = true;
                        break;
                    }
                }
            }
            readings.push_back(std::move(p));
        }
        if (changed)
            read.words[k] = annotator.variant(word, readings);
    }
}
