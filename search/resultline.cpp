#include "resultline.h"

#include "crossref.h"
#include "frequency.h"
#include "pinyin.h"
#include "tables.h"
#include "words.h"
#include "wordsearch.h"

#include <QStringList>

#include <algorithm>

namespace {

constexpr int kGlossLength = 30;
constexpr int kWordGlossLength = 40; // a word's senses say more than a character's gloss
constexpr int kNoteLength = 30;

bool validRow(int row)
{
    return row >= 1 && row <= kGbChars;
}

} // namespace

QString cutAtWord(const QString &text, int limit)
{
    const QString t = text.simplified();
    if (t.size() <= limit)
        return t;
    qsizetype cut = limit;
    while (cut > 0 && t[cut] != u' ')
        --cut;
    if (cut == 0)
        cut = limit; // one long word: cut inside it
    QString head = t.left(cut);
    while (!head.isEmpty() && (head.back() == u' ' || head.back() == u',' || head.back() == u';'))
        head.chop(1);
    return head + QChar(0x2026);
}

namespace {

// The main reading of a character: all of the field when it holds one.
QStringView mainReading(const gbDBrec &rec)
{
    return QStringView(rec.py).left(rec.py.indexOf(u'-'));
}

// Whether a sense names a meaning of its own, as the English search counts
// senses: not a classifier, not a surname.
bool namesMeaning(const QString &sense)
{
    return !sense.startsWith(u"CL:") && !sense.startsWith(u"surname ");
}

} // namespace

QString matchNote(const SearchHit &hit, bool marks)
{
    const WordTable *table = wordTable();
    if (!table || hit.matchEntry < 0 || hit.matchEntry >= table->size())
        return {};
    const QString item = matchedItem(*table, hit);
    if (item.isEmpty())
        return {};
    const WordEntry e = table->entry(hit.matchEntry);
    int first = 0; // the sense the line begins with
    while (first + 1 < e.senses.size() && !namesMeaning(e.senses[first]))
        ++first;
    // A character's line shows its main reading and the card's gloss, which
    // need not begin with the entry's first sense: another reading is said,
    // and the sense of its own reading wherever the gloss shown lacks it.
    bool otherReading = false, notShown = false;
    // A word's line that already shows the sense needs no note.
    if (hit.isWord() && hit.entry == hit.matchEntry &&
        cutAtWord(e.english(), kWordGlossLength).contains(item, Qt::CaseInsensitive))
        return {};
    if (!hit.isWord() && validRow(hit.row)) {
        const gbDBrec &rec = gbDatabase[hit.row];
        otherReading = mainReading(rec) != e.pinyin;
        notShown = !cutAtWord(rec.english, kGlossLength).contains(item, Qt::CaseInsensitive);
    }
    const bool sense = hit.matchSense > first || (notShown && !otherReading);
    if (!sense && !otherReading)
        return {};
    QString note = QStringLiteral("(");
    if (otherReading)
        note += (marks ? toneMarks(e.pinyin) : e.pinyin) + QLatin1String(sense ? ", " : ": ");
    if (sense)
        note += QStringLiteral("sense %1: ").arg(hit.matchSense + 1);
    return note + cutAtWord(item, kNoteLength) + u')';
}

QString resultLine(int number, int row, bool marks)
{
    QString line = QString::number(number);
    if (!validRow(row))
        return line;
    const gbDBrec &rec = gbDatabase[row];
    const QStringView numbered = mainReading(rec);
    const QString marked = marks ? toneMarks(numbered.toString()) : QString();
    const QStringView reading = marks ? QStringView(marked) : numbered;
    const QString gloss = cutAtWord(rec.english, kGlossLength);
    line.reserve(line.size() + rec.gbUCGlyph.size() + reading.size() + gloss.size() + 3);
    for (QStringView part : {QStringView(rec.gbUCGlyph), reading, QStringView(gloss)})
        if (!part.isEmpty())
            line.append(u' ').append(part);
    return line;
}

QString resultLine(int number, const SearchHit &hit, bool marks)
{
    QString line;
    if (!hit.isWord()) {
        line = resultLine(number, hit.row, marks);
    } else {
        line = QString::number(number);
        const WordTable *table = wordTable();
        if (!table || hit.entry >= table->size())
            return line;
        const WordEntry e = resolvedEntry(*table, hit.entry);
        for (const QString &part :
             {e.simplified, marks ? toneMarks(e.pinyin) : e.pinyin, cutAtWord(e.english(), kWordGlossLength)})
            if (!part.isEmpty())
                line.append(u' ').append(part);
    }
    if (const QString note = matchNote(hit, marks); !note.isEmpty())
        line.append(u' ').append(note);
    return line;
}

namespace {

// How many (possibly overlapping) "<<<<" the text holds. The lines of a
// common character run to thousands of units: the quick search for a single
// character skips them, and only a "<" is looked at closely.
int separatorCount(QStringView text)
{
    int count = 0;
    for (qsizetype i = text.indexOf(u'<'); i >= 0; i = text.indexOf(u'<', i + 1))
        if (text.sliced(i).startsWith(u"<<<<"))
            ++count;
    return count;
}

// Below every ranked character: the order from the database alone.
int unrankedCommonness(const gbDBrec &rec, int row)
{
    // Wubi gives its shortest codes to the commonest characters: one letter
    // to the top 25, two to some 600 more.
    qsizetype shortest = 5;
    for (QStringView rest(rec.wubi); !rest.isEmpty();) {
        const qsizetype dash = rest.indexOf(u'-');
        const QStringView code = dash < 0 ? rest : rest.first(dash);
        if (!code.isEmpty())
            shortest = std::min(shortest, code.size());
        rest = dash < 0 ? QStringView() : rest.sliced(dash + 1);
    }
    // Level 1 of GB2312 (the 3755 common characters) runs from B0A1 to D7F9.
    const bool level1 = rec.gbcode.size() == 4 && rec.gbcode >= u"B0A1" && rec.gbcode < u"D8A1";
    const QString &lines = gbCedictTable[row].explainWS;
    const int count = lines.isEmpty() ? 0 : separatorCount(lines) + 1;
    return int(5 - shortest) * 10'000'000 + (level1 ? 1'000'000 : 0) + std::min(count, 999'999);
}

constexpr int kRanked = 100'000'000; // above any unranked value

int commonnessWith(const QHash<char16_t, int> &ranks, int row)
{
    if (!validRow(row))
        return 0;
    const gbDBrec &rec = gbDatabase[row];
    if (rec.gbUCGlyph.size() == 1)
        if (const int rank = ranks.value(rec.gbUCGlyph[0].unicode()); rank > 0)
            return kRanked + kGbChars - std::min(rank, kGbChars);
    return unrankedCommonness(rec, row);
}

} // namespace

int commonness(int row)
{
    return commonnessWith(frequencyRanks(), row);
}

std::vector<int> commonestFirst(std::vector<int> rows)
{
    const QHash<char16_t, int> &ranks = frequencyRanks();
    std::vector<std::pair<int, int>> keyed;
    keyed.reserve(rows.size());
    for (int r : rows)
        keyed.emplace_back(-commonnessWith(ranks, r), r);
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    for (size_t i = 0; i < rows.size(); ++i)
        rows[i] = keyed[i].second;
    return rows;
}
