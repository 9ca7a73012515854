// Stroke order on the real table/strokes.dat: the first play of a character
// with a reader that has not opened the file yet (open, index check, record
// decode, first frame painted), the share of start-up, one animation frame
// of a complex character, and a character change of the card's view with
// the file open. Run from
// the repository root with QT_QPA_PLATFORM=offscreen.
#include "bench_util.h"

#include "fonts.h"
#include "strokes.h"
#include "strokeview.h"

#include <QApplication>
#include <QFile>
#include <QPushButton>
#include <cstdio>
#include <memory>

int main(int argc, char *argv[])
{
    if (!QFile::exists(paths::strokes)) {
        std::fprintf(stderr, "missing %s: run from the repository root\n", qPrintable(paths::strokes));
        return 2;
    }
    QApplication app(argc, argv);
    installFontSubstitutes();

    // 龟 and two of the most complex characters, and common ones.
    const QStringList chars = {QStringLiteral("龟"), QStringLiteral("囔"), QStringLiteral("齄"),
                               QStringLiteral("中"), QStringLiteral("学"), QStringLiteral("警")};
    bench::Table table;

    // The card's size: the view sits on the big glyph.
    std::unique_ptr<StrokeData> data;
    std::unique_ptr<StrokePanel> panel;
    int next = 0;
    QString ch;
    auto fresh = [&](int) {
        panel.reset();
        data = std::make_unique<StrokeData>(paths::strokes);
        panel = std::make_unique<StrokePanel>(*data);
        panel->resize(131, 115);
        panel->show();
        QApplication::processEvents();
        ch = chars[next++ % chars.size()];
    };
    auto play = [&] {
        panel->setCharacter(ch);
        panel->findChild<QPushButton *>(QStringLiteral("btStrokePlay"))->click();
        panel->view()->repaint();
    };
    table.add(bench::measure("first play, file not yet open (6 chars)", 30, 6, 120, play, fresh));
    // What start-up gains: the card's panel built, the file opened for the
    // first character, and painted.
    table.add(bench::measure("start-up share: panel, file opened, painted", 5, 6, 120, [&] {
        panel = std::make_unique<StrokePanel>(*data);
        panel->resize(131, 115);
        panel->show();
        panel->setCharacter(ch);
        panel->repaint();
    }, [&](int i) {
        fresh(i);
        panel.reset();
    }));
    if (!data->available()) {
        std::fprintf(stderr, "%s\n", qPrintable(data->error()));
        return 2;
    }

    // Frames of 囔 (22 strokes) at points spread over its animation, on a
    // large view: the animation stays smooth while a frame stays short.
    panel.reset();
    panel = std::make_unique<StrokePanel>(*data);
    panel->resize(600, 640);
    panel->show();
    panel->setCharacter(QStringLiteral("囔"));
    StrokeView *view = panel->view();
    table.add(bench::measure("one animation frame of 囔, 600 px", 16, 10, 200, [&] { view->repaint(); },
                             [&](int i) {
                                 view->pause();
                                 view->setSpeed(1500);
                                 view->play(); // from the first stroke: it was left whole
                                 view->advance(1 + (i * 97) % 9000);
                                 view->pause();
                                 if (view->shown() == view->strokeCount())
                                     view->stepBack();
                                 QApplication::processEvents();
                             }));

    // A character change of the card's view with the file open.
    panel->resize(131, 115);
    next = 0;
    table.add(bench::measure("character change, file open", 1, 20, 600,
                             [&] { panel->setCharacter(chars[next++ % chars.size()]); }));

    const int slow = table.print("Tavrel stroke-order benchmarks");
    return slow ? 1 : 0;
}
