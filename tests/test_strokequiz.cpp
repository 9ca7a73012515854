// The writing quiz window driven with the mouse over the real strokes: a
// character written through its medians with one stroke out of order, the
// hint after three misses, practice and test, and the card's Write button.
#include "fixtures.h"
#include "fonts.h"
#include "form1.h"
#include "paths.h"
#include "strokequiz.h"
#include "strokeview.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

namespace {

void draw(QuizPad *pad, const QList<QPointF> &boxPoints)
{
    drawOnPad(pad, boxPoints);
}

QList<QPointF> backwards(QList<QPointF> pts)
{
    std::reverse(pts.begin(), pts.end());
    return pts;
}

} // namespace

class TestStrokeQuiz : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void writtenWithTheMouse();
    void hintAfterThreeMisses();
    void practiceShowsTheOutline();
    void cardWriteButton();

private:
    std::unique_ptr<StrokeQuiz> open(const QString &glyph);
    StrokeData m_data{QStringLiteral(TAVREL_SOURCE_DIR "/table/strokes.dat")};
};

void TestStrokeQuiz::initTestCase()
{
    installFontSubstitutes();
    QVERIFY2(m_data.available(), qPrintable(m_data.error()));
}

std::unique_ptr<StrokeQuiz> TestStrokeQuiz::open(const QString &glyph)
{
    auto quiz = std::make_unique<StrokeQuiz>(m_data);
    quiz->resize(360, 460);
    quiz->show();
    quiz->setCharacter(glyph);
    return quiz;
}

// 学 through its medians, stroke 3 tried before stroke 2: rejected in red
// with the reason, then the rest accepted, one miss, Hard suggested and
// given.
void TestStrokeQuiz::writtenWithTheMouse()
{
    const auto quiz = open(QStringLiteral("学"));
    QVERIFY(QTest::qWaitForWindowExposed(quiz.get()));
    const std::optional<StrokeGlyph> g = m_data.glyph(U'学');
    QuizPad *pad = quiz->findChild<QuizPad *>(QStringLiteral("quizPad"));
    auto *message = quiz->findChild<QLabel *>(QStringLiteral("lbQuizMessage"));
    auto *result = quiz->findChild<QLabel *>(QStringLiteral("lbQuizResult"));
    auto *grade = quiz->findChild<QComboBox *>(QStringLiteral("cbQuizGrade"));
    auto *give = quiz->findChild<QPushButton *>(QStringLiteral("btQuizGrade"));
    QVERIFY(pad && message && result && grade && give);
    QCOMPARE(message->text(), QStringLiteral("Write stroke 1 of 8."));
    QVERIFY(!result->isVisible() && !give->isVisible());

    QSignalSpy strokes(pad, &QuizPad::stroked);
    draw(pad, g->strokes[0].median);
    QCOMPARE(quiz->state().next(), 1);
    QVERIFY(!pad->wrongShown());
    // Every point of the drag, in the data's box.
    QCOMPARE(strokes.size(), 1);
    const auto drawn = strokes.first().first().value<std::vector<QPointF>>();
    QCOMPARE(qsizetype(drawn.size()), g->strokes[0].median.size());
    QVERIFY(QLineF(drawn.back(), g->strokes[0].median.back()).length() < 4);
    draw(pad, g->strokes[2].median);
    QCOMPARE(quiz->state().next(), 1);
    QVERIFY(pad->wrongShown());
    QCOMPARE(message->text(), QStringLiteral("Stroke 3 comes later: write stroke 2 first."));
    for (int k = 1; k < 8; ++k) {
        draw(pad, g->strokes[k].median);
        QCOMPARE(quiz->state().next(), k + 1);
    }
    QVERIFY(quiz->state().done());
    QVERIFY(result->isVisible() && give->isVisible());
    QCOMPARE(result->text(), QStringLiteral("7 of 8 strokes right the first time; 1 miss, 0 hints."));
    QCOMPARE(grade->currentText(), QStringLiteral("Hard"));
    // The red fades away.
    QTRY_VERIFY(!pad->wrongShown());

    // The learner changes the suggested grade before giving it.
    QSignalSpy graded(quiz.get(), &StrokeQuiz::graded);
    grade->setFocus();
    QTest::keyClick(grade, Qt::Key_Up);
    QCOMPARE(grade->currentText(), QStringLiteral("Again"));
    QTest::mouseClick(give, Qt::LeftButton);
    QCOMPARE(graded.size(), 1);
    QCOMPARE(graded.first(), (QVariantList{QStringLiteral("学"), 1}));

    // A stroke more is not taken.
    draw(pad, g->strokes[0].median);
    QCOMPARE(quiz->state().misses(), 1);
}

// Three misses on one stroke flash its outline; Again is suggested.
void TestStrokeQuiz::hintAfterThreeMisses()
{
    const auto quiz = open(QStringLiteral("口"));
    const std::optional<StrokeGlyph> g = m_data.glyph(U'口');
    QuizPad *pad = quiz->pad();
    auto *message = quiz->findChild<QLabel *>(QStringLiteral("lbQuizMessage"));
    for (int miss = 1; miss <= 3; ++miss) {
        QVERIFY(!pad->hintShown());
        draw(pad, backwards(g->strokes[0].median));
        QCOMPARE(message->text(), QStringLiteral("Stroke 1 is written the other way."));
    }
    QVERIFY(pad->hintShown());
    QTRY_VERIFY(!pad->hintShown()); // it flashes, then goes
    for (int k = 0; k < 3; ++k)
        draw(pad, g->strokes[k].median);
    QCOMPARE(quiz->findChild<QLabel *>(QStringLiteral("lbQuizResult"))->text(),
             QStringLiteral("2 of 3 strokes right the first time; 3 misses, 1 hint."));
    QCOMPARE(quiz->findChild<QComboBox *>(QStringLiteral("cbQuizGrade"))->currentText(), QStringLiteral("Again"));

    // Start again: nothing written, nothing counted.
    QTest::mouseClick(quiz->findChild<QPushButton *>(QStringLiteral("btQuizRestart")), Qt::LeftButton);
    QCOMPARE(quiz->state().next(), 0);
    QCOMPARE(quiz->state().misses(), 0);
    QCOMPARE(message->text(), QStringLiteral("Write stroke 1 of 3."));
}

void TestStrokeQuiz::practiceShowsTheOutline()
{
    const auto quiz = open(QStringLiteral("一"));
    auto *mode = quiz->findChild<QComboBox *>(QStringLiteral("cbQuizMode"));
    QVERIFY(!quiz->pad()->outlineShown());
    mode->setFocus();
    QTest::keyClick(mode, Qt::Key_Down);
    QVERIFY(quiz->pad()->outlineShown());
    QTest::keyClick(mode, Qt::Key_Up);
    QVERIFY(!quiz->pad()->outlineShown());
}

// The card's Write button opens the quiz on the card's character; giving
// the grade closes it.
void TestStrokeQuiz::cardWriteButton()
{
    resetTables();
    Workdir dir;
    const QString table = QStringLiteral(TAVREL_SOURCE_DIR "/table/");
    for (const QString &name : {paths::gbData, paths::gbSort, paths::cedictGb, paths::cedictUcs, paths::strokes})
        QVERIFY(QFile::copy(table + QFileInfo(name).fileName(), dir.path(name)));
    TForm1 form;
    form.show();
    auto *write = form.findChild<QPushButton *>(QStringLiteral("btStrokeWrite"));
    QVERIFY(write && write->isVisible());
    QTest::mouseClick(write, Qt::LeftButton);
    auto *quiz = form.findChild<StrokeQuiz *>(QStringLiteral("strokeQuiz"));
    QVERIFY(quiz && quiz->isVisible());
    QCOMPARE(quiz->character(), form.btGB->text());
    const std::optional<StrokeGlyph> g = strokeData().glyph(form.btGB->text().toUcs4().front());
    QVERIFY(g);
    for (const Stroke &s : g->strokes)
        draw(quiz->pad(), s.median);
    QVERIFY(quiz->state().done());
    QCOMPARE(quiz->findChild<QComboBox *>(QStringLiteral("cbQuizGrade"))->currentText(), QStringLiteral("Good"));
    QTest::mouseClick(quiz->findChild<QPushButton *>(QStringLiteral("btQuizGrade")), Qt::LeftButton);
    QVERIFY(!quiz->isVisible());

    // The next character's quiz starts afresh.
    QTest::mouseClick(form.btNext, Qt::LeftButton);
    QTest::mouseClick(write, Qt::LeftButton);
    QVERIFY(quiz->isVisible());
    QCOMPARE(quiz->character(), form.btGB->text());
    QCOMPARE(quiz->state().next(), 0);
}

QTEST_MAIN(TestStrokeQuiz)
#include "test_strokequiz.moc"
