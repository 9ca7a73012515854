// How well the English search puts the everyday word first, on lists the
// tests do not use (run from the repository root):
//   everyday  bench/english-rank/everyday.txt: common English words, the
//             everyday Chinese word within the first 3 (target 90 %);
//   HSK 3-5   the words of table/hsk.txt, each searched by the plain word a
//             learner would type (its first sense, first item, asides and a
//             leading "to" left out: 估计 "estimate"), within the first 5
//             (target 80 %).
// --misses lists the misses with the rank found. --tune searches for the
// weights of EnglishRanking on other lists: training.txt (within the first
// 3) and the HSK 1, 2 and 6 words (within the first 5), and prints them.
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
#include <QSet>
#include <cstdio>

namespace {

struct Case {
    QString query;
    QStringList expected; // any of them counts
};

// "query<TAB>word|word" lines; # begins a comment.
std::vector<Case> readCases(const QString &path)
{
    std::vector<Case> out;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "%s: cannot read\n", qPrintable(path));
        return out;
    }
    for (const QByteArray &line : f.readAll().split('\n')) {
        if (line.startsWith('#') || line.trimmed().isEmpty())
            continue;
        const QList<QByteArray> cols = line.split('\t');
        if (cols.size() != 2) {
            std::fprintf(stderr, "%s: not query<TAB>words: %s\n", qPrintable(path), line.constData());
            continue;
        }
        out.push_back({QString::fromUtf8(cols[0]).trimmed(), QString::fromUtf8(cols[1]).trimmed().split(u'|')});
    }
    return out;
}

// The words the tests search for by English: left out of the HSK figure.
const QSet<QString> &wordsTheTestsUse()
{
    static const QSet<QString> words = [] {
        QSet<QString> out;
        for (const char *w : {"学生", "记得", "记住", "医院", "住院", "水", "龙", "热水", "大", "吃", "我", "学习", "估计",
                              "喜欢"})
            out.insert(QString::fromUtf8(w));
        return out;
    }();
    return words;
}

// The plain English a learner would type for an entry: the first item of
// its first sense that names a meaning, without asides or a leading "to".
QString learnerQuery(const WordEntry &e)
{
    static const QRegularExpression asides(QStringLiteral("\\([^)]*\\)"));
    for (const QString &sense : e.senses) {
        if (sense.startsWith(u"CL:") || sense.startsWith(u"surname ") || sense.contains(u"variant of") ||
            sense.startsWith(u"see ") || sense.startsWith(u"used in"))
            continue;
        for (QString item : sense.split(u';')) {
            item.remove(asides);
            item = item.simplified();
            if (item.startsWith(u"to "))
                item = item.mid(3);
            if (!englishWords(item).isEmpty())
                return item;
        }
    }
    return {};
}

// The place of one of the words among the hits (1 for the first), 0 when
// none is there.
int rankOf(const std::vector<SearchHit> &hits, const WordTable &table, const QStringList &words)
{
    for (size_t k = 0; k < hits.size(); ++k) {
        const SearchHit &h = hits[k];
        if (words.contains(h.isWord() ? table.simplifiedAt(h.entry) : gbDatabase[h.row].gbUCGlyph))
            return int(k) + 1;
    }
    return 0;
}

std::vector<Case> hskCases(const WordTable &table, int from, int to)
{
    std::vector<Case> out;
    for (const bench::ListWord &w : bench::hskWords(from, to)) {
        const QString &word = w.word;
        if (wordsTheTestsUse().contains(word))
            continue;
        const auto [first, last] = table.find(word);
        if (first == last)
            continue; // not a dictionary word
        int chosen = first; // the entry that carries the level, else the first
        for (int e = first; e < last; ++e)
            if (table.hskAt(e) > 0) {
                chosen = e;
                break;
            }
        const QString query = learnerQuery(table.entry(chosen));
        if (!query.isEmpty())
            out.push_back({query, {word}});
    }
    return out;
}

struct Figure {
    int found = 0, total = 0;
    QStringList misses;
    double share() const { return 100.0 * found / std::max(1, total); }
};

Figure measure(const std::vector<Case> &cases, const WordTable &table, int within)
{
    Figure f;
    for (const Case &c : cases) {
        // What the window and the terminal list.
        const int rank = rankOf(searchHits(SearchMode::English, c.query), table, c.expected);
        ++f.total;
        if (rank >= 1 && rank <= within)
            ++f.found;
        else
            f.misses.append(QStringLiteral("%1 «%2» %3").arg(c.expected.first(), c.query,
                                                               rank ? QString::number(rank) : QStringLiteral("-")));
    }
    return f;
}

// How well weights rank the training lists: the share of each list's words
// within its limit, the lists alike (the HSK words, many more, would
// otherwise drown the everyday ones), and a little for a higher place, so
// that weights that find as many are told apart.
double trainingScore(const std::vector<std::pair<std::vector<Case>, int>> &lists, const WordTable &table,
                     const EnglishRanking &w)
{
    double score = 0;
    for (const auto &[cases, within] : lists) {
        double found = 0;
        for (const Case &c : cases) {
            const int rank = rankOf(englishHits(table, c.query, w), table, c.expected);
            if (rank >= 1 && rank <= within)
                found += 1 + 0.1 / rank;
        }
        score += 100 * found / double(std::max<size_t>(1, cases.size()));
    }
    return score;
}

// Coordinate descent from the defaults: each weight in turn scaled while
// that raises the score, a few rounds.
void tune(const WordTable &table)
{
    std::vector<std::pair<std::vector<Case>, int>> lists;
    lists.emplace_back(readCases(QStringLiteral("bench/english-rank/training.txt")), 3);
    std::vector<Case> hsk = hskCases(table, 1, 2);
    const std::vector<Case> six = hskCases(table, 6, 6);
    for (size_t k = 0; k < six.size(); k += 2) // every other: the score moves the same, at half the time
        hsk.push_back(six[k]);
    lists.emplace_back(std::move(hsk), 5);
    EnglishRanking w;
    struct Weight {
        const char *name;
        float EnglishRanking::*field;
    };
    const Weight weights[] = {{"register", &EnglishRanking::register_},   {"exactAside", &EnglishRanking::exactAside}, {"notVerb", &EnglishRanking::notVerb},
                              {"holds", &EnglishRanking::holds},           {"extraWord", &EnglishRanking::extraWord},
                              {"inAside", &EnglishRanking::inAside},       {"laterSense", &EnglishRanking::laterSense},
                              {"laterItem", &EnglishRanking::laterItem},   {"frequency", &EnglishRanking::frequency},
                              {"hsk", &EnglishRanking::hsk},               {"laterReading", &EnglishRanking::laterReading}};
    double best = trainingScore(lists, table, w);
    std::printf("training cases: %zu + %zu, score from the defaults %.2f\n", lists[0].first.size(),
                lists[1].first.size(), best);
    for (int round = 0; round < 3; ++round) {
        bool moved = false;
        for (const Weight &x : weights) {
            const float start = w.*(x.field);
            for (float scale : {0.0f, 0.25f, 0.5f, 0.75f, 1.25f, 1.5f, 2.0f, 3.0f}) {
                EnglishRanking trial = w;
                trial.*(x.field) = start * scale;
                if (const double s = trainingScore(lists, table, trial); s > best + 1e-6) {
                    best = s;
                    w = trial;
                    moved = true;
                }
            }
            std::printf("  round %d %-10s %.3f  score %.2f\n", round + 1, x.name, double(w.*(x.field)), best);
            std::fflush(stdout);
        }
        if (!moved)
            break;
    }
    std::printf("tuned:");
    for (const Weight &x : weights)
        std::printf(" %s %.3f", x.name, double(w.*(x.field)));
    std::printf("\n");
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    if (!bench::loadAllTables())
        return 2;
    const WordTable *table = wordTable();
    if (!table) {
        std::fprintf(stderr, "%s\n", qPrintable(wordTableError()));
        return 2;
    }
    if (app.arguments().contains(QStringLiteral("--tune"))) {
        tune(*table);
        return 0;
    }
    const bool misses = app.arguments().contains(QStringLiteral("--misses"));
    const auto report = [&](const char *name, const Figure &f, int within, int target) {
        std::printf("%-44s within the first %d: %3d of %3d, %5.1f %% (target %d %%) %s\n", name, within, f.found,
                    f.total, f.share(), target, f.share() >= target ? "OK" : "LOW");
        if (misses)
            std::printf("  misses: %s\n", qPrintable(f.misses.join(QStringLiteral(", "))));
        return f.share() >= target ? 0 : 1;
    };
    int low = 0;
    low += report("everyday words (bench/english-rank/everyday)",
                  measure(readCases(QStringLiteral("bench/english-rank/everyday.txt")), *table, 3), 3, 90);
    low += report("HSK 3-5 words by a learner's plain English", measure(hskCases(*table, 3, 5), *table, 5), 5, 80);
    return low ? 1 : 0;
}
