// The window as a learner meets it: sizes and scales, copying, the keyboard,
// tooltips and the usage page, all driven through the controls.
#include "enlarge.h"
#include "fixtures.h"
#include "fonts.h"
#include "form1.h"
#include "help.h"
#include "memoview.h"
#include "pagegrid.h"
#include "tables.h"

#include <QAbstractButton>
#include <QClipboard>
#include <QMenu>
#include <QScrollBar>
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
    lines << QStringLiteral("啊呀 啊呀 [a1 ya5] /interjection of surprise/");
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

    // The longest texts of the card: 行's readings, a long meaning.
    gbDatabase[dbIdx].py = QStringLiteral("xing2-hang2-heng2-hang4-heng4");
    gbDatabase[dbIdx].wubi = QStringLiteral("tfhh-tfh-tf");
    gbDatabase[dbIdx].english = QString(200, u'w');
    m_form->ShowProps();
    QCOMPARE(m_form->TntLabel4->text(), gbDatabase[dbIdx].py);
    const QSize cardSize = m_form->findChild<QWidget *>(QStringLiteral("cardPanel"))->size();
    for (const QSize size : {least, room}) {
        m_form->resize(size);
        QCoreApplication::processEvents();
        QVERIFY(m_form->width() <= room.width() && m_form->height() <= room.height());
        QCOMPARE(m_form->findChild<QWidget *>(QStringLiteral("cardPanel"))->size(), cardSize);
        const auto controls = shownControls();
        QVERIFY(controls.size() > 60);
        for (qsizetype i = 0; i < controls.size(); ++i) {
            const auto &[w, r] = controls[i];
            QVERIFY2(m_form->rect().contains(r), qPrintable(w->objectName()));
            for (qsizetype j = i + 1; j < controls.size(); ++j)
                QVERIFY2(!r.intersects(controls[j].second),
                         qPrintable(w->objectName() + QStringLiteral(" overlaps ") + controls[j].first->objectName()));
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
    QTest::addColumn<int>("line");
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("clipboard");
    QTest::addColumn<QString>("shown");
    QTest::newRow("copy line") << false << 1 << "memoCopyLine"
                               << "啊2 啊2 [a2] /ah number 2, a line long enough to wrap in the memo of the window/" << "啊";
    QTest::newRow("copy headword") << false << 2 << "memoCopyHeadword" << "啊3" << "啊";
    QTest::newRow("copy selection") << false << 0 << "memoCopy"
                                    << "啊1 啊1 [a1] /ah number 1, a line long enough to wrap in the memo of the window/" << "啊";
    QTest::newRow("result line headword") << true << 0 << "memoCopyHeadword" << "阿" << "啊";
    QTest::newRow("look up a result") << true << 0 << "memoLookUp" << QString() << "阿";
}

void TestUsability::memoMenu()
{
    QFETCH(bool, listing);
    QFETCH(int, line);
    QFETCH(QString, action);
    QFETCH(QString, clipboard);
    QFETCH(QString, shown);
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
    QVERIFY2(text.contains(QStringLiteral("glyph box")), qPrintable(text.left(200)));
    QVERIFY(!text.contains(QStringLiteral("Working on it")));

    QCOMPARE(usageSection(QStringLiteral("# T\n## Using Tavrel\nA\n![x](y.png)\n### Sub\nB\n## Next\nC")),
             QStringLiteral("## Using Tavrel\nA\n### Sub\nB"));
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
}

QTEST_MAIN(TestUsability)
#include "test_usability.moc"
