#include "lexicon.h"

#include "cardtext.h"
#include "crossref.h"
#include "errors.h"
#include "glyphlookup.h"
#include "paths.h"
#include "readfile.h"
#include "segtables.h"
#include "tables.h"
#include "textinput.h"
#include "words.h"

#include <algorithm>
#include <memory>
#include <mutex>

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

// The reader's traditional-to-simplified map, read the first time a text
// is not known as given, and again when the file changes; nullptr when it
// cannot be read (texts are then taken as given).
std::shared_ptr<const TsMap> tsMap()
{
    static std::mutex lock;
    static QString key;
    static std::shared_ptr<const TsMap> map;
    const QString path = paths::dataFile(paths::tsMap);
    const QString now = fileKey(path);
    const std::lock_guard<std::mutex> guard(lock);
    if (now != key) {
        key = now;
        map.reset();
        try {
            map = std::make_shared<const TsMap>(TsMap::read(path));
        } catch (const DataError &) {
        }
    }
    return map;
}

// A text with its traditional characters read as simplified ones, as the
// reader reads them (學習 as 学习).
QString simplifiedForm(const QString &text)
{
    const std::shared_ptr<const TsMap> map = tsMap();
    if (!map)
        return text;
    std::u32string points = toCodePoints(text);
    for (char32_t &c : points)
        c = map->simplified(c);
    return fromCodePoints(points);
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
    QString text = studyText(typed);
    if (text.isEmpty())
        return std::nullopt;
    const WordTable *words = wordTable();
    if (text.size() == 1) {
        int row = rowForGlyph(text);
        if (row <= 0 && text[0].unicode() >= 0x80)
            row = rowForGlyph(simplifiedForm(text));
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
    std::pair<int, int> found = words->find(text);
    // A word in traditional characters: its simplified form.
    if (found.first >= found.second) {
        const QString simplified = simplifiedForm(text);
        if (simplified == text)
            return std::nullopt;
        found = words->find(simplified);
        text = simplified;
    }
    if (found.first >= found.second)
        return std::nullopt;
    const WordEntry entry = resolvedEntry(*words, found.first); // the everyday entry
    StudyItem item;
    item.text = text;
    item.pinyin = entry.pinyin;
    item.english = entry.english();
    item.hsk = hskLevel(words, text);
    return item;
}

std::vector<StudyReading> studyReadings(const QString &text)
{
    std::vector<StudyReading> out;
    if (const WordTable *words = wordTable()) {
        const auto [first, last] = words->find(text);
        for (int i = first; i < last; ++i) {
            const WordEntry entry = resolvedEntry(*words, i);
            // A surname or a second spelling is one more sense of that reading.
            auto same = std::find_if(out.begin(), out.end(), [&](const StudyReading &r) {
                return r.pinyin.compare(entry.pinyin, Qt::CaseInsensitive) == 0;
            });
            if (same == out.end())
                out.push_back({entry.pinyin, entry.senses});
            else
                same->senses += entry.senses;
        }
    }
    if (out.empty() && text.size() == 1)
        if (const int row = rowForGlyph(text); row > 0) {
            const gbDBrec &rec = gbDatabase[row];
            for (const QString &reading : fieldItems(rec.py))
                out.push_back({reading, {}});
            if (!out.empty() && !rec.english.isEmpty())
                out.front().senses.append(rec.english);
        }
    return out;
}

namespace {

// A sense that says where else to look or how else the character is
// written or read, rather than what it means.
bool isNote(const QString &sense)
{
    static const char *const notes[] = {"surname ", "variant of ", "old variant of ", "archaic variant of ",
                                        "erhua variant of ", "used in ", "see ", "also pr. ", "Taiwan pr. ",
                                        "CL:"};
    for (const char *n : notes)
        if (sense.startsWith(QLatin1String(n), Qt::CaseInsensitive))
            return true;
    return false;
}

} // namespace

std::vector<StudyReading> dictionaryReadings(const QString &typed)
{
    std::vector<StudyReading> readings;
    const QString text = studyText(typed);
    if (text.size() != 1 || !text[0].isLetter())
        return readings;
    const int row = rowForGlyph(text);
    if (row <= 0)
        return readings;
    const WordTable *words = wordTable();
    const auto [first, last] = words ? words->find(text) : std::pair<int, int>{0, 0};
    for (const QString &pinyin : fieldItems(gbDatabase[row].py)) {
        StudyReading r{pinyin.toLower(), {}};
        // Lower-case entries first: a capitalised one is a name.
        for (const bool name : {false, true})
            for (int i = first; i < last; ++i) {
                const QString entryPinyin = words->pinyinAt(i);
                if (entryPinyin.compare(pinyin, Qt::CaseInsensitive) != 0 || (entryPinyin != entryPinyin.toLower()) != name)
                    continue;
                for (const QString &sense : words->entry(i).senses)
                    if (!isNote(sense) && !r.senses.contains(sense))
                        r.senses.append(sense);
            }
        if (!r.senses.isEmpty())
            readings.push_back(std::move(r));
    }
    return readings;
}

QString unknownReason(const QString &typed)
{
    const QString text = studyText(typed);
    if (text.isEmpty())
        return QStringLiteral("an empty text is not a word");
    // A long text is cut: the message may quote a whole line of a file.
    const QString shown = shortened(text);
    if (text.size() == 1)
        return QStringLiteral("%1 is not one of the 6763 GB2312 characters").arg(shown);
    if (!wordTable())
        return QStringLiteral("%1 cannot be looked up: %2").arg(shown, wordTableError());
    return QStringLiteral("%1 is not in the dictionary").arg(shown);
}
