// The first load of the tables in a fresh process: prints "database MS" and
// "dictionary MS", one load after the other, for bench_start to collect,
// then "dump MS", the dictionary's dump written apart.
// With --threads, the loads run as the window's start-up runs them (each
// on a thread of its own that puts it in place) and "both MS" is printed:
// the time until both are in place.
#include "cedict.h"
#include "gbdatabase.h"
#include "paths.h"
#include "preload.h"
#include "tables.h"
#include "wline.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <chrono>
#include <cstdio>
#include <cstring>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QTemporaryDir tmp;
    if (!tmp.isValid())
        return 2;
    using clock = std::chrono::steady_clock;
    auto ms = [](clock::time_point a, clock::time_point b) { return std::chrono::duration<double, std::milli>(b - a).count(); };
    try {
        if (argc > 1 && std::strcmp(argv[1], "--threads") == 0) {
            const auto t0 = clock::now();
            preload::start();
            if (!preload::takeDatabase(paths::dataFile(paths::gbData), paths::dataFile(paths::gbSort)))
                return 2; // no data found
            if (!preload::takeDictionary(paths::dataFile(paths::cedictGb), paths::dataFile(paths::cedictUcs)))
                return 2;
            std::printf("both %.3f\n", ms(t0, clock::now()));
            preload::discard();
            return 0;
        }
        const auto t0 = clock::now();
        ByteFile f;
        f.open(paths::gbData);
        commitGbDatabase(readGbDatabase(f, paths::gbSort, true));
        const auto t1 = clock::now();
        CedictLoad l = readCedict(paths::cedictGb, paths::cedictUcs);
        commitCedict(std::move(l));
        const auto t2 = clock::now();
        // The dump is written on a thread of its own while the window is
        // in use; its time is told apart.
        writeCedictDump(cedictEntries, tmp.filePath(QStringLiteral("gbcedict.err")));
        const auto t3 = clock::now();
        std::printf("database %.3f\ndictionary %.3f\ndump %.3f\n", ms(t0, t1), ms(t1, t2), ms(t2, t3));
    } catch (const std::exception &e) {
        std::fprintf(stderr, "bench_firstload: %s\n", e.what());
        return 2;
    }
    return 0;
}
