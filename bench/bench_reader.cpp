// The reader on the real data in table/ and a text of modern prose (the
// file given, 1 MB from bench/prose.py in bench/run): loading the
// segmentation tables, segmenting (target 100 ms a megabyte, 10 MB/s),
// segmenting and annotating together (well under a second), the output of
// --read --json, and the reader window: showing the first 100 KB of the
// text (target 200 ms) and a scroll step with its repaint (16 ms, a frame),
// and the marks of what the learner knows on those 100 KB, the study list
// (1,000 of the text's words, in a temporary $XDG_DATA_HOME) read once
// (target 50 ms). Run from the repository root, on the offscreen platform.
#include "bench_util.h"

#include "annotate.h"
#include "cli_commands.h"
#include "errors.h"
#include "loadtables.h"
#include "segtables.h"
#include "textinput.h"
#include "words.h"

#include "readerview.h"
#include "readerwindow.h"
#include "readingmarks.h"
#include "studylist.h"
#include "studystore.h"

#include <QApplication>
#include <QScrollBar>
#include <QSet>
#include <QTemporaryDir>
#include <cstdio>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: bench_reader TEXTFILE (from the repository root)\n");
        return 2;
    }
    QByteArray bytes;
    std::shared_ptr<const SegmentTables> tables;
    try {
        bytes = readTextFile(QString::fromLocal8Bit(argv[1]));
        loadDatabase();
    } catch (const DataError &e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.message()));
        return 2;
    }
    tables = segmentTables();
    if (!tables) {
        std::fprintf(stderr, "%s\n", qPrintable(segmentTablesError()));
        return 2;
    }
    const WordTable *words = wordTable();
    if (!words)
        std::fprintf(stderr, "%s: annotation from the database alone\n", qPrintable(wordTableError()));
    const double mb = double(bytes.size()) / 1e6;
    std::printf("text: %s, %.2f MB\n", argv[1], mb);

    bench::Table table;
    table.add(bench::measure("load segmentation tables", 100, 1, 5, [&] {
        SegmentTables t;
        t.words = WordCounts::read(paths::segWords);
        t.model = SegModel::read(paths::segModel);
        t.tsMap = TsMap::read(paths::tsMap);
    }));
    std::u32string text;
    table.add(bench::measure("decode", 20 * mb, 1, 11, [&] { text = decodeText(bytes); }));
    std::size_t count = 0;
    table.add(bench::measure("segment", 100 * mb, 1, 11, [&] { count = segmentText(text, *tables).size(); }));
    std::unique_ptr<Annotator> annotator;
    ReadText read;
    table.add(bench::measure("segment and annotate (fresh annotator)", 500 * mb, 1, 11, [&] {
        annotator = std::make_unique<Annotator>(tables, words);
        read = readText(text, *annotator);
    }));
    std::string out;
    table.add(bench::measure("--read --json output", 100 * mb, 1, 11, [&] { out = readOutput(read, *annotator, true); }));
    // A study list of 1,000 of the text's words, a quarter of them graded.
    QTemporaryDir data;
    qputenv("XDG_DATA_HOME", QFile::encodeName(data.path()));
    std::u32string head = text.substr(0, 100000 / 3);
    const QString hundredKb = fromCodePoints(head);
    const ReadText headRead = readText(head, *annotator);
    {
        std::vector<StudyItem> items;
        QSet<QString> seen;
        for (const std::int32_t w : headRead.words)
            if (w >= 0 && items.size() < 1000 && !seen.contains(annotator->word(w).simplified)) {
                StudyItem item;
                item.text = annotator->word(w).simplified;
                item.pinyin = annotator->word(w).annotation.pinyin;
                item.english = QStringLiteral("-");
                seen.insert(item.text);
                items.push_back(item);
            }
        StudyStore store;
        store.add(items, 1700000000);
        for (size_t k = 0; k < items.size(); k += 4)
            store.grade(items[k].text, fsrs::Grade::Good, 1700000000);
    }
    TextMarks marks;
    table.add(bench::measure("marks on 100 KB, study list read", 50, 1, 21, [&] {
        marks = textMarks(headRead, *annotator, studyStates(StudyStore().items()), 3);
    }));
    std::printf("marks: %d words, %d unknown, %d in the list\n", marks.words, marks.unknown, marks.inList);
    // The window: a fresh one for each run, its text set and painted.
    StudyList list;
    std::unique_ptr<ReaderWindow> window;
    table.add(bench::measure("window shows 100 KB, with its marks", 200, 1, 7, [&] {
        window->setText(hundredKb);
        window->view()->viewport()->repaint();
    }, [&](int) {
        window = std::make_unique<ReaderWindow>();
        window->setStudyList(&list);
        window->resize(1000, 700);
        window->show();
        QApplication::processEvents();
    }));
    QScrollBar *bar = window->view()->verticalScrollBar();
    table.add(bench::measure("window scroll step and repaint", 16, 5, 101, [&] {
        bar->setValue(bar->value() + bar->singleStep() > bar->maximum() ? 0 : bar->value() + bar->singleStep());
        window->view()->viewport()->repaint();
    }));
    table.add(bench::measure("window page step and repaint", 16, 5, 101, [&] {
        bar->setValue(bar->value() + bar->pageStep() > bar->maximum() ? 0 : bar->value() + bar->pageStep());
        window->view()->viewport()->repaint();
    }));
    std::printf("%zu segments; window text %lld characters, %d lines of scroll\n", count,
                static_cast<long long>(hundredKb.size()), bar->maximum());
    return table.print("Reader") ? 1 : 0;
}
