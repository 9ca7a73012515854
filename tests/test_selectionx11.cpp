// Looking up text selected in other programs, as the window does it under
// a real X server (tests/under-xvfb): xclip sets the primary selection (or
// the clipboard) from another process, and the window's watcher shows the
// pop-up with the selection's first word, or nothing for Latin text, a
// page, or a selection Tavrel made itself. The switch is remembered.
#include "fixtures.h"
#include "form1.h"
#include "selectionpopup.h"
#include "words.h"

#include <QAction>
#include <QClipboard>
#include <QProcess>
#include <QSettings>
#include <QStandardPaths>
#include <QToolButton>
#include <QtTest>
#include <memory>

namespace {

const QString kTable = QStringLiteral(TAVREL_SOURCE_DIR "/table/");
// Far longer than the watcher's rest and the lookup: a pop-up that has not
// come by then is not coming.
constexpr int kQuietMs = 700;

// Sets the X selection ("primary" or "clipboard") from another process, as
// a program the user selects in would.
bool xclipSet(const QString &text, const QString &selection = QStringLiteral("primary"))
{
    QProcess xclip;
    xclip.start(QStringLiteral("xclip"), {QStringLiteral("-i"), QStringLiteral("-selection"), selection});
    if (!xclip.waitForStarted())
        return false;
    xclip.write(text.toUtf8());
    xclip.closeWriteChannel();
    // xclip leaves a child serving the selection and exits.
    return xclip.waitForFinished(5000) && xclip.exitCode() == 0;
}

// xdotool, for keys and the mouse as the user's.
bool xdotool(const QStringList &arguments)
{
    return QProcess::execute(QStringLiteral("xdotool"), arguments) == 0;
}

} // namespace

class TestSelectionX11 : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void primarySelection_data();
    void primarySelection();
    void ownSelection();
    void escAndLeaving();
    void clipboardAndOff();

private:
    SelectionPopup *popup() const { return m_form->findChild<SelectionPopup *>(QStringLiteral("selectionPopup")); }
    bool popupShows(const QString &word) const { return popup() && popup()->isVisible() && popup()->word() == word; }
    // Nothing shown within kQuietMs.
    bool staysAway() const
    {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < kQuietMs) {
            QTest::qWait(20);
            if (popup() && popup()->isVisible())
                return false;
        }
        return true;
    }
    void hidePopup() const
    {
        if (popup())
            popup()->hide();
    }

    std::unique_ptr<Workdir> m_dir;
    QTemporaryDir m_data;
    std::unique_ptr<TForm1> m_form;
};

void TestSelectionX11::initTestCase()
{
    if (QGuiApplication::platformName() != QStringLiteral("xcb"))
        QSKIP("needs an X server: Xvfb is missing (tools/setup.sh installs it with the test packages)");
    if (QStandardPaths::findExecutable(QStringLiteral("xclip")).isEmpty())
        QSKIP("needs xclip to set the selection (tools/setup.sh installs it with the test packages)");
    qputenv("XDG_DATA_HOME", QFile::encodeName(m_data.path()));
    m_dir = std::make_unique<Workdir>();
    m_dir->writeDatabase(syntheticRows());
    m_dir->writeDictionary({QStringLiteral("学 學 [xue2] /to learn/")});
    for (const char *name : {"segwords.dat", "seghmm.txt", "tsmap.txt", "readingrules.txt", "words.dat"})
        QVERIFY(QFile::copy(kTable + QLatin1String(name), m_dir->path(QStringLiteral("table/")) + QLatin1String(name)));
    m_form = std::make_unique<TForm1>();
    m_form->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
    QVERIFY(!popup()); // nothing of it made while the switch is off
    // Turned on with its button under the memo, as the user does.
    auto *button = m_form->findChild<QToolButton *>(QStringLiteral("btLookUp"));
    QVERIFY(button && !button->isChecked());
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(8, button->height() / 2));
    QVERIFY(m_form->findChild<QAction *>(QStringLiteral("actLookUpSelection"))->isChecked());
}

void TestSelectionX11::cleanupTestCase()
{
    m_form.reset();
}

void TestSelectionX11::primarySelection_data()
{
    QTest::addColumn<QString>("selected");
    QTest::addColumn<QString>("shown"); // the first word; "" for no pop-up
    QTest::newRow("word") << "学生" << "学生";
    QTest::newRow("sentence") << "我们去银行。" << "我们";
    QTest::newRow("Latin around") << "Visit 北京 in May" << "北京";
    QTest::newRow("traditional") << "圖書館" << "图书馆";
    QTest::newRow("blanks around") << "\n\t 老师 \n" << "老师";
    QTest::newRow("Latin") << "Look up selected text" << "";
    QTest::newRow("a word again") << "朋友" << "朋友";
    QTest::newRow("a page") << QStringLiteral("学生").repeated(600) << "";
    QTest::newRow("and again") << "学校" << "学校";
    QTest::newRow("a megabyte") << QStringLiteral("学生").repeated(175000) << "";
    QTest::newRow("after a megabyte") << "老师" << "老师";
    QTest::newRow("binary junk") << QString::fromLatin1(QByteArray(200, '\x01')) + QStringLiteral("学生") << "";
    QTest::newRow("after nothing, a word again") << "朋友" << "朋友";
}

void TestSelectionX11::primarySelection()
{
    QFETCH(QString, selected);
    QFETCH(QString, shown);
    if (shown.isEmpty()) {
        // Nothing shows, and the last selection's pop-up goes.
        QVERIFY(popup() && popup()->isVisible());
        QVERIFY(xclipSet(selected));
        QTRY_VERIFY(!popup()->isVisible());
        QVERIFY(staysAway());
        return;
    }
    hidePopup();
    QVERIFY(xclipSet(selected));
    QTRY_VERIFY_WITH_TIMEOUT(popupShows(shown), 5000);
    // Near the mouse, on the screen.
    QVERIFY(popup()->screen()->geometry().contains(popup()->frameGeometry()));
    QVERIFY((popup()->frameGeometry().center() - QCursor::pos()).manhattanLength() < 500);
    // The program the user was in keeps the focus.
    QVERIFY(QGuiApplication::focusWindow() != popup()->windowHandle());
}

void TestSelectionX11::ownSelection()
{
    hidePopup();
    // Text selected in a Tavrel window: Tavrel owns the selection.
    QGuiApplication::clipboard()->setText(QStringLiteral("老师"), QClipboard::Selection);
    QVERIFY(QGuiApplication::clipboard()->ownsSelection());
    QVERIFY(staysAway());
    // Another program's next selection shows again.
    QVERIFY(xclipSet(QStringLiteral("学校")));
    QTRY_VERIFY_WITH_TIMEOUT(popupShows(QStringLiteral("学校")), 5000);
}

void TestSelectionX11::escAndLeaving()
{
    if (QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
        QSKIP("needs xdotool to press keys (tools/setup.sh installs it with the test packages)");
    QVERIFY(xdotool({QStringLiteral("mousemove"), QStringLiteral("640"), QStringLiteral("400")}));
    hidePopup();
    QVERIFY(xclipSet(QStringLiteral("学生")));
    QTRY_VERIFY_WITH_TIMEOUT(popupShows(QStringLiteral("学生")), 5000);
    // Esc, pressed where the focus is (not the pop-up, which never has it).
    QVERIFY(xdotool({QStringLiteral("key"), QStringLiteral("Escape")}));
    QTRY_VERIFY(!popup()->isVisible());

    // The mouse comes in (to a button and off it again: still in), then
    // goes out.
    QVERIFY(xclipSet(QStringLiteral("老师")));
    QTRY_VERIFY_WITH_TIMEOUT(popupShows(QStringLiteral("老师")), 5000);
    const QRect r = popup()->frameGeometry();
    for (const QPoint p : {r.center(), popup()->findChild<QWidget *>(QStringLiteral("btPopupCard"))->mapToGlobal(QPoint(4, 4)),
                           r.topLeft() + QPoint(3, 3)}) {
        QVERIFY(xdotool({QStringLiteral("mousemove"), QString::number(p.x()), QString::number(p.y())}));
        QTest::qWait(200);
        QVERIFY(popup()->isVisible());
    }
    QVERIFY(xdotool({QStringLiteral("mousemove"), QString::number(r.right() + 40), QString::number(r.bottom() + 40)}));
    QTRY_VERIFY(!popup()->isVisible());
}

void TestSelectionX11::clipboardAndOff()
{
    // Copied text rather than selected: the selection is then left alone.
    m_form->findChild<QAction *>(QStringLiteral("actLookUpClipboard"))->trigger();
    hidePopup();
    QVERIFY(xclipSet(QStringLiteral("医院")));
    QVERIFY(staysAway());
    QVERIFY(xclipSet(QStringLiteral("医院"), QStringLiteral("clipboard")));
    QTRY_VERIFY_WITH_TIMEOUT(popupShows(QStringLiteral("医院")), 5000);
    QGuiApplication::clipboard()->setText(QStringLiteral("老师"));
    hidePopup();
    QVERIFY(staysAway());

    // Off: nothing shows, and the next start remembers it off; on again,
    // the next start is on, watching the clipboard.
    m_form->findChild<QAction *>(QStringLiteral("actLookUpSelection"))->trigger();
    QVERIFY(xclipSet(QStringLiteral("学生"), QStringLiteral("clipboard")));
    QVERIFY(staysAway());
    m_form->findChild<QAction *>(QStringLiteral("actLookUpSelection"))->trigger();
    m_form.reset();
    m_form = std::make_unique<TForm1>();
    m_form->show();
    QTRY_VERIFY(m_form->findChild<QAction *>(QStringLiteral("actLookUpSelection"))->isChecked());
    QVERIFY(m_form->findChild<QAction *>(QStringLiteral("actLookUpClipboard"))->isChecked());
    QVERIFY(xclipSet(QStringLiteral("朋友"), QStringLiteral("clipboard")));
    QTRY_VERIFY_WITH_TIMEOUT(popupShows(QStringLiteral("朋友")), 5000);
}

QTEST_MAIN(TestSelectionX11)
#include "test_selectionx11.moc"
