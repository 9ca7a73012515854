#include "lookup.h"

#include "tables.h"
#include "text.h"

#include <algorithm>

namespace {

char16_t foldAscii(char16_t c)
{
    return (c >= u'A' && c <= u'Z') ? char16_t(c + 32) : c;
}

bool equalsFolded(QStringView a, QStringView b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i)
        if (foldAscii(a[i].unicode()) != foldAscii(b[i].unicode()))
            return false;
    return true;
}

// Calls f on each "-"-separated item of a list field until f returns true.
template <typename F>
bool anyItem(QStringView field, F &&f)
{
    qsizetype from = 0;
    while (true) {
        const qsizetype dash = field.indexOf(u'-', from);
        const QStringView item = field.mid(from, dash < 0 ? -1 : dash - from);
        if (f(item))
            return true;
        if (dash < 0)
            return false;
        from = dash + 1;
    }
}

bool isDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

} // namespace

std::vector<int> pinyinRows(const QString &syllable)
{
    std::vector<int> rows;
    const QStringView s(syllable);
    for (int r = 1; r <= kGbChars; ++r) {
        const bool match = anyItem(gbDatabase[r].py, [&](QStringView reading) {
            return equalsFolded(reading, s) ||
                   (reading.size() == s.size() + 1 && equalsFolded(reading.left(s.size()), s));
        });
        if (match)
            rows.push_back(r);
    }
    return rows;
}

std::vector<int> wubiRows(const QString &letters)
{
    const QString prefix = ::lowerAscii(letters);
    std::vector<int> rows;
    for (int r = 1; r <= kGbChars; ++r)
        if (anyItem(gbDatabase[r].wubi, [&](QStringView code) { return code.startsWith(prefix); }))
            rows.push_back(r);
    return rows;
}

QString fourCornerPattern(const QString &text)
{
    QString p = trimmed32(text).left(4);
    if (p.size() == 1)
        p += QStringLiteral("xxx");
    if (p.size() == 2)
        p += QStringLiteral("xx");
    if (p.size() == 3)
        p += u'x';
    if (std::none_of(p.cbegin(), p.cend(), isDigit))
        p = QStringLiteral("xxxx");
    return p;
}

std::vector<int> fourCornerRows(const QString &pattern)
{
    std::vector<int> rows;
    int need = 0;
    for (qsizetype i = 0; i < pattern.size() && i < 4; ++i)
        need += isDigit(pattern[i]);
    if (pattern == u"xxxx")
        need = 1000; // no digit: nothing matches
    for (int r = 1; r <= kGbChars; ++r) {
        const QString &code = gbDatabase[r].fourcorner;
        int same = 0;
        for (qsizetype i = 0; i < 4 && i < pattern.size() && i < code.size(); ++i)
            same += pattern[i] == code[i];
        if (same >= need)
            rows.push_back(r);
    }
    return rows;
}
