// The writing quiz on the real table/strokes.dat: one drawn stroke checked
// against the next expected one (every stroke of the character compared, for
// out of order), on a simple and on two of the most complex characters, and
// a character made ready for the quiz (its record read, its medians
// resampled), and the quiz window showing the next character (set, painted).
// Run from the repository root with QT_QPA_PLATFORM=offscreen.
#include "bench_util.h"

#include "handdrawn.h"
#include "strokematch.h"
#include "strokequiz.h"
#include "strokes.h"

#include <QApplication>
#include <QFile>
#include <cstdio>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    if (!QFile::exists(paths::strokes)) {
        std::fprintf(stderr, "missing %s: run from the repository root\n", qPrintable(paths::strokes));
        return 2;
    }
    StrokeData data(paths::strokes);
    if (!data.available()) {
        std::fprintf(stderr, "%s\n", qPrintable(data.error()));
        return 2;
    }
    bench::Table table;
    Hand hand(4242);
    for (const QString &ch : {QStringLiteral("口"), QStringLiteral("囔"), QStringLiteral("齄")}) {
        const std::optional<StrokeGlyph> g = data.glyph(ch.toUcs4().front());
        if (!g)
            return 2;
        const auto medians = quiz::mediansOf(*g);
        const auto drawn = hand.draw(medians);
        const quiz::StrokeMatcher matcher(medians);
        int k = 0;
        volatile bool sink = false;
        table.add(bench::measure(QStringLiteral("one stroke checked, %1 (%2 strokes)").arg(ch).arg(medians.size())
                                     .toStdString(),
                                 1, 50, 2000, [&] { sink = matcher.check(k, drawn[size_t(k)]).accepted; },
                                 [&](int i) { k = i % int(medians.size()); }));
        (void)sink;
    }
    const QStringList chars = {QStringLiteral("学"), QStringLiteral("囔"), QStringLiteral("戴"), QStringLiteral("一")};
    int next = 0;
    table.add(bench::measure("a character made ready (record read, resampled)", 5, 20, 400, [&] {
        const std::optional<StrokeGlyph> g = data.glyph(chars[next++ % chars.size()].toUcs4().front());
        const quiz::WritingQuiz quiz(*g);
        (void)quiz;
    }));
    StrokeQuiz window(data);
    window.resize(360, 460);
    window.show();
    QApplication::processEvents();
    table.add(bench::measure("the quiz window shows the next character", 50, 10, 200, [&] {
        window.setCharacter(chars[next++ % chars.size()]);
        window.repaint();
    }));
    return table.print("Tavrel writing quiz benchmarks") ? 1 : 0;
}
