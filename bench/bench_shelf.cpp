// The reader's shelf of texts with 1,000 texts of about 5 KB each, cut from
// the prose given (bench/run: 1 MB from bench/prose.py), in a study list in
// a temporary $XDG_DATA_HOME: listing the shelf (the open list, and a
// store opened afresh), opening the Texts list in the reader window
// (listed, filled, shown and painted; target 50 ms), and opening a text from
// it at its place. Run from the repository root, on the offscreen platform.
#include "bench_util.h"

#include "errors.h"
#include "loadtables.h"
#include "readerview.h"
#include "readerwindow.h"
#include "readfile.h"
#include "studylist.h"
#include "studystore.h"
#include "textinput.h"
#include "textshelf.h"

#include <QApplication>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>
#include <cstdio>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: bench_shelf TEXTFILE (from the repository root)\n");
        return 2;
    }
    QString prose;
    try {
        prose = fromCodePoints(decodeText(readTextFile(QString::fromLocal8Bit(argv[1]))));
        loadDatabase();
    } catch (const DataError &e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.message()));
        return 2;
    }
    constexpr int kTexts = 1000;
    constexpr qsizetype kChars = 2200; // about 5 KB of UTF-8 in this prose
    if (prose.size() < 2 * kChars) {
        std::fprintf(stderr, "%s: too short for texts of %lld characters\n", argv[1], static_cast<long long>(kChars));
        return 2;
    }
    QTemporaryDir data;
    qputenv("XDG_DATA_HOME", QFile::encodeName(data.path()));
    qint64 bytes = 0;
    {
        StudyStore store;
        TextShelf shelf(store);
        for (int k = 0; k < kTexts; ++k) {
            // Overlapping cuts, each starting elsewhere: 1,000 different texts.
            const qsizetype start = (qsizetype(k) * 1009) % (prose.size() - kChars);
            const QString text = QStringLiteral("%1 ").arg(k) + prose.mid(start, kChars);
            bytes += text.toUtf8().size();
            const std::int64_t id = shelf.add(text, k % 3 ? QString() : QStringLiteral("/texts/%1.txt").arg(k),
                                              1700000000 + k);
            shelf.setPlace(id, k % 500, 1700000000 + k);
        }
    }
    std::printf("shelf: %d texts, %.1f KB each on average, %.1f MB in the list's file\n", kTexts,
                double(bytes) / kTexts / 1000, double(QFileInfo(defaultStudyPath()).size()) / 1e6);

    bench::Table table;
    StudyStore store;
    TextShelf shelf(store);
    std::vector<ShelfEntry> entries;
    table.add(bench::measure("shelf list, 1,000 texts (open list)", 50, 3, 51, [&] { entries = shelf.list(); }));
    table.add(bench::measure("shelf list, store opened afresh", 50, 1, 21, [&] {
        StudyStore fresh;
        entries = TextShelf(fresh).list();
    }));
    if (entries.size() != size_t(kTexts)) {
        std::fprintf(stderr, "the shelf lists %zu texts, not %d\n", entries.size(), kTexts);
        return 2;
    }

    // The reader window on the shelf, the last text read in it.
    StudyList list;
    ReaderWindow window;
    window.setStudyList(&list);
    window.resize(1000, 700);
    window.show();
    QApplication::processEvents();
    auto *texts = window.findChild<QPushButton *>(QStringLiteral("btReaderTexts"));
    auto *tree = window.findChild<QTreeWidget *>(QStringLiteral("readerTexts"));
    table.add(bench::measure("Texts list opened (listed, shown, painted)", 50, 2, 21, [&] {
        texts->click();
        tree->viewport()->repaint();
        QApplication::processEvents();
    }, [&](int) {
        if (texts->isChecked())
            texts->click();
        QApplication::processEvents();
    }));
    if (tree->topLevelItemCount() != kTexts) {
        std::fprintf(stderr, "the Texts list holds %d texts, not %d\n", tree->topLevelItemCount(), kTexts);
        return 2;
    }
    // Each time another text, one of the older ones, opened by Enter.
    int next = 0;
    table.add(bench::measure("a text opened from the list at its place", 50, 2, 21, [&] {
        QTest::keyClick(tree, Qt::Key_Return);
        window.view()->viewport()->repaint();
    }, [&](int) {
        if (!texts->isChecked())
            texts->click();
        tree->setCurrentItem(tree->topLevelItem(500 + (next++ % 400)));
    }));
    return table.print("Shelf of texts") ? 1 : 0;
}
