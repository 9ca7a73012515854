#include "glyphlookup.h"

#include "lookup_index.h"
#include "tables.h"
#include "words.h"

int rowForGlyph(QStringView glyph)
{
    if (glyph.isEmpty())
        return 0;
    if (const int row = lastRowWithGlyph(glyph))
        return row;
    for (int r = 1; r <= kGbChars; ++r)
        if (gbDatabase[r].equbig5UCglpyh == glyph)
            return r;
    return 0;
}

GlyphQuery lookUpGlyphText(const QString &typed)
{
    GlyphQuery q;
    qsizetype b = 0, e = typed.size();
    auto blank = [](QChar c) { return c.unicode() <= 32 || c.isSpace(); };
    while (b < e && blank(typed[b]))
        ++b;
    while (e > b && blank(typed[e - 1]))
        --e;
    q.text = typed.mid(b, e - b);
    if (q.text.isEmpty())
        return q;
    const qsizetype first = q.text[0].isHighSurrogate() && q.text.size() > 1 ? 2 : 1;
    q.row = rowForGlyph(QStringView(q.text).left(first));
    return q;
}

bool isLineOfWord(QStringView line, QStringView word)
{
    if (word.isEmpty())
        return false;
    const qsizetype s1 = line.indexOf(u' ');
    if (s1 < 0)
        return false;
    if (line.left(s1) == word)
        return true;
    const qsizetype s2 = line.indexOf(u' ', s1 + 1);
    return s2 > s1 && line.mid(s1 + 1, s2 - s1 - 1) == word;
}

QStringView lineReading(QStringView line)
{
    const qsizetype open = line.indexOf(u'[');
    const qsizetype close = open < 0 ? -1 : line.indexOf(u']', open);
    return close < 0 ? QStringView() : line.mid(open + 1, close - open - 1);
}

bool sameReading(QStringView a, QStringView b)
{
    const auto plain = [](QStringView r) {
        return r.toString().toLower().replace(QLatin1String("u:"), QLatin1String("v")).simplified();
    };
    return plain(a) == plain(b);
}

QString dictionaryLine(const WordEntry &entry)
{
    return QStringLiteral("%1 %2 [%3] /%4/")
        .arg(entry.simplified, entry.traditional, entry.pinyin, entry.senses.join(u'/'));
}
