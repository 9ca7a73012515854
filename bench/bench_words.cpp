// Words on the real data in table/: the word table's first load (target
// 60 ms), whole-word pinyin and English searches (1 ms each at the median
// over a table of queries), and how well the lists rank a learner's words:
// HSK levels 3 and 4 (words the tests do not use), typed as toneless
// syllables run together (the word within the first 3), and searched by
// their first sense (within the first 5). Run from the repository root.
#include "bench_util.h"

#include "bench_tables.h"
#include "errors.h"
#include "loadtables.h"
#include "paths.h"
#include "searches.h"
#include "tables.h"
#include "wordsearch.h"
#include "words.h"

#include <QCoreApplication>
#include <QFile>
#include <QRegularExpression>
#include <cstdio>

namespace {

// The query a learner would make of a sense: no asides, no classifier.
QString senseQuery(const QString &sense)
{
    static const QRegularExpression asides(QStringLiteral("\\([^)]*\\)"));
    QString q = sense;
    q.remove(asides);
    return q.simplified();
}

// The word's place in the first `limit` hits, 0 when not there. A
// character is listed by its row.
int rankOf(const std::vector<SearchHit> &hits, const WordTable &table, const QString &word, int limit)
{
    for (int k = 0; k < int(hits.size()) && k < limit; ++k) {
        const SearchHit &h = hits[size_t(k)];
        if ((h.isWord() ? table.simplifiedAt(h.entry) : gbDatabase[h.row].gbUCGlyph) == word)
            return k + 1;
    }
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    if (!bench::loadAllTables())
        return 2;
    bench::Table timings;
    timings.add(bench::measure("first load of the word table", 60, 1, 9,
                               [] { (void)WordTable::read(paths::dataFile(paths::words)); }));
    const WordTable *table = wordTable();
    if (!table) {
        std::fprintf(stderr, "%s\n", qPrintable(wordTableError()));
        return 2;
    }
    std::vector<double> pinyinMedians, englishMedians;
    for (const char *q : {"xuesheng", "xue2sheng5", "xue sheng", "xuésheng", "zhongguo", "shi", "yisheng", "dianhua",
                          "xihuan", "zhongguorenmingongheguo", "ma", "jiandan", "shijian", "nvhai", "xi'an"}) {
        std::size_t hits = 0;
        bench::Result r = bench::measure(std::string("pinyin \"") + q + "\"", 1, 5, 101,
                                         [&] { hits = searchHits(SearchMode::Pinyin, QString::fromUtf8(q)).size(); });
        r.name += " (" + std::to_string(hits) + ")";
        pinyinMedians.push_back(r.median);
        timings.add(r);
    }
    for (const char *q : {"student", "to remember", "hospital", "water", "to learn", "dragon", "hot water", "person",
                          "to be", "of", "computer", "qwxzy"}) {
        std::size_t hits = 0;
        bench::Result r = bench::measure(std::string("english \"") + q + "\"", 1, 5, 101,
                                         [&] { hits = searchHits(SearchMode::English, QString::fromUtf8(q)).size(); });
        r.name += " (" + std::to_string(hits) + ")";
        englishMedians.push_back(r.median);
        timings.add(r);
    }
    const auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    };
    bench::Result p{"pinyin searches, median of the medians", median(pinyinMedians), 0, 0, 1};
    bench::Result e{"English searches, median of the medians", median(englishMedians), 0, 0, 1};
    timings.add(p);
    timings.add(e);
    int slow = timings.print("Words");

    // How the lists rank a learner's words.
    const std::vector<bench::ListWord> words = bench::hskWords(3, 4);
    int pinyinTotal = 0, pinyinTop3 = 0, englishTotal = 0, englishTop5 = 0;
    QStringList pinyinMisses, englishMisses;
    for (const bench::ListWord &w : words) {
        const auto [first, last] = table->find(w.word);
        if (first == last)
            continue; // not a dictionary word
        QString typed = w.pinyin;
        typed.remove(QRegularExpression(QStringLiteral("[^a-z]")));
        if (w.word.size() > 1) { // one syllable lists characters, not words
            ++pinyinTotal;
            if (rankOf(searchHits(SearchMode::Pinyin, typed), *table, w.word, 3))
                ++pinyinTop3;
            else
                pinyinMisses.append(w.word + u' ' + typed);
        }
        const WordEntry entry = table->entry(first);
        QString sense;
        for (const QString &s : entry.senses)
            if (!s.startsWith(QLatin1String("CL:")) && !senseQuery(s).isEmpty()) {
                sense = senseQuery(s);
                break;
            }
        if (sense.isEmpty())
            continue;
        ++englishTotal;
        if (rankOf(searchHits(SearchMode::English, sense), *table, w.word, 5))
            ++englishTop5;
        else
            englishMisses.append(w.word + QStringLiteral(" «") + sense + QStringLiteral("»"));
    }
    std::printf("\nHSK 3-4 words (%zu in the list)\n", words.size());
    std::printf("  pinyin run together, within the first 3: %d of %d, %.1f %% (target 95 %%)\n", pinyinTop3,
                pinyinTotal, 100.0 * pinyinTop3 / std::max(1, pinyinTotal));
    std::printf("  first sense as English, within the first 5: %d of %d, %.1f %% (target 80 %%)\n", englishTop5,
                englishTotal, 100.0 * englishTop5 / std::max(1, englishTotal));
    if (app.arguments().contains(QStringLiteral("--misses"))) {
        std::printf("  pinyin misses: %s\n", qPrintable(pinyinMisses.join(QStringLiteral(", "))));
        std::printf("  English misses: %s\n", qPrintable(englishMisses.join(QStringLiteral(", "))));
    }
    slow += pinyinTop3 * 100 < 95 * pinyinTotal;
    slow += englishTop5 * 100 < 80 * englishTotal;
    return slow ? 1 : 0;
}
