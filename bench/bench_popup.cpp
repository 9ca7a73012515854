// The selection pop-up under an X server (bench/run's Xvfb): from starting
// xclip to set the primary selection, as another program's selection, to
// the pop-up on the screen (mapped and drawn) with the selection's first
// word, on the real tables; also the lookup alone (cut and annotated).
// Run from the repository root with QT_QPA_PLATFORM=xcb and DISPLAY set.
#include "bench_util.h"

#include "annotate.h"
#include "fonts.h"
#include "form1.h"
#include "paths.h"
#include "segtables.h"
#include "selectionlookup.h"
#include "selectionpopup.h"
#include "words.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QWindow>
#include <cstdio>

int main(int argc, char *argv[])
{
    for (const QString &p : {paths::gbData, paths::gbSort, paths::cedictGb, paths::cedictUcs})
        if (!QFile::exists(p)) {
            std::fprintf(stderr, "missing %s: run from the repository root\n", qPrintable(p));
            return 2;
        }
    QApplication app(argc, argv);
    if (QGuiApplication::platformName() != QStringLiteral("xcb")) {
        std::fprintf(stderr, "bench_popup needs an X server (QT_QPA_PLATFORM=xcb, DISPLAY)\n");
        return 2;
    }
    installFontSubstitutes();
    TForm1 form;
    form.show();
    form.findChild<QAction *>(QStringLiteral("actLookUpSelection"))->setChecked(true);
    // Its tables are read a moment after it is switched on.
    for (QElapsedTimer t; !t.isValid() || t.elapsed() < 1000;) {
        if (!t.isValid())
            t.start();
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    const std::vector<std::pair<QString, QString>> selections = {
        {QStringLiteral("学生"), QStringLiteral("学生")},
        {QStringLiteral("我们今天去银行，他是学生。"), QStringLiteral("我们")},
        {QStringLiteral("Visit 北京 in May"), QStringLiteral("北京")},
        {QStringLiteral("圖書館的書"), QStringLiteral("图书馆")},
    };
    bench::Table table;
    int round = 0;
    bool wrong = false;
    SelectionPopup *popup = nullptr;
    table.add(bench::measure(
        "xclip selection to the pop-up shown", 150, 2, 21,
        [&] {
            const auto &[text, word] = selections[size_t(round++) % selections.size()];
            QProcess xclip;
            xclip.start(QStringLiteral("xclip"), {QStringLiteral("-i"), QStringLiteral("-selection"), QStringLiteral("primary")});
            xclip.write(text.toUtf8());
            xclip.closeWriteChannel();
            QElapsedTimer t;
            t.start();
            for (;;) {
                QApplication::processEvents(QEventLoop::AllEvents, 1);
                popup = form.findChild<SelectionPopup *>(QStringLiteral("selectionPopup"));
                if (popup && popup->isVisible() && popup->windowHandle() && popup->windowHandle()->isExposed() &&
                    popup->word() == word)
                    break;
                if (t.elapsed() > 5000) {
                    std::fprintf(stderr, "no pop-up for %s\n", qPrintable(text));
                    wrong = true;
                    break;
                }
            }
            xclip.waitForFinished();
        },
        [&](int) {
            if (popup)
                popup->hide();
            QApplication::processEvents();
        }));

    // The share of the lookup, in the process: a fresh annotator each time
    // would be the first selection's; the window keeps one.
    const auto tables = segmentTables();
    const WordTable *words = wordTable();
    if (!tables) {
        std::fprintf(stderr, "%s\n", qPrintable(segmentTablesError()));
        return 2;
    }
    Annotator annotator(tables, words);
    const QString page = QStringLiteral("我们今天去银行，他是学生。").repeated(76); // 988 characters
    table.add(bench::measure("lookup of a 988-character selection", 20, 2, 21,
                             [&] { lookUpSelection(page, annotator); }));
    const QString megabyte = QStringLiteral("学生").repeated(1 << 19);
    table.add(bench::measure("refusing a 1 MB selection", 1, 2, 21, [&] { lookUpSelection(megabyte, annotator); }));
    const int slow = table.print("Selection pop-up");
    return slow || wrong ? 1 : 0;
}
