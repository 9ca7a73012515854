#include "lookup.h"

#include "lookup_index.h"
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
// The fields are a few units long: a plain walk over them is several times
// quicker than a general search for each dash, and every search scans all
// rows.
template <typename F>
bool anyItem(QStringView field, F &&f)
{
    const char16_t *s = field.utf16();
    const qsizetype n = field.size();
    qsizetype from = 0;
    for (qsizetype i = 0; i <= n; ++i) {
        if (i < n && s[i] != u'-')
            continue;
        if (f(QStringView(s + from, i - from)))
            return true;
        from = i + 1;
    }
    return false;
}

bool isDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

} // namespace

// The rows a search need look at: those with an item that begins with the
// text's first character, or all of them for an empty text.
template <typename F>
void forCandidates(QStringView text, std::span<const int> (*startingWith)(QChar), F &&f)
{
    if (text.isEmpty()) {
        for (int r = 1; r <= kGbChars; ++r)
            f(r);
        return;
    }
    for (int r : startingWith(text[0]))
        f(r);
}

std::vector<int> pinyinRows(const QString &syllable)
{
    std::vector<int> rows;
    const QStringView s(syllable);
    forCandidates(s, rowsWithReadingStarting, [&](int r) {
        const bool match = anyItem(gbDatabase[r].py, [&](QStringView reading) {
            return (reading.size() == s.size() || reading.size() == s.size() + 1) &&
                   equalsFolded(reading.left(s.size()), s);
        });
        if (match)
            rows.push_back(r);
    });
    return rows;
}

std::vector<int> wubiRows(const QString &letters)
{
    const QString prefix = ::lowerAscii(letters);
    const char16_t *p = QStringView(prefix).utf16();
    const qsizetype n = prefix.size();
    std::vector<int> rows;
    forCandidates(prefix, rowsWithWubiStarting, [&](int r) {
        if (anyItem(gbDatabase[r].wubi, [&](QStringView code) {
                return code.size() >= n && std::equal(p, p + n, code.utf16());
            }))
            rows.push_back(r);
    });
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
