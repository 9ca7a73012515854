// The English search on the real data in table/: building the index, and
// each query (target 1 ms), common words with long hit lists included.
// Run from the repository root.
#include "bench_util.h"

#include "cedict.h"
#include "english_index.h"
#include "errors.h"
#include "gbdatabase.h"
#include "paths.h"
#include "tables.h"
#include "wline.h"

#include <QCoreApplication>
#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    try {
        ByteFile f;
        f.open(paths::gbData);
        commitGbDatabase(readGbDatabase(f, paths::gbSort, true));
        commitCedict(readCedict(paths::cedictGb, paths::cedictUcs));
    } catch (const DataError &e) {
        std::fprintf(stderr, "%s: run from the repository root\n", qPrintable(e.message()));
        return 2;
    }
    bench::Table table;
    EnglishIndex index;
    table.add(bench::measure("build the index", 1000, 1, 5, [&] { index.build(); }));
    for (const char *q : {"water", "to learn", "dragon", "turtle", "of", "a", "to be", "person", "hot water",
                          "the name of a river", "qwxzy"}) {
        std::size_t hits = 0;
        bench::Result r = bench::measure(std::string("search \"") + q + "\"", 1, 20, 201,
                                         [&] { hits = index.search(QString::fromUtf8(q)).size(); });
        r.name += " (" + std::to_string(hits) + " hits)";
        table.add(r);
    }
    return table.print("English search") ? 1 : 0;
}
