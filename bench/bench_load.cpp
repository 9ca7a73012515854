// Loading benchmarks on the real data in table/: the character database, the
// whole dictionary, and the plain lookups over the loaded rows.
// Run from the repository root (the data paths are relative).
#include "bench_util.h"

#include "cedict.h"
#include "gbdatabase.h"
#include "gbsort.h"
#include "lookup.h"
#include "paths.h"
#include "tables.h"
#include "wline.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>
#include <optional>

namespace {

bool haveData()
{
    for (const QString &p : {paths::gbData, paths::gbSort, paths::cedictGb, paths::cedictUcs})
        if (!QFile::exists(p)) {
            std::fprintf(stderr, "missing %s: run from the repository root\n", qPrintable(p));
            return false;
        }
    return true;
}

void loadDatabase()
{
    ByteFile f;
    f.open(paths::gbData);
    GbDatabaseLoad l = readGbDatabase(f, paths::gbSort, true);
    commitGbDatabase(std::move(l));
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    if (!haveData())
        return 2;
    QTemporaryDir tmp;
    if (!tmp.isValid()) {
        std::fprintf(stderr, "cannot create a temporary directory\n");
        return 2;
    }
    const QString dumpPath = tmp.filePath(QStringLiteral("gbcedict.err"));
    bench::Table table;

    // 1. The character database.
    table.add(bench::measure("database load (read + commit)", 20, 3, 40, loadDatabase));
    {
        std::optional<GbDatabaseLoad> pending;
        table.add(bench::measure("  of which readGbDatabase", 20, 3, 40, [&] {
            ByteFile f;
            f.open(paths::gbData);
            pending.emplace(readGbDatabase(f, paths::gbSort, true));
        }));
        table.add(bench::measure(
            "  of which commitGbDatabase", 20, 3, 40, [&] { commitGbDatabase(std::move(*pending)); },
            [&](int) {
                ByteFile f;
                f.open(paths::gbData);
                pending.emplace(readGbDatabase(f, paths::gbSort, true));
            }));
    }
    loadDatabase();

    // 2. The whole dictionary (filed under the rows just loaded).
    int lines = 0;
    table.add(bench::measure("dictionary load (read + dump + commit)", 40, 3, 25, [&] {
        CedictLoad l = readCedict(paths::cedictGb, paths::cedictUcs);
        lines = l.lines;
        writeCedictDump(*l.entries, dumpPath);
        commitCedict(std::move(l));
    }));
    {
        std::optional<CedictLoad> pending;
        auto read = [&] { pending.emplace(readCedict(paths::cedictGb, paths::cedictUcs)); };
        table.add(bench::measure("  of which readCedict", 40, 3, 25, read));
        table.add(bench::measure("  of which writeCedictDump", 40, 3, 25,
                                 [&] { writeCedictDump(*pending->entries, dumpPath); }));
        table.add(bench::measure(
            "  of which commitCedict (with index)", 40, 3, 25, [&] { commitCedict(std::move(*pending)); },
            [&](int) { read(); }));
    }
    std::printf("  dictionary lines kept: %d\n", lines);

    // 3. The GB-order index rebuilt from the loaded tables (with the lookup
    // maps it refreshes).
    int positions = 0;
    table.add(bench::measure("GB sort rebuild (rebuildGbSortTable)", 5, 5, 200, [&] { positions = rebuildGbSortTable(); }));
    std::printf("  positions filled: %d\n", positions);

    // 4. The plain lookups over the 6763 rows.
    size_t hits = 0;
    table.add(bench::measure("pinyinRows(\"ma\")", 1, 50, 2000, [&] { hits = pinyinRows(QStringLiteral("ma")).size(); }));
    std::printf("  hits: %zu\n", hits);
    table.add(bench::measure("wubiRows(\"g\")", 1, 50, 2000, [&] { hits = wubiRows(QStringLiteral("g")).size(); }));
    std::printf("  hits: %zu\n", hits);
    table.add(bench::measure("fourCornerRows(pattern(\"1*2*\"))", 1, 50, 2000,
                             [&] { hits = fourCornerRows(fourCornerPattern(QStringLiteral("1*2*"))).size(); }));
    std::printf("  hits: %zu\n", hits);

    table.add(bench::memoryRow("peak memory (VmHWM, this program)", "VmHWM", 150));
    const int slow = table.print("Tavrel load benchmarks");
    return slow ? 1 : 0;
}
