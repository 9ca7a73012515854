#include "cardtext.h"

#include "contains_index.h"
#include "crossref.h"
#include "lookup_index.h"
#include "pinyin.h"
#include "radicals.h"
#include "radicalsearch.h"
#include "strokes.h"
#include "tables.h"
#include "text.h"
#include "words.h"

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

QStringList cardLines(int row, bool marks)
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
    if (marks)
        for (QString &line : lines)
            line = bracketedToneMarks(line);
    return lines;
}

QString cardText(int row, bool marks)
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
    const QStringList readings = fieldItems(marks ? toneMarks(rec.py) : rec.py);
    field("pinyin", readings.join(QStringLiteral(", ")));
    field("wubi", fieldItems(rec.wubi).join(QStringLiteral(", ")));
    field("four-corner", rec.fourcorner);
    field("strokes", rec.totalstrokes.trimmed());
    if (const auto radicals = radicalTable(); radicals && !rec.gbUCGlyph.isEmpty())
        if (const QString radical = radicalCaption(*radicals, rec.gbUCGlyph[0].unicode()); !radical.isEmpty())
            field("radical", radical);
    field("English", rec.english);
    const QStringList lines = cardLines(row, marks);
    if (!lines.isEmpty()) {
        out += u'\n';
        for (const QString &line : lines)
            out += QStringLiteral("  ") + line + u'\n';
    }
    return out;
}

QJsonObject cardJson(int row, bool marks)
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
        {QStringLiteral("pinyin"), QJsonArray::fromStringList(fieldItems(marks ? toneMarks(rec.py) : rec.py))},
        {QStringLiteral("wubi"), rec.wubi},
        {QStringLiteral("fourCorner"), rec.fourcorner},
        {QStringLiteral("totalStrokes"), rec.totalstrokes.trimmed().toInt()},
        {QStringLiteral("strokeCount"), strokes >= 0 ? QJsonValue(strokes) : QJsonValue()},
        {QStringLiteral("radical"), radical},
        {QStringLiteral("radicalChar"), radicalChar},
        {QStringLiteral("residualStrokes"), residual},
        {QStringLiteral("english"), rec.english},
        {QStringLiteral("lines"), QJsonArray::fromStringList(cardLines(row, marks))},
    };
}

QByteArray cardsJson(const std::vector<int> &rows, const std::vector<int> &wordEntries, bool marks)
{
    QJsonArray all;
    if (const WordTable *table = wordTable())
        for (int e : wordEntries)
            all.append(wordJson(resolvedEntry(*table, e), marks));
    for (int row : rows)
        all.append(cardJson(row, marks));
    return QJsonDocument(all).toJson(QJsonDocument::Indented);
}

std::vector<int> wordEntriesOf(const QString &text)
{
    const QString word = trimmed32(text);
    if (word.size() < 2)
        return {};
    const WordTable *table = wordTable();
    if (!table)
        return {};
    const auto [first, last] = table->find(word);
    std::vector<int> out;
    for (int e = first; e < last; ++e)
        out.push_back(e);
    return out;
}

CardFace cardFace(int row, const QString &text)
{
    const QString word = text.trimmed(); // as the glyph box takes it: ideographic blanks too
    // A character alone never reads the word table: not at start-up, not on
    // every step through the characters.
    const WordTable *table = word.size() >= 2 ? wordTable() : nullptr;
    if (table) {
        auto [first, last] = table->find(word);
        if (first >= last) {
            // 學生 is 学生: each character by its simplified form, where it has one.
            QString simplified;
            for (int r : lookupRows(word))
                simplified += gbDatabase[r].gbUCGlyph;
            if (simplified.size() == word.size() && simplified != word)
                std::tie(first, last) = table->find(simplified);
        }
        if (first < last) {
            const WordEntry entry = resolvedEntry(*table, first);
            return {entry.simplified, entry.pinyin, entry.english(), true};
        }
    }
    const gbDBrec &rec = gbDatabase[row];
    return {rec.gbUCGlyph, rec.py, rec.english, false};
}

QString wordText(const WordEntry &entry, bool marks)
{
    QString out = entry.simplified;
    if (!entry.traditional.isEmpty() && entry.traditional != entry.simplified)
        out += QStringLiteral(" (%1)").arg(entry.traditional);
    out += u'\n';
    const auto field = [&out](const char *name, const QString &value) {
        out += QStringLiteral("  %1%2\n").arg(QLatin1String(name), -13).arg(value);
    };
    field("pinyin", marks ? toneMarks(entry.pinyin) : entry.pinyin);
    field("English", entry.english());
    if (entry.hsk > 0)
        field("HSK", QString::number(entry.hsk));
    return out;
}

QJsonObject wordJson(const WordEntry &entry, bool marks)
{
    return QJsonObject{
        {QStringLiteral("text"), entry.simplified},
        {QStringLiteral("traditional"), entry.traditional},
        {QStringLiteral("pinyin"), marks ? toneMarks(entry.pinyin) : entry.pinyin},
        {QStringLiteral("english"), entry.english()},
        {QStringLiteral("senses"), QJsonArray::fromStringList(entry.senses)},
        {QStringLiteral("hsk"), entry.hsk},
    };
}
