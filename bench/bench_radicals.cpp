// The radical search and chart on the real tables: the searches in several
// spellings, the window's search with its listing, the chart's first
// opening and later ones, choosing a radical in it, and what the card adds:
// reading table/radicals.txt a moment after start-up, and a character
// change. Run from the repository root with QT_QPA_PLATFORM=offscreen.
#include "bench_util.h"

#include "fonts.h"
#include "form1.h"
#include "paths.h"
#include "radicalchart.h"
#include "radicals.h"
#include "searches.h"
#include "tables.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QPushButton>
#include <chrono>
#include <cstdio>

int main(int argc, char *argv[])
{
    for (const QString &p : {paths::gbData, paths::gbSort, paths::cedictGb, paths::cedictUcs, paths::radicals})
        if (!QFile::exists(p)) {
            std::fprintf(stderr, "missing %s: run from the repository root\n", qPrintable(p));
            return 2;
        }
    QApplication app(argc, argv);
    installFontSubstitutes();
    // The window as the user has it when opening the chart.
    TForm1 form;
    form.show();
    // The card reads the table a moment after the window is up.
    for (QElapsedTimer t; !t.isValid() || (form.lbRadical->text().isEmpty() && t.elapsed() < 2000);) {
        if (!t.isValid())
            t.start();
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    if (!radicalTable()) {
        std::fprintf(stderr, "%s\n", qPrintable(radicalError()));
        return 2;
    }
    auto settle = [] { QApplication::processEvents(); };
    bench::Table table;

    // The chart's first opening in this process: built, shown and painted
    // (the card has read the table with the first character).
    auto open = [&] {
        form.btRadicalsClick();
        form.radicalChart->repaint();
    };
    table.add(bench::measure("chart's first opening (one run)", 100, 0, 1, open));
    table.add(bench::measure("chart opening, made afresh", 100, 3, 30, open, [&](int) {
        delete form.radicalChart;
        form.radicalChart = nullptr;
        settle();
    }));
    // Choosing the radical with the most hanzi: 363 cells listed and painted.
    RadicalChart *chart = form.radicalChart;
    int n = 0;
    table.add(bench::measure("choosing 氵 (85) in the chart, painted", 16, 5, 100, [&] {
        chart->chooseRadical(n++ % 2 ? 85 : 140);
        chart->repaint();
    }, [&](int) { settle(); }));
    chart->close();

    // The searches, in several spellings; 85 and 140 hold the most hanzi.
    for (const char *text : {"85", "140", "氵9", "阝", "纟3", "⽔"}) {
        const QString typed = QString::fromUtf8(text);
        table.add(bench::measure(QStringLiteral("radical search \"%1\" (%2 found)")
                                     .arg(typed)
                                     .arg(searchRows(SearchMode::Radical, typed).size())
                                     .toStdString(),
                                 0.3, 30, 1000, [&] { (void)searchRows(SearchMode::Radical, typed); }));
    }
    // The window's radical mode: the search and its listing of result lines.
    table.add(bench::measure("window radical search \"85\" with listing (diagnostic)", 2, 20, 300,
                             [&] { form.btRunClick(); }, [&](int) {
                                 settle();
                                 searchMode = 5;
                                 form.edCommand->setText(QStringLiteral("85"));
                             }));

    // What the card adds: the table read a moment after start-up (not in its
    // way), and the radical line at each character change.
    table.add(bench::measure("card's table read after start-up (readRadicals)", 2, 5, 100,
                             [&] { (void)readRadicals(paths::radicals); }));
    int pos = 0;
    table.add(bench::measure("card's radical line at a character change", 0.05, 50, 2000, [&] {
        form.showRadicalOnCard(gbDatabase[1 + pos++ % kGbChars].gbUCGlyph);
    }));

    std::printf("  the card's radical line at the end: %s\n", qPrintable(form.lbRadical->text().replace(u'\n', u' ')));
    const int slow = table.print("Tavrel radical benchmarks");
    form.close();
    return slow ? 1 : 0;
}
