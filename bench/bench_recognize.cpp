// Handwriting recognition over the stroke medians of every GB2312 hanzi
// (npm hanzi-writer-data 2.0.1, fetched by bench/run into .cache/): top-1 and
// top-10 accuracy, the model's own order and after re-ranking, and the time
// per classification. Usage: bench_recognize [FOLDER of <glyph>.json files]
// Run from the repository root (the tables are read from table/).
#include "bench_util.h"

#include "errors.h"
#include "gbdatabase.h"
#include "paths.h"
#include "recognizer.h"
#include "tables.h"
#include "wline.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <cstdio>
#include <ctime>

namespace {

// The medians are in a 1024 box with y up; the character sits in 0..900.
Ink inkFromMedians(const QJsonArray &medians, double jitter, QRandomGenerator *rng)
{
    Ink ink;
    ink.width = ink.height = 1024;
    for (const QJsonValue &s : medians) {
        std::vector<QPointF> stroke;
        for (const QJsonValue &p : s.toArray()) {
            const QJsonArray xy = p.toArray();
            double x = xy.at(0).toDouble(), y = 900 - xy.at(1).toDouble();
            if (rng) {
                x += (rng->generateDouble() * 2 - 1) * jitter * 1024;
                y += (rng->generateDouble() * 2 - 1) * jitter * 1024;
            }
            stroke.push_back(QPointF(x, y));
        }
        ink.strokes.push_back(std::move(stroke));
    }
    return ink;
}

struct Tally {
    int top1 = 0, top10 = 0;
    void count(const std::vector<Candidate> &c, const QString &glyph)
    {
        for (size_t i = 0; i < c.size() && i < 10; ++i)
            if (c[i].glyph == glyph) {
                top1 += i == 0;
                ++top10;
                break;
            }
    }
};

// This thread's processor time: on a shared machine the wall clock also
// counts the time other programs held the processor.
double cpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

double percentile(std::vector<double> v, double p)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[size_t(std::min<double>(v.size() - 1, p * double(v.size())))];
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1])
                                    : QStringLiteral(".cache/hanzi-writer-data/package");
    try {
        ByteFile f;
        f.open(paths::gbData);
        commitGbDatabase(readGbDatabase(f, paths::gbSort, true));
    } catch (const DataError &e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.message()));
        return 2;
    }
    QHash<QString, int> rowOf;
    for (int r = 1; r <= kGbChars; ++r)
        rowOf.insert(gbDatabase[r].gbUCGlyph, r);

    Recognizer &rec = sharedRecognizer();
    if (!rec.load()) {
        std::fprintf(stderr, "%s\n", qPrintable(rec.error()));
        return 2;
    }
    const auto strokesOf = [&](const QString &g) {
        const int r = rowOf.value(g);
        return r ? gbDatabase[r].totalstrokes.toInt() : 0;
    };

    const double jitter = 0.03;
    QRandomGenerator rng(15);
    Tally plain, ranked, plainJ, rankedJ;
    std::vector<double> ms, cpu;
    int missing = 0, total = 0;
    for (int r = 1; r <= kGbChars; ++r) {
        const QString glyph = gbDatabase[r].gbUCGlyph;
        QFile file(folder + u'/' + glyph + QStringLiteral(".json"));
        if (!file.open(QIODevice::ReadOnly)) {
            ++missing;
            continue;
        }
        const QJsonArray medians = QJsonDocument::fromJson(file.readAll()).object().value(u"medians").toArray();
        ++total;
        for (int j = 0; j < 2; ++j) {
            const Ink ink = inkFromMedians(medians, jitter, j ? &rng : nullptr);
            const double c0 = cpuMs();
            const auto t0 = std::chrono::steady_clock::now();
            std::vector<Candidate> c = rec.classify(ink, kRecognizerWidth);
            const auto t1 = std::chrono::steady_clock::now();
            const double c1 = cpuMs();
            if (!j) {
                ms.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
                cpu.push_back(c1 - c0);
            }
            (j ? plainJ : plain).count(c, glyph);
            rerankCandidates(c, int(ink.strokes.size()), strokesOf);
            (j ? rankedJ : ranked).count(c, glyph);
        }
    }
    if (total == 0) {
        std::fprintf(stderr, "no medians in %s: run bench/run, which fetches them\n", qPrintable(folder));
        return 2;
    }
    const auto pct = [&](int n) { return 100.0 * n / total; };
    std::printf("Handwriting over %d characters' medians (%d without medians)\n", total, missing);
    std::printf("%-34s %8s %8s\n", "", "top-1", "top-10");
    std::printf("%-34s %7.1f%% %7.1f%%\n", "model order", pct(plain.top1), pct(plain.top10));
    std::printf("%-34s %7.1f%% %7.1f%%\n", "re-ranked", pct(ranked.top1), pct(ranked.top10));
    std::printf("%-34s %7.1f%% %7.1f%%\n", "model order, 3% jitter", pct(plainJ.top1), pct(plainJ.top10));
    std::printf("%-34s %7.1f%% %7.1f%%\n", "re-ranked, 3% jitter", pct(rankedJ.top1), pct(rankedJ.top10));
    const double median = percentile(ms, 0.5), p95 = percentile(ms, 0.95);
    const double cpuMedian = percentile(cpu, 0.5), cpuP95 = percentile(cpu, 0.95);
    std::printf("classification, wall clock: median %.2f ms, p95 %.2f ms (%zu runs)\n", median, p95, ms.size());
    std::printf("classification, processor:  median %.2f ms, p95 %.2f ms\n", cpuMedian, cpuP95);
    const bool ok = pct(ranked.top10) >= 89 && p95 < 25;
    std::printf("targets top-10 >= 89%%, p95 < 25 ms: %s\n", ok ? "OK" : "MISSED");
    return ok ? 0 : 1;
}
