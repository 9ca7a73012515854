#include "lexicon.h"

#include "cardtext.h"
#include "crossref.h"
#include "glyphlookup.h"
#include "tables.h"
#include "words.h"

namespace {

bool isBlank(QChar c)
{
    return c.isSpace() || c == QChar(0x3000);
}

// The lowest HSK level among the word table's entries for a text, 0 when
// none has one (or there is no word table).
int hskLevel(const WordTable *words, const QString &text)
{
    if (!words)
        return 0;
    const auto [first, last] = words->find(text);
    int level = 0;
    for (int i = first; i < last; ++i) {
        const int h = words->hskAt(i);
        if (h > 0 && (level == 0 || h < level))
            level = h;
    }
    return level;
}

} // namespace

QString studyText(const QString &typed)
{
    qsizetype begin = 0, end = typed.size();
    while (begin < end && isBlank(typed[begin]))
        ++begin;
    while (end > begin && isBlank(typed[end - 1]))
        --end;
    return typed.mid(begin, end - begin);
}

std::optional<StudyItem> dictionaryItem(const QString &typed)
{
    const QString text = studyText(typed);
    if (text.isEmpty())
        return std::nullopt;
    const WordTable *words = wordTable();
    if (text.size() == 1) {
        const int row = rowForGlyph(text);
        if (row <= 0)
            return std::nullopt;
        const gbDBrec &rec = gbDatabase[row];
        StudyItem item;
        item.text = rec.gbUCGlyph;
        item.pinyin = fieldItems(rec.py).value(0);
        item.english = rec.english;
        item.hsk = hskLevel(words, item.text);
        return item;
    }
    if (!words)
        return std::nullopt;
    const auto [first, last] = words->find(text);
    if (first >= last)
        return std::nullopt;
    const WordEntry entry = resolvedEntry(*words, first); // the everyday entry
    StudyItem item;
    item.text = text;
    item.pinyin = entry.pinyin;
    item.english = entry.english();
    item.hsk = hskLevel(words, text);
    return item;
}

QString unknownReason(const QString &typed)
{
    const QString text = studyText(typed);
    if (text.isEmpty())
        return QStringLiteral("an empty text is not a word");
    if (text.size() == 1)
        return QStringLiteral("%1 is not one of the 6763 GB2312 characters").arg(text);
    if (!wordTable())
        return QStringLiteral("%1 cannot be looked up: %2").arg(text, wordTableError());
    return QStringLiteral("%1 is not in the dictionary").arg(text);
}
