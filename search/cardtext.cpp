#include "cardtext.h"

#include "contains_index.h"
#include "lookup_index.h"
#include "radicals.h"
#include "radicalsearch.h"
#include "strokes.h"
#include "tables.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace {

int rowOfTraditional(QStringView glyph)
{
    for (int r = 1; r <= kGbChars; ++r)
        if (gbDatabase[r].equbig5UCglpyh == glyph)
            return r;
    return 0;
}

int gbPosition(int row)
{
    return lastPositionWithCode(gbDatabase[row].gbcode);
}

} // namespace

std::vector<int> lookupRows(const QString &text)
{
    std::vector<int> rows;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i].isSurrogate())
            continue; // GB2312 lies wholly in the first plane
        const QStringView glyph = QStringView(text).mid(i, 1);
        int row = lastRowWithGlyph(glyph);
        if (row == 0 && text[i].unicode() >= 0x80)
            row = rowOfTraditional(glyph);
        if (row > 0)
            rows.push_back(row);
    }
    return rows;
}

QStringList fieldItems(const QString &field)
{
    QStringList items;
    for (const QString &item : field.split(u'-', Qt::SkipEmptyParts)) {
        const QString t = item.trimmed();
        if (!t.isEmpty())
            items.append(t);
    }
    return items;
}

QStringList cardLines(int row)
{
    QStringList lines;
    const QString &own = gbCedictTable[row].explainWS;
    if (!own.isEmpty())
        for (const QString &line : own.split(QStringLiteral("<<<<")))
            if (!line.isEmpty() && lines.size() < kEntryListCapacity)
                lines.append(line);
    const int room = kEntryListCapacity - int(lines.size());
    for (int entry : entriesContaining(LineText::Wide, gbDatabase[row].gbUCGlyph, room))
        lines.append(cedictEntries[entry].entryWS);
    return lines;
}

QString cardText(int row)
{
    const gbDBrec &rec = gbDatabase[row];
    QString out;
    const auto field = [&out](const char *name, const QString &value) {
        out += QStringLiteral("  %1%2\n").arg(QLatin1String(name), -13).arg(value);
    };
    out += rec.gbUCGlyph;
    if (!rec.equbig5UCglpyh.isEmpty() && rec.equbig5UCglpyh != rec.gbUCGlyph)
        out += QStringLiteral(" (%1)").arg(rec.equbig5UCglpyh);
    out += u'\n';
    field("GB code", QStringLiteral("%1 (%2), position %3").arg(rec.gbcode, rec.gbcoord).arg(gbPosition(row)));
    field("pinyin", fieldItems(rec.py).join(QStringLiteral(", ")));
    field("wubi", fieldItems(rec.wubi).join(QStringLiteral(", ")));
    field("four-corner", rec.fourcorner);
    field("strokes", rec.totalstrokes.trimmed());
    if (const auto radicals = radicalTable(); radicals && !rec.gbUCGlyph.isEmpty())
        if (const QString radical = radicalCaption(*radicals, rec.gbUCGlyph[0].unicode()); !radical.isEmpty())
            field("radical", radical);
    field("English", rec.english);
    const QStringList lines = cardLines(row);
    if (!lines.isEmpty()) {
        out += u'\n';
        for (const QString &line : lines)
            out += QStringLiteral("  ") + line + u'\n';
    }
    return out;
}

QJsonObject cardJson(int row)
{
    const gbDBrec &rec = gbDatabase[row];
    // From the stroke-order data; null when that file cannot be read.
    const int strokes = rec.gbUCGlyph.isEmpty() ? 0 : strokeCount(rec.gbUCGlyph.at(0).unicode());
    // From the radical table; null when it cannot be read or lacks the hanzi.
    QJsonValue radical, radicalChar, residual;
    if (const auto radicals = radicalTable(); radicals && !rec.gbUCGlyph.isEmpty())
        if (const RadicalOf r = radicals->of(rec.gbUCGlyph[0].unicode()); r.radical > 0) {
            radical = r.radical;
            radicalChar = radicals->cardForm(r);
            residual = r.residual;
        }
    return QJsonObject{
        {QStringLiteral("char"), rec.gbUCGlyph},
        {QStringLiteral("traditional"), rec.equbig5UCglpyh},
        {QStringLiteral("gb"), rec.gbcode},
        {QStringLiteral("gbPosition"), gbPosition(row)},
        {QStringLiteral("pinyin"), QJsonArray::fromStringList(fieldItems(rec.py))},
        {QStringLiteral("wubi"), rec.wubi},
        {QStringLiteral("fourCorner"), rec.fourcorner},
        {QStringLiteral("totalStrokes"), rec.totalstrokes.trimmed().toInt()},
        {QStringLiteral("strokeCount"), strokes >= 0 ? QJsonValue(strokes) : QJsonValue()},
        {QStringLiteral("radical"), radical},
        {QStringLiteral("radicalChar"), radicalChar},
        {QStringLiteral("residualStrokes"), residual},
        {QStringLiteral("english"), rec.english},
        {QStringLiteral("lines"), QJsonArray::fromStringList(cardLines(row))},
    };
}

QByteArray cardsJson(const std::vector<int> &rows)
{
    QJsonArray all;
    for (int row : rows)
        all.append(cardJson(row));
    return QJsonDocument(all).toJson(QJsonDocument::Indented);
}
