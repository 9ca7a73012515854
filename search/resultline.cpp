#include "resultline.h"

#include "tables.h"

namespace {
constexpr int kGlossLength = 30;

QString glossStart(const QString &english)
{
    const QString gloss = english.simplified();
    if (gloss.size() <= kGlossLength)
        return gloss;
    qsizetype cut = gloss.lastIndexOf(u' ', kGlossLength);
    if (cut <= 0)
        cut = kGlossLength;
    QString head = gloss.left(cut);
    while (head.endsWith(u',') || head.endsWith(u';'))
        head.chop(1);
    return head + QStringLiteral("...");
}
} // namespace

QString resultLine(int number, int row)
{
    const gbDBrec &rec = gbDatabase[size_t(clampRow(row))];
    const QString reading = rec.py.section(u'-', 0, 0);
    QString line = QStringLiteral("%1 %2").arg(number).arg(rec.gbUCGlyph);
    if (!reading.isEmpty())
        line += u' ' + reading;
    const QString gloss = glossStart(rec.english);
    if (!gloss.isEmpty())
        line += u' ' + gloss;
    return line;
}

int commonness(int row)
{
    row = clampRow(row);
    // The dictionary keeps a character's words by how often they are used,
    // so the commoner characters head more lines; the first GB2312 level
    // holds the common ones.
    const QString &lines = gbCedictTable[size_t(row)].explainWS;
    const int count = lines.isEmpty() ? 0 : int(lines.count(QStringLiteral("<<<<"))) + 1;
    const bool level1 = gbDatabase[size_t(row)].gbcode < QStringLiteral("D8A1");
    return (level1 ? 1000 : 0) + count;
}
