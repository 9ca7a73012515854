// Reaching a character without typing it, on the real tables: the English
// search mode of the command line, the terminal search, and the drawing pad
// driven with the mouse.
#include "cardpanel.h"
#include "cli_commands.h"
#include "fixtures.h"
#include "form1.h"
#include "handwritingpad.h"
#include "memoview.h"
#include "pagegrid.h"
#include "tables.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>
#include <memory>

class TestFind : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void english_data();
    void english();
    void englishNothingStaysInMode();
    void englishModeButton();
    void fourCornerLongList();
    void terminalSearch_data();
    void terminalSearch();
    void padDrawChooseUndoClear();

private:
    void run(const QString &text);
    // The glyph a result line shows: "3 学 xue2 learn; study".
    static QString glyphOf(const QString &line) { return line.section(u' ', 1, 1); }
    void draw(InkCanvas *canvas, const QString &glyph, int fromStroke = 0, int strokes = -1);

    std::unique_ptr<Workdir> m_dir;
    std::unique_ptr<TForm1> m_form;
    QStringList m_messages;
    QJsonObject m_medians;
};

void TestFind::initTestCase()
{
    m_dir = std::make_unique<Workdir>();
    for (const char *name : {"gbdataenc.txt", "gbsort.gdx", "cedict.gb", "cedictenc.ucs"}) {
        QFile f(QStringLiteral(TAVREL_SOURCE_DIR "/table/") + QLatin1String(name));
        QVERIFY(f.open(QIODevice::ReadOnly));
        m_dir->write(QStringLiteral("table/") + QLatin1String(name), f.readAll());
    }
    QFile medians(QStringLiteral(TAVREL_SOURCE_DIR "/tests/handwriting/medians.json"));
    QVERIFY(medians.open(QIODevice::ReadOnly));
    m_medians = QJsonDocument::fromJson(medians.readAll()).object().value(u"medians").toObject();

    TForm1::setMessageSink([this](const QString &m) { m_messages.append(m); });
    resetTables();
    m_form = std::make_unique<TForm1>();
    m_form->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
    m_messages.clear();
}

void TestFind::cleanupTestCase()
{
    m_form.reset();
    TForm1::setMessageSink({});
    m_dir.reset();
}

void TestFind::run(const QString &text)
{
    m_form->edCommand->setText(text);
    m_form->btRun->click();
}

void TestFind::english_data()
{
    QTest::addColumn<QString>("query");
    QTest::addColumn<QString>("glyph");
    QTest::addColumn<int>("worstRank");
    QTest::newRow("water") << QStringLiteral("water") << QStringLiteral("水") << 1;
    QTest::newRow("case") << QStringLiteral("WATER") << QStringLiteral("水") << 1;
    QTest::newRow("to learn") << QStringLiteral("to learn") << QStringLiteral("学") << 5;
    QTest::newRow("dragon") << QStringLiteral("dragon") << QStringLiteral("龙") << 1;
    QTest::newRow("turtle") << QStringLiteral("turtle") << QStringLiteral("龟") << 3;
    QTest::newRow("two words") << QStringLiteral("hot water") << QStringLiteral("汤") << 3;
}

// Found by meaning, chosen by number, shown on the card; back in the mode.
void TestFind::english()
{
    QFETCH(QString, query);
    QFETCH(QString, glyph);
    QFETCH(int, worstRank);
    run(QStringLiteral("english"));
    QCOMPARE(m_form->edCommand->placeholderText(), QStringLiteral("Enter English here"));
    QCOMPARE(m_form->edCommand->text(), QString());
    run(query);
    const QStringList lines = m_form->memoLines();
    int rank = 0;
    for (int i = 0; i < lines.size() && !rank; ++i)
        if (glyphOf(lines[i]) == glyph)
            rank = i + 1;
    QVERIFY2(rank >= 1 && rank <= worstRank, qPrintable(lines.mid(0, 10).join(u'\n')));
    QVERIFY(lines[rank - 1].startsWith(QStringLiteral("%1 %2 ").arg(rank).arg(glyph)));
    QVERIFY(m_form->lbCommand->text().startsWith(QStringLiteral("Choose 1-%1").arg(lines.size())));

    run(QString::number(rank));
    QCOMPARE(m_form->btGB->text(), glyph);
    QCOMPARE(m_form->lbCommand->text(), QStringLiteral("Search Mode English"));
    QCOMPARE(m_form->edCommand->placeholderText(), QStringLiteral("Enter English here"));
    QCOMPARE(m_messages, QStringList());
}

void TestFind::englishNothingStaysInMode()
{
    run(QStringLiteral("english"));
    for (const QString &q : {QStringLiteral("qwxzy"), QStringLiteral("water qwxzy")}) {
        run(q);
        QCOMPARE(m_form->memoLines(), QStringList());
        QCOMPARE(m_form->lbCommand->text(), QStringLiteral("Search Mode English: nothing found for «%1»").arg(q));
        QCOMPARE(m_form->StatusMsg->text(), QStringLiteral("Not found: «%1»").arg(q));
    }
    // Still in the mode: the next word searches.
    run(QStringLiteral("dragon"));
    QCOMPARE(glyphOf(m_form->memoLines().value(0)), QStringLiteral("龙"));
    // A new word instead of a number searches again.
    run(QStringLiteral("water"));
    QCOMPARE(glyphOf(m_form->memoLines().value(0)), QStringLiteral("水"));
}

void TestFind::englishModeButton()
{
    run(QStringLiteral("pinyin"));
    auto *button = m_form->findChild<QPushButton *>(QStringLiteral("btEnglish"));
    QVERIFY(button && button->isVisible());
    button->click();
    QCOMPARE(m_form->lbCommand->text(), QStringLiteral("Search Mode English"));
    QCOMPARE(m_form->edCommand->placeholderText(), QStringLiteral("Enter English here"));
    QCOMPARE(m_form->edCommand->text(), QString()); // ready for the first key
    QVERIFY(button->isChecked());

    // Pressed again, back to the mode before, also from its choose step.
    run(QStringLiteral("water"));
    QVERIFY(button->isChecked());
    button->click();
    QCOMPARE(m_form->lbCommand->text(), QStringLiteral("Search Mode Pinyin"));
    QVERIFY(!button->isChecked());
    run(QStringLiteral("wubi"));
    button->click();
    button->click();
    QCOMPARE(m_form->lbCommand->text(), QStringLiteral("Search Mode Wubi"));
}

// A four-corner list keeps what a choice can name: four characters are a
// new code there, so three digits choose, and the label offers no more.
void TestFind::fourCornerLongList()
{
    run(QStringLiteral("fourc"));
    run(QStringLiteral("4"));
    const QStringList lines = m_form->memoLines();
    QCOMPARE(lines.size(), 999);
    QVERIFY(foundCount > 999);
    QCOMPARE(m_form->lbCommand->text(),
             QStringLiteral("Choose 1-999 (of %1 found), or type FourCorner to search again").arg(foundCount));
    run(QStringLiteral("999"));
    QCOMPARE(m_form->btGB->text(), glyphOf(lines[998]));

    run(QStringLiteral("4"));
    run(QStringLiteral("1010")); // a code, searched
    QCOMPARE(m_form->StatusMsg->text(), QStringLiteral("Found fourcorner %1").arg(foundCount));
    QVERIFY(foundCount < 999);
    QCOMPARE(m_form->lbCommand->text(), QStringLiteral("Choose 1-%1, or type FourCorner to search again").arg(foundCount));
    QString outText, errText;
    QTextStream out(&outText), err(&errText);
    QCOMPARE(cliSearch(QStringLiteral("fourcorner"), QStringLiteral("4"), false, false, out, err), 0);
    out.flush();
    QCOMPARE(outText.split(u'\n', Qt::SkipEmptyParts), lines); // the terminal lists the same
    QCOMPARE(m_messages, QStringList());
}

void TestFind::terminalSearch_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("firstLine");
    QTest::newRow("english") << QStringLiteral("english") << QStringLiteral("water") << 0 << QStringLiteral("1 水 shui3 water");
    QTest::newRow("tone marks") << QStringLiteral("english") << QStringLiteral("water") << 0 << QStringLiteral("1 水 shuǐ water");
    QTest::newRow("mode case") << QStringLiteral("English") << QStringLiteral("dragon") << 0 << QStringLiteral("1 龙 long2 ");
    QTest::newRow("pinyin") << QStringLiteral("pinyin") << QStringLiteral("gui1") << 0 << QStringLiteral("1 ");
    QTest::newRow("wubi") << QStringLiteral("wubi") << QStringLiteral("QJN") << 0 << QStringLiteral("1 ");
    QTest::newRow("fourcorner") << QStringLiteral("fourcorner") << QStringLiteral("2771") << 0 << QStringLiteral("1 ");
    QTest::newRow("nothing") << QStringLiteral("english") << QStringLiteral("qwxzy") << 1 << QString();
    QTest::newRow("bad mode") << QStringLiteral("cangjie") << QStringLiteral("a") << 2 << QString();
}

// The same list as the window would show, and in JSON the same order.
void TestFind::terminalSearch()
{
    QFETCH(QString, mode);
    QFETCH(QString, text);
    QFETCH(int, exitCode);
    QFETCH(QString, firstLine);
    QString outText, errText, jsonText, jsonErr;
    QTextStream out(&outText), err(&errText), jout(&jsonText), jerr(&jsonErr);
    const bool marks = QString::fromUtf8(QTest::currentDataTag()) == u"tone marks";
    QCOMPARE(cliSearch(mode, text, false, marks, out, err), exitCode);
    QCOMPARE(cliSearch(mode, text, true, marks, jout, jerr), exitCode);
    out.flush(), err.flush(), jout.flush(), jerr.flush();
    QCOMPARE(errText.isEmpty(), exitCode == 0);
    if (exitCode == 2) {
        QVERIFY(errText.contains(mode));
        return;
    }
    const QStringList lines = outText.split(u'\n', Qt::SkipEmptyParts);
    const QJsonArray list = QJsonDocument::fromJson(jsonText.toUtf8()).array();
    QCOMPARE(list.size(), lines.size());
    if (exitCode == 1)
        return;
    QVERIFY2(lines.first().startsWith(firstLine), qPrintable(lines.first()));
    for (int i = 0; i < lines.size(); ++i) {
        QVERIFY(lines[i].startsWith(QString::number(i + 1) + u' '));
        QCOMPARE(list.at(i)[u"char"].toString(), glyphOf(lines[i]));
    }
    QCOMPARE(lines.first().section(u' ', 2, 2), list.at(0)[u"pinyin"].toString());
    if (marks)
        return; // the window's lines are kept with tone numbers
    // The window lists the very same lines.
    run(mode.toLower() == u"fourcorner" ? QStringLiteral("fourc") : mode.toLower());
    run(text);
    QCOMPARE(m_form->memoLines(), lines);
    QVERIFY(!list.at(0)[u"english"].toString().isEmpty());
    if (mode.compare(u"english", Qt::CaseInsensitive) == 0) {
        // Exactly as the window lists it.
        run(QStringLiteral("english"));
        m_form->edCommand->clear();
        run(text);
        QCOMPARE(m_form->memoLines(), lines);
    }
}

// Draws strokes of a fixture character into the canvas with the mouse.
void TestFind::draw(InkCanvas *canvas, const QString &glyph, int fromStroke, int strokes)
{
    const QJsonArray all = m_medians.value(glyph).toArray();
    const int end = strokes < 0 ? int(all.size()) : fromStroke + strokes;
    const double k = canvas->width() / 1024.0;
    for (int s = fromStroke; s < end; ++s) {
        const QJsonArray points = all.at(s).toArray();
        auto at = [&](int i) {
            const QJsonArray p = points.at(i).toArray();
            return QPoint(qRound(p[0].toDouble() * k), qRound((900 - p[1].toDouble()) * k));
        };
        QTest::mousePress(canvas, Qt::LeftButton, {}, at(0));
        for (int i = 1; i < points.size(); ++i)
            QTest::mouseMove(canvas, at(i));
        QTest::mouseRelease(canvas, Qt::LeftButton, {}, at(int(points.size()) - 1));
    }
}

void TestFind::padDrawChooseUndoClear()
{
    // A list waits to be chosen from: choosing on the pad ends that.
    run(QStringLiteral("pinyin"));
    run(QStringLiteral("ma"));
    QVERIFY(searchMode == 11);
    auto *open = m_form->findChild<QPushButton *>(QStringLiteral("btHandwriting"));
    QVERIFY(open && open->isEnabled());
    open->click();
    auto *pad = m_form->findChild<HandwritingPad *>(QStringLiteral("handwritingPad"));
    QVERIFY(pad && pad->isVisible());
    // In the card, where the page grid was: the card's glyph, the glyph box
    // and the memo stay in view.
    QVERIFY(!m_form->CharsGrid->isVisible());
    QCOMPARE(pad->parentWidget(), static_cast<QWidget *>(m_form->cardPanel));
    QCOMPARE(pad->geometry(), m_form->CharsGrid->geometry());
    const QRect padRect(pad->mapTo(m_form.get(), QPoint()), pad->size());
    for (QWidget *w : {static_cast<QWidget *>(m_form->btGB), static_cast<QWidget *>(m_form->Myglyph),
                       static_cast<QWidget *>(m_form->Memo1), static_cast<QWidget *>(m_form->TntLabel4)})
        QVERIFY2(!padRect.intersects(QRect(w->mapTo(m_form.get(), QPoint()), w->size())), qPrintable(w->objectName()));
    auto *canvas = pad->findChild<InkCanvas *>(QStringLiteral("inkCanvas"));
    auto candidate = [pad](int i) { return pad->findChild<QPushButton *>(QStringLiteral("candidate%1").arg(i)); };
    auto candidates = [&] {
        QStringList c;
        for (int i = 1; i <= 10; ++i)
            if (candidate(i)->isEnabled())
                c << candidate(i)->text();
        return c;
    };
    QCOMPARE(candidates(), QStringList());

    // After every stroke ten candidates; the whole character first.
    const QString turtle = QStringLiteral("龟");
    const int strokes = int(m_medians.value(turtle).toArray().size());
    draw(canvas, turtle, 0, 1);
    QCOMPARE(candidates().size(), 10);
    draw(canvas, turtle, 1, strokes - 1);
    QCOMPARE(canvas->ink().strokes.size(), size_t(strokes));
    QCOMPARE(candidates().value(0), turtle);

    // Undo takes the last stroke away, and the candidates follow.
    pad->findChild<QPushButton *>(QStringLiteral("btUndoStroke"))->click();
    QCOMPARE(canvas->ink().strokes.size(), size_t(strokes - 1));
    const QStringList afterUndo = candidates();
    QCOMPARE(afterUndo.size(), 10);
    draw(canvas, turtle, strokes - 1, 1);
    QCOMPARE(candidates().value(0), turtle);
    // Each candidate tells its reading and meaning (口 and 囗 look alike).
    auto *first = qobject_cast<CandidateButton *>(candidate(1));
    QCOMPARE(first->reading(), QStringLiteral("gui1"));
    QVERIFY2(first->toolTip().startsWith(QStringLiteral("龟 gui1  ")) && first->toolTip().contains(QStringLiteral("turtle")),
             qPrintable(first->toolTip()));

    // Choosing shows the character's card, as the glyph search does, and
    // ends the choose step; its dictionary lines are in view.
    candidate(1)->click();
    QCOMPARE(m_form->btGB->text(), turtle);
    QCOMPARE(m_form->Myglyph->text(), turtle);
    QCOMPARE(gbDatabase[dbIdx].gbUCGlyph, turtle);
    QCOMPARE(m_form->lbCommand->text(), QStringLiteral("Search Mode Pinyin"));
    QVERIFY(m_form->memoLines().value(0).startsWith(turtle));
    run(QStringLiteral("3")); // no list to choose from: a pinyin search
    QCOMPARE(m_form->btGB->text(), turtle);
    QVERIFY(canvas->ink().strokes.empty()); // ready for the next one
    QCOMPARE(candidates(), QStringList());

    // Clear empties the pad; Esc closes it.
    draw(canvas, QStringLiteral("中"));
    QCOMPARE(candidates().value(0), QStringLiteral("中"));
    pad->findChild<QPushButton *>(QStringLiteral("btClearInk"))->click();
    QVERIFY(canvas->ink().strokes.empty());
    QCOMPARE(candidates(), QStringList());
    QTest::keyClick(pad, Qt::Key_Escape);
    QVERIFY(!pad->isVisible());
    QVERIFY(m_form->CharsGrid->isVisible());
    // Draw opens it again, and puts it away again.
    open->click();
    QVERIFY(pad->isVisible() && !m_form->CharsGrid->isVisible());
    open->click();
    QVERIFY(!pad->isVisible() && m_form->CharsGrid->isVisible());
    QCOMPARE(m_messages, QStringList());
}

QTEST_MAIN(TestFind)
#include "test_find.moc"
