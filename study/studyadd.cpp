/*
 * Looks each given text up through the lexicon, reports the unknown ones and those given in
 * another form, keeps one item per simplified text, and fills in a missing HSK level. Items are
 * handed to the store in batches. After each batch, store.add's flags sort the texts into added
 * and present, and `committed` hears the added ones.
 */
#include "studyadd.h"

#include <QSet>

AddReport addToStudy(StudyStore &store, const QStringList &texts, const Lexicon &lexicon, std::int64_t now,
                     int hskLevel, const std::function<void(const QStringList &)> &committed, int batch)
{
    AddReport report;
    std::vector<StudyItem> pending;
    // Writes the batch in one store.add call. An empty batch returns at once, so the final flush
    // after an exact multiple of `batch` makes no call and gives `committed` nothing.
    auto flush = [&] {
        if (pending.empty())
            return;
        const std::vector<bool> added = store.add(pending, now);
        QStringList done;
        for (size_t i = 0; i < pending.size(); ++i)
            (added[i] ? done : report.present).append(pending[i].text);
        report.added += done;
        pending.clear();
        if (committed)
            committed(done);
    };
    QSet<QString> seen;
    for (const QString &text : texts) {
        std::optional<StudyItem> item = lexicon(text);
        if (!item) {
            report.unknown.append(text);
            continue;
        }
        // Noted before the repeat check below, so a traditional form whose simplified one came
        // earlier is still listed here.
        if (item->text != studyText(text))
            report.simplified.append(studyText(text));
        if (seen.contains(item->text)) // 學 and 学 in one list
            continue;
        seen.insert(item->text);
        if (item->hsk == 0)
            item->hsk = hskLevel;
        pending.push_back(*item);
        // With a batch of 0 or less this holds after every item, so each item is its own
        // transaction.
        if (int(pending.size()) >= batch)
            flush();
    }
    flush();
    return report;
}
