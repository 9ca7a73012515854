// Looking up text selected in another program: what a selection gives (the
// words on the real tables, or nothing for Latin text, pages and junk), and
// the pop-up driven offscreen (its buttons, Esc, the mouse leaving, the
// focus left where it was), and the window's switch on a desktop that
// shares no selections (the offscreen platform, like Wayland without
// XWayland).
#include "annotate.h"
#include "errors.h"
#include "fixtures.h"
#include "fonts.h"
#include "form1.h"
#include "pinyinstyle.h"
#include "segtables.h"
#include "selectionlookup.h"
#include "selectionpopup.h"
#include "words.h"

#include <QAction>
#include <QClipboard>
#include <QCursor>
#include <QMenu>
#include <QSystemTrayIcon>
#include <QToolButton>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QtTest>
#include <memory>

// Registers the Outcome enum with Qt's meta-type system so QTest::addColumn and QFETCH can carry
// it as a data column.
Q_DECLARE_METATYPE(SelectionLookup::Outcome)

namespace {

// Directory of the data tables in the source tree, given at build time. It ends in a slash so file
// names can be appended directly.
const QString kTable = QStringLiteral(TAVREL_SOURCE_DIR "/table/");

} // namespace

// QtTest runs each private slot as a test case, in declaration order and after initTestCase. Each
// *_data slot supplies the rows for the slot of the same name.
class TestSelectionLookup : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void lookup_data();
    void lookup();
    void popupShowsWords();
    void popupButtons_data();
    void popupButtons();
    void popupCloses();
    void popupKeepsFocus();
    void noSelectionOnThisDesktop();

private:
    // Runs the full lookup against the tables loaded once in initTestCase, so every test case
    // depends on that setup having succeeded.
    SelectionLookup look(const QString &text) { return lookUpSelection(text, *m_annotator); }

    // Shared because the Annotator is handed the same shared_ptr. m_words is declared before
    // m_annotator, so it is destroyed after the annotator that holds a raw pointer into it.
    std::shared_ptr<SegmentTables> m_tables;
    std::unique_ptr<WordTable> m_words;
    std::unique_ptr<Annotator> m_annotator;
};

void TestSelectionLookup::initTestCase()
{
    installFontSubstitutes();
    // A DataError from any table fails initTestCase, and QtTest then runs none of the other cases,
    // so none of them work on half-loaded tables.
    try {
        m_tables = std::make_shared<SegmentTables>();
        m_tables->words = WordCounts::read(kTable + QStringLiteral("segwords.dat"));
        m_tables->model = SegModel::read(kTable + QStringLiteral("seghmm.txt"));
        m_tables->tsMap = TsMap::read(kTable + QStringLiteral("tsmap.txt"));
        m_words = std::make_unique<WordTable>(WordTable::read(kTable + QStringLiteral("words.dat")));
    } catch (const DataError &e) {
        QFAIL(qPrintable(e.message()));
    }
    // Built last, once every table is filled in. It gets a non-owning pointer to the word table.
    m_annotator = std::make_unique<Annotator>(m_tables, m_words.get());
}

void TestSelectionLookup::lookup_data()
{
    using O = SelectionLookup::Outcome;
    QTest::addColumn<QString>("selected");
    QTest::addColumn<O>("outcome");
    QTest::addColumn<QStringList>("words");    // as looked up, in order
    QTest::addColumn<QString>("firstPinyin");  // of the first word
    QTest::addColumn<QString>("firstMeaning"); // a part of it

    QTest::newRow("word") << "学生" << O::Words << QStringList{"学生"} << "xue2 sheng5" << "student";
    // Surrounding blanks are trimmed, the full stop yields no word, and the words come in the
    // order they appear.
    QTest::newRow("sentence, blanks around") << " \n我是学生。\t" << O::Words << QStringList{"我", "是", "学生"} << "wo3"
                                             << "I";
    // Latin words are skipped, and only the hanzi word is looked up.
    QTest::newRow("Latin first") << "Click 银行 to open" << O::Words << QStringList{"银行"} << "yin2 hang2" << "bank";
    // The traditional spelling is reported under its simplified form.
    QTest::newRow("traditional") << "銀行" << O::Words << QStringList{"银行"} << "yin2 hang2" << "bank";
    // 学生 appears twice but is listed once, in first-appearance order.
    QTest::newRow("each word once") << "学生，学生，老师" << O::Words << QStringList{"学生", "老师"} << "xue2 sheng5"
                                    << "student";
    // A single stray control character does not make the selection junk.
    QTest::newRow("stray control character") << QString::fromUtf8("学生\x01") << O::Words << QStringList{"学生"}
                                             << "xue2 sheng5" << "student";
    // kMaxSelectionChars / 2 copies of a two-character word make exactly kMaxSelectionChars
    // characters, so a selection at the limit is still looked up.
    QTest::newRow("1000 characters") << QStringLiteral("学生").repeated(kMaxSelectionChars / 2) << O::Words
                                     << QStringList{"学生"} << "xue2 sheng5" << "student";
    // 6000 blank characters around a selection at the limit still give Words, so the length limit
    // applies after trimming.
    QTest::newRow("1000 characters in blanks")
        << QStringLiteral(" ").repeated(3000) + QStringLiteral("学生").repeated(kMaxSelectionChars / 2) + QStringLiteral("\n").repeated(3000)
        << O::Words << QStringList{"学生"} << "xue2 sheng5" << "student";

    // Text with no hanzi at all is NoHanzi, not Empty.
    QTest::newRow("Latin") << "Look up selected text" << O::NoHanzi << QStringList() << "" << "";
    // Full-width Latin, the ideographic space, kana and CJK punctuation do not count as hanzi.
    QTest::newRow("full-width and kana") << "ＡＢＣ　ひらがな、。" << O::NoHanzi << QStringList() << "" << "";
    QTest::newRow("hanzi outside GB2312 alone") << "𠮷" << O::NoHanzi << QStringList() << "" << "";
    // Only whitespace gives Empty, which is kept apart from NoHanzi.
    QTest::newRow("blanks") << " \n\t " << O::Empty << QStringList() << "" << "";
    // One character over the limit gives TooLong.
    QTest::newRow("1001 characters") << QStringLiteral("学").repeated(kMaxSelectionChars + 1) << O::TooLong << QStringList()
                                     << "" << "";
    // 262,144 copies of three characters make 786,432 characters, which is TooLong however many
    // blanks are inside.
    QTest::newRow("a megabyte") << QStringLiteral("学生 ").repeated(1 << 18) << O::TooLong << QStringList() << "" << "";
    // 1,048,576 Latin letters give TooLong rather than NoHanzi, so length is judged before
    // content.
    QTest::newRow("a megabyte on one line") << QStringLiteral("x").repeated(1 << 20) << O::TooLong << QStringList() << ""
                                            << "";
    // Because 37 is odd, (i * 37) & 0xff steps through all 256 byte values, including NUL and
    // control bytes. 600 bytes covers every value at least twice.
    QByteArray junk;
    for (int i = 0; i < 600; ++i)
        junk += char((i * 37) & 0xff);
    // The junk stays Junk even though a real word follows it.
    QTest::newRow("binary junk") << QString::fromUtf8(junk) + QStringLiteral("学生") << O::Junk << QStringList() << ""
                                 << "";
    // Forty NULs after a word make it Junk, whereas the single control character in the row above
    // did not.
    QTest::newRow("NULs") << QStringLiteral("学生") + QString(40, QChar(0)) << O::Junk << QStringList() << "" << "";
}

void TestSelectionLookup::lookup()
{
    QFETCH(QString, selected);
    QFETCH(SelectionLookup::Outcome, outcome);
    QFETCH(QStringList, words);
    QFETCH(QString, firstPinyin);
    QFETCH(QString, firstMeaning);

    // Screening without the tables takes any hanzi for one they know.
    QCOMPARE(screenSelection(selected), outcome == SelectionLookup::Outcome::NoHanzi && selected.contains(QStringLiteral("𠮷"))
                                            ? SelectionLookup::Outcome::Words : outcome);
    // The full lookup, with tables, is checked after the table-free screening above.
    const SelectionLookup result = look(selected);
    QCOMPARE(result.outcome, outcome);
    // Only simplified forms are compared, which is why the traditional row expects 银行.
    QStringList got;
    for (const SelectionWord &w : result.words)
        got << w.simplified;
    QCOMPARE(got, words);
    // Rows without words stop here: the pinyin, meaning and text checks apply only to the Words
    // outcome.
    if (words.isEmpty())
        return;
    QCOMPARE(result.words[0].annotation.pinyin, firstPinyin);
    // The check is "contains" because the English field can hold several senses. On failure the
    // whole field is printed.
    QVERIFY2(result.words[0].annotation.english.contains(firstMeaning), qPrintable(result.words[0].annotation.english));
    // The looked-up text is stored trimmed. For example, " \n我是学生。\t" must keep no leading or
    // trailing blanks.
    QVERIFY(!result.text.isEmpty() && result.text == result.text.trimmed());
}

void TestSelectionLookup::popupShowsWords()
{
    SelectionPopup popup;
    // The available geometry leaves out panels, so the pop-up must fit inside the usable area.
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    // Near the mouse, and on the screen however close to its corner.
    for (const QPoint near : {QPoint(100, 100), screen.bottomRight()}) {
        // The second pass anchors at the screen's bottom-right corner, where the pop-up has to be
        // pulled back onto the screen yet stay within 400 pixels of the anchor.
        popup.showLookup(look(QStringLiteral("我们去银行。他是学生")), near);
        QVERIFY(popup.isVisible());
        QVERIFY2(screen.contains(popup.frameGeometry()), qPrintable(QStringLiteral("%1,%2 %3x%4")
            .arg(popup.x()).arg(popup.y()).arg(popup.width()).arg(popup.height())));
        QVERIFY((popup.frameGeometry().center() - near).manhattanLength() < 400);
    }
    // After the loop this reflects the last showLookup, whose first word is 我们.
    QCOMPARE(popup.word(), QStringLiteral("我们"));
    const QString head = popup.findChild<QLabel *>(QStringLiteral("popupWord"))->text();
    QVERIFY(head.contains(QStringLiteral("我们")) && head.contains(QStringLiteral("wo3")));
    // The headline's markup must carry the colour name of the third tone, the tone of wo3.
    QVERIFY(head.contains(toneColour(u'3').name())); // wo3 in the third tone's colour
    QVERIFY(popup.findChild<QLabel *>(QStringLiteral("popupMeaning"))->text().contains(QStringLiteral("we")));
    const QString others = popup.findChild<QLabel *>(QStringLiteral("popupOthers"))->text();
    // The other words are listed without repeating the headline word.
    QVERIFY(others.contains(QStringLiteral("银行")) && others.contains(QStringLiteral("学生")) &&
            !others.contains(QStringLiteral("我们")));

    // A long selection lists a few words and says how many more.
    QString many;
    // Twelve words give one headline and eleven others. With "and 3 more" expected, the label
    // lists eight of them.
    for (const char *w : {"春天", "夏天", "秋天", "冬天", "学生", "老师", "朋友", "银行", "医院", "学校", "图书馆", "电话"})
        many += QString::fromUtf8(w) + QStringLiteral("，");
    popup.showLookup(look(many), QPoint(50, 50));
    QVERIFY(popup.findChild<QLabel *>(QStringLiteral("popupOthers"))->text().contains(QStringLiteral("and 3 more")));
}

void TestSelectionLookup::popupButtons_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QByteArray>("signal");
    QTest::addColumn<QString>("argument");
    QTest::addColumn<bool>("staysOpen");
    // SIGNAL() yields the signature string that QSignalSpy's const char* constructor expects.
    QTest::newRow("card") << "btPopupCard" << QByteArray(SIGNAL(cardRequested(QString))) << "银行" << false;
    QTest::newRow("reader") << "btPopupReader" << QByteArray(SIGNAL(readerRequested(QString))) << "去银行 bank" << false;
    // Study and speak leave the pop-up open, while card and reader close it.
    QTest::newRow("add to study") << "btPopupStudy" << QByteArray(SIGNAL(addToStudyRequested(QString))) << "银行" << true;
    // Speak is handed the pinyin, not the characters.
    QTest::newRow("speak") << "btPopupSpeak" << QByteArray(SIGNAL(speakRequested(QString))) << "yin2 hang2" << true;
}

void TestSelectionLookup::popupButtons()
{
    QFETCH(QString, button);
    QFETCH(QByteArray, signal);
    QFETCH(QString, argument);
    QFETCH(bool, staysOpen);
    SelectionPopup popup;
    // Blanks around the text and a trailing Latin word. The first word is 银行.
    popup.showLookup(look(QStringLiteral(" 银行去银行 bank ")), QPoint(200, 200));
    QSignalSpy spy(&popup, signal.constData());
    auto *b = popup.findChild<QPushButton *>(button);
    QVERIFY(b && b->isEnabled());
    // Buttons that take no focus cannot pull the keyboard away from the program the user was in.
    QCOMPARE(b->focusPolicy(), Qt::NoFocus);
    QTest::mouseClick(b, Qt::LeftButton);
    QCOMPARE(spy.count(), 1);
    // The reader row expects the whole trimmed selection, "银行去银行 bank". The card and study rows
    // get only the first word.
    QCOMPARE(spy[0][0].toString(), argument == QStringLiteral("去银行 bank") ? QStringLiteral("银行去银行 bank") : argument);
    QCOMPARE(popup.isVisible(), staysOpen);
}

void TestSelectionLookup::popupCloses()
{
    SelectionPopup popup;
    popup.showLookup(look(QStringLiteral("学生")), QPoint(200, 200));
    // Esc alone hides the pop-up.
    QTest::keyClick(&popup, Qt::Key_Escape);
    QVERIFY(!popup.isVisible());

    // In, then out: gone. A tooltip over a button is not leaving.
    popup.showLookup(look(QStringLiteral("学生")), QPoint(200, 200));
    // The cursor is placed inside first, so the Leave that follows finds it still over the pop-up,
    // as when a tooltip takes the pointer.
    QCursor::setPos(popup.geometry().center());
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(popup.geometry().center()));
    QApplication::sendEvent(&popup, &enter);
    // A Leave while the cursor is still within the pop-up's geometry must not hide it.
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&popup, &leave);
    QVERIFY(popup.isVisible());
    // Now the cursor is 30 pixels beyond the corner, and the same Leave event hides the pop-up.
    QCursor::setPos(popup.geometry().bottomRight() + QPoint(30, 30));
    QApplication::sendEvent(&popup, &leave);
    QVERIFY(!popup.isVisible());

    // The mouse going well away without coming in.
    QCursor::setPos(QPoint(200, 200));
    popup.showLookup(look(QStringLiteral("学生")), QPoint(200, 200));
    // Staying near for 400 ms does not close the pop-up.
    QTest::qWait(400);
    QVERIFY(popup.isVisible());
    QCursor::setPos(popup.geometry().bottomRight() + QPoint(400, 400));
    // Moving 400 pixels away must hide the pop-up with no Leave event sent. QTRY_VERIFY retries
    // until its default timeout.
    QTRY_VERIFY(!popup.isVisible());
}

void TestSelectionLookup::popupKeepsFocus()
{
    // Stands in as the focused field of the program the user was in.
    QLineEdit other;
    other.setObjectName(QStringLiteral("otherProgram"));
    other.show();
    other.activateWindow();
    other.setFocus();
    // The field is confirmed active before the pop-up shows, so the focus checks below mean
    // something.
    QVERIFY(QTest::qWaitForWindowActive(&other));
    SelectionPopup popup;
    popup.showLookup(look(QStringLiteral("学生")), QPoint(200, 200));
    QVERIFY(QTest::qWaitForWindowExposed(&popup));
    // A short wait lets any activation caused by showing be processed before focus is checked.
    QTest::qWait(50);
    QCOMPARE(QApplication::activeWindow(), &other);
    QCOMPARE(QApplication::focusWidget(), &other);
    // Both the window flag and the attribute are required.
    QVERIFY(popup.windowFlags().testFlag(Qt::WindowDoesNotAcceptFocus));
    QVERIFY(popup.testAttribute(Qt::WA_ShowWithoutActivating));
    // Speak leaves the pop-up open, so focus is checked with the pop-up still up after a click.
    QTest::mouseClick(popup.findChild<QPushButton *>(QStringLiteral("btPopupSpeak")), Qt::LeftButton);
    QCOMPARE(QApplication::focusWidget(), &other);
}

void TestSelectionLookup::noSelectionOnThisDesktop()
{
    // Holds on the offscreen platform. Where a selection is shared, this test's expectations do
    // not apply.
    QVERIFY(!QGuiApplication::clipboard()->supportsSelection());
    Workdir dir;
    resetTables();
    dir.writeDatabase(syntheticRows());
    dir.writeDictionary({QStringLiteral("学 學 [xue2] /to learn/")});
    TForm1 form;
    form.show();
    // The menu says why selected text cannot be had, and copied text is
    // what is looked up.
    auto *menu = form.findChild<QMenu *>(QStringLiteral("lookupMenu"));
    QVERIFY(menu);
    // The menu is shown so that the state checked is the state the user would see.
    menu->popup(QPoint(10, 10));
    // The primary-selection action is disabled, and its text gives the reason.
    QVERIFY(!form.findChild<QAction *>(QStringLiteral("actLookUpPrimary"))->isEnabled());
    QVERIFY2(form.findChild<QAction *>(QStringLiteral("actLookUpPrimary"))->text().contains(QStringLiteral("does not share selections")),
             qPrintable(form.findChild<QAction *>(QStringLiteral("actLookUpPrimary"))->text()));
    // The clipboard is the source already chosen, since it is the only one available.
    QVERIFY(form.findChild<QAction *>(QStringLiteral("actLookUpClipboard"))->isChecked());
    menu->hide();
    // A click on the tool button turns the lookup switch on.
    QTest::mouseClick(form.findChild<QToolButton *>(QStringLiteral("btLookUp")), Qt::LeftButton, {}, QPoint(8, 8));
    QVERIFY(form.findChild<QAction *>(QStringLiteral("actLookUpSelection"))->isChecked());
    // A tray icon where the desktop has a tray.
    QCOMPARE(QSystemTrayIcon::isSystemTrayAvailable(), bool(form.findChild<QSystemTrayIcon *>()));
}

// QTEST_MAIN supplies main(). The moc include is needed because the Q_OBJECT class is defined in
// this .cpp.
QTEST_MAIN(TestSelectionLookup)
#include "test_selectionlookup.moc"
