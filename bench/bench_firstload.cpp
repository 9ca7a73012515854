// The first load of the tables in a fresh process, as at start-up: prints
// "database MS" and "dictionary MS" for bench_start to collect.
#include "cedict.h"
#include "gbdatabase.h"
#include "paths.h"
#include "tables.h"
#include "wline.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <chrono>
#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QTemporaryDir tmp;
    if (!tmp.isValid())
        return 2;
    using clock = std::chrono::steady_clock;
    auto ms = [](clock::time_point a, clock::time_point b) { return std::chrono::duration<double, std::milli>(b - a).count(); };
    try {
        const auto t0 = clock::now();
        ByteFile f;
        f.open(paths::gbData);
        commitGbDatabase(readGbDatabase(f, paths::gbSort, true));
        const auto t1 = clock::now();
        CedictLoad l = readCedict(paths::cedictGb, paths::cedictUcs);
        writeCedictDump(*l.entries, tmp.filePath(QStringLiteral("gbcedict.err")));
        commitCedict(std::move(l));
        const auto t2 = clock::now();
        std::printf("database %.3f\ndictionary %.3f\n", ms(t0, t1), ms(t1, t2));
    } catch (const std::exception &e) {
        std::fprintf(stderr, "bench_firstload: %s\n", e.what());
        return 2;
    }
    return 0;
}
