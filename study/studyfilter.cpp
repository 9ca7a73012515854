/*
 * Works out each item's due state, turns the typed filter text once into a pinyin key, and keeps
 * the indexes of the items that pass the state, HSK and text tests. Sorting then reorders those
 * indexes with a stable sort keyed per column. Both work on indexes only, so the item vector is
 * never changed and each row still points back into it.
 */
#include "studyfilter.h"

#include "pinyin.h"

#include <QStringList>
#include <QVarLengthArray>
#include <algorithm>

DueState dueState(const StudyItem &item, std::int64_t now)
{
    // A same-day return is checked before isDue, so it is Learning even once its time has come,
    // never Due.
    if (item.isNew())
        return DueState::New;
    if (item.returnsSameDay())
        return DueState::Learning;
    return item.isDue(now) ? DueState::Due : DueState::NotDue;
}

QString dueStateName(DueState state)
{
    switch (state) {
    case DueState::New: return QStringLiteral("new");
    case DueState::Learning: return QStringLiteral("learning");
    case DueState::Due: return QStringLiteral("due");
    case DueState::NotDue: return QStringLiteral("not due");
    }
    // Reached only by a value outside the enum.
    return {};
}

namespace {

// The typed text, and the same as the pinyin the list holds (tone
// numbers, ü as v) with the blanks dropped; that is empty when the text
// cannot be pinyin.
struct TextQuery {
    QString typed;
    QString pinyin;
    bool toned = false; // then the tone numbers must match too
};

TextQuery textQuery(const QString &text)
{
    TextQuery q;
    q.typed = text.trimmed();
    // Each blank-separated part goes through pinyinKey and the keys are joined with nothing
    // between them, so syllables typed apart or together give one key.
    for (const QString &part : q.typed.split(QLatin1Char(' '), Qt::SkipEmptyParts))
        q.pinyin += pinyinKey(part);
    // A digit makes the query toned. Any character other than a digit, a..z or ^ empties the key,
    // so such text matches only by hanzi or English.
    for (QChar c : std::as_const(q.pinyin)) {
        if (c.isDigit())
            q.toned = true;
        else if (!(c >= u'a' && c <= u'z') && c != u'^') {
            q.pinyin.clear();
            break;
        }
    }
    return q;
}

bool pinyinMatches(const QString &pinyin, const TextQuery &q)
{
    // The stored pinyin is compacted the same way: blanks dropped, lowercased, and its tone digits
    // dropped when the query has none. For example, "xue2 xi2" becomes "xuexi", which contains
    // "xue".
    QVarLengthArray<char16_t, 64> compact;
    for (QChar c : pinyin) {
        if (c == u' ' || (!q.toned && c.isDigit()))
            continue;
        compact.append(c.toLower().unicode());
    }
    return QStringView(compact.constData(), compact.size()).contains(q.pinyin);
}

} // namespace

std::vector<int> filterStudyItems(const std::vector<StudyItem> &items, const StudyFilter &filter, std::int64_t now)
{
    const TextQuery q = textQuery(filter.text);
    std::vector<int> rows;
    rows.reserve(items.size());
    for (size_t i = 0; i < items.size(); ++i) {
        const StudyItem &it = items[i];
        if (filter.state && dueState(it, now) != *filter.state)
            continue;
        if (filter.hsk && it.hsk != *filter.hsk)
            continue;
        // An item passes when the trimmed text is in its hanzi, or in its English with case
        // ignored, or, when there is a key, in its compacted pinyin.
        if (!q.typed.isEmpty() && !it.text.contains(q.typed) && !it.english.contains(q.typed, Qt::CaseInsensitive) &&
            (q.pinyin.isEmpty() || !pinyinMatches(it.pinyin, q)))
            continue;
        rows.push_back(int(i));
    }
    return rows;
}

void sortStudyItems(std::vector<int> &rows, const std::vector<StudyItem> &items, StudyColumn column, bool descending)
{
    // A key of one number where the column has one.
    auto byNumber = [&](auto key) {
        std::stable_sort(rows.begin(), rows.end(), [&](int a, int b) {
            const auto ka = key(items[size_t(a)]), kb = key(items[size_t(b)]);
            // Descending swaps the operands rather than negating the compare, so equal keys still
            // compare false and stable_sort keeps their order.
            return descending ? kb < ka : ka < kb;
        });
    };
    // Case folded once for each item, not at each of the n log n compares.
    auto byText = [&](QString StudyItem::*field, Qt::CaseSensitivity cs) {
        std::vector<QString> folded;
        if (cs == Qt::CaseInsensitive) {
            folded.resize(items.size());
            for (int r : rows)
                folded[size_t(r)] = (items[size_t(r)].*field).toCaseFolded();
        }
        // For case-sensitive columns folded stays empty and the field itself is the key. Otherwise
        // folded is sized to all items but filled only at the rows' indexes.
        auto key = [&](int r) -> const QString & { return folded.empty() ? items[size_t(r)].*field : folded[size_t(r)]; };
        std::stable_sort(rows.begin(), rows.end(), [&](int a, int b) {
            const int c = QString::compare(key(a), key(b));
            return descending ? c > 0 : c < 0;
        });
    };
    switch (column) {
    case StudyColumn::Hanzi: byText(&StudyItem::text, Qt::CaseSensitive); break;
    case StudyColumn::Pinyin: byText(&StudyItem::pinyin, Qt::CaseInsensitive); break;
    case StudyColumn::English: byText(&StudyItem::english, Qt::CaseInsensitive); break;
    // Items in no list (hsk 0) get 7, so ascending they come after level 6.
    case StudyColumn::Hsk: byNumber([](const StudyItem &it) { return it.hsk > 0 ? it.hsk : 7; }); break;
    case StudyColumn::Due:
        // Graded items order by due time. New ones have true in the first place, so they come
        // after all graded ones, and their shared 0 makes them tie and keep their order.
        byNumber([](const StudyItem &it) { return std::pair(it.isNew(), it.isNew() ? 0 : it.card.due); });
        break;
    case StudyColumn::Interval:
        // -1 puts new items before any interval, even 0 days.
        byNumber([](const StudyItem &it) { return it.isNew() ? -1 : it.card.scheduledDays; });
        break;
    case StudyColumn::Lapses: byNumber([](const StudyItem &it) { return it.card.lapses; }); break;
    }
}
