// The study list in the windows, driven offscreen over the real tables: the
// main window's Study button, ☆ and memo menu, and the study window's list,
// review, imports and exports, and a list it must refuse.
#include "barchart.h"
#include "fixtures.h"
#include "form1.h"
#include "fonts.h"
#include "memoview.h"
#include "pinyinstyle.h"
#include "strokequiz.h"
#include "strokes.h"
#include "strokeview.h"
#include "studylist.h"
#include "studylistview.h"
#include "studywindow.h"
#include "readerview.h"
#include "readerwindow.h"
#include "tables.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTableView>
#include <QRegularExpression>
#include <QTableWidget>
#include <QtTest>

namespace {

// A fixed moment for the main window's study list: start installs it as that list's clock, so
// every grade the windows give is dated here. The expected cards are built with fsrs::review at
// the same instant, so they compare equal field by field.
const std::int64_t kNow = 1767254400; // 2026-01-01T08:00:00Z

// Answers the next file dialog with a path, as a user typing it would.
void answerFileDialog(const QString &path)
{
    // The timer has no parent and polls every 10 ms until a QFileDialog is the active modal
    // widget. It fills that dialog's child line edit named fileNameEdit, accepts, and then deletes
    // itself. It must be started before the action that opens the dialog, because that call only
    // returns once the dialog is accepted. It is the dialog's own event loop that runs the timer.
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

// Reads the display text of one column, row by row in the model's current order. Sorting and
// filtering done by the window therefore show up in the returned list, e.g. {"中", "人", "学"} after
// a sort.
QStringList columnTexts(const QAbstractItemModel *model, int column = 0)
{
    QStringList texts;
    for (int r = 0; r < model->rowCount(); ++r)
        texts.append(model->index(r, column).data().toString());
    return texts;
}

QString readAll(const QString &path)
{
    QFile f(path);
    // A file that cannot be opened gives an empty string, so a missing export fails the comparison
    // that follows instead of stopping the test.
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

} // namespace

// QtTest runs initTestCase once, then each remaining slot between init and cleanup, and
// cleanupTestCase at the end. Each test builds its own main window with start on a fresh study
// list, so no test sees another's items, settings or undo history.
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
    void manageList();
    void followsOtherProcesses();
    void undoAndLimits();
    void kindsOfReview();
    void recallWithoutStrokes();
    void progress();
    void importsAndExports();
    void refusedList();

private:
    // The main window on a list that may hold items already.
    // The sentences: those the items were added from, by text.
    void start(const QStringList &texts = {}, const QHash<QString, QString> &sentences = {});
    StudyWindow *openStudyWindow();
    // The path follows XDG_DATA_HOME, which init points at a new temporary directory for each
    // test. Each test therefore has its own list file, and a StudyList or StudyStore opened on
    // this path shares that file with the window.
    QString listPath() const { return m_data->filePath(QStringLiteral("tavrel/study.sqlite")); }
    // Looks up a named child of the main window. A missing name ends the whole run with qFatal
    // rather than failing just the current test.
    template <typename T>
    T *in(const char *name)
    {
        T *w = m_form->findChild<T *>(QLatin1String(name));
        if (!w)
            qFatal("no %s", name);
        return w;
    }

    // The working directory holding the table files, set up once for all tests.
    std::unique_ptr<Workdir> m_dir;
    // Replaced in init for each test and removed with its files when replaced or when the test
    // object goes.
    std::unique_ptr<QTemporaryDir> m_data;
    // Reset in cleanup, so each test's windows are destroyed before the next one's are built.
    std::unique_ptr<TForm1> m_form;
    // Every message the program hands to the sink installed in initTestCase, emptied in init.
    QStringList m_messages;
};

void TestStudyWindow::initTestCase()
{
    installFontSubstitutes();
    m_dir = std::make_unique<Workdir>();
    // Each table file is linked rather than copied. The two files the program writes are left out,
    // so nothing the tests run writes into the source tree.
    for (const QString &name : QDir(QStringLiteral(TAVREL_SOURCE_DIR "/table")).entryList(QDir::Files))
        if (name != u"dberror.txt" && name != u"gbcedict.err") // written by the program
            QVERIFY(QFile::link(QStringLiteral(TAVREL_SOURCE_DIR "/table/") + name, m_dir->path(QStringLiteral("table/") + name)));
    // The link must go first: writing to the path while it is still a link would write through it
    // into the source table.
    QFile::remove(m_dir->path(QStringLiteral("table/hsk.txt")));
    // A small HSK list, with fields level, hanzi and pinyin. Three of its entries are at level 3.
    // importsAndExports and undoAndLimits count on 般 and 把 being importable and on 㐀 being refused
    // as not in the dictionary.
    m_dir->write(QStringLiteral("table/hsk.txt"), "1\t爱\tai4\n3\t般\tban1\n3\t把\tba3\n3\t㐀\tqiu1\n");
    // The lambda captures this, so cleanupTestCase clears the sink before the test object can go
    // away.
    TForm1::setMessageSink([this](const QString &m) { m_messages.append(m); });
}

void TestStudyWindow::init()
{
    m_data = std::make_unique<QTemporaryDir>();
    // Set before start builds the main window, so the window's study list and listPath name the
    // same file.
    qputenv("XDG_DATA_HOME", QFile::encodeName(m_data->path()));
    m_messages.clear();
}

void TestStudyWindow::cleanup()
{
    m_form.reset();
    // The tone-mark setting belongs to the shared pinyinStyle(), not to the window. review turns
    // it on, and without this reset later tests would see marked pinyin.
    pinyinStyle().setToneMarks(false);
}

void TestStudyWindow::cleanupTestCase()
{
    // Cleared first so the sink's captured this is never called after the tests end.
    TForm1::setMessageSink({});
    m_dir.reset();
}

void TestStudyWindow::start(const QStringList &texts, const QHash<QString, QString> &sentences)
{
    // Puts the tables back as they were, so gbIdx and dbIdx start from the same place in every
    // test.
    resetTables();
    m_form = std::make_unique<TForm1>();
    // The clock is set before any grade is given, so every review through the window is dated
    // kNow.
    m_form->studyList().setClock([] { return kNow; });
    // Added as another process would, behind the window's back: the window
    // learns of them when it counts.
    StudyList other(listPath());
    // Each add returns its status text; comparing it checks that the separate StudyList accepted
    // the item.
    for (const QString &t : texts)
        QCOMPARE(other.add(t, sentences.value(t)), t + QStringLiteral(" added to the study list"));
    m_form->show();
    // The checks below on visibility, mouse clicks and key clicks need the window actually on
    // screen, even offscreen.
    QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
}

StudyWindow *TestStudyWindow::openStudyWindow()
{
    // The button creates or raises the study window as a child of the main window named
    // studyWindow. The window may be null or not yet exposed, so callers QVERIFY the result.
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
    // QTRY_COMPARE polls the event loop until the count appears or its default timeout passes.
    QTRY_COMPARE(m_form->btStudy->text(), QStringLiteral("Study (2 due)"));

    m_form->showText(QStringLiteral("猫"));
    m_form->btAddToStudy->click();
    QCOMPARE(m_form->StatusMsg->text(), QStringLiteral("猫 added to the study list"));
    // The count rises from 2 to 3 at once, with no wait: an add through the window's own list
    // updates the button directly.
    QCOMPARE(m_form->btStudy->text(), QStringLiteral("Study (3 due)"));
    // Now ★: clicked again, it offers to remove 猫, and No keeps it.
    QCOMPARE(m_form->btAddToStudy->text(), QStringLiteral("★"));
    // Parented to the test object, the timer polls until the remove question is the active modal
    // box, answers No and deletes itself. It must run before the click, whose question blocks
    // until answered.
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
    // Text outside the character table is refused, and the status line says so instead of showing
    // the added message.
    QVERIFY(m_form->StatusMsg->text().startsWith(QStringLiteral("x is not one of the 6763")));

    // The memo's menu adds the headword of the line under the pointer.
    const QString first = m_form->memoLines().value(0);
    const QString headword = MemoView::headword(first);
    QVERIFY(!headword.isEmpty());
    QString offered;
    // Queued before the event is sent, the lambda runs once the menu's event loop turns, while the
    // menu is the active popup. It records the offered text, triggers the action and closes the
    // menu.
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
    // Half a line spacing plus 4 pixels down from the viewport's top lands inside the first memo
    // line, the one whose headword was read above.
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
    // The reader segments its input only after the text changes and the event loop turns, so the
    // test waits until a reading exists.
    QTRY_VERIFY(reader->view()->reading());
    ReaderView *view = reader->view();
    int bank = -1;
    // The index of the segment whose text is 银行. If it occurs more than once, the last one is
    // kept.
    for (int k = 0; k < int(view->reading()->segments.size()); ++k)
        if (view->segmentText(k) == u"银行")
            bank = k;
    QVERIFY(bank >= 0);
    QContextMenuEvent wordMenu(QContextMenuEvent::Mouse, view->segmentRect(bank).center(),
                               view->viewport()->mapToGlobal(view->segmentRect(bank).center()));
    QApplication::sendEvent(view->viewport(), &wordMenu);
    // The action is looked up among the reader's children after the word menu event and triggered
    // directly.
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
    // The sentence holds angle brackets so that the review can show they are HTML-escaped around
    // the bold word.
    start({"学", "中"}, {{QStringLiteral("中"), QStringLiteral("中国<大>。")}});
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
    // Button g grades with key g+1: Key_1 is Again, Key_2 Hard, Key_3 Good and Key_4 Easy.
    const QStringList gradeNames{"btGradeAgain", "btGradeHard", "btGradeGood", "btGradeEasy"};
    auto gradeButton = [&](int g) { return w->findChild<QPushButton *>(gradeNames[g]); };

    w->findChild<QPushButton *>(QStringLiteral("btStudyReview"))->click();
    QCOMPARE(pages->currentWidget()->objectName(), QStringLiteral("studyReviewPage"));
    QCOMPARE(hanzi->text(), QStringLiteral("学"));
    QVERIFY(!answer->isVisible());
    for (int g = 0; g < 4; ++g)
        QVERIFY(!gradeButton(g)->isEnabled());
    QTest::keyClick(w, Qt::Key_3); // not before Show
    // Key 3 before the answer is shown does not grade: 学 is still new.
    QVERIFY(m_form->studyList().store().find(QStringLiteral("学"))->isNew());

    w->findChild<QPushButton *>(QStringLiteral("btReviewShow"))->click();
    QVERIFY(answer->isVisible());
    QCOMPARE(pinyin->text(), QStringLiteral("xue2"));
    QVERIFY(w->findChild<QLabel *>(QStringLiteral("lbReviewEnglish"))->text().contains(QStringLiteral("to study")));
    auto *sentence = w->findChild<QLabel *>(QStringLiteral("lbStudySentence"));
    QVERIFY(sentence && !sentence->isVisible()); // 学 has none
    // Each grade says what it gives: for a new item Again and Hard bring it
    // back in 10 minutes, Good and Easy give 3 and 8 days.
    const QStringList intervals{"Again\n10 min", "Hard\n10 min", "Good\n3 days", "Easy\n8 days"};
    for (int g = 0; g < 4; ++g) {
        QCOMPARE(gradeButton(g)->text(), intervals[g]);
        QVERIFY(gradeButton(g)->isEnabled());
    }
    // The stroke panel of the first character is shown with the answer and draws that character's
    // strokes.
    auto *strokes = w->findChild<StrokePanel *>(QStringLiteral("reviewStrokePanel1"));
    QVERIFY(strokes && strokes->isVisible());
    QVERIFY(strokes->view()->strokeCount() > 0);
    pinyinStyle().setToneMarks(true);
    // Switching the shared style to tone marks relabels the pinyin already on screen, without
    // showing the item again.
    QCOMPARE(pinyin->text(), QStringLiteral("xué"));

    QTest::keyClick(w, Qt::Key_3);
    const StudyItem xue = *m_form->studyList().store().find(QStringLiteral("学"));
    // The stored card equals one Good review of a fresh card at kNow.
    QCOMPARE(xue.card, fsrs::review(fsrs::Card{}, fsrs::Grade::Good, kNow));
    QCOMPARE(hanzi->text(), QStringLiteral("中"));
    // With 学 graded, only 中 is still due, and the main window's count falls from 2 to 1 during the
    // review.
    QCOMPARE(m_form->btStudy->text(), QStringLiteral("Study (1 due)"));
    QVERIFY(!sentence->isVisible()); // not before Show
    QTest::keyClick(w, Qt::Key_Space);
    QVERIFY(answer->isVisible());
    // The sentence it was added from, its word in bold.
    QVERIFY(sentence->isVisible());
    QCOMPARE(sentence->text(), QStringLiteral("<b>中</b>国&lt;大&gt;。"));
    QCOMPARE(pinyin->text(), QStringLiteral("zhōng"));
    gradeButton(0)->click();
    // The status line reports Again as about 10 minutes, while the card stores 1 as its
    // scheduledDays.
    QCOMPARE(m_form->studyList().store().find(QStringLiteral("中"))->card.scheduledDays, 1);
    QCOMPARE(w->findChild<QLabel *>(QStringLiteral("lbStudyStatus"))->text(), QStringLiteral("中: again in about 10 min."));

    // Failed, it comes back in the same review, nothing else being due;
    // Hard then ends it with the interval of that history.
    QCOMPARE(pages->currentWidget()->objectName(), QStringLiteral("studyReviewPage"));
    QCOMPARE(hanzi->text(), QStringLiteral("中"));
    QTest::keyClick(w, Qt::Key_Space);
    QCOMPARE(gradeButton(0)->text(), QStringLiteral("Again\n10 min"));
    // After Again, Hard no longer gives 10 minutes as it did for the new card but 2 days, taken
    // from that history.
    QCOMPARE(gradeButton(1)->text(), QStringLiteral("Hard\n2 days"));
    QTest::keyClick(w, Qt::Key_2);
    // The expected card is rebuilt by replaying both grades on a fresh card, each at kNow.
    fsrs::Card zhong = fsrs::review(fsrs::Card{}, fsrs::Grade::Again, kNow);
    zhong = fsrs::review(zhong, fsrs::Grade::Hard, kNow);
    QCOMPARE(m_form->studyList().store().find(QStringLiteral("中"))->card, zhong);

    // Nothing more: back to the list, which shows the new due dates.
    QCOMPARE(pages->currentWidget()->objectName(), QStringLiteral("studyListPage"));
    // Three grades were given in this review: Good for 学, then Again and Hard for 中.
    QCOMPARE(w->findChild<QLabel *>(QStringLiteral("lbStudyStatus"))->text(), QStringLiteral("Nothing more is due now: 3 reviewed."));
    // 中 now waits 2 days and 学 3 days, and 中 is the first row.
    QCOMPARE(table->model()->index(0, 0).data().toString(), QStringLiteral("中"));
    QVERIFY(!w->findChild<QPushButton *>(QStringLiteral("btStudyReview"))->isEnabled());
    // With nothing due, the button drops its count entirely rather than showing "0 due".
    QCOMPARE(m_form->btStudy->text(), QStringLiteral("Study"));
}

// The kinds of review chosen with the settings' checkboxes, then a review
// that mixes them: 学 written in the quiz with the mouse, heard, then the
// word 中国 written character by character; Undo asks the last one again.
void TestStudyWindow::kindsOfReview()
{
    start({"学", "中国"}, {{QStringLiteral("中国"), QStringLiteral("我爱中国。")}});
    StudyWindow *w = openStudyWindow();
    QVERIFY(w);
    StudyStore &store = m_form->studyList().store();
    auto *status = w->findChild<QLabel *>(QStringLiteral("lbStudyStatus"));
    w->findChild<QPushButton *>(QStringLiteral("btStudySettings"))->click();
    auto box = [w](const char *name) { return w->findChild<QCheckBox *>(QLatin1String(name)); };
    QCheckBox *recognition = box("cbStudyRecognition"), *recall = box("cbStudyRecall"), *listening = box("cbStudyListening");
    QVERIFY(recognition && recall && listening && recognition->isVisible());
    QVERIFY(recognition->isChecked() && !recall->isChecked() && !listening->isChecked());
    QTest::mouseClick(recall, Qt::LeftButton);
    QTest::mouseClick(listening, Qt::LeftButton);
    // kAllModes is what the store holds once recognition, recall and listening are all checked.
    QCOMPARE(store.settings().modes, kAllModes);
    QCOMPARE(w->findChild<QLabel *>(QStringLiteral("lbStudySummary"))->text(),
             QStringLiteral("2 items, 2 due now (0 reviews, 2 new of 20 a day)"));
    // None at all is refused, the box checked again.
    QTest::mouseClick(recognition, Qt::LeftButton);
    // Unchecking recognition and listening leaves recall alone. Unchecking recall next would leave
    // no kind at all, so it is refused.
    QTest::mouseClick(listening, Qt::LeftButton);
    QCOMPARE(store.settings().modes, modeBit(ReviewMode::Recall));
    QTest::mouseClick(recall, Qt::LeftButton);
    QVERIFY(status->text().contains(QStringLiteral("at least one kind of review")));
    QVERIFY(recall->isChecked());
    // The refused click neither writes the settings nor leaves the box unchecked.
    QCOMPARE(store.settings().modes, modeBit(ReviewMode::Recall));
    QTest::mouseClick(listening, Qt::LeftButton);
    QCOMPARE(store.settings().modes, modeBit(ReviewMode::Recall) | modeBit(ReviewMode::Listening));
    // Each item is due once for each kind of review: 2 items times recall and listening give 4
    // due. All of them are new and within the 20 a day.
    QCOMPARE(w->findChild<QLabel *>(QStringLiteral("lbStudySummary"))->text(),
             QStringLiteral("2 items, 4 due now (0 reviews, 4 new of 20 a day)"));

    auto *mode = w->findChild<QLabel *>(QStringLiteral("lbReviewMode"));
    auto *prompt = w->findChild<QLabel *>(QStringLiteral("lbReviewPrompt"));
    auto *hanzi = w->findChild<QLabel *>(QStringLiteral("lbReviewHanzi"));
    auto *quiz = w->findChild<StrokeQuiz *>(QStringLiteral("reviewQuiz"));
    auto *pad = quiz->findChild<QuizPad *>(QStringLiteral("quizPad"));
    auto *suggested = quiz->findChild<QComboBox *>(QStringLiteral("cbQuizGrade"));
    auto *give = quiz->findChild<QPushButton *>(QStringLiteral("btQuizGrade"));
    // Writes a character in the quiz by drawing each stroke's median from the stroke data, in
    // order. It checks first that the quiz asks for that character and at the end that it counts
    // as complete. A failed QVERIFY inside returns from the lambda only.
    auto write = [&](char32_t c) {
        const std::optional<StrokeGlyph> g = strokeData().glyph(c);
        QVERIFY(g);
        QCOMPARE(quiz->character(), QString::fromUcs4(&c, 1));
        for (const Stroke &stroke : g->strokes)
            drawOnPad(pad, stroke.median);
        QVERIFY(quiz->state().done());
    };

    // Recall: the reading and meaning asked, the hanzi written.
    w->findChild<QPushButton *>(QStringLiteral("btStudyReview"))->click();
    QCOMPARE(mode->text(), QStringLiteral("Write it"));
    QVERIFY(prompt->isVisible() && !hanzi->isVisible() && quiz->isVisible());
    QVERIFY(prompt->text().contains(QStringLiteral("xue2")) && prompt->text().contains(QStringLiteral("to study")));
    // In recall the item is answered by writing, so Space does not reveal the hanzi.
    QTest::keyClick(w, Qt::Key_Space); // no Show: it is answered by writing
    QVERIFY(!hanzi->isVisible());
    write(U'学');
    QCOMPARE(suggested->currentText(), QStringLiteral("Good"));
    QTest::mouseClick(give, Qt::LeftButton);
    // find with a mode reads that kind's own card. Without a mode it reads recognition, which
    // stays new here.
    QCOMPARE(store.find(QStringLiteral("学"), ReviewMode::Recall)->card,
             fsrs::review(fsrs::Card{}, fsrs::Grade::Good, kNow));
    QVERIFY(store.find(QStringLiteral("学"))->isNew()); // recognition's own schedule

    // Listening: the reading played, Show reveals the hanzi.
    QCOMPARE(mode->text(), QStringLiteral("Listen"));
    auto *play = w->findChild<QPushButton *>(QStringLiteral("btReviewPlay"));
    QVERIFY(play->isVisible() && !hanzi->isVisible() && !quiz->isVisible());
    // The key is only exercised: the result depends on whether audio can be played, and nothing is
    // checked.
    QTest::keyClick(w, Qt::Key_S); // played again, or said why not
    QTest::keyClick(w, Qt::Key_Space);
    QVERIFY(hanzi->isVisible());
    QCOMPARE(hanzi->text(), QStringLiteral("学"));
    QCOMPARE(w->findChild<QLabel *>(QStringLiteral("lbReviewPinyin"))->text(), QStringLiteral("xue2"));
    w->findChild<QPushButton *>(QStringLiteral("btGradeEasy"))->click();
    QCOMPARE(store.find(QStringLiteral("学"), ReviewMode::Listening)->card,
             fsrs::review(fsrs::Card{}, fsrs::Grade::Easy, kNow));

    // A word: each character in turn, its sentence without it; the word
    // gets the lowest grade given.
    QCOMPARE(mode->text(), QStringLiteral("Write it"));
    // The word is blanked out of its sentence with one full-width underscore per character, two
    // for 中国.
    QVERIFY(prompt->text().contains(QStringLiteral("我爱＿＿。")));
    QVERIFY(prompt->text().contains(QStringLiteral("Write character 1 of 2.")));
    write(U'中');
    // Return gives the suggested grade for the first character. The word itself is not graded yet
    // (it stays new) until its last character is written.
    QTest::keyClick(w, Qt::Key_Return); // the suggested grade, from the keyboard
    QVERIFY(prompt->text().contains(QStringLiteral("Write character 2 of 2.")));
    QVERIFY(store.find(QStringLiteral("中国"), ReviewMode::Recall)->isNew());
    write(U'国');
    suggested->setFocus();
    // Up moves the combo box one entry back, from Good to Hard. The word then receives the lower
    // of Good and Hard.
    QTest::keyClick(suggested, Qt::Key_Up); // Good → Hard
    QTest::mouseClick(give, Qt::LeftButton);
    const StudyItem word = *store.find(QStringLiteral("中国"), ReviewMode::Recall);
    // A single review for the whole word, not one per character.
    QCOMPARE(word.card.reps, 1);
    QCOMPARE(store.history(QStringLiteral("中国")).back().grade, fsrs::Grade::Hard);
    // Hard on a new card brings it back within the same day, 10 minutes on.
    QVERIFY(word.returnsSameDay());

    // Undo takes that grade back: the word is asked to be written again.
    QTest::keySequence(w, QKeySequence::Undo);
    QCOMPARE(status->text(), QStringLiteral("Took back the recall grade Hard of 中国."));
    QVERIFY(store.find(QStringLiteral("中国"), ReviewMode::Recall)->isNew());
    QCOMPARE(mode->text(), QStringLiteral("Write it"));
    QCOMPARE(quiz->character(), QStringLiteral("中"));
    QTest::keyClick(w, Qt::Key_Escape);

    // Back in the list, the item's panel shows the other kinds' schedules.
    auto *table = w->findChild<QTableView *>(QStringLiteral("studyTable"));
    QVERIFY(table->isVisible());
    // The row is found by its text, because the list's order is not fixed by the test.
    const int row = int(columnTexts(table->model()).indexOf(QStringLiteral("学")));
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, table->visualRect(table->model()->index(row, 0)).center());
    const QString kinds = w->findChild<QLabel *>(QStringLiteral("lbItemKinds"))->text();
    QVERIFY2(kinds.contains(QStringLiteral("recall: due")) && kinds.contains(QStringLiteral("listening: due")),
             qPrintable(kinds));
}

// An item the quiz cannot ask for (no hanzi with stroke data): recall
// falls back to Show and one's own grade.
void TestStudyWindow::recallWithoutStrokes()
{
    start();
    {
        // Opened in its own scope so the store is closed before the window reads the list. The
        // settings keep a new limit of 20 and recall alone.
        StudyStore other(listPath());
        other.add({{QStringLiteral("OK"), QStringLiteral("ou1 kei4"), QStringLiteral("okay")}}, kNow);
        other.saveSettings({20, 0, modeBit(ReviewMode::Recall)});
    }
    StudyWindow *w = openStudyWindow();
    QVERIFY(w);
    w->findChild<QPushButton *>(QStringLiteral("btStudyReview"))->click();
    QCOMPARE(w->findChild<QLabel *>(QStringLiteral("lbReviewMode"))->text(), QStringLiteral("Write it"));
    auto *hanzi = w->findChild<QLabel *>(QStringLiteral("lbReviewHanzi"));
    // OK has no hanzi with stroke data, so the quiz stays hidden and a Show button answers
    // instead.
    QVERIFY(!w->findChild<StrokeQuiz *>(QStringLiteral("reviewQuiz"))->isVisible());
    QVERIFY(!hanzi->isVisible());
    QVERIFY(w->findChild<QPushButton *>(QStringLiteral("btReviewShow"))->isVisible());
    QTest::keyClick(w, Qt::Key_Space);
    QVERIFY(hanzi->isVisible());
    QCOMPARE(hanzi->text(), QStringLiteral("OK"));
    QTest::keyClick(w, Qt::Key_3);
    QCOMPARE(m_form->studyList().store().find(QStringLiteral("OK"), ReviewMode::Recall)->card,
             fsrs::review(fsrs::Card{}, fsrs::Grade::Good, kNow));
}

void TestStudyWindow::listControls()
{
    start({"学", "中", "人"});
    StudyWindow *w = openStudyWindow();
    auto *table = w->findChild<QTableView *>(QStringLiteral("studyTable"));
    auto *remove = w->findChild<QPushButton *>(QStringLiteral("btStudyRemove"));
    // Remove stays disabled until a row is chosen.
    QVERIFY(!remove->isEnabled());
    auto rowCenter = [table](int row) { return table->visualRect(table->model()->index(row, 0)).center(); };

    // Row 1 holds 中, as the check after the removal shows.
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, rowCenter(1));
    QVERIFY(remove->isEnabled());
    remove->click();
    QCOMPARE(table->model()->rowCount(), 2);
    QVERIFY(!m_form->studyList().store().find(QStringLiteral("中")));
    // Two items remain, both new, so both are due.
    QCOMPARE(m_form->btStudy->text(), QStringLiteral("Study (2 due)"));

    // Delete removes too; a double click shows the item on the card.
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, rowCenter(0));
    // Delete, pressed on the window, removes the chosen row 0 (学), leaving only 人.
    QTest::keyClick(w, Qt::Key_Delete);
    QCOMPARE(table->model()->rowCount(), 1);
    QCOMPARE(table->model()->index(0, 0).data().toString(), QStringLiteral("人"));
    // A double click: press and release, then the second press.
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, rowCenter(0));
    QTest::mouseDClick(table->viewport(), Qt::LeftButton, {}, rowCenter(0));
    // The card shown in the main window is the row of the character table at the clamped dbIdx.
    QCOMPARE(gbDatabase[clampRow(dbIdx)].gbUCGlyph, QStringLiteral("人"));
}

void TestStudyWindow::manageList()
{
    start({"学", "中", "人"});
    {
        // 中 with a history, made as another process would.
        StudyStore other(listPath());
        // Good five days ago, then Again a day ago, give 中 two reviews and one lapse and put it
        // back into learning.
        other.grade(QStringLiteral("中"), fsrs::Grade::Good, kNow - 5 * 86400);
        other.grade(QStringLiteral("中"), fsrs::Grade::Again, kNow - 86400);
    }
    StudyWindow *w = openStudyWindow();
    QVERIFY(w);
    StudyStore &store = m_form->studyList().store();
    auto *table = w->findChild<QTableView *>(QStringLiteral("studyTable"));
    auto *status = w->findChild<QLabel *>(QStringLiteral("lbStudyStatus"));
    auto *panel = w->findChild<QWidget *>(QStringLiteral("studyItemPanel"));
    auto label = [w](const char *name) { return w->findChild<QLabel *>(QLatin1String(name))->text(); };
    auto rowOf = [table](const QString &text) { return int(columnTexts(table->model()).indexOf(text)); };
    auto click = [table](int row) {
        QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, table->visualRect(table->model()->index(row, 0)).center());
    };
    auto chosen = [table] {
        QStringList texts;
        for (const QModelIndex &i : table->selectionModel()->selectedRows())
            texts.append(i.data().toString());
        return texts;
    };
    // 中 comes first, before the two items that have never been reviewed.
    QCOMPARE(columnTexts(table->model()), (QStringList{"中", "学", "人"}));
    QVERIFY(panel->findChild<QLabel *>(QStringLiteral("lbItemNone"))->isVisible());

    // A click on a column's title sorts by it, a second the other way.
    QHeaderView *header = table->horizontalHeader();
    auto sortBy = [header](int column) {
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                          QPoint(header->sectionViewportPosition(column) + 10, header->height() / 2));
    };
    // One click sorts ascending by text, which puts 中, 人, 学 in the order of their code points,
    // U+4E2D, U+4EBA and U+5B66.
    sortBy(0);
    QCOMPARE(columnTexts(table->model()), (QStringList{"中", "人", "学"}));
    // The chosen item shows in the panel: readings, schedule, history.
    click(rowOf(QStringLiteral("中")));
    const StudyItem zhong = *store.find(QStringLiteral("中"));
    QVERIFY(label("lbItemHanzi").startsWith(QStringLiteral("中")));
    QVERIFY2(label("lbItemReadings").contains(QStringLiteral("zhong1")) && label("lbItemReadings").contains(QStringLiteral("zhong4")),
             qPrintable(label("lbItemReadings")));
    // The interval and difficulty are read back from the stored card, not written as fixed
    // figures, so the labels are checked against whatever fsrs computed. Difficulty is shown to
    // one decimal.
    QCOMPARE(label("lbItemState"), QStringLiteral("learning: asked again today"));
    QCOMPARE(label("lbItemInterval"), studyIntervalText(zhong.card.scheduledDays));
    QCOMPARE(label("lbItemLapses"), QStringLiteral("1"));
    QCOMPARE(label("lbItemReviews"), QStringLiteral("2"));
    QCOMPARE(label("lbItemDifficulty"), QStringLiteral("%1 of 10").arg(zhong.card.difficulty, 0, 'f', 1));
    auto *history = w->findChild<QTableWidget *>(QStringLiteral("studyItemHistory"));
    QCOMPARE(history->rowCount(), 2);
    // Newest first: row 0 is the Again from a day ago, row 1 the first Good.
    QCOMPARE(history->item(0, 1)->text(), QStringLiteral("Again")); // newest first
    QCOMPARE(history->item(0, 2)->text(), QStringLiteral("in 10 min"));
    QCOMPARE(history->item(1, 1)->text(), QStringLiteral("Good"));
    QCOMPARE(history->item(1, 2)->text(), QStringLiteral("3 days"));
    // Sorted the other way, by another column, the choice stays.
    sortBy(0);
    QCOMPARE(columnTexts(table->model()), (QStringList{"学", "人", "中"}));
    sortBy(StudyTableModel::Lapses);
    // 中 is the only item with a lapse, and that sort puts it on the first row. The selection
    // follows the item and not the row number.
    QCOMPARE(columnTexts(table->model()).first(), QStringLiteral("中"));
    QCOMPARE(chosen(), QStringList{"中"});
    QVERIFY(label("lbItemHanzi").startsWith(QStringLiteral("中")));

    // Filters: a text (pinyin here), a state; the line says how many show.
    auto *text = w->findChild<QLineEdit *>(QStringLiteral("studyFilterText"));
    auto *state = w->findChild<QComboBox *>(QStringLiteral("studyFilterState"));
    text->setFocus();
    QTest::keyClicks(text, QStringLiteral("ren2"));
    // The text filter matches pinyin, so ren2 keeps only 人. 中 is filtered out, and the panel goes
    // back to showing no item.
    QCOMPARE(columnTexts(table->model()), QStringList{"人"});
    QCOMPARE(label("lbStudyShown"), QStringLiteral("1 of 3 shown"));
    QVERIFY(panel->findChild<QLabel *>(QStringLiteral("lbItemNone"))->isVisible());
    // Escape clears the text (the window stays); Enter goes to the list.
    QTest::keyClick(text, Qt::Key_Escape);
    QVERIFY(w->isVisible());
    QCOMPARE(table->model()->rowCount(), 3);
    // With no filter, the "shown" line is hidden.
    QVERIFY(!w->findChild<QLabel *>(QStringLiteral("lbStudyShown"))->isVisible());
    state->setCurrentIndex(state->findText(QStringLiteral("New")));
    // New keeps the two items never reviewed, in the current sort order.
    QCOMPARE(columnTexts(table->model()), (QStringList{"学", "人"}));
    state->setCurrentIndex(state->findText(QStringLiteral("Learning")));
    QCOMPARE(columnTexts(table->model()), QStringList{"中"});
    text->setFocus();
    // Return in the filter field chooses the first row shown, here 中 under the Learning filter.
    QTest::keyClick(text, Qt::Key_Return);
    QCOMPARE(chosen(), QStringList{"中"});
    QCOMPARE(w->findChild<QStackedWidget *>(QStringLiteral("studyPages"))->currentWidget()->objectName(),
             QStringLiteral("studyListPage"));

    // An item with reviews goes only when that is confirmed, and comes back
    // with them by undo.
    QString asked;
    // answerNextBox answers the next message box with the given button and stores the question's
    // text in asked. Cancel keeps 中, which still shows under the Learning filter.
    answerNextBox(QMessageBox::Cancel, &asked);
    w->findChild<QPushButton *>(QStringLiteral("btStudyRemove"))->click();
    QCOMPARE(asked, QStringLiteral("中 has been reviewed 2 times. Remove it and its review history?"));
    QVERIFY(store.find(QStringLiteral("中")));
    QCOMPARE(table->model()->rowCount(), 1);
    answerNextBox(QMessageBox::Yes, &asked);
    // Delete pressed on the table goes through the same confirmation, answered Yes this time.
    QTest::keyClick(table, Qt::Key_Delete);
    QVERIFY(!store.find(QStringLiteral("中")));
    QCOMPARE(status->text(), QStringLiteral("中 removed from the study list."));
    QCOMPARE(table->model()->rowCount(), 0);
    // The count still counts all items: 2 remain in the list, and none of them is in learning.
    QCOMPARE(label("lbStudyShown"), QStringLiteral("0 of 2 shown"));
    QTest::keyClick(w, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(status->text(), QStringLiteral("Took back removing 中."));
    // Undo brings back the removed item together with both of its reviews.
    QCOMPARE(store.history(QStringLiteral("中")).size(), size_t(2));
    QCOMPARE(columnTexts(table->model()), QStringList{"中"});
}

void TestStudyWindow::followsOtherProcesses()
{
    start({"学", "中", "人"});
    {
        std::vector<StudyItem> more;
        for (int i = 0; i < 60; ++i) {
            StudyItem it;
            // Two-digit numbers, 词00 to 词59, so text order and number order agree. With the three
            // items from start this makes 63 rows.
            it.text = QStringLiteral("词%1").arg(i, 2, 10, QLatin1Char('0'));
            it.pinyin = QStringLiteral("ci2");
            it.english = QStringLiteral("word");
            more.push_back(it);
        }
        StudyStore(listPath()).add(more, kNow);
    }
    StudyWindow *w = openStudyWindow();
    QVERIFY(w);
    auto *table = w->findChild<QTableView *>(QStringLiteral("studyTable"));
    auto *summary = w->findChild<QLabel *>(QStringLiteral("lbStudySummary"));
    QCOMPARE(table->model()->rowCount(), 63);
    // Scrolled down, an item chosen.
    table->scrollTo(table->model()->index(30, 0), QAbstractItemView::PositionAtTop);
    const int top = table->rowAt(0);
    // The row at the top is past row 20, so rows above it can be removed while it stays in view.
    QVERIFY(top > 20);
    const QString topText = table->model()->index(top, 0).data().toString();
    const QModelIndex pick = table->model()->index(top + 3, 0);
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, table->visualRect(pick).center());
    const QString picked = pick.data().toString();

    // Another process takes two items above and adds one: seen within a
    // second, the same item chosen and the same one at the top.
    StudyStore other(listPath());
    // Removing two items and adding one leaves 63 - 2 + 1 = 62 rows.
    other.remove({"学", "中"});
    StudyItem cat;
    cat.text = QStringLiteral("猫");
    cat.pinyin = QStringLiteral("mao1");
    cat.english = QStringLiteral("cat");
    other.add({cat}, kNow);
    // The window notices a change made to the file by another store within the one-second timeout,
    // without being told.
    QTRY_COMPARE_WITH_TIMEOUT(table->model()->rowCount(), 62, 1000);
    QVERIFY(summary->text().startsWith(QStringLiteral("62 items")));
    // Although two rows above were removed, the same item stays at the top and the same one stays
    // chosen.
    QCOMPARE(table->model()->index(table->rowAt(0), 0).data().toString(), topText);
    QCOMPARE(table->selectionModel()->selectedRows().value(0).data().toString(), picked);
    QVERIFY(w->findChild<QLabel *>(QStringLiteral("lbItemHanzi"))->text().startsWith(picked));
    // A grade elsewhere shows in the panel of the chosen item.
    other.grade(picked, fsrs::Grade::Good, kNow);
    QTRY_COMPARE_WITH_TIMEOUT(w->findChild<QLabel *>(QStringLiteral("lbItemReviews"))->text(), QStringLiteral("1"), 1000);

    // Hidden, the window stops asking; shown again, it reads the list.
    w->hide();
    other.remove({picked});
    // While hidden, the window does not pick up the removal: after 700 ms it still shows 62.
    QTest::qWait(700);
    QCOMPARE(table->model()->rowCount(), 62);
    w->show();
    // Showing the window rereads the list at once, with no wait.
    QCOMPARE(table->model()->rowCount(), 61);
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
    // Ctrl+Z on the window, the same as the Undo button further down.
    auto undo = [w] { QTest::keyClick(w, Qt::Key_Z, Qt::ControlModifier); };

    // The limits, typed into the panel and kept in the list.
    w->findChild<QPushButton *>(QStringLiteral("btStudySettings"))->click();
    auto *newPerDay = w->findChild<QSpinBox *>(QStringLiteral("studyNewPerDay"));
    auto *reviewLimit = w->findChild<QSpinBox *>(QStringLiteral("studyReviewLimit"));
    QVERIFY(newPerDay->isVisible());
    QCOMPARE(newPerDay->value(), kNewPerDay);
    QCOMPARE(reviewLimit->text(), QStringLiteral("no limit"));
    // Selects the box's text, types over it, and commits with Return.
    auto type = [](QSpinBox *box, const char *value) {
        box->setFocus();
        box->selectAll();
        QTest::keyClicks(box, QLatin1String(value));
        QTest::keyClick(box, Qt::Key_Return);
    };
    type(newPerDay, "2");
    QCOMPARE(store.settings().newPerDay, 2);
    // With a limit of 2 new a day, only 2 of the 3 new items are due.
    QCOMPARE(summary->text(), QStringLiteral("3 items, 2 due now (0 reviews, 2 new of 2 a day)"));
    type(reviewLimit, "50");
    // Read back through a separate StudyStore, so the limit was written to the list file.
    QCOMPARE(StudyStore(listPath()).settings().reviewLimit, 50);
    QCOMPARE(summary->text(), QStringLiteral("3 items, 2 due now (0 reviews of 50 a day, 2 new of 2 a day)"));

    // A grade taken back during the review: the item is asked again.
    w->findChild<QPushButton *>(QStringLiteral("btStudyReview"))->click();
    QCOMPARE(hanzi->text(), QStringLiteral("学"));
    QTest::keyClick(w, Qt::Key_Space);
    QTest::keyClick(w, Qt::Key_3);
    QCOMPARE(hanzi->text(), QStringLiteral("中"));
    // Undo during a review gives the item back its new card and asks it again straight away.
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
    // The newest action, the import, is undone first; the removal before it is undone next.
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
    // 猫 was added by another process after 大, so the window's undo refuses to take back 大.
    QVERIFY2(status->text().contains(QStringLiteral("has changed since adding 大")) &&
                 status->text().contains(QStringLiteral("nothing was undone")),
             qPrintable(status->text()));
    // 学, 中, 人, 大 and 猫: all five are still there.
    QCOMPARE(int(store.items().size()), 5);
    // Which that process can take back, and then this window its own.
    QVERIFY(other.store().undo(true));
    undo();
    QCOMPARE(status->text(), QStringLiteral("Took back adding 大."));
    QCOMPARE(table->model()->rowCount(), 3);
    undo();
    // Adding 大 was the last action left; the earlier undone actions are not redone.
    QCOMPARE(status->text(), QStringLiteral("Nothing to undo."));

    // A message goes at the next action: the review starts without it.
    auto *review = w->findChild<QPushButton *>(QStringLiteral("btStudyReview"));
    QVERIFY(review->isEnabled());
    review->click();
    // Starting a review clears the status line before anything is shown.
    QCOMPARE(status->text(), QString());
}

void TestStudyWindow::progress()
{
    start({"学", "中", "人"});
    StudyStore &store = m_form->studyList().store();
    const std::int64_t day = 86400;
    // The first Good schedules 中 three days on, that is two days ago, when its second review
    // falls.
    store.grade(QStringLiteral("中"), fsrs::Grade::Good, kNow - 5 * day); // first; due three days on
    store.grade(QStringLiteral("学"), fsrs::Grade::Good, kNow - 3 * day); // first; due now
    store.grade(QStringLiteral("中"), fsrs::Grade::Good, kNow - 2 * day); // past learning, remembered
    StudyWindow *w = openStudyWindow();
    auto *button = w->findChild<QPushButton *>(QStringLiteral("btStudyProgress"));
    auto *pages = w->findChild<QStackedWidget *>(QStringLiteral("studyPages"));
    QTest::mouseClick(button, Qt::LeftButton);
    QCOMPARE(pages->currentWidget()->objectName(), QStringLiteral("studyProgress"));
    QVERIFY(button->isChecked());
    auto *totals = w->findChild<QLabel *>(QStringLiteral("lbProgressTotals"));
    QCOMPARE(w->findChild<QLabel *>(QStringLiteral("lbProgressRetention"))->text(),
             QStringLiteral("Retention over the last 30 days: 100.0% (1 of 1 review of items past learning not graded "
                            "Again)."));
    // 人 is new, 学 due, 中 not due, and 0 learning.
    QCOMPARE(totals->text(), QStringLiteral("3 items: 1 new, 0 learning, 1 due, 1 not due."));
    QCOMPARE(w->findChild<QLabel *>(QStringLiteral("lbProgressToday"))->text(),
             QStringLiteral("Today: 0 reviews and 0 new items so far; 1 item due by the end of the day."));
    // A bar a day: reviews below, new items on them; today last.
    const std::vector<BarChart::Bar> &past = w->findChild<BarChart *>(QStringLiteral("chartProgressReviews"))->bars();
    // One bar per day for the last 30 days, today at index 29. A review n days ago lands at index
    // 29 - n: 5 days ago is 24, 3 days ago 26, 2 days ago 27.
    QCOMPARE(int(past.size()), 30);
    QList<QPair<int, int>> parts;
    for (const BarChart::Bar &b : past)
        parts.append({b.lower, b.upper});
    QList<QPair<int, int>> expected(30, {0, 0});
    // A first review counts as a new item (upper). 中's second review, two days ago, is the only
    // plain review (lower).
    expected[24] = {0, 1};
    expected[26] = {0, 1};
    expected[27] = {1, 0};
    QCOMPARE(parts, expected);
    QCOMPARE(past.back().label, QStringLiteral("today"));
    // The tooltip dates the bar from the local date of its day.
    QCOMPARE(past[27].tip, QDateTime::fromSecsSinceEpoch(kNow - 2 * day).date().toString(QStringLiteral("ddd d MMM")) +
                               QStringLiteral(": 1 review, 0 new items"));
    auto *due = w->findChild<BarChart *>(QStringLiteral("chartProgressDue"));
    // The due chart's first bar is today, with 学 due.
    QCOMPARE(due->bars().front().lower, 1);
    QVERIFY(due->isVisible() && due->height() > 0);
    // Its figures are the tooltip of the bar under the pointer; the scale has none.
    QCOMPARE(due->barAt(QPoint(due->width() - 6, due->height() / 2)), 29);
    QCOMPARE(due->barAt(QPoint(1, due->height() / 2)), -1);

    // It follows the list's changes, and Escape goes back to the list.
    store.grade(QStringLiteral("人"), fsrs::Grade::Again, kNow);
    // The grade goes straight to the store, and notifyChanged makes the open page refresh: 人 moves
    // from new to learning.
    m_form->studyList().notifyChanged();
    QCOMPARE(totals->text(), QStringLiteral("3 items: 0 new, 1 learning, 1 due, 1 not due."));
    QTest::keyClick(w, Qt::Key_Escape);
    QCOMPARE(pages->currentWidget()->objectName(), QStringLiteral("studyListPage"));
    // Escape leaves the progress page and unchecks its button, but the window stays open.
    QVERIFY(!button->isChecked());
    QVERIFY(w->isVisible());
    // Not offered during a review.
    w->findChild<QPushButton *>(QStringLiteral("btStudyReview"))->click();
    QVERIFY(!button->isEnabled());
}

void TestStudyWindow::importsAndExports()
{
    start({"把"});
    StudyWindow *w = openStudyWindow();
    auto *status = w->findChild<QLabel *>(QStringLiteral("lbStudyStatus"));
    auto *table = w->findChild<QTableView *>(QStringLiteral("studyTable"));
    w->findChild<QAction *>(QStringLiteral("actImportHsk3"))->trigger();
    // The HSK 3 list holds 般, 把 and 㐀. 把 is already in, 㐀 is refused, and only 般 is added.
    QCOMPARE(status->text(), QStringLiteral("HSK 3: 1 added, 1 already in the list; not in the dictionary, not added: 㐀."));
    QCOMPARE(table->model()->rowCount(), 2);

    const QString list = m_data->filePath(QStringLiteral("mine.csv"));
    QFile f(list);
    QVERIFY(f.open(QIODevice::WriteOnly));
    // Lines of hanzi, a comma, and pinyin, with the pinyin optional. 人 and 大 are added; 把 is
    // already in the list.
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
    QCOMPARE(lines.value(2), QStringLiteral("#notetype:Basic"));
    const QStringList ban = lines.filter(QRegularExpression(QStringLiteral("^般\t")));
    // Each item line holds the hanzi, the pinyin with tone marks plus a line break tag and the
    // HTML-escaped English, and a tag for the HSK level, all separated by tabs.
    QCOMPARE(ban.value(0), QStringLiteral("般\tbān<br>") +
                                 m_form->studyList().store().find(QStringLiteral("般"))->english.toHtmlEscaped() +
                                 QStringLiteral("\tHSK3"));
    // Given without an extension, the package is written to that path with .apkg added.
    const QString apkg = m_data->filePath(QStringLiteral("out"));
    answerFileDialog(apkg);
    w->findChild<QAction *>(QStringLiteral("actExportPackage"))->trigger();
    QCOMPARE(status->text(), QStringLiteral("Wrote 4 items to %1.apkg.").arg(apkg));
    // PK is how a zip archive starts.
    QVERIFY(readAll(apkg + QStringLiteral(".apkg")).startsWith(QStringLiteral("PK")));
}

void TestStudyWindow::refusedList()
{
    // A file that is not a study list is put in place before the main window opens it.
    QDir().mkpath(QFileInfo(listPath()).absolutePath());
    QFile f(listPath());
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("not a list");
    f.close();
    start();
    // The refusal is reported on the Study button's tooltip once the list has been checked, so the
    // test waits for it.
    QTRY_VERIFY(m_form->btStudy->toolTip().contains(QStringLiteral("is not a Tavrel study list")));
    m_form->btAddToStudy->click();
    // Adding an item is refused too, with the file's path in the message.
    QVERIFY(m_form->StatusMsg->text().startsWith(listPath() + QStringLiteral(" is not a Tavrel study list")));
    StudyWindow *w = openStudyWindow();
    QCOMPARE(w->findChild<QLabel *>(QStringLiteral("lbStudySummary"))->text(), QStringLiteral("The study list cannot be used."));
    QVERIFY(w->findChild<QLabel *>(QStringLiteral("lbStudyStatus"))->text().contains(listPath()));
    // The three buttons that would read or write the list stay disabled. QVERIFY2 names the button
    // that fails.
    for (const char *name : {"btStudyReview", "btStudyImport", "btStudyExport"})
        QVERIFY2(!w->findChild<QPushButton *>(QLatin1String(name))->isEnabled(), name);
    // The rest of the program goes on as before.
    const int before = gbIdx;
    m_form->btNext->click();
    // Navigation through the table still works with the list refused.
    QCOMPARE(gbIdx, before + 1);
    // The file is left exactly as it was written.
    QCOMPARE(readAll(listPath()), QStringLiteral("not a list"));
}

// Builds the application and runs the slots. Since the class is declared in this .cpp file, its
// moc output is included below.
QTEST_MAIN(TestStudyWindow)
#include "test_studywindow.moc"
