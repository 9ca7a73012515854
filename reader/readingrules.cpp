/*
 * Parses a rules table from bytes into ReadingRule records and indexes them for lookup. The Parser
 * decodes UTF-8 and checks the header line and the final line end. It then walks the lines: class
 * lines fill a map from name to words, and read and split lines become rules whose conditions copy
 * those classes, so a class must stand above any rule that uses it. Any malformed line ends the
 * parse with a DataError naming the file and line. fromBytes then files each rule's index under
 * its target in the read or split map, and flags each target character for mayName.
 */
#include "readingrules.h"

#include "errors.h"
#include "readfile.h"

#include <QStringDecoder>
#include <QStringList>
#include <unordered_map>

namespace {

// The whole first line must equal this text; any other first line is refused.
constexpr QByteArrayView kMagic = "Tavrel reading rules 1";
// Bounds that a hand-written file stays far below; they keep a damaged
// file from costing time or memory.
constexpr int kMaxRules = 10000;
// Bounds every target word and every word listed in a class or condition, through isHanziWord, to
// 8 UTF-16 units.
constexpr std::size_t kMaxTarget = 8;

// Accepts 2 to 7 units: one or more letters a-z, then one tone digit. For example, zhuang1 (7
// units) and lv4 pass, while de (no tone) and Ma1 (a capital letter) fail.
bool isSyllable(const QString &s)
{
    // Lower-case letters (ü as v) and a tone 1-5 at the end.
    if (s.size() < 2 || s.size() > 7 || s.back() < u'1' || s.back() > u'5')
        return false;
    for (qsizetype i = 0; i + 1 < s.size(); ++i)
        if (s[i] < u'a' || s[i] > u'z')
            return false;
    return true;
}

// Each accepted character is a single UTF-16 unit in 0x3400-0x9FFF. That is why size() counts
// characters in the syllable check of rule(), and why fromBytes can index m_chars by unicode().
// Surrogates fall outside the range, so characters beyond the BMP are refused.
bool isHanziWord(const QString &w)
{
    if (w.isEmpty() || w.size() > qsizetype(kMaxTarget))
        return false;
    for (QChar c : w)
        if (c.unicode() < 0x3400 || c.unicode() > 0x9FFF)
            return false;
    return true;
}

class Parser {
public:
    Parser(const QString &name) : m_name(name) {}

    void parse(QByteArrayView bytes, std::vector<ReadingRule> &rules)
    {
        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        const QString text = utf8.decode(bytes);
        // Checked after the single decode call, so an invalid UTF-8 sequence becomes a DataError
        // instead of a replacement character.
        if (utf8.hasError())
            throw DataError(QStringLiteral("%1 is not UTF-8 text").arg(m_name));
        const QStringList lines = text.split(u'\n');
        if (lines.size() < 2 || lines[0] != QLatin1StringView(kMagic))
            throw DataError(QStringLiteral("%1 does not begin with \"%2\"; it is not a table of this version")
                                .arg(m_name, QLatin1StringView(kMagic)));
        if (!lines.back().isEmpty())
            throw DataError(lineMessage(m_name, int(lines.size()), QStringLiteral("the last line has no line end; the file is cut short")));
        for (qsizetype i = 1; i + 1 < lines.size(); ++i) {
            // Element i is line i+1. fail and rule() read m_line, so it is set before any field is
            // parsed.
            m_line = int(i + 1);
            // Fields between blanks or tabs, one or more.
            QString line = lines[i];
            // Tabs and the \r of a CRLF ending become blanks, so SkipEmptyParts turns "a\tb\r"
            // into the two fields a and b.
            line.replace(u'\t', u' ').replace(u'\r', u' ');
            const QStringList f = line.split(u' ', Qt::SkipEmptyParts);
            // Only a # at the start of the first field makes a comment; a # later in the line is
            // parsed as a field.
            if (f.isEmpty() || f[0].startsWith(u'#'))
                continue;
            if (f[0] == u"class")
                addClass(f);
            else if (f[0] == u"read" || f[0] == u"split")
                rules.push_back(rule(f));
            else
                fail(QStringLiteral("%1 is no class, read or split line").arg(quoted(lines[i])));
            // Checked after each push, so the parse stops at the 10001st rule.
            if (rules.size() > size_t(kMaxRules))
                fail(QStringLiteral("more than %1 rules").arg(kMaxRules));
        }
    }

private:
    [[noreturn]] void fail(const QString &what) const { throw DataError(lineMessage(m_name, m_line, what)); }

    QString word(const QString &f) const
    {
        if (!isHanziWord(f))
            fail(QStringLiteral("%1 is not a word of 1 to %2 hanzi").arg(quoted(f)).arg(kMaxTarget));
        return f;
    }

    void addClass(const QStringList &f)
    {
        if (f.size() < 3)
            fail(QStringLiteral("a class line names the class and then its words"));
        if (!isName(f[1]))
            fail(QStringLiteral("%1 is not a class name (letters a-z)").arg(quoted(f[1])));
        // operator[] creates the class on first use. A second class line with the same name adds
        // words to it instead of replacing them.
        auto &words = m_classes[f[1]];
        for (qsizetype i = 2; i < f.size(); ++i)
            words.insert(word(f[i]));
    }

    static bool isName(const QString &s)
    {
        if (s.isEmpty() || s.size() > 32)
            return false;
        for (QChar c : s)
            if (c < u'a' || c > u'z')
                return false;
        return true;
    }

    ReadingRule rule(const QStringList &f)
    {
        ReadingRule r;
        r.line = m_line;
        // parse calls this only for read or split, so any first field other than read means Split.
        r.kind = f[0] == u"read" ? ReadingRule::Read : ReadingRule::Split;
        if (f.size() < 2)
            fail(QStringLiteral("the rule names no word"));
        r.target = word(f[1]);
        qsizetype i = 2;
        if (r.kind == ReadingRule::Read) {
            if (f.size() < 3)
                fail(QStringLiteral("the rule gives no reading"));
            r.pinyin = f[2];
            const QStringList syllables = r.pinyin.split(u'_');
            if (syllables.size() != r.target.size())
                fail(QStringLiteral("%1 is not one syllable for each character of %2 (joined by _)")
                         .arg(quoted(r.pinyin), quoted(f[1])));
            for (const QString &s : syllables)
                if (!isSyllable(s))
                    fail(QStringLiteral("%1 is not a syllable with a tone number 1-5").arg(quoted(s)));
            r.pinyin = syllables.join(u' ');
            i = 3;
        } else if (r.target.size() < 2) {
            fail(QStringLiteral("only a word of two or more characters can be split"));
        }
        for (; i < f.size(); ++i) {
            // sense= is recognised only in read rules; in a split rule it reaches condition() and
            // fails there. Underscores become spaces, and a later sense= overrides an earlier one.
            if (r.kind == ReadingRule::Read && f[i].startsWith(QStringLiteral("sense="))) {
                r.sense = f[i].mid(6).replace(u'_', u' ');
                if (r.sense.isEmpty())
                    fail(QStringLiteral("sense= gives no word"));
                continue;
            }
            r.conditions.push_back(condition(f[i]));
        }
        return r;
    }

    RuleCondition condition(const QString &f) const
    {
        static const std::pair<const char *, RuleCondition::Where> kWhere[] = {
            {"prev2", RuleCondition::Prev2}, {"prev", RuleCondition::Prev},
            {"next2", RuleCondition::Next2}, {"next", RuleCondition::Next}};
        RuleCondition c;
        qsizetype at = -1;
        for (const auto &[key, where] : kWhere) {
            const QString k = QString::fromLatin1(key);
            // The key is tested together with = or !=, so "prev2=" never matches the key prev.
            if (f.startsWith(k + u'=') || f.startsWith(k + QStringLiteral("!="))) {
                c.where = where;
                c.negated = f[k.size()] == u'!';
                // at skips the key and its sign: in next!=了, next has 4 units and the sign is
                // negated, so at is 6 and the items start at 了.
                at = k.size() + (c.negated ? 2 : 1);
                break;
            }
        }
        if (at < 0)
            fail(QStringLiteral("%1 is no condition (prev=, prev2=, next=, next2=, or != for none of them) "
                                "nor sense=")
                     .arg(quoted(f)));
        // For example, prev=.|{number}|的 sets edge and number and adds 的 to words. An empty item,
        // as in a||b, goes to word() and fails.
        const QStringList items = f.mid(at).split(u'|');
        for (const QString &item : items) {
            if (item == u".") {
                c.edge = true;
            } else if (item.startsWith(u'{') && item.endsWith(u'}') && item.size() > 2) {
                const QString name = item.mid(1, item.size() - 2);
                if (name == u"number")
                    c.number = true;
                else if (name == u"verb")
                    c.verb = true;
                else if (name == u"word")
                    c.anyWord = true;
                else if (name == u"compound")
                    c.compound = true;
                else if (const auto it = m_classes.find(name); it != m_classes.end())
                    c.words.insert(it->second.begin(), it->second.end());
                else
                    fail(QStringLiteral("the class %1 is not defined above").arg(quoted(item)));
            } else {
                c.words.insert(word(item));
            }
        }
        return c;
    }

    QString m_name;
    int m_line = 0;
    std::unordered_map<QString, std::unordered_set<QString>> m_classes;
};

} // namespace

ReadingRules ReadingRules::fromBytes(QByteArrayView bytes, const QString &name)
{
    ReadingRules out;
    Parser(name).parse(bytes, out.m_rules);
    // Indices are filed in the file's order, so firstHolding in contextrules tries the earliest
    // rule first.
    for (int i = 0; i < int(out.m_rules.size()); ++i) {
        const ReadingRule &r = out.m_rules[size_t(i)];
        (r.kind == ReadingRule::Read ? out.m_read : out.m_split)[r.target].push_back(i);
        for (QChar c : r.target) {
            // m_chars grows only to the highest unit seen; mayName treats anything beyond it as
            // unnamed.
            if (c.unicode() >= out.m_chars.size())
                out.m_chars.resize(c.unicode() + 1);
            out.m_chars[c.unicode()] = true;
        }
    }
    return out;
}

ReadingRules ReadingRules::read(const QString &path)
{
    return fromBytes(readWholeFile(path, kMaxReadingRulesSize), path);
}
