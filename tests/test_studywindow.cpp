// The study list in the windows, driven offscreen over the real tables: the
// main window's Study button, ☆ and memo menu, and the study window's list,
// review, imports and exports, and a list it must refuse.
#include "fixtures.h"
#include "form1.h"
#include "fonts.h"
#include "memoview.h"
#include "pinyinstyle.h"
#include "strokeview.h"
#include "studylist.h"
#include "studywindow.h"
#include "readerview.h"
#include "readerwindow.h"
#include "tables.h"

#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTableView>
#include <QtTest>

namespace {

const std::int64_t kNow = 1767254400; // 2026-01-01T08:00:00Z

// Answers the next file dialog with a path, as a user typing it would.
void answerFileDialog(const QString &path)
{
    auto *timer = new QTimer;
    QObject::connect(timer, &QTimer::timeout, timer, [timer, path] {
        if (auto *d = qobject_cast<QFileDialog *>(QApplication::activeModalWidget())) {
            d->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"))->setText(path);
            QMetaObject::invokeMethod(d, "accept");
            timer->deleteLater();
        }
    });
    timer->start(10);
}

QString readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

} // namespace

class TestStudyWindow : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();
    void mainWindow();
    void review();
    void listControls();
    void undoAndLimits();
    void importsAndExports();
    void refusedList();

private:
    // The main window on a list that may hold items already.
    void start(const QStringList &texts = {});
    StudyWindow *openStudyWindow();
    QString listPath() const { return m_data->filePath(QStringLiteral("tavrel/study.sqlite")); }
    template <typename T>
    T *in(const char *name)
    {
        T *w = m_form->findChild<T *>(QLatin1String(name));
        if (!w)
            qFatal("no %s", name);
        return w;
    }

    std::unique_ptr<Workdir> m_dir;
    std::unique_ptr<QTemporaryDir> m_data;
    std::unique_ptr<TForm1> m_form;
    QStringList m_messages;
};

void TestStudyWindow::initTestCase()
{
    installFontSubstitutes();
    m_dir = std::make_unique<Workdir>();
    for (const QString &name : QDir(QStringLiteral(TAVREL_SOURCE_DIR "/table")).entryList(QDir::Files))
        if (name != u"dberror.txt" && name != u"gbcedict.err") // written by the program
            QVERIFY(QFile::link(QStringLiteral(TAVREL_SOURCE_DIR "/table/") + name, m_dir->path(QStringLiteral("table/") + name)));
    QFile::remove(m_dir->path(QStringLiteral("table/hsk.txt")));
    m_dir->write(QStringLiteral("table/hsk.txt"), "1\t爱\tai4\n3\t般\tban1\n3\t把\tba3\n3\t㐀\tqiu1\n");
    TForm1::setMessageSink([this](const QString &m) { m_messages.append(m); });
}

void TestStudyWindow::init()
{
    m_data = std::make_unique<QTemporaryDir>();
    qputenv("XDG_DATA_HOME", QFile::encodeName(m_data->path()));
    m_messages.clear();
}

void TestStudyWindow::cleanup()
{
    m_form.reset();
    pinyinStyle().setToneMarks(false);
}

void TestStudyWindow::cleanupTestCase()
{
    TForm1::setMessageSink({});
    m_dir.reset();
}

void TestStudyWindow::start(const QStringList &texts)
{
    resetTables();
    m_form = std::make_unique<TForm1>();
    m_form->studyList().setClock([] { return kNow; });
    // Added as another process would, behind the window's back: the window
    // learns of them when it counts.
    StudyList other(listPath());
    for (const QString &t : texts)
        QCOMPARE(other.add(t), t + QStringLiteral(" added to the study list"));
    m_form->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
}

StudyWindow *TestStudyWindow::openStudyWindow()
{
    m_form->btStudy->click();
    auto *w = m_form->findChild<StudyWindow *>(QStringLiteral("studyWindow"));
    if (w && !QTest::qWaitForWindowExposed(w))
        return nullptr;
    return w;
}

void TestStudyWindow::mainWindow()
{
    start({"学", "中"});
    // The count comes a moment after the window is up, never before.
    QCOMPARE(m_form->btStudy->text(), QStringLiteral("Study"));
    QTRY_COMPARE(m_form->btStudy->text(), QStringLiteral("Study (2 due)"));

    m_form->showText(QStringLiteral("猫"));
    m_form->btAddToStudy->click();
    QCOMPARE(m_form->StatusMsg->text(), QStringLiteral("猫 added to the study list"));
    QCOMPARE(m_form->btStudy->text(), QStringLiteral("Study (3 due)"));
    // Now ★: clicked again, it offers to remove 猫, and No keeps it.
    QCOMPARE(m_form->btAddToStudy->text(), QStringLiteral("★"));
    auto *answer = new QTimer(this);
    connect(answer, &QTimer::timeout, answer, [answer] {
        if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
            box->button(QMessageBox::No)->click();
            answer->deleteLater();
        }
    });
    answer->start(10);
    m_form->btAddToStudy->click();
    QVERIFY(m_form->studyList().store().find(QStringLiteral("猫")));
    QCOMPARE(m_form->StatusMsg->text(), QStringLiteral("猫 added to the study list"));
    m_form->addToStudy(QStringLiteral("x"));
    QVERIFY(m_form->StatusMsg->text().startsWith(QStringLiteral("x is not one of the 6763")));

    // The memo's menu adds the headword of the line under the pointer.
    const QString first = m_form->memoLines().value(0);
    const QString headword = MemoView::headword(first);
    QVERIFY(!headword.isEmpty());
    QString offered;
    QTimer::singleShot(0, [&] {
        if (auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget())) {
            if (QAction *a = menu->findChild<QAction *>(QStringLiteral("actAddToStudy"))) {
                offered = a->text();
                a->trigger();
            }
            menu->close();
        }
    });
    QWidget *vp = m_form->Memo1->viewport();
    const QPoint at(10, m_form->Memo1->fontMetrics().lineSpacing() / 2 + 4);
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, vp->mapToGlobal(at));
    QApplication::sendEvent(vp, &event);
    QCOMPARE(offered, QStringLiteral("Add %1 to study").arg(headword));
    QVERIFY(m_form->studyList().store().find(headword));

    // The reader's word menu adds the word.
    m_form->btReader->click();
    auto *reader = m_form->findChild<ReaderWindow *>(QStringLiteral("readerWindow"));
    QVERIFY(reader);
    reader->findChild<QPlainTextEdit *>(QStringLiteral("teReaderInput"))->setPlainText(QStringLiteral("我去银行"));
    QTRY_VERIFY(reader->view()->reading());
    ReaderView *view = reader->view();
    int bank = -1;
    for (int k = 0; k < int(view->reading()->segments.size()); ++k)
        if (view->segmentText(k) == u"银行")
            bank = k;
    QVERIFY(bank >= 0);
    QContextMenuEvent wordMenu(QContextMenuEvent::Mouse, view->segmentRect(bank).center(),
                               view->viewport()->mapToGlobal(view->segmentRect(bank).center()));
    QApplication::sendEvent(view->viewport(), &wordMenu);
    QAction *add = reader->findChild<QAction *>(QStringLiteral("actReaderAddToStudy"));
    QVERIFY(add);
    add->trigger();
    QVERIFY(m_form->studyList().store().find(QStringLiteral("银行")));
    // Said on the reader's own status line, which the main window's is behind.
    QCOMPARE(reader->findChild<QStatusBar *>(QStringLiteral("sbReader"))->currentMessage(),
             QStringLiteral("银行 added to the study list"));
}

void TestStudyWindow::review()
{
    start({"学", "中"});
    StudyWindow *w = openStudyWindow();
    QVERIFY(w);
    auto *table = w->findChild<QTableView *>(QStringLiteral("studyTable"));
    QCOMPARE(table->model()->rowCount(), 2);
    QCOMPARE(w->findChild<QLabel *>(QStringLiteral("lbStudySummary"))->text(),
             QStringLiteral("2 items, 2 due now (0 reviews, 2 new of 20 a day)"));
    auto *pages = w->findChild<QStackedWidget *>(QStringLiteral("studyPages"));
    auto *hanzi = w->findChild<QLabel *>(QStringLiteral("lbReviewHanzi"));
    auto *answer = w->findChild<QWidget *>(QStringLiteral("reviewAnswer"));
    auto *pinyin = w->findChild<QLabel *>(QStringLiteral("lbReviewPinyin"));
    const QStringList gradeNames{"btGradeAgain", "btGradeHard", "btGradeGood", "btGradeEasy"};
    auto gradeButton = [&](int g) { return w->findChild<QPushButton *>(gradeNames[g]); };

    w->findChild<QPushButton *>(QStringLiteral("btStudyReview"))->click();
    QCOMPARE(pages->currentWidget()->objectName(), QStringLiteral("studyReviewPage"));
    QCOMPARE(hanzi->text(), QStringLiteral("学"));
    QVERIFY(!answer->isVisible());
    for (int g = 0; g < 4; ++g)
        QVERIFY(!gradeButton(g)->isEnabled());
    QTest::keyClick(w, Qt::Key_3); // not before Show
    QVERIFY(m_form->studyList().store().find(QStringLiteral("学"))->isNew());

    w->findChild<QPushButton *>(QStringLiteral("btReviewShow"))->click();
    QVERIFY(answer->isVisible());
    QCOMPARE(pinyin->text(), QStringLiteral("xue2"));
    QVERIFY(w->findChild<QLabel *>(QStringLiteral("lbReviewEnglish"))->text().contains(QStringLiteral("to study")));
    // Each grade says what it gives: for a new item Again and Hard bring it
    // back in 10 minutes, Good and Easy give 3 and 8 days.
    const QStringList intervals{"Again\n10 min", "Hard\n10 min", "Good\n3 days", "Easy\n8 days"};
    for (int g = 0; g < 4; ++g) {
        QCOMPARE(gradeButton(g)->text(), intervals[g]);
        QVERIFY(gradeButton(g)->isEnabled());
    }
    auto *strokes = w->findChild<StrokePanel *>(QStringLiteral("reviewStrokePanel1"));
    QVERIFY(strokes && strokes->isVisible());
    QVERIFY(strokes->view()->strokeCount() > 0);
    pinyinStyle().setToneMarks(true);
    QCOMPARE(pinyin->text(), QStringLiteral("xué"));

    QTest::keyClick(w, Qt::Key_3);
    const StudyItem xue = *m_form->studyList().store().find(QStringLiteral("学"));
    QCOMPARE(xue.card, fsrs::review(fsrs::Card{}, fsrs::Grade::Good, kNow));
    QCOMPARE(hanzi->text(), QStringLiteral("中"));
    QCOMPARE(m_form->btStudy->text(), QStringLiteral("Study (1 due)"));
    QTest::keyClick(w, Qt::Key_Space);
    QVERIFY(answer->isVisible());
    QCOMPARE(pinyin->text(), QStringLiteral("zhōng"));
    gradeButton(0)->click();
    QCOMPARE(m_form->studyList().store().find(QStringLiteral("中"))->card.scheduledDays, 1);
    QCOMPARE(w->findChild<QLabel *>(QStringLiteral("lbStudyStatus"))->text(), QStringLiteral("中: again in about 10 min."));

    // Failed, it comes back in the same review, nothing else being due;
    // Hard then ends it with the interval of that history.
    QCOMPARE(pages->currentWidget()->objectName(), QStringLiteral("studyReviewPage"));
    QCOMPARE(hanzi->text(), QStringLiteral("中"));
    QTest::keyClick(w, Qt::Key_Space);
    QCOMPARE(gradeButton(0)->text(), QStringLiteral("Again\n10 min"));
    QCOMPARE(gradeButton(1)->text(), QStringLiteral("Hard\n2 days"));
    QTest::keyClick(w, Qt::Key_2);
    fsrs::Card zhong = fsrs::review(fsrs::Card{}, fsrs::Grade::Again, kNow);
    zhong = fsrs::review(zhong, fsrs::Grade::Hard, kNow);
    QCOMPARE(m_form->studyList().store().find(QStringLiteral("中"))->card, zhong);

    // Nothing more: back to the list, which shows the new due dates.
    QCOMPARE(pages->currentWidget()->objectName(), QStringLiteral("studyListPage"));
    QCOMPARE(w->findChild<QLabel *>(QStringLiteral("lbStudyStatus"))->text(), QStringLiteral("Nothing more is due now: 3 reviewed."));
    QCOMPARE(table->model()->index(0, 0).data().toString(), QStringLiteral("中"));
    QVERIFY(!w->findChild<QPushButton *>(QStringLiteral("btStudyReview"))->isEnabled());
    QCOMPARE(m_form->btStudy->text(), QStringLiteral("Study"));
}

void TestStudyWindow::listControls()
{
    start({"学", "中", "人"});
    StudyWindow *w = openStudyWindow();
    auto *table = w->findChild<QTableView *>(QStringLiteral("studyTable"));
    auto *remove = w->findChild<QPushButton *>(QStringLiteral("btStudyRemove"));
    QVERIFY(!remove->isEnabled());
    auto rowCenter = [table](int row) { return table->visualRect(table->model()->index(row, 0)).center(); };

    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, rowCenter(1));
    QVERIFY(remove->isEnabled());
    remove->click();
    QCOMPARE(table->model()->rowCount(), 2);
    QVERIFY(!m_form->studyList().store().find(QStringLiteral("中")));
    QCOMPARE(m_form->btStudy->text(), QStringLiteral("Study (2 due)"));

    // Delete removes too; a double click shows the item on the card.
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, rowCenter(0));
    QTest::keyClick(w, Qt::Key_Delete);
    QCOMPARE(table->model()->rowCount(), 1);
    QCOMPARE(table->model()->index(0, 0).data().toString(), QStringLiteral("人"));
    // A double click: press and release, then the second press.
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, rowCenter(0));
    QTest::mouseDClick(table->viewport(), Qt::LeftButton, {}, rowCenter(0));
    QCOMPARE(gbDatabase[clampRow(dbIdx)].gbUCGlyph, QStringLiteral("人"));
}

void TestStudyWindow::undoAndLimits()
{
    start({"学", "中", "人"});
    StudyWindow *w = openStudyWindow();
    StudyStore &store = m_form->studyList().store();
    auto *summary = w->findChild<QLabel *>(QStringLiteral("lbStudySummary"));
    auto *status = w->findChild<QLabel *>(QStringLiteral("lbStudyStatus"));
    auto *table = w->findChild<QTableView *>(QStringLiteral("studyTable"));
    auto *hanzi = w->findChild<QLabel *>(QStringLiteral("lbReviewHanzi"));
    auto undo = [w] { QTest::keyClick(w, Qt::Key_Z, Qt::ControlModifier); };

    // The limits, typed into the panel and kept in the list.
    w->findChild<QPushButton *>(QStringLiteral("btStudySettings"))->click();
    auto *newPerDay = w->findChild<QSpinBox *>(QStringLiteral("studyNewPerDay"));
    auto *reviewLimit = w->findChild<QSpinBox *>(QStringLiteral("studyReviewLimit"));
    QVERIFY(newPerDay->isVisible());
    QCOMPARE(newPerDay->value(), kNewPerDay);
    QCOMPARE(reviewLimit->text(), QStringLiteral("no limit"));
    auto type = [](QSpinBox *box, const char *value) {
        box->setFocus();
        box->selectAll();
        QTest::keyClicks(box, QLatin1String(value));
        QTest::keyClick(box, Qt::Key_Return);
    };
    type(newPerDay, "2");
    QCOMPARE(store.settings().newPerDay, 2);
    QCOMPARE(summary->text(), QStringLiteral("3 items, 2 due now (0 reviews, 2 new of 2 a day)"));
    type(reviewLimit, "50");
    QCOMPARE(StudyStore(listPath()).settings().reviewLimit, 50);
    QCOMPARE(summary->text(), QStringLiteral("3 items, 2 due now (0 reviews of 50 a day, 2 new of 2 a day)"));

    // A grade taken back during the review: the item is asked again.
    w->findChild<QPushButton *>(QStringLiteral("btStudyReview"))->click();
    QCOMPARE(hanzi->text(), QStringLiteral("学"));
    QTest::keyClick(w, Qt::Key_Space);
    QTest::keyClick(w, Qt::Key_3);
    QCOMPARE(hanzi->text(), QStringLiteral("中"));
    undo();
    QCOMPARE(status->text(), QStringLiteral("Took back the grade Good of 学."));
    QCOMPARE(hanzi->text(), QStringLiteral("学"));
    QVERIFY(store.find(QStringLiteral("学"))->isNew());
    QTest::keyClick(w, Qt::Key_Escape);

    // A remove and an import, taken back newest first.
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, table->visualRect(table->model()->index(1, 0)).center());
    w->findChild<QPushButton *>(QStringLiteral("btStudyRemove"))->click();
    QCOMPARE(table->model()->rowCount(), 2);
    w->findChild<QAction *>(QStringLiteral("actImportHsk3"))->trigger();
    QCOMPARE(table->model()->rowCount(), 4);
    undo();
    QCOMPARE(status->text(), QStringLiteral("Took back the import of HSK 3 (2 items)."));
    QCOMPARE(table->model()->rowCount(), 2);
    w->findChild<QPushButton *>(QStringLiteral("btStudyUndo"))->click();
    QCOMPARE(status->text(), QStringLiteral("Took back removing 中."));
    QCOMPARE(table->model()->index(1, 0).data().toString(), QStringLiteral("中"));

    // Changed by another process since: nothing is undone.
    m_form->addToStudy(QStringLiteral("大")); // through the same list as the window
    StudyList other(listPath());
    QCOMPARE(other.add(QStringLiteral("猫")), QStringLiteral("猫 added to the study list"));
    undo();
    QVERIFY2(status->text().contains(QStringLiteral("has changed since adding 大")) &&
                 status->text().contains(QStringLiteral("nothing was undone")),
             qPrintable(status->text()));
    QCOMPARE(int(store.items().size()), 5);
    // Which that process can take back, and then this window its own.
    QVERIFY(other.store().undo(true));
    undo();
    QCOMPARE(status->text(), QStringLiteral("Took back adding 大."));
    QCOMPARE(table->model()->rowCount(), 3);
    undo();
    QCOMPARE(status->text(), QStringLiteral("Nothing to undo."));

    // A message goes at the next action: the review starts without it.
    auto *review = w->findChild<QPushButton *>(QStringLiteral("btStudyReview"));
    QVERIFY(review->isEnabled());
    review->click();
    QCOMPARE(status->text(), QString());
}

void TestStudyWindow::importsAndExports()
{
    start({"把"});
    StudyWindow *w = openStudyWindow();
    auto *status = w->findChild<QLabel *>(QStringLiteral("lbStudyStatus"));
    auto *table = w->findChild<QTableView *>(QStringLiteral("studyTable"));
    w->findChild<QAction *>(QStringLiteral("actImportHsk3"))->trigger();
    QCOMPARE(status->text(), QStringLiteral("HSK 3: 1 added, 1 already in the list; not in the dictionary, not added: 㐀."));
    QCOMPARE(table->model()->rowCount(), 2);

    const QString list = m_data->filePath(QStringLiteral("mine.csv"));
    QFile f(list);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("人,ren2\n大,da4\n把\n");
    f.close();
    answerFileDialog(list);
    w->findChild<QAction *>(QStringLiteral("actImportFile"))->trigger();
    QCOMPARE(status->text(), QStringLiteral("mine.csv: 2 added, 1 already in the list."));
    QCOMPARE(table->model()->rowCount(), 4);

    const QString tsv = m_data->filePath(QStringLiteral("out.tsv"));
    answerFileDialog(tsv);
    w->findChild<QAction *>(QStringLiteral("actExportText"))->trigger();
    QCOMPARE(status->text(), QStringLiteral("Wrote 4 items to %1.").arg(tsv));
    const QStringList lines = readAll(tsv).split(u'\n');
    QCOMPARE(lines.value(0), QStringLiteral("#separator:tab"));
    QCOMPARE(lines.value(5), QStringLiteral("般\tbān\t") + m_form->studyList().store().find(QStringLiteral("般"))->english +
                                 QStringLiteral("\tHSK3"));
    const QString apkg = m_data->filePath(QStringLiteral("out"));
    answerFileDialog(apkg);
    w->findChild<QAction *>(QStringLiteral("actExportPackage"))->trigger();
    QCOMPARE(status->text(), QStringLiteral("Wrote 4 items to %1.apkg.").arg(apkg));
    QVERIFY(readAll(apkg + QStringLiteral(".apkg")).startsWith(QStringLiteral("PK")));
}

void TestStudyWindow::refusedList()
{
    QDir().mkpath(QFileInfo(listPath()).absolutePath());
    QFile f(listPath());
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("not a list");
    f.close();
    start();
    QTRY_VERIFY(m_form->btStudy->toolTip().contains(QStringLiteral("is not a Tavrel study list")));
    m_form->btAddToStudy->click();
    QVERIFY(m_form->StatusMsg->text().startsWith(listPath() + QStringLiteral(" is not a Tavrel study list")));
    StudyWindow *w = openStudyWindow();
    QCOMPARE(w->findChild<QLabel *>(QStringLiteral("lbStudySummary"))->text(), QStringLiteral("The study list cannot be used."));
    QVERIFY(w->findChild<QLabel *>(QStringLiteral("lbStudyStatus"))->text().contains(listPath()));
    for (const char *name : {"btStudyReview", "btStudyImport", "btStudyExport"})
        QVERIFY2(!w->findChild<QPushButton *>(QLatin1String(name))->isEnabled(), name);
    // The rest of the program goes on as before.
    const int before = gbIdx;
    m_form->btNext->click();
    QCOMPARE(gbIdx, before + 1);
    QCOMPARE(readAll(listPath()), QStringLiteral("not a list"));
}

QTEST_MAIN(TestStudyWindow)
#include "test_studywindow.moc"
