// The window as a learner meets it: sizes and scales, copying, the keyboard,
// tooltips and the usage page, all driven through the controls.
#include "enlarge.h"
#include "fixtures.h"
#include "fonts.h"
#include "form1.h"
#include "help.h"
#include "memoview.h"
#include "pagegrid.h"
#include "pinyin.h"
#include "readerwindow.h"
#include "studywindow.h"
#include "tables.h"
#include "windowplace.h"

#include <QAbstractButton>
#include <QClipboard>
#include <QMenu>
#include <QPainter>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QTextBrowser>
#include <QtTest>
#include <memory>

class TestUsability : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void fits_data();
    void fits();
    void leastWidth();
    void modeButtonFocus_data();
    void modeButtonFocus();
    void statusFollowsShow_data();
    void statusFollowsShow();
    void fitOnScreen_data();
    void fitOnScreen();
    void placeBeside_data();
    void placeBeside();
    void windowPlaces_data();
    void windowPlaces();
    void copyMemoLines();
    void memoMenu_data();
    void memoMenu();
    void copyGlyphs();
    void shortcuts();
    void tabOrder();
    void tooltips();
    void helpPage_data();
    void helpPage();
    void enlargedView();
    void memoLabel();
    void toneMarks();
    void quitKey();

private:
    // The controls on show, each with its rectangle in the window.
    QList<std::pair<QWidget *, QRect>> shownControls() const;
    // Opens the memo's context menu over a line and triggers one action.
    void memoAction(int line, const QString &action);

    std::vector<gbDBrec> m_rows;
    std::unique_ptr<Workdir> m_dir;
    std::unique_ptr<MessageBoxCatcher> m_boxes;
    std::unique_ptr<TForm1> m_form;
};

void TestUsability::initTestCase()
{
    installFontSubstitutes();
    m_rows = syntheticRows();
}

void TestUsability::init()
{
    resetTables();
    m_dir = std::make_unique<Workdir>();
    m_dir->writeDatabase(m_rows);
    QStringList lines;
    for (int k = 1; k <= 20; ++k)
        lines << QStringLiteral("啊%1 啊%1 [a%1] /ah number %1, a line long enough to wrap in the memo of the window/").arg(k);
    lines << QStringLiteral("啊呀 啊呀 [a1 ya5] /interjection of surprise/")
          << QStringLiteral("哎啊 哎啊 [ai1 a5] /a word that holds 啊 later on/");
    m_dir->writeDictionary(lines);
    m_boxes = std::make_unique<MessageBoxCatcher>();
    m_form = std::make_unique<TForm1>();
    m_form->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
    m_form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_form.get()));
}

void TestUsability::cleanup()
{
    m_form.reset();
    QCOMPARE(m_boxes->texts, QStringList());
    m_boxes.reset();
    m_dir.reset();
}

QList<std::pair<QWidget *, QRect>> TestUsability::shownControls() const
{
    QList<std::pair<QWidget *, QRect>> out;
    for (QWidget *w : m_form->findChildren<QWidget *>()) {
        if (!w->isVisible() || !(qobject_cast<QAbstractButton *>(w) || qobject_cast<QLabel *>(w) ||
                                 qobject_cast<QLineEdit *>(w) || qobject_cast<QAbstractScrollArea *>(w)))
            continue;
        // Parts of a control (a scroll area's viewport, say, or the stroke
        // player on the big glyph) are not controls of their own.
        bool part = false;
        for (QWidget *p = w->parentWidget(); p && p != m_form.get(); p = p->parentWidget())
            part = part || qobject_cast<QAbstractScrollArea *>(p) || qobject_cast<QAbstractButton *>(p);
        if (!part)
            out.append({w, QRect(w->mapTo(m_form.get(), QPoint(0, 0)), w->size())});
    }
    return out;
}

// A screen in device pixels and a scale factor; the window gets what is left
// of the screen in logical pixels, less room for a panel and a title bar.
void TestUsability::fits_data()
{
    QTest::addColumn<QSize>("screen");
    QTest::addColumn<double>("scale");
    QTest::newRow("1024x768 at 1") << QSize(1024, 768) << 1.0;
    QTest::newRow("1366x768 at 1") << QSize(1366, 768) << 1.0;
    QTest::newRow("1920x1080 at 1.5") << QSize(1920, 1080) << 1.5;
    QTest::newRow("1920x1080 at 1, maximised") << QSize(1920, 1080) << 1.0;
    QTest::newRow("2560x1440 at 1, maximised") << QSize(2560, 1440) << 1.0;
}

void TestUsability::fits()
{
    QFETCH(QSize, screen);
    QFETCH(double, scale);
    const QSize room(int(screen.width() / scale), int(screen.height() / scale) - 70);
    const QSize least = m_form->minimumSizeHint().expandedTo(m_form->minimumSize());
    QVERIFY2(least.width() <= room.width() && least.height() <= room.height(),
             qPrintable(QStringLiteral("needs %1x%2").arg(least.width()).arg(least.height())));

    // The longest texts of the card: 行's readings, a long meaning, a GB
    // order number of four digits.
    gbIdx = 6763;
    m_form->ShowProps();
    gbDatabase[dbIdx].py = QStringLiteral("xing2-hang2-heng2-hang4-heng4");
    gbDatabase[dbIdx].wubi = QStringLiteral("tfhh-tfh-tf");
    gbDatabase[dbIdx].english = QString(200, u'w');
    m_form->ShowProps();
    QCOMPARE(m_form->TntLabel4->text(), gbDatabase[dbIdx].py);
    QCOMPARE(m_form->lbGBnum->text(), QStringLiteral("6763"));
    const QSize grid = m_form->CharsGrid->size();
    for (const QSize size : {least, room}) {
        m_form->resize(size);
        QCoreApplication::processEvents();
        QVERIFY(m_form->width() <= room.width() && m_form->height() <= room.height());
        QCOMPARE(m_form->CharsGrid->size(), grid);
        const auto controls = shownControls();
        QVERIFY(controls.size() > 60);
        for (qsizetype i = 0; i < controls.size(); ++i) {
            const auto &[w, r] = controls[i];
            QVERIFY2(m_form->rect().contains(r), qPrintable(w->objectName()));
            for (qsizetype j = i + 1; j < controls.size(); ++j)
                QVERIFY2(!r.intersects(controls[j].second),
                         qPrintable(w->objectName() + QStringLiteral(" overlaps ") + controls[j].first->objectName()));
            // A label's text stays inside it.
            if (auto *l = qobject_cast<QLabel *>(w); l && !l->wordWrap())
                QVERIFY2(l->sizeHint().width() <= l->width(), qPrintable(w->objectName()));
        }
    }
    // The memo and the command line take the room the window gains.
    m_form->resize(least);
    QCoreApplication::processEvents();
    const QSize memo = m_form->Memo1->size();
    const int command = m_form->edCommand->width();
    m_form->resize(room);
    QCoreApplication::processEvents();
    if (room.width() > least.width() + 20) {
        QVERIFY(m_form->Memo1->width() > memo.width());
        QVERIFY(m_form->edCommand->width() > command);
    }
    if (room.height() > least.height() + 20)
        QVERIFY(m_form->Memo1->height() > memo.height());
    // The big glyph and its stroke view grow in both directions.
    if (room.width() > least.width() + 100 && room.height() > least.height() + 100) {
        const QSize glyph = m_form->btGB->size();
        QVERIFY2(glyph.width() > 137 + 40 && glyph.height() > 121 + 40,
                 qPrintable(QStringLiteral("%1x%2").arg(glyph.width()).arg(glyph.height())));
        QVERIFY(m_form->findChild<QWidget *>(QStringLiteral("strokeView"))->width() > glyph.width() - 10);
    }
}

// At the least width, with a study count of four digits: the title stays
// clear of 部首 and every button of the top bar shows its whole text.
void TestUsability::leastWidth()
{
    const QSize least = m_form->minimumSizeHint().expandedTo(m_form->minimumSize());
    QVERIFY2(least.width() <= 1008, qPrintable(QString::number(least.width())));
    m_form->btStudy->setText(QStringLiteral("Study (9999 due)")); // as the count would set it
    m_form->resize(least);
    QCoreApplication::processEvents();
    QCOMPARE(m_form->width(), least.width());
    QLabel *title = m_form->TntLabel10;
    const QRect titleRect(title->mapTo(m_form.get(), QPoint(0, 0)), title->size());
    const QRect radicals(m_form->btRadicals->mapTo(m_form.get(), QPoint(0, 0)), m_form->btRadicals->size());
    QVERIFY(!titleRect.intersects(radicals));
    QVERIFY(title->sizeHint().width() <= title->width());
    for (const char *name : {"btBack", "btForward", "btReader", "btStudy", "btToneMarks", "btReadCedic", "btDule", "btAbout"}) {
        auto *b = m_form->findChild<QPushButton *>(QLatin1String(name));
        QVERIFY2(b, name);
        const int room = b->width() - 2 * b->style()->pixelMetric(QStyle::PM_ButtonMargin, nullptr, b);
        QVERIFY2(b->fontMetrics().horizontalAdvance(b->text()) <= room, name);
    }
}

// After a key that sets the search mode, typing goes on in the command line.
void TestUsability::modeButtonFocus_data()
{
    QTest::addColumn<QString>("button");
    QTest::newRow("ENG") << "btEnglish";
    QTest::newRow("ENG again") << "btEnglish";
    QTest::newRow("<PY") << "Button19";
    QTest::newRow("<WB") << "Button7";
    QTest::newRow("FC>") << "btGT";
    QTest::newRow("CMD") << "Button31";
    QTest::newRow("a digit") << "bt4";
}

void TestUsability::modeButtonFocus()
{
    QFETCH(QString, button);
    if (QString(QTest::currentDataTag()) == u"ENG again")
        QTest::mouseClick(m_form->btEnglish, Qt::LeftButton);
    m_form->Myglyph->setFocus();
    auto *b = m_form->findChild<QPushButton *>(button);
    QVERIFY(b);
    QTest::mouseClick(b, Qt::LeftButton);
    QVERIFY2(m_form->edCommand->hasFocus(), qPrintable(QApplication::focusWidget()->objectName()));
    const QString before = m_form->edCommand->text();
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("12"));
    QCOMPARE(m_form->edCommand->text(), before + QStringLiteral("12"));
}

// The memo's label and the status line say what is on show: a message goes
// at the next click or key, and the description of what is on show comes back.
void TestUsability::statusFollowsShow_data()
{
    QTest::addColumn<QStringList>("run");   // typed into the command line, each run
    QTest::addColumn<QString>("action");    // then done with the mouse or the keys
    QTest::addColumn<QString>("label");     // the memo's label then (its start)
    QTest::addColumn<QString>("status");
    const QString card = QStringLiteral("This Chinese Char has 21 TO 22 entries");
    const QString cardLabel = QStringLiteral("Dictionary Memo, page 1 of 2: lines 1-21 begin with 啊");
    const QString results = QStringLiteral("Search results: double-click a line, or type its number");
    const QString empty = QStringLiteral("Dictionary Memo: empty");
    QTest::newRow("ENG after a list") << QStringList{"wubi", "codeb0a2"} << "click ENG" << empty << card;
    QTest::newRow("radical after the lines") << QStringList{} << "type radical" << empty << card;
    QTest::newRow("radical after a list") << QStringList{"wubi", "codeb0a2"} << "type radical" << empty << card;
    QTest::newRow("a radical error, then a key") << QStringList{"radical", "abc"} << "key" << empty << card;
    QTest::newRow("a radical error, then a click") << QStringList{"radical", "abc"} << "click the memo" << empty << card;
    QTest::newRow("not found, then a key") << QStringList{"qqq"} << "key" << cardLabel << card;
    QTest::newRow("a list stays described") << QStringList{"wubi", "codeb0a2"} << "click the memo" << results
                                            << "Found wubi 1";
    QTest::newRow("not found under a list, then a key") << QStringList{"wubi", "codeb0a2", "codezzzz"} << "key"
                                                        << results << "Found wubi 1";
    QTest::newRow("a word's lines") << QStringList{} << "glyph box 啊呀" << "Dictionary Memo" << "«啊呀»: 1 dictionary lines, then those of 啊";
}

void TestUsability::statusFollowsShow()
{
    QFETCH(QStringList, run);
    QFETCH(QString, action);
    QFETCH(QString, label);
    QFETCH(QString, status);
    for (const QString &text : run) {
        m_form->edCommand->setText(text);
        m_form->btRun->click();
    }
    const QString said = m_form->StatusMsg->text();
    if (action == u"click ENG") {
        QTest::mouseClick(m_form->btEnglish, Qt::LeftButton);
    } else if (action == u"type radical") {
        QTest::keyClicks(m_form->edCommand, QStringLiteral("radical"));
        QTest::keyClick(m_form->edCommand, Qt::Key_Return);
    } else if (action == u"key") {
        m_form->edCommand->setFocus();
        QTest::keyClick(m_form->edCommand, Qt::Key_Backspace);
    } else if (action == u"click the memo") {
        QTest::mouseClick(m_form->Memo1->viewport(), Qt::LeftButton, {}, QPoint(10, 5));
    } else if (action.startsWith(u"glyph box ")) {
        QTest::mouseClick(m_form->Myglyph, Qt::LeftButton);
        m_form->Myglyph->setText(action.mid(10));
        QTest::mouseClick(m_form->TntButton7, Qt::LeftButton);
    }
    QVERIFY2(m_form->Label3->text().startsWith(label), qPrintable(m_form->Label3->text()));
    QVERIFY2(m_form->StatusMsg->text() == status, qPrintable(said + QStringLiteral(" -> ") + m_form->StatusMsg->text()));
    QVERIFY(!m_form->StatusMsg->font().bold()); // no alert left over
    if (label == u"Dictionary Memo: empty")
        QCOMPARE(m_form->memoLines(), QStringList());
}

void TestUsability::fitOnScreen_data()
{
    QTest::addColumn<QRect>("window");
    QTest::addColumn<QSize>("least");
    QTest::addColumn<QRect>("fitted");
    const QSize least(300, 200);
    // On a screen of 1024x768 with a panel of 32 at the top.
    QTest::newRow("on the screen") << QRect(100, 100, 600, 400) << least << QRect(100, 100, 600, 400);
    QTest::newRow("off to the right") << QRect(1900, 100, 600, 400) << least << QRect(424, 100, 600, 400);
    QTest::newRow("under the panel") << QRect(10, 0, 600, 400) << least << QRect(10, 32, 600, 400);
    QTest::newRow("left of the screen") << QRect(-700, 500, 600, 400) << least << QRect(0, 368, 600, 400);
    QTest::newRow("from a larger screen") << QRect(300, 200, 1800, 1000) << least << QRect(0, 32, 1024, 736);
    QTest::newRow("least larger than the screen") << QRect(500, 300, 1200, 900) << QSize(1100, 800) << QRect(0, 32, 1100, 800);
}

void TestUsability::fitOnScreen()
{
    QFETCH(QRect, window);
    QFETCH(QSize, least);
    QFETCH(QRect, fitted);
    QCOMPARE(fittedOnScreen(window, QRect(0, 32, 1024, 736), least), fitted);
}

// The radical chart's place beside the card: a frame of 626x650 wanted,
// 380x420 at least, the card 470x540.
void TestUsability::placeBeside_data()
{
    QTest::addColumn<QRect>("screen");
    QTest::addColumn<QRect>("card");
    QTest::addColumn<QRect>("placed");
    const QRect small(0, 28, 1366, 740), square(0, 0, 1024, 768), large(0, 0, 1920, 1080);
    QTest::newRow("1366x768, window in the middle") << small << QRect(127, 197, 470, 540) << QRect(605, 118, 626, 650);
    QTest::newRow("1366x768, window at the top left") << small << QRect(4, 60, 470, 540) << QRect(482, 60, 626, 650);
    QTest::newRow("1366x768, card at the right") << small << QRect(890, 60, 470, 540) << QRect(256, 60, 626, 650);
    QTest::newRow("1024x768, card at the left: narrowed") << square << QRect(4, 60, 470, 540) << QRect(482, 60, 542, 650);
    QTest::newRow("1024x768, card at the right: narrowed") << square << QRect(550, 30, 470, 540) << QRect(0, 30, 542, 650);
    QTest::newRow("1920x1080") << large << QRect(300, 200, 470, 540) << QRect(778, 200, 626, 650);
    QTest::newRow("1920x1080, card at the right edge") << large << QRect(1440, 200, 470, 540) << QRect(806, 200, 626, 650);
    QTest::newRow("1920x1080, card near the bottom") << large << QRect(300, 700, 470, 540) << QRect(778, 430, 626, 650);
    QTest::newRow("800x600, no room either side") << QRect(0, 0, 800, 600) << QRect(150, 20, 470, 540) << QRect(420, 0, 380, 600);
    QTest::newRow("second screen at the right") << QRect(1920, 0, 1366, 768) << QRect(1930, 100, 470, 540) << QRect(2408, 100, 626, 650);
}

void TestUsability::placeBeside()
{
    QFETCH(QRect, screen);
    QFETCH(QRect, card);
    QFETCH(QRect, placed);
    const QRect got = placedBeside(card, screen, QSize(626, 650), QSize(380, 420));
    QCOMPARE(got, placed);
    QVERIFY(screen.contains(got));
}

// The main window, the reader and the study window open where they were
// left in the run before, and on the screen when that place is off it now.
void TestUsability::windowPlaces_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<bool>("offScreen");
    for (const char *w : {"main", "reader", "study"}) {
        QTest::addRow("%s", w) << QString::fromLatin1(w) << false;
        QTest::addRow("%s, off a smaller screen", w) << QString::fromLatin1(w) << true;
    }
}

void TestUsability::windowPlaces()
{
    QFETCH(QString, window);
    QFETCH(bool, offScreen);
    QTemporaryDir data; // the study window's list
    const QByteArray dataHome = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", QFile::encodeName(data.path()));
    auto open = [&]() -> QWidget * {
        if (window == u"main")
            return m_form.get();
        if (window == u"reader")
            m_form->btReader->click();
        else
            m_form->btStudy->click();
        QWidget *w = window == u"reader" ? static_cast<QWidget *>(m_form->findChild<ReaderWindow *>())
                                         : m_form->findChild<StudyWindow *>();
        return w && QTest::qWaitForWindowExposed(w) ? w : nullptr;
    };
    QWidget *w = open();
    QVERIFY(w);
    const QRect screen = w->screen()->availableGeometry();
    const QSize least = w->minimumSizeHint().expandedTo(w->minimumSize());
    const QRect left = offScreen ? QRect(screen.right() + 400, screen.bottom() + 300, 2 * screen.width(), 2 * screen.height())
                                 : QRect(screen.topLeft() + QPoint(17, 23), least + QSize(11, 7));
    w->setGeometry(left);
    QCoreApplication::processEvents();
    w->close();

    // The next run.
    m_form.reset();
    m_form = std::make_unique<TForm1>();
    m_form->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
    w = open();
    QVERIFY(w);
    // As it was left where the screen has room for it (this one may be
    // narrower than a window's least width); on the screen in any case.
    const QRect frame = w->frameGeometry();
    if (screen.contains(left.adjusted(-8, -40, 8, 8)))
        QCOMPARE(w->geometry(), left);
    QVERIFY(screen.contains(frame.topLeft()));
    QVERIFY(frame.width() <= screen.width() || w->width() == least.width());
    QVERIFY(frame.height() <= screen.height() || w->height() == least.height());
    QVERIFY(w->width() <= left.width() && w->height() <= left.height()); // never grown
    if (dataHome.isNull())
        qunsetenv("XDG_DATA_HOME");
    else
        qputenv("XDG_DATA_HOME", dataHome);
}

void TestUsability::copyMemoLines()
{
    MemoView *memo = m_form->Memo1;
    const QStringList lines = memo->lines();
    QVERIFY(lines.size() >= 3);
    QApplication::clipboard()->setText(QStringLiteral("before"));
    // Nothing selected: Ctrl+C leaves the clipboard alone.
    memo->setFocus();
    QTest::keyClick(memo, Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("before"));

    // Mouse: a click, then a shift-click two lines on.
    auto centreOf = [memo](int line) {
        for (int y = 0; y < memo->viewport()->height(); ++y)
            if (memo->lineAt(QPoint(10, y)) == line)
                return QPoint(10, y + 2);
        return QPoint();
    };
    QTest::mouseClick(memo->viewport(), Qt::LeftButton, {}, centreOf(0));
    QTest::mouseClick(memo->viewport(), Qt::LeftButton, Qt::ShiftModifier, centreOf(2));
    QTest::keyClick(memo, Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QApplication::clipboard()->text(), lines.mid(0, 3).join(u'\n'));

    // Keyboard: down one line, shift-down once more.
    QTest::keyClick(memo, Qt::Key_Down);
    QTest::keyClick(memo, Qt::Key_Down, Qt::ShiftModifier);
    QTest::keyClick(memo, Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QApplication::clipboard()->text(), lines.mid(3, 2).join(u'\n'));

    // End and Shift+End keep to the line, as in a text editor; with Ctrl
    // they go to the end of the memo, and Home likewise to its start.
    QTest::keyClick(memo, Qt::Key_End, Qt::ShiftModifier);
    QTest::keyClick(memo, Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QApplication::clipboard()->text(), lines.mid(3, 2).join(u'\n'));
    QTest::keyClick(memo, Qt::Key_End);
    QTest::keyClick(memo, Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QApplication::clipboard()->text(), lines[4]);
    QTest::keyClick(memo, Qt::Key_Home, Qt::ShiftModifier);
    QTest::keyClick(memo, Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QApplication::clipboard()->text(), lines[4]);
    QTest::keyClick(memo, Qt::Key_End, Qt::ControlModifier | Qt::ShiftModifier);
    QTest::keyClick(memo, Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QApplication::clipboard()->text(), lines.mid(4).join(u'\n'));
    QTest::keyClick(memo, Qt::Key_Home, Qt::ControlModifier);
    QTest::keyClick(memo, Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QApplication::clipboard()->text(), lines[0]);

    // Ctrl+A takes every line, not only those on show.
    QTest::keyClick(memo, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(memo, Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QApplication::clipboard()->text(), lines.join(u'\n'));
    // The long lines wrap: no horizontal scrolling.
    QVERIFY(!memo->horizontalScrollBar()->isVisible());
}

void TestUsability::memoAction(int line, const QString &action)
{
    MemoView *memo = m_form->Memo1;
    QPoint at;
    for (int y = 0; y < memo->viewport()->height() && at.isNull(); ++y)
        if (memo->lineAt(QPoint(10, y)) == line)
            at = QPoint(10, y + 2);
    QVERIFY(!at.isNull());
    QTest::mouseClick(memo->viewport(), Qt::RightButton, {}, at);
    bool triggered = false;
    QTimer::singleShot(0, this, [&] {
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        if (menu) {
            if (auto *a = menu->findChild<QAction *>(action); a && a->isEnabled()) {
                triggered = true;
                a->trigger();
            }
            menu->close();
        }
    });
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, memo->viewport()->mapToGlobal(at));
    QApplication::sendEvent(memo->viewport(), &event);
    QVERIFY2(triggered, qPrintable(action));
}

// Memo contents (dictionary lines or a pinyin listing), the line, the action,
// and what lands on the clipboard ("" for a look-up, which shows the glyph).
void TestUsability::memoMenu_data()
{
    QTest::addColumn<bool>("listing");
    QTest::addColumn<int>("pages"); // DN pressed first
    QTest::addColumn<int>("line");
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("clipboard");
    QTest::addColumn<QString>("shown");
    QTest::newRow("copy line") << false << 0 << 1 << "memoCopyLine"
                               << "啊2 啊2 [a2] /ah number 2, a line long enough to wrap in the memo of the window/" << "啊";
    QTest::newRow("copy headword") << false << 0 << 2 << "memoCopyHeadword" << "啊3" << "啊";
    QTest::newRow("copy selection") << false << 0 << 0 << "memoCopy"
                                    << "啊1 啊1 [a1] /ah number 1, a line long enough to wrap in the memo of the window/" << "啊";
    QTest::newRow("result line headword") << true << 0 << 0 << "memoCopyHeadword" << "阿" << "啊";
    QTest::newRow("look up a result") << true << 0 << 0 << "memoLookUp" << QString() << "阿";
    // 啊呀 is on the second page: each of its characters, and the word.
    QTest::newRow("look up the first character") << false << 1 << 5 << "memoLookUp" << QString() << "啊";
    QTest::newRow("look up the second character") << false << 1 << 5 << "memoLookUp2" << QString() << "呀";
    QTest::newRow("look up the word") << false << 1 << 5 << "memoLookUpWord" << QString() << "啊";
}

void TestUsability::memoMenu()
{
    QFETCH(bool, listing);
    QFETCH(int, pages);
    QFETCH(int, line);
    QFETCH(QString, action);
    QFETCH(QString, clipboard);
    QFETCH(QString, shown);
    m_form->Memo1->setFocus(); // so that the glyph box's selection can be seen
    for (int p = 0; p < pages; ++p)
        m_form->btMemoDown->click();
    if (listing) {
        m_form->edCommand->setText(QStringLiteral("wubi"));
        m_form->btRun->click();
        m_form->edCommand->setText(QStringLiteral("codeb0a2")); // 阿 alone
        m_form->btRun->click();
        QCOMPARE(m_form->memoLines().size(), 1);
    }
    QApplication::clipboard()->setText(QStringLiteral("before"));
    memoAction(line, action);
    QCOMPARE(QApplication::clipboard()->text(), clipboard.isEmpty() ? QStringLiteral("before") : clipboard);
    QCOMPARE(m_form->btGB->text(), shown);
    if (action == u"memoLookUpWord") // the word's own line first
        QVERIFY2(m_form->memoLines().value(0).startsWith(QStringLiteral("啊呀 ")), qPrintable(m_form->memoLines().value(0)));
    if (listing && action == u"memoLookUp") // looking up ends the choose step
        QCOMPARE(int(searchMode), 2);
    // What is no character is not offered for looking up.
    QCOMPARE(MemoView::characters(QStringLiteral("卡拉OK")), (QStringList{"卡", "拉"}));
    QCOMPARE(MemoView::characters(QStringLiteral("一心一意")), (QStringList{"一", "心", "意"}));
}

void TestUsability::copyGlyphs()
{
    for (QPushButton *b : {m_form->btGB, m_form->btBIG5}) {
        QApplication::clipboard()->setText(QStringLiteral("before"));
        b->setFocus();
        QTest::keyClick(b, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("啊"));
        // The context menu holds the same action.
        QCOMPARE(b->contextMenuPolicy(), Qt::ActionsContextMenu);
        QApplication::clipboard()->setText(QStringLiteral("before"));
        QCOMPARE(b->actions().size(), 1);
        b->actions().first()->trigger();
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("啊"));
    }
}

void TestUsability::shortcuts()
{
    m_form->Myglyph->setFocus();
    QTest::keyClick(m_form.get(), Qt::Key_PageDown);
    QCOMPARE(m_form->TntLabel1->text(), QStringLiteral("B0A2"));
    QTest::keyClick(m_form.get(), Qt::Key_PageUp);
    QTest::keyClick(m_form.get(), Qt::Key_PageUp); // wraps to the end
    QCOMPARE(m_form->TntLabel1->text(), QStringLiteral("F7FE"));
    QTest::keyClick(m_form.get(), Qt::Key_PageDown);

    QTest::keyClick(m_form.get(), Qt::Key_L, Qt::ControlModifier);
    QVERIFY(m_form->edCommand->hasFocus());
    QTest::keyClick(m_form.get(), Qt::Key_F, Qt::ControlModifier);
    QVERIFY(m_form->Myglyph->hasFocus());
    QCOMPARE(m_form->Myglyph->selectedText(), m_form->Myglyph->text());

    QTest::keyClick(m_form.get(), Qt::Key_E, Qt::ControlModifier | Qt::ShiftModifier);
    QVERIFY(m_form->enlargeForm()->isVisible());
    m_form->enlargeForm()->hide();
    m_form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_form.get()));

    // In the memo the page keys scroll the memo, not the characters.
    m_form->Memo1->setFocus();
    QTest::keyClick(m_form->Memo1, Qt::Key_PageDown);
    QCOMPARE(m_form->TntLabel1->text(), QStringLiteral("B0A1"));
    QVERIFY(m_form->Memo1->verticalScrollBar()->value() > 0);
}

void TestUsability::tabOrder()
{
    const QStringList chain{"btGB", "btBIG5", "CharsGrid", "Myglyph", "TntButton7", "edCommand", "btRun", "Memo1"};
    m_form->btGB->setFocus(Qt::TabFocusReason);
    for (qsizetype i = 1; i < chain.size(); ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget()->objectName(), chain[i]);
    }
}

void TestUsability::tooltips()
{
    for (const auto &[w, r] : shownControls()) {
        if (qobject_cast<QLabel *>(w))
            continue; // labels name what stands beside them
        QVERIFY2(!w->toolTip().isEmpty(), qPrintable(w->objectName()));
    }
    // A greyed button says so, and what to do instead.
    for (QPushButton *b : {m_form->btReadCedic, m_form->btDule}) {
        QVERIFY(!b->isEnabled());
        QVERIFY2(b->toolTip().contains(QStringLiteral("never pressable")) && b->toolTip().contains(QStringLiteral("loadcedic")),
                 qPrintable(b->toolTip()));
    }
}

void TestUsability::helpPage_data()
{
    QTest::addColumn<bool>("byKey");
    QTest::newRow("F1") << true;
    QTest::newRow("help word") << false;
}

void TestUsability::helpPage()
{
    QFETCH(bool, byKey);
    if (byKey) {
        QTest::keyClick(m_form.get(), Qt::Key_F1);
    } else {
        m_form->edCommand->setText(QStringLiteral("help"));
        m_form->btRun->click();
        QCOMPARE(m_form->edCommand->text(), QString());
    }
    auto *page = m_form->findChild<QWidget *>(QStringLiteral("helpPage"));
    QVERIFY(page && page->isVisible());
    const QString text = page->findChild<QTextBrowser *>(QStringLiteral("helpText"))->toPlainText();
    // Every way in: drawing, English, strokes, history, sound, tone marks,
    // the terminal; nothing of building it.
    for (const char *way : {"glyph box", "Draw", "ENG", "▶|", "Back", "Speak", "tone marks", "Ctrl+Q", "--lookup"})
        QVERIFY2(text.contains(QString::fromUtf8(way)), way);
    QVERIFY(!text.contains(QStringLiteral("Working on it")));
    QVERIFY(!text.contains(QStringLiteral("cmake --install")));

    QCOMPARE(usageSection(QStringLiteral("# T\n## Using Tavrel\nA\n![x](y.png)\n### Sub\nB\n## Next\nC\n## Install\nD")),
             QStringLiteral("## Using Tavrel\nA\n### Sub\nB\n## Next\nC"));
    QCOMPARE(usageSection(QStringLiteral("# T\n## Other\n")), QString());
}

void TestUsability::enlargedView()
{
    m_form->btEnlarge->click();
    TformEnlarge *big = m_form->enlargeForm();
    QVERIFY(QTest::qWaitForWindowExposed(big));
    big->resize(700, 400);
    QCoreApplication::processEvents();
    QCOMPARE(big->size(), QSize(700, 400));
    QVERIFY(big->EnlargeMemopad->width() == 700);
    QCOMPARE(big->EnlargeMemopad->lineWrapMode(), QPlainTextEdit::WidgetWidth);
    big->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(big));
    QTest::keyClick(big, Qt::Key_Escape);
    QVERIFY(!big->isVisible());

    // In its face l is not taken for 1 ("[1ong2]"): drawn at one place, the
    // two glyphs' ink differs in at least half of the pixels either covers
    // (in the Kai face, a third).
    const QFont face = big->EnlargeMemopad->font();
    auto ink = [&face](QChar c) {
        QImage image(64, 64, QImage::Format_Grayscale8);
        image.fill(Qt::white);
        QPainter p(&image);
        p.setFont(face);
        p.setPen(Qt::black);
        p.drawText(QPoint(16, 48), QString(c));
        return image;
    };
    const QImage l = ink(u'l'), one = ink(u'1');
    int differ = 0, either = 0;
    for (int row = 0; row < 64; ++row)
        for (int col = 0; col < 64; ++col) {
            const bool inL = qGray(l.pixel(col, row)) < 128, inOne = qGray(one.pixel(col, row)) < 128;
            either += inL || inOne;
            differ += inL != inOne;
        }
    QVERIFY2(either > 0 && differ * 2 >= either, qPrintable(QStringLiteral("%1 of %2").arg(differ).arg(either)));
}

// The label above the memo says where the lines that only contain the
// character begin, and follows the pages.
void TestUsability::memoLabel()
{
    QCOMPARE(m_form->StatusMsg->text(), QStringLiteral("This Chinese Char has 21 TO 22 entries"));
    QCOMPARE(m_form->Label3->text(),
             QStringLiteral("Dictionary Memo, page 1 of 2: lines 1-21 begin with 啊; lines 22-22 contain it, from page 2 (DN)"));
    m_form->btMemoDown->click();
    QVERIFY(m_form->Label3->text().startsWith(QStringLiteral("Dictionary Memo, page 2 of 2: ")));
    QCOMPARE(m_form->memoLines().last(), QStringLiteral("哎啊 哎啊 [ai1 a5] /a word that holds 啊 later on/"));
    m_form->btNext->click();
    QCOMPARE(m_form->Label3->text(), QStringLiteral("Dictionary Memo: no line begins with 阿"));
    m_form->Myglyph->setText(QStringLiteral("哎"));
    m_form->TntButton7->click();
    QCOMPARE(m_form->Label3->text(), QStringLiteral("Dictionary Memo: line 1 begins with 哎"));
}

// One setting, by the button or Ctrl+T, switches every pinyin the window
// shows; it is remembered for the next window.
void TestUsability::toneMarks()
{
    // Readings the marks can show: 啊 a1-a2, 阿 a1-e1.
    m_form->btNext->click();
    gbDatabase[dbIdx].py = QStringLiteral("a1-e1");
    m_form->TntButton4->click();
    gbDatabase[dbIdx].py = QStringLiteral("a1-a2");
    m_form->ShowProps();
    QCOMPARE(m_form->TntLabel4->text(), QStringLiteral("a1-a2"));
    const QString line = m_form->memoLines().value(1);
    QVERIFY(line.contains(QStringLiteral("[a2]")));

    m_form->btToneMarks->click();
    QVERIFY(m_form->btToneMarks->isChecked());
    QCOMPARE(m_form->TntLabel4->text(), QStringLiteral("ā-á"));
    QVERIFY(m_form->Memo1->shownLines().value(1).contains(QStringLiteral("[á]")));
    QCOMPARE(m_form->memoLines().value(1), line); // kept as read: saved and spoken so
    m_form->btEnlarge->click();
    QTRY_VERIFY(m_form->enlargeForm()->EnlargeMemopad->toPlainText().contains(QStringLiteral("[á]")));
    m_form->enlargeForm()->hide();

    m_form->edCommand->setText(QStringLiteral("wubi"));
    m_form->btRun->click();
    m_form->edCommand->setText(QStringLiteral("codeb0a2")); // 阿 alone
    m_form->btRun->click();
    QCOMPARE(m_form->Memo1->shownLines().value(0), QStringLiteral("1 阿 ā meaning of B0A2"));
    QTest::keyClick(m_form.get(), Qt::Key_T, Qt::ControlModifier);
    QVERIFY(!m_form->btToneMarks->isChecked());
    QCOMPARE(m_form->Memo1->shownLines().value(0), QStringLiteral("1 阿 a1 meaning of B0A2"));
    QCOMPARE(m_form->TntLabel4->text(), QStringLiteral("a1-a2"));

    // Remembered: the next window opens as this one was left.
    m_form->btToneMarks->click();
    m_form.reset();
    m_form = std::make_unique<TForm1>();
    QVERIFY(m_form->btToneMarks->isChecked());
    QCOMPARE(m_form->TntLabel4->text(), ::toneMarks(gbDatabase[dbIdx].py));
}

// Ctrl+Q closes the window through the save-all step.
void TestUsability::quitKey()
{
    QTest::keyClick(m_form.get(), Qt::Key_Q, Qt::ControlModifier);
    QVERIFY(!m_form->isVisible());
    QCOMPARE(m_form->StatusMsg->text(), QStringLiteral("Saving to Database, Done!"));
}

QTEST_MAIN(TestUsability)
#include "test_usability.moc"
