// The study list with 10,000 items and 100,000 reviews in a database of its
// own (a temporary folder): adding one item, grading one, taking a grade
// back, the count and next item the windows ask for, reading the whole
// list, opening the study window on it, sorting and filtering its table,
// and its Progress page (the figures alone, then the page shown), with the
// reviews spread over two years as written, then all in the last 30 days;
// then the kinds of review, and the next character of a recall review
// shown in the writing quiz.
// Run from the repository root with QT_QPA_PLATFORM=offscreen.
#include "bench_util.h"

#include "fonts.h"
#include "strokequiz.h"
#include "studylist.h"
#include "studylistview.h"
#include "studystats.h"
#include "studywindow.h"

#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTableView>
#include <QTemporaryDir>
#include <cstdio>
#include <memory>

namespace {

constexpr int kItems = 10000;
const std::int64_t kNow = 1767254400; // 2026-01-01T08:00:00Z

std::optional<StudyItem> anything(const QString &text)
{
    StudyItem item;
    item.text = text;
    item.pinyin = QStringLiteral("xue2 xi2");
    item.english = QStringLiteral("to learn; to study; the meaning of ") + text;
    item.hsk = text.size() % 7;
    return item;
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    installFontSubstitutes();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("study.sqlite"));
    bench::Table table;

    // 10,000 items, a third of them graded at various times.
    StudyList list(path);
    std::int64_t now = kNow;
    list.setClock([&now] { return now; });
    {
        std::vector<StudyItem> items;
        for (int i = 0; i < kItems; ++i)
            items.push_back(*anything(QStringLiteral("词%1").arg(i)));
        list.store().add(items, kNow - 86400 * 30);
        for (int i = 0; i < kItems; i += 3)
            list.store().grade(QStringLiteral("词%1").arg(i), fsrs::Grade((i / 3) % 4 + 1), kNow - 86400 * (i % 20));
    }
    StudyStore &store = list.store();
    // A history of 100,000 reviews, as years of use leave it, written
    // straight into the file.
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("history"));
        db.setDatabaseName(path);
        QSqlQuery q(db);
        if (!db.open() ||
            !q.exec(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n "
                                   "WHERE i < 100000 - (SELECT count(*) FROM reviews)) "
                                   "INSERT INTO reviews (item, at, grade, kind, scheduled_days, last_days, "
                                   "stability, difficulty, due) SELECT i % %1 + 1, %2 - i * 600, i % 4 + 1, 1, 3, 1, "
                                   "2.5, 5.0, %2 - i * 600 + 3 * 86400 FROM n")
                        .arg(kItems)
                        .arg(kNow - 86400)))
            std::abort();
        q = QSqlQuery();
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("history"));

    int added = 0;
    table.add(bench::measure("add one item to 10,000", 1, 20, 400, [&] {
        store.add({*anything(QStringLiteral("新%1").arg(added++))}, now);
    }));
    int graded = 0;
    table.add(bench::measure("grade one item of 10,000", 1, 20, 400, [&] {
        now += 600;
        store.grade(QStringLiteral("词%1").arg((graded++ * 7919) % kItems), fsrs::Grade(graded % 4 + 1), now);
    }));
    // A grade made untimed, then taken back.
    table.add(bench::measure("undo the last grade", 2, 20, 400,
                             [&] {
                                 if (!store.undo(true))
                                     std::abort();
                             },
                             [&](int) {
                                 now += 600;
                                 store.grade(QStringLiteral("词%1").arg((graded++ * 7919) % kItems),
                                             fsrs::Grade(graded % 4 + 1), now);
                             }));
    table.add(bench::measure("count due and find the next item", 1, 20, 400, [&] {
        const StudyCounts c = store.counts(now, now - 3600);
        const auto next = store.next(now, now - 3600);
        if (c.items < kItems || !next)
            std::abort();
    }));
    table.add(bench::measure("list all 10,000 items", 50, 3, 30, [&] {
        if (store.items().size() < size_t(kItems))
            std::abort();
    }));

    // The window: built, shown, its table filled and painted.
    std::unique_ptr<StudyWindow> window;
    table.add(bench::measure("open the study window on 10,000 items", 50, 3, 30,
                             [&] {
                                 window = std::make_unique<StudyWindow>(list);
                                 window->show();
                                 window->findChild<QTableView *>(QStringLiteral("studyTable"))->viewport()->repaint();
                                 window->repaint();
                             },
                             [&](int) {
                                 window.reset();
                                 QApplication::processEvents();
                             }));

    // On the open window: a click on a column's title, a text typed into
    // the filter, a state or level chosen; each with the table's repaint.
    window = std::make_unique<StudyWindow>(list);
    window->show();
    QApplication::processEvents();
    auto *view = window->findChild<QTableView *>(QStringLiteral("studyTable"));
    auto repaint = [&] {
        view->viewport()->repaint();
        view->horizontalHeader()->viewport()->repaint();
    };
    auto sortBy = [&](const char *name, int column) {
        int flip = 0;
        table.add(bench::measure(name, 50, 3, 30, [&] {
            view->sortByColumn(column, flip++ % 2 ? Qt::DescendingOrder : Qt::AscendingOrder);
            repaint();
        }));
    };
    sortBy("sort the window's list by English", StudyTableModel::English);
    sortBy("sort the window's list by pinyin", StudyTableModel::Pinyin);
    sortBy("sort the window's list by due time", StudyTableModel::Due);
    sortBy("sort the window's list by HSK level", StudyTableModel::Hsk);
    auto *text = window->findChild<QLineEdit *>(QStringLiteral("studyFilterText"));
    auto *state = window->findChild<QComboBox *>(QStringLiteral("studyFilterState"));
    auto *hsk = window->findChild<QComboBox *>(QStringLiteral("studyFilterHsk"));
    // Each from the whole list, which the untimed step brings back.
    auto filter = [&](const char *name, const std::function<void()> &set) {
        table.add(bench::measure(name, 50, 3, 30,
                                 [&] {
                                     set();
                                     repaint();
                                 },
                                 [&](int) {
                                     text->clear();
                                     state->setCurrentIndex(0);
                                     hsk->setCurrentIndex(0);
                                 }));
    };
    filter("filter by a text that matches nothing", [&] { text->setText(QStringLiteral("zzz")); });
    filter("filter by a text: English of 1,111 items", [&] { text->setText(QStringLiteral("of 词1")); });
    filter("filter by a state: not due", [&] { state->setCurrentIndex(state->findText(QStringLiteral("Not due"))); });
    filter("filter by HSK level 5", [&] { hsk->setCurrentIndex(hsk->findText(QStringLiteral("HSK 5"))); });
    window.reset();

    // The Progress page: its figures, then the page built from them and
    // painted, from the list page (which is filled again untimed).
    window = std::make_unique<StudyWindow>(list);
    window->show();
    auto *progress = window->findChild<QPushButton *>(QStringLiteral("btStudyProgress"));
    auto measureProgress = [&](const char *figures, const char *page, double targetMs) {
        table.add(bench::measure(figures, targetMs, 3, 30, [&] {
            if (studyStats(store, now).totals.items < kItems)
                std::abort();
        }));
        table.add(bench::measure(page, targetMs, 3, 30,
                                 [&] {
                                     progress->click();
                                     window->repaint();
                                 },
                                 [&](int) {
                                     if (progress->isChecked())
                                         progress->click();
                                 }));
    };
    measureProgress("progress figures, reviews over two years", "show the Progress page, reviews over two years", 50);
    {
        // Every review moved into the last 30 days, as a heavy month leaves it.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("month"));
        db.setDatabaseName(path);
        QSqlQuery q(db);
        if (!db.open() || !q.exec(QStringLiteral("UPDATE reviews SET at = %1 - id * 25 % (30 * 86400)").arg(now)))
            std::abort();
        q = QSqlQuery();
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("month"));
    // A stress case far beyond a learner's month (3,300 reviews a day):
    // the retention then reads 97,000 reviews from the table.
    measureProgress("progress figures, 100,000 reviews in 30 days", "show the Progress page, 100,000 reviews in 30 days",
                    150);
    window.reset();

    // The kinds of review: the next one found among all three; then a
    // review of recall in the window, from the grade the quiz gives to the
    // next item's first character shown in the quiz (the grade saved, the
    // next one found and counted, the character made ready and painted).
    now += 86400; // a new day: today's new ones not yet taken
    store.saveSettings({kMaxNewPerDay, 0, kAllModes});
    // Three schedules to look in: three times the queries of one.
    table.add(bench::measure("count due and find the next item, three kinds", 2, 20, 400, [&] {
        const StudyCounts c = store.counts(now, list.startOfToday());
        const auto next = store.next(now, list.startOfToday());
        if (c.items < kItems || !next)
            std::abort();
    }));
    // Each kind counted apart as well, on the stress case's reviews.
    table.add(bench::measure("progress figures, three kinds, 100,000 reviews in 30 days", 150, 3, 30, [&] {
        if (studyStats(store, now).modes.size() != 3)
            std::abort();
    }));
    store.saveSettings({kMaxNewPerDay, 0, modeBit(ReviewMode::Recall)});
    window = std::make_unique<StudyWindow>(list);
    window->show();
    window->startReview();
    QApplication::processEvents();
    auto *quiz = window->findChild<StrokeQuiz *>(QStringLiteral("reviewQuiz"));
    if (!quiz || !quiz->isVisible())
        std::abort();
    table.add(bench::measure("the quiz shows the next character of a review", 50, 5, 300, [&] {
        now += 30;
        emit quiz->graded(quiz->character(), 3);
        quiz->repaint();
        if (!quiz->isVisible() || window->current()->mode != ReviewMode::Recall)
            std::abort();
    }));
    window.reset();
    table.add(bench::memoryRow("peak memory", "VmHWM", 150));
    return table.print("Study list, 10,000 items") > 0 ? 1 : 0;
}
