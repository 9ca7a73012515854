// Back and Forward through the characters shown, the last one remembered
// across restarts, and the sound controls of a window with no sound device.
#include "fixtures.h"
#include "form1.h"
#include "history.h"
#include "resultlists.h"
#include "memoview.h"
#include "pagegrid.h"
#include "tables.h"

#include <QMenu>
#include <QtTest>
#include <memory>

// Qt Test runs each private slot as a test, with init before and cleanup after each one, so every
// test gets a new work folder and builds its own window through start().
class TestHistory : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    // Destroying the window after each test means no TForm1 outlives the test that made it; the
    // next test's start() builds a new one.
    void cleanup() { m_form.reset(); }
    void moves_data();
    void moves();
    void oldestDropped();
    void oldestListDropped();
    void backThroughFourPaths();
    void newCharacterDropsForward();
    void restartShowsLastCharacter();
    void noSoundDevice();

private:
    void start();
    // Recreated by every init and written with m_rows and a two-line dictionary.
    std::unique_ptr<Workdir> m_dir;
    std::unique_ptr<TForm1> m_form;
    // Built once in initTestCase and written into each test's new work folder.
    std::vector<gbDBrec> m_rows;
};

void TestHistory::initTestCase()
{
    m_rows = syntheticRows();
}

void TestHistory::init()
{
    resetTables();
    // Resetting first drops the old folder before the new one is constructed. Plain assignment
    // would build the new Workdir while the old one still exists.
    m_dir.reset();
    m_dir = std::make_unique<Workdir>();
    m_dir->writeDatabase(m_rows);
    // The first dictionary line is the one noSoundDevice expects as the memo's first line, with
    // reading a1 as its headword data.
    m_dir->writeDictionary({u"啊 啊 [a1] /ah/"_qs, u"阿 阿 [a1] /prefix/"_qs});
}

void TestHistory::start()
{
    m_form = std::make_unique<TForm1>();
    m_form->show();
    m_form->activateWindow();
    // Alt+arrow keys are sent to the window, so it must be active first. A failing QVERIFY here
    // returns only from start(), not from the calling test.
    QVERIFY(QTest::qWaitForWindowActive(m_form.get()));
}

void TestHistory::moves_data()
{
    // Numbers are characters shown, "<" is Back, ">" is Forward; "behind"
    // is what Back gives, one after another, from where the moves end.
    QTest::addColumn<QString>("moves");
    QTest::addColumn<int>("current");
    QTest::addColumn<bool>("canForward");
    QTest::addColumn<QString>("behind");
    // Back and Forward with nothing visited leave no current character, so current() stays 0.
    QTest::newRow("nothing yet") << u"< >"_qs << 0 << false << u""_qs;
    QTest::newRow("in order") << u"1 2 3"_qs << 3 << false << u"2 1"_qs;
    // Showing the same character twice in a row adds no entry, so only 1 is behind 2.
    QTest::newRow("shown again") << u"1 1 2 2"_qs << 2 << false << u"1"_qs;
    // Showing an older character again adds a new entry rather than jumping back to the old one.
    QTest::newRow("seen before") << u"1 2 1"_qs << 1 << false << u"2 1"_qs;
    QTest::newRow("back past the start") << u"1 2 3 < < <"_qs << 1 << true << u""_qs;
    QTest::newRow("back and forward") << u"1 2 3 < < >"_qs << 2 << true << u"1"_qs;
    QTest::newRow("forward past the end") << u"1 2 < > >"_qs << 2 << false << u"1"_qs;
    QTest::newRow("new after back") << u"1 2 3 < 4"_qs << 4 << false << u"2 1"_qs;
    // After Back, showing the character already current keeps the Forward entry (3).
    QTest::newRow("same after back") << u"1 2 3 < 2"_qs << 2 << true << u"1"_qs;
    // "p:l" is character p with result list l on show.
    QTest::newRow("a list on a card") << u"1 1:7 2"_qs << 2 << false << u"1:7 1"_qs;
    QTest::newRow("the list shown again") << u"1 1:7 1:7"_qs << 1 << false << u"1"_qs;
    QTest::newRow("another list") << u"1:7 1:8"_qs << 1 << false << u"1:7"_qs;
}

void TestHistory::moves()
{
    QFETCH(QString, moves);
    QFETCH(int, current);
    QFETCH(bool, canForward);
    QFETCH(QString, behind);
    History h;
    for (const QString &m : moves.split(u' '))
        m == u"<" ? void(h.back()) : m == u">" ? void(h.forward()) : h.visit(m.section(u':', 0, 0).toInt(), m.section(u':', 1).toInt());
    QCOMPARE(h.current(), current);
    QCOMPARE(h.canGoForward(), canForward);
    QStringList back;
    while (h.canGoBack()) {
        const int position = h.back();
        // A nonzero currentList() means a list was on show, so the entry is written back as "p:l".
        back.append(h.currentList() ? QStringLiteral("%1:%2").arg(position).arg(h.currentList()) : QString::number(position));
    }
    QCOMPARE(back.join(u' '), behind);
    // With nothing behind, back() returns 0 rather than a position.
    QCOMPARE(h.back(), 0);
}

void TestHistory::oldestDropped()
{
    History h;
    // Visits kLimit + 5 distinct positions. The five oldest (1 to 5) fall out, leaving positions 6
    // to kLimit + 5, so there are kLimit - 1 steps back and the last one lands on 6.
    for (int p = 1; p <= History::kLimit + 5; ++p)
        h.visit(p);
    int last = 0, steps = 0;
    while (h.canGoBack()) {
        last = h.back();
        ++steps;
    }
    QCOMPARE(steps, History::kLimit - 1);
    QCOMPARE(last, 6);
}

// Back to a list that has gone shows its character alone.
void TestHistory::oldestListDropped()
{
    ResultLists lists;
    // keep() hands out ids 1, 2, … in order. One list more than kKept pushes out id 1.
    for (int n = 1; n <= int(ResultLists::kKept) + 1; ++n)
        QCOMPARE(lists.keep(ResultList{1, {SearchHit{n}}, n}), n);
    QVERIFY(!lists.find(1));
    // Id 0 never names a list.
    QVERIFY(!lists.find(0));
    // Id 2 is now the oldest list still kept.
    QCOMPARE(lists.find(2)->hits, std::vector<SearchHit>{SearchHit{2}});
    QCOMPARE(lists.find(int(ResultLists::kKept) + 1)->found, int(ResultLists::kKept) + 1);
}

void TestHistory::backThroughFourPaths()
{
    start();
    TForm1 &f = *m_form;
    // A fresh window shows row 1 and has an empty history, so both buttons start disabled.
    QCOMPARE(gbIdx, 1);
    QVERIFY(!f.btBack->isEnabled());
    QVERIFY(!f.btForward->isEnabled());

    f.btNext->click(); // navigation
    QCOMPARE(gbIdx, 2);
    GbPageGrid *g = f.CharsGrid; // the page grid: B0B3
    QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, g->visualItemRect(g->item(2, 4)).center());
    QCOMPARE(gbIdx, 19);
    // The three Alt+Left presses below prove this added nothing: the entries are 1, 2, 19, 18,
    // 1018, and going back from 1018 gives 18, 19, then 2.
    f.ShowProps(); // shown again: no new entry
    f.Myglyph->setText(u"安"_qs); // glyph search: B0B2
    f.TntButton7->click();
    const int glyphPos = 18;
    QCOMPARE(gbIdx, glyphPos);
    f.TntButton3->click(); // Next1000
    QCOMPARE(gbIdx, glyphPos + 1000);
    QVERIFY(f.btBack->isEnabled());

    for (int i = 0; i < 3; ++i)
        QTest::keyClick(&f, Qt::Key_Left, Qt::AltModifier);
    QCOMPARE(gbIdx, 2);
    QCOMPARE(f.TntLabel1->text(), u"B0A2"_qs);
    // Row 1 is still one step behind row 2.
    QVERIFY(f.btBack->isEnabled()); // the start is still behind
    QVERIFY(f.btForward->isEnabled());

    f.btForward->click();
    QCOMPARE(gbIdx, 19);
    QTest::keyClick(&f, Qt::Key_Right, Qt::AltModifier);
    QCOMPARE(gbIdx, glyphPos);
    // The mouse's own buttons, over any control.
    QTest::mouseClick(f.Memo1->viewport(), Qt::BackButton);
    QCOMPARE(gbIdx, 19);
    QTest::mouseClick(f.btGB, Qt::ForwardButton);
    QCOMPARE(gbIdx, glyphPos);
    QTest::mouseClick(f.CharsGrid->viewport(), Qt::ForwardButton);
    QCOMPARE(gbIdx, glyphPos + 1000);
    QVERIFY(!f.btForward->isEnabled());
    f.btBack->click();
    f.btBack->click();
    f.btBack->click();
    f.btBack->click();
    // Four steps back from 1018 pass 18, 19 and 2 and reach 1, the oldest entry.
    QCOMPARE(gbIdx, 1);
    QVERIFY(!f.btBack->isEnabled());
    QTest::keyClick(&f, Qt::Key_Left, Qt::AltModifier); // nothing further back
    QCOMPARE(gbIdx, 1);
}

void TestHistory::newCharacterDropsForward()
{
    start();
    TForm1 &f = *m_form;
    f.btNext->click();
    f.btNext->click();
    // History is 1, 2, 3 and Back leaves 3 ahead as the Forward entry.
    f.btBack->click();
    QCOMPARE(gbIdx, 2);
    QVERIFY(f.btForward->isEnabled());
    f.TntButton1->click(); // Next10
    // Showing the new row 12 discards the Forward entry 3, so Back from 12 reaches 2 and then 1.
    QCOMPARE(gbIdx, 12);
    QVERIFY(!f.btForward->isEnabled());
    f.btBack->click();
    QCOMPARE(gbIdx, 2);
    f.btBack->click();
    QCOMPARE(gbIdx, 1);
}

void TestHistory::restartShowsLastCharacter()
{
    start();
    m_form->TntButton2->click(); // Next GBPage
    m_form->btNext->click();
    QCOMPARE(gbIdx, 96);
    // Kept to check that the restarted window shows the same GB code.
    const QString code = m_form->TntLabel1->text();
    m_form->close();
    m_form.reset();

    resetTables();
    start();
    QCOMPARE(gbIdx, 96);
    QCOMPARE(m_form->TntLabel1->text(), code);
    // The restored character is the new run's only entry. Prev then moves to another row, and Back
    // returns to 96.
    QVERIFY(!m_form->btBack->isEnabled()); // a new run has nothing behind it
    m_form->btPrev->click();
    m_form->btBack->click();
    QCOMPARE(gbIdx, 96);
    m_form.reset();

    // A start whose database fails to load forgets nothing.
    QVERIFY(QFile::rename(m_dir->path(u"table/gbdataenc.txt"_qs), m_dir->path(u"away.txt"_qs)));
    QStringList messages;
    // The lambda holds messages by reference, so the sink is cleared straight after construction,
    // before messages goes out of scope.
    TForm1::setMessageSink([&messages](const QString &text) { messages << text; });
    resetTables();
    m_form = std::make_unique<TForm1>();
    TForm1::setMessageSink({});
    QVERIFY(!messages.isEmpty());
    m_form.reset();
    // With the file back, the next start still shows 96, so the failed start did not overwrite the
    // remembered character.
    QVERIFY(QFile::rename(m_dir->path(u"away.txt"_qs), m_dir->path(u"table/gbdataenc.txt"_qs)));
    resetTables();
    start();
    QCOMPARE(gbIdx, 96);
    m_form.reset();

    // A remembered code the table no longer holds starts at the first.
    QSettings(QSettings::NativeFormat, QSettings::UserScope, u"Tavrel"_qs, u"Tavrel"_qs)
        .setValue(u"history/lastShown"_qs, u"ZZZZ"_qs);
    resetTables();
    start();
    QCOMPARE(gbIdx, 1);
}

void TestHistory::noSoundDevice()
{
    start();
    TForm1 &f = *m_form;
    // No sound device is available here, so the button is disabled and its tooltip gives the
    // reason.
    QVERIFY(!f.btSpeak->isEnabled());
    QVERIFY2(f.btSpeak->toolTip().contains(u"No sound"_qs), qPrintable(f.btSpeak->toolTip()));
    const QString status = f.StatusMsg->text();
    // With speaking unavailable, Ctrl+R must leave the status line as it was.
    QTest::keyClick(&f, Qt::Key_R, Qt::ControlModifier);
    QCOMPARE(f.StatusMsg->text(), status);

    // The memo's menu offers the line's headword, disabled for the same reason.
    QCOMPARE(f.memoLines().value(0), u"啊 啊 [a1] /ah/"_qs);
    QStringList seen;
    // A zero-delay timer fires inside the event loop the menu runs while it is open. It records
    // the action, then closes the menu so sendEvent can return.
    QTimer::singleShot(0, [&] {
        if (auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget())) {
            if (QAction *a = menu->findChild<QAction *>(u"actSpeakLine"_qs))
                seen << a->text() << a->data().toString() << QString::number(a->isEnabled()) << a->toolTip();
            menu->close();
        }
    });
    QWidget *vp = f.Memo1->viewport();
    // A point half a line down, plus 4 pixels, inside the memo's first line, which holds the 啊
    // entry checked above.
    const QPoint at(10, f.Memo1->fontMetrics().lineSpacing() / 2 + 4);
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, vp->mapToGlobal(at));
    QApplication::sendEvent(vp, &event);
    // Text, data (the reading), enabled flag as "0", and tooltip, in that order.
    QCOMPARE(seen.size(), 4);
    QCOMPARE(seen[0], u"Speak line"_qs);
    QCOMPARE(seen[1], u"a1"_qs);
    QCOMPARE(seen[2], u"0"_qs);
    QCOMPARE(seen[3], f.btSpeak->toolTip());
}

QTEST_MAIN(TestHistory)
#include "test_history.moc"
