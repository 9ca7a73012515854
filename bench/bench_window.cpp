// Benchmarks of the real main window on the real data in table/: start-up,
// a character change on the same GB page (full and empty dictionary), a page
// refill of the grid, the three searches with their listings, and the peak
// memory after start-up. Run from the repository root with
// QT_QPA_PLATFORM=offscreen.
#include "bench_util.h"

#include "contains_index.h"
#include "fonts.h"
#include "form1.h"
#include "lookup.h"
#include "lookup_index.h"
#include "memoview.h"
#include "paths.h"
#include "tables.h"

#include <QApplication>
#include <QFile>
#include <chrono>
#include <cstdio>

namespace {

struct Pair {
    int a = 0, b = 0;       // two GB positions on one page
    int weightA = 0, weightB = 0;
};

// Dictionary lines a character brings up: its own lines and the lines that
// hold it after their first position.
int weight(int pos)
{
    const int row = clampRow(gbSortTable[pos].posGBDB);
    const gbCedictRec &own = gbCedictTable[row];
    const int n = own.explainWS.isEmpty() ? 0 : int(own.explainWS.count(QStringLiteral("<<<<"))) + 1;
    return n + int(entriesContaining(LineText::Wide, gbDatabase[row].gbUCGlyph, kEntryListCapacity).size());
}

QString pageOf(int pos)
{
    return gbSortTable[pos].gbcode.left(2);
}

// The character with the most lines, and the heaviest other one on its page.
Pair heaviestPair()
{
    Pair p;
    for (int pos = 1; pos <= kGbChars; ++pos) {
        const int w = weight(pos);
        if (w > p.weightA) {
            p.a = pos;
            p.weightA = w;
        }
    }
    for (int pos = 1; pos <= kGbChars; ++pos) {
        if (pos == p.a || pageOf(pos) != pageOf(p.a))
            continue;
        const int w = weight(pos);
        if (p.b == 0 || w > p.weightB) {
            p.b = pos;
            p.weightB = w;
        }
    }
    return p;
}

QString describe(int pos)
{
    const int row = clampRow(gbSortTable[pos].posGBDB);
    return QStringLiteral("%1 %2 (gbIdx %3)").arg(gbDatabase[row].gbUCGlyph, gbSortTable[pos].gbcode).arg(pos);
}

} // namespace

int main(int argc, char *argv[])
{
    for (const QString &p : {paths::gbData, paths::gbSort, paths::cedictGb, paths::cedictUcs})
        if (!QFile::exists(p)) {
            std::fprintf(stderr, "missing %s: run from the repository root\n", qPrintable(p));
            return 2;
        }
    QApplication app(argc, argv);
    installFontSubstitutes();

    using clock = std::chrono::steady_clock;
    const auto t0 = clock::now();
    TForm1 form;
    const double startupMs = std::chrono::duration<double, std::milli>(clock::now() - t0).count();
    // --hidden: leave the window unshown, so that no repaint really paints.
    const bool hidden = QCoreApplication::arguments().contains(QStringLiteral("--hidden"));
    if (!hidden)
        form.show();
    QApplication::processEvents();
    const double startupShownMs = std::chrono::duration<double, std::milli>(clock::now() - t0).count();

    bench::Table table;
    // 5. Peak memory of the whole program after start-up.
    table.add(bench::memoryRow("peak memory after start-up (VmHWM)", "VmHWM", 150));

    auto settle = [] { QApplication::processEvents(); };

    // 3. Character change on one page, full dictionary.
    const Pair light{1, 2, weight(1), weight(2)};
    const Pair heavy = heaviestPair();
    std::printf("  light pair: %s [%d lines] / %s [%d lines]\n", qPrintable(describe(light.a)), light.weightA,
                qPrintable(describe(light.b)), light.weightB);
    std::printf("  heavy pair: %s [%d lines] / %s [%d lines]\n", qPrintable(describe(heavy.a)), heavy.weightA,
                qPrintable(describe(heavy.b)), heavy.weightB);

    auto alternate = [&](const Pair &p) {
        return [&form, p, &settle](int i) {
            settle();
            gbIdx = (i % 2) ? p.a : p.b;
        };
    };
    auto showProps = [&form] { form.ShowProps(); };
    table.add(bench::measure("ShowProps same page, full dict (light)", 0.5, 40, 1000, showProps, alternate(light)));
    table.add(bench::measure("ShowProps same page, full dict (heavy)", 0.5, 40, 1000, showProps, alternate(heavy)));
    std::printf("  entryCount after the heavy pair: %d\n", entryCount);
    // The same change with the event processing it causes (repaints): what
    // a user sees.
    const bench::Result withPaint = bench::measure("character change with its repaint (heavy)", 2, 20, 300,
                                                   [&] { form.ShowProps(); settle(); }, [&](int i) {
                                                       gbIdx = (i % 2) ? heavy.a : heavy.b;
                                                   });
    table.add(withPaint);

    // Page refill of the grid (96 cells).
    gbIdx = light.a;
    form.ShowProps();
    table.add(bench::measure("page refill (lastGridPage.clear; showGBGrid)", 1, 40, 1000,
                             [&] { form.showGBGrid(); }, [&](int) {
                                 settle();
                                 lastGridPage.clear();
                             }));

    // A refill that really changes the 96 cells: alternate two pages.
    const QString code = form.TntLabel1->text();
    table.add(bench::measure("page refill, alternating pages B0/B1", 1, 40, 1000, [&] { form.showGBGrid(); },
                             [&](int i) {
                                 settle();
                                 form.TntLabel1->setText((i % 2) ? QStringLiteral("B1A1") : QStringLiteral("B0A1"));
                                 lastGridPage.clear();
                             }));
    form.TntLabel1->setText(code);
    lastGridPage.clear();
    form.showGBGrid();

    // 4. The searches with their listings.
    struct Search {
        const char *name;
        const char *text;
        std::uint8_t mode;
    };
    const Search searches[] = {
        {"search pinyin \"ma\" (btRunClick)", "ma", 1},
        {"search wubi \"g\" (btRunClick)", "g", 2},
        {"search four-corner \"1*2*\" (btRunClick)", "1*2*", 3},
    };
    for (const Search &s : searches) {
        table.add(bench::measure(s.name, 0.3, 30, 500, [&] { form.btRunClick(); }, [&](int) {
            settle();
            form.edCommand->setText(QString::fromUtf8(s.text));
            searchMode = s.mode;
        }));
        std::printf("  found %d, memo lines %lld, mode after %d\n", foundCount,
                    (long long)form.memoLines().size(), int(searchMode));
    }
    form.edCommand->setText(QStringLiteral("Enter pinyin here"));
    searchMode = 1;
    // The plain lookup alone, in this process (diagnostic).
    table.add(bench::measure("  wubiRows(\"g\") alone (diagnostic)", 0.3, 30, 500,
                             [&] { (void)wubiRows(QStringLiteral("g")); }));

    // 3. Character change with an empty dictionary.
    for (auto &r : gbCedictTable)
        r = gbCedictRec{};
    for (auto &e : cedictEntries)
        e = CedictEntryRec{};
    rebuildContainsIndex();
    table.add(bench::measure("ShowProps same page, empty dict", 0.2, 40, 1000, showProps, alternate(heavy)));

    table.add(bench::memoryRow("peak memory at the end (VmHWM)", "VmHWM", 150));
    const int slow = table.print(hidden ? "Tavrel window benchmarks (window not shown)" : "Tavrel window benchmarks");
    std::printf("\nstart-up: TForm1 constructed in %.1f ms, shown and painted after %.1f ms\n", startupMs,
                startupShownMs);
    std::printf("current RSS at the end: %.1f MB\n", double(bench::procStatusKb("VmRSS")) / 1024.0);
    form.close();
    return slow ? 1 : 0;
}
