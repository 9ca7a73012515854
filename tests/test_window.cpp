// The main window driven offscreen: start-up, layout, navigation, the page
// grid, failed reloads, and the fonts behind every glyph it can show.
#include "bandedstyle.h"
#include "codepage.h"
#include "enlarge.h"
#include "fixtures.h"
#include "fonts.h"
#include "lookup_index.h"
#include "form1.h"
#include "pagegrid.h"
#include "paths.h"
#include "tables.h"

#include <QPushButton>
#include <QRawFont>
#include <QScrollBar>
#include <QtTest>
#include <memory>

namespace {
// Reads a whole file for byte comparisons; a file that cannot be opened yields the marker
// "unreadable" instead of an empty array, so a missing file never passes for an empty one.
QByteArray bytesOf(const QString &file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("unreadable");
}
} // namespace

// Each slot runs against a fresh working folder written by init() and a form built only when the
// slot calls start(), so a slot can change the folder's files before the window reads them.
class TestWindow : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    // Destroying the form after every slot keeps one test's window, and anything it does on close,
    // out of the next.
    void cleanup() { m_form.reset(); }
    void startUp();
    void layout_data();
    void layout();
    void navigation_data();
    void navigation();
    void gridShowsPage();
    void gridClick();
    void gridHighlight_data();
    void gridHighlight();
    void gridKeyboardMove();
    void gridRefillsOnlyOnPageChange();
    void failedReloadChangesNothing_data();
    void failedReloadChangesNothing();
    void readOnlyDataFileLoads();
    void missingTableFolder();
    void closeClosesErrorLog();
    void gbSortRebuildsIndex();
    void memoSavedToItsFile();
    void memoNameFromBadFields_data();
    void memoNameFromBadFields();
    void memoFolderMissingOrReadOnly();
    void indonesianEditStaysInMemory();
    void realGlyphsHaveFonts();
    void tallControlsDrawnInBands_data();
    void tallControlsDrawnInBands();

private:
    void start();
    // Starts on a database that lacks the character of one code.
    void startWithout(const QString &code);
    // Holds the per-test folder; it is declared before m_form, so in the destructor the form goes
    // first, while its folder still exists.
    std::unique_ptr<Workdir> m_dir;
    std::unique_ptr<TForm1> m_form;
    // The synthetic rows built once in initTestCase(); slots copy and alter them but never change
    // this vector.
    std::vector<gbDBrec> m_rows;
};

void TestWindow::initTestCase()
{
    // Runs once, before any form builds its fonts, so every window created later sees the same
    // substitutes.
    installFontSubstitutes();
    m_rows = syntheticRows();
}

void TestWindow::init()
{
    // Clears the global tables left by the previous slot, so values such as gbIdx and gbDatabase
    // come only from this slot's load.
    resetTables();
    m_dir.reset(); // back to the first folder before the next one is entered
    m_dir = std::make_unique<Workdir>();
    m_dir->writeDatabase(m_rows);
    // Two dictionary lines, one for each of the first two characters.
    m_dir->writeDictionary({QStringLiteral("啊 啊 [a1] /ah/"), QStringLiteral("阿 阿 [a1] /prefix/")});
}

void TestWindow::start()
{
    // Building the form is what loads the tables from the current folder, so any file changes must
    // come before this call.
    m_form = std::make_unique<TForm1>();
}

void TestWindow::startWithout(const QString &code)
{
    std::vector<gbDBrec> rows;
    // Drops every row whose code equals the given one. The window then sees one character fewer,
    // and every later position shifts down by one.
    std::copy_if(m_rows.begin(), m_rows.end(), std::back_inserter(rows), [&](const gbDBrec &r) { return r.gbcode != code; });
    m_dir->writeDatabase(rows);
    start();
}

void TestWindow::startUp()
{
    start();
    TForm1 &f = *m_form;
    // Position 1 is B0A1, the first character of page B0.
    QCOMPARE(gbIdx, 1);
    QCOMPARE(f.TntLabel1->text(), QStringLiteral("B0A1"));
    QCOMPARE(f.btGB->text(), QStringLiteral("啊"));
    QCOMPARE(f.TntEdit1->text(), QString::number(dbIdx));
    QCOMPARE(gbDatabase[dbIdx].gbcode, QStringLiteral("B0A1"));
    QCOMPARE(f.lbGBnum->text(), QStringLiteral("1"));
    QCOMPARE(f.lbGBPage->text(), QStringLiteral("GB Page : B0"));
    QCOMPARE(f.StatusMsg->text(), QStringLiteral("This Chinese Char has 1 TO 1 entries"));
    QCOMPARE(int(searchMode), 1);
    QCOMPARE(f.lbCommand->text(), QStringLiteral("Search Mode Pinyin"));
    QCOMPARE(f.edCommand->text(), QString());
    QCOMPARE(f.edCommand->placeholderText(), QStringLiteral("Enter pinyin here"));
    QCOMPARE(f.TntLabel10->text(), QStringLiteral("Tavrel"));
    QCOMPARE(f.findChild<QPushButton *>("Button2")->text(), QStringLiteral("G"));
    QCOMPARE(f.findChild<QPushButton *>("Button30")->text(), QStringLiteral("X"));
    // The start-up values checked from here on are the state the first display leaves behind, not
    // constants of the window.
    QCOMPARE(memoPageSize, 15);
    // B0A0 is the page's filler cell, not a character. Ending on it shows that the grid's code is
    // set by the page fill, before any cell is chosen.
    QCOMPARE(gridCode, QStringLiteral("B0A0"));
    QVERIFY(lastGridPage.isEmpty()); // the next display fills the grid again
    QVERIFY(f.enlargeForm() && !f.enlargeForm()->isVisible());
    QVERIFY(QFile::exists(paths::errorLog));
    QCOMPARE(QFileInfo(paths::errorLog).size(), 0);
}

void TestWindow::layout_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("geometry");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<bool>("visible");
    QTest::addColumn<bool>("enabled");
    // Each row names a child widget. A non-null rectangle is its place on the card at the window's
    // smallest size; a null one skips the geometry check.
    QTest::newRow("btGB") << "btGB" << QRect(176, 336, 137, 121) << QString() << true << true;
    QTest::newRow("btNext") << "btNext" << QRect(360, 352, 73, 24) << "Next" << true << true;
    QTest::newRow("TntButton10") << "TntButton10" << QRect(24, 392, 73, 24) << "Prev GBPage" << true << true;
    QTest::newRow("CharsGrid") << "CharsGrid" << QRect(24, 128, 433, 185) << QString() << true << true;
    QTest::newRow("Myglyph") << "Myglyph" << QRect(236, 40, 162, 44) << QString() << true << true;
    // Beside the card, the layout places the controls (null geometry).
    QTest::newRow("edCommand") << "edCommand" << QRect() << QString() << true << true;
    QTest::newRow("Memo1") << "Memo1" << QRect() << QString() << true << true;
    QTest::newRow("btMemoUp") << "btMemoUp" << QRect() << "UP" << false << true;
    QTest::newRow("TntEdit3") << "TntEdit3" << QRect() << QString() << false << true;
    QTest::newRow("btSaveAll") << "btSaveAll" << QRect() << "Save En Indo" << false << true;
    // The data tools are present but hidden and disabled, with fixed places at the top of the
    // card.
    QTest::newRow("btInitData") << "btInitData" << QRect(0, 0, 113, 33) << "InitData" << false << false;
    QTest::newRow("btGBSort") << "btGBSort" << QRect(448, 0, 113, 33) << "gbSort" << false << false;
    QTest::newRow("btReadCedic") << "btReadCedic" << QRect() << "ReadCedic" << true << false;
    QTest::newRow("btDule") << "btDule" << QRect() << "阿" << true << false;
    QTest::newRow("Button13") << "Button13" << QRect() << "CLR" << true << true;
    QTest::newRow("Button31") << "Button31" << QRect() << "CMD" << true << true;
    QTest::newRow("btGT") << "btGT" << QRect() << "FC>" << true << true;
}

void TestWindow::layout()
{
    QFETCH(QString, name);
    QFETCH(QRect, geometry);
    QFETCH(QString, caption);
    QFETCH(bool, visible);
    QFETCH(bool, enabled);
    start();
    m_form->show();
    QCOMPARE(m_form->windowTitle(), QStringLiteral("Tavrel v.2.35"));
    auto *w = m_form->findChild<QWidget *>(name);
    QVERIFY(w);
    // A null geometry means the layout places the widget, so there is no fixed rectangle to
    // compare.
    if (!geometry.isNull()) {
        // The card's places at the window's least size; beyond it the big
        // glyph grows and what stands beside it moves along.
        m_form->resize(m_form->minimumSizeHint());
        QCoreApplication::processEvents();
        QCOMPARE(w->parentWidget()->objectName(), QStringLiteral("cardPanel"));
        QCOMPARE(w->geometry(), geometry);
    }
    QCOMPARE(w->isVisible(), visible);
    QCOMPARE(w->isEnabled(), enabled);
    // Captions are checked only on push buttons that have an expected caption. Empty-caption rows
    // such as btGB carry a glyph that depends on the data.
    if (auto *b = qobject_cast<QPushButton *>(w); b && !caption.isEmpty())
        QCOMPARE(b->text(), caption);
}

void TestWindow::navigation_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    QTest::addColumn<QString>("code");
    // Positions run from 1 to 6763, and every move wraps modulo that count. For example, Next10
    // from 6760 gives 6770 - 6763 = 7, and Next1000 from 6000 gives 7000 - 6763 = 237.
    QTest::newRow("Next") << "btNext" << 1 << 2 << "B0A2";
    QTest::newRow("Next wraps") << "btNext" << 6763 << 1 << "B0A1";
    QTest::newRow("Prev wraps") << "btPrev" << 1 << 6763 << "F7FE";
    QTest::newRow("Next10") << "TntButton1" << 6760 << 7 << "B0A7";
    QTest::newRow("Next1000 wraps") << "TntButton3" << 6000 << 237 << QString();
    // 500 - 1000 = -500, plus 6763 gives 6263.
    QTest::newRow("Prev1000 wraps") << "TntButton6" << 500 << 6263 << QString();
    // A GB page step moves 94 positions, one full row of trail bytes A1..FE. From position 1
    // (B0A1) it lands on 95 (B1A1).
    QTest::newRow("Next GBPage") << "TntButton2" << 1 << 95 << "B1A1";
    // 6700 + 94 = 6794, which wraps to 6794 - 6763 = 31.
    QTest::newRow("lower Next GBPage") << "TntButton9" << 6700 << 31 << QString();
    // Page D7 holds only the 89 characters D7A1..D7F9. So 3667 + 94 = 3761 runs 5 positions past
    // D8A1, to D8A6: the step counts positions, not codes.
    QTest::newRow("Next GBPage over row D7") << "TntButton2" << 3667 << 3761 << "D8A6";
    // 50 - 94 + 6763 = 6719.
    QTest::newRow("Prev GBPage wraps") << "TntButton5" << 50 << 6719 << QString();
    QTest::newRow("lower Prev GBPage") << "TntButton10" << 95 << 1 << "B0A1";
    QTest::newRow("GB Begin") << "TntButton4" << 4321 << 1 << "B0A1";
}

void TestWindow::navigation()
{
    QFETCH(QString, button);
    QFETCH(int, from);
    QFETCH(int, to);
    QFETCH(QString, code);
    start();
    gbIdx = from;
    // Setting gbIdx alone changes no widget. ShowProps() redraws the card from it before the
    // button is pressed.
    m_form->ShowProps();
    m_form->findChild<QPushButton *>(button)->click();
    QCOMPARE(gbIdx, to);
    QCOMPARE(m_form->lbGBnum->text(), QString::number(to));
    // The card's code label must agree with the sort table at the new position, and the big glyph
    // with the database row that position points to.
    QCOMPARE(m_form->TntLabel1->text(), gbSortTable[to].gbcode);
    QCOMPARE(m_form->btGB->text(), gbDatabase[dbIdx].gbUCGlyph);
    if (!code.isEmpty())
        QCOMPARE(m_form->TntLabel1->text(), code);
    // The glyph box follows the card, selected so that typing replaces it.
    QCOMPARE(m_form->Myglyph->text(), m_form->btGB->text());
    QCOMPARE(m_form->Myglyph->selectedText(), m_form->btGB->text());
}

void TestWindow::gridShowsPage()
{
    start();
    GbPageGrid *g = m_form->CharsGrid;
    // cell(col, row) takes the column first. Row 0 and column 0 are headers: column headers run
    // 0..F, and row headers name the A-row of the trail byte.
    QCOMPARE(g->cell(0, 0), QStringLiteral("蔡"));
    QCOMPARE(g->cell(0, 1), QStringLiteral("A!"));
    QCOMPARE(g->cell(1, 0), QStringLiteral("0!"));
    QCOMPARE(g->cell(16, 0), QStringLiteral("F"));
    // A cell at row r and column c holds trail byte A0 + (r-1)*16 + (c-1). Row 1, column 1 is A0,
    // a filler slot with no character.
    QCOMPARE(g->cell(1, 1), QStringLiteral("〇")); // B0A0
    QCOMPARE(g->cell(2, 1), QStringLiteral("啊"));
    // Row 6, column 16 gives A0 + 5*16 + 15 = FF, the page's last filler.
    QCOMPARE(g->cell(16, 6), QStringLiteral("〇")); // B0FF

    gbIdx = 3667; // D7A1
    m_form->ShowProps();
    QCOMPARE(m_form->lbGBPage->text(), QStringLiteral("GB Page : D7"));
    // D7F9 is trail 0x59 = 89, so row 89/16 + 1 = 6 and column 89%16 + 1 = 10. The five codes
    // after it on page D7 hold no character.
    QCOMPARE(g->cell(10, 6), QStringLiteral("座")); // D7F9
    for (int c = 11; c <= 15; ++c)
        QCOMPARE(g->cell(c, 6), QStringLiteral("〇")); // D7FA..D7FE

    // Code "BOA1", with the letter O, must convert exactly as B0A1 does.
    QCOMPARE(TForm1::gbCodeToUni(QStringLiteral("BOA1")), TForm1::gbCodeToUni(QStringLiteral("B0A1")));
    QCOMPARE(TForm1::gbCodeToUni(QStringLiteral("B0A1")), QStringLiteral("554A"));
    // A1A1 and F8A1 lie outside the character pages and convert to the same value as the filler
    // glyph shown in the grid.
    QCOMPARE(TForm1::gbCodeToUni(QStringLiteral("A1A1")), QStringLiteral("3007"));
    QCOMPARE(TForm1::gbCodeToUni(QStringLiteral("F8A1")), QStringLiteral("3007"));
}

void TestWindow::gridClick()
{
    // Without B0A5 its cell shows the missing-character filler.
    startWithout(QStringLiteral("B0A5"));
    m_form->show();
    GbPageGrid *g = m_form->CharsGrid;
    // Row 1, column 6 is trail A5.
    QCOMPARE(g->cell(6, 1), QStringLiteral("〶"));

    auto click = [g](int col, int row) {
        // Each click lands at the centre of the cell's visual rectangle. item() takes row first,
        // unlike the lambda's (col, row).
        QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, g->visualItemRect(g->item(row, col)).center());
    };
    // Row 2, column 4 is trail 16 + 3 = 19, i.e. B3.
    click(4, 2); // B0B3
    QCOMPARE(gridCode, QStringLiteral("B0B3"));
    QCOMPARE(m_form->TntLabel1->text(), QStringLiteral("B0B3"));
    // B0B3 would be position 19 counting from B0A1. With B0A5 removed it is 18.
    QCOMPARE(gbIdx, 18); // B0A5 takes no position
    click(6, 1); // the missing B0A5 cannot be chosen
    QCOMPARE(gridCode, QStringLiteral("B0B3"));
    QCOMPARE(gbIdx, 18);
    // Clicking the filler leaves the previous cell current; item(2, 4) is row 2, column 4, i.e.
    // B0B3.
    QCOMPARE(g->currentItem(), g->item(2, 4));
    click(1, 1); // filler B0A0
    QCOMPARE(gbIdx, 18);
    click(2, 1); // clicking B0A1 goes back to the first position
    QCOMPARE(gbIdx, 1);
    click(2, 1); // a click on the current cell still counts
    QCOMPARE(gbIdx, 1);
}

// The current character's cell is the grid's current and only selected
// cell after every kind of redraw; filler cells never are.
void TestWindow::gridHighlight_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("code");
    QTest::newRow("Next") << "next" << "B0A2";
    QTest::newRow("glyph search") << "glyph" << "B0B2";
    QTest::newRow("wrap back to the last page") << "prev" << "F7FE";
    QTest::newRow("next page") << "page" << "B1A2";
    QTest::newRow("pinyin choice") << "choose" << "B0A1";
}

void TestWindow::gridHighlight()
{
    QFETCH(QString, action);
    QFETCH(QString, code);
    start();
    m_form->show();
    GbPageGrid *g = m_form->CharsGrid;
    auto click = [g](int col, int row) {
        QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, g->visualItemRect(g->item(row, col)).center());
    };
    // Clicking away and back puts B0A1 in place through the grid's own click path, so every action
    // below starts from a cell the user chose.
    click(3, 1); // B0A2, then back to B0A1
    click(2, 1);
    QCOMPARE(m_form->TntLabel1->text(), QStringLiteral("B0A1"));
    if (action == u"next") {
        m_form->btNext->click();
    } else if (action == u"glyph") {
        // Puts the glyph of the target row in the glyph box; TntButton7 then searches for it.
        m_form->Myglyph->setText(gbDatabase[lastRowWithCode(code)].gbUCGlyph);
        m_form->TntButton7->click();
    } else if (action == u"prev") {
        m_form->btPrev->click();
    } else if (action == u"page") {
        // Next moves to B0A2; the lower page step then adds 94 positions, giving B1A2.
        m_form->btNext->click();
        m_form->TntButton9->click();
    } else {
        m_form->btNext->click();
        // Moving off B0A1 first makes the pinyin choice an actual change. The search text is the
        // pinyin up to its first '-'.
        m_form->edCommand->setText(gbDatabase[lastRowWithCode(code)].py.section(u'-', 0, 0));
        m_form->btRun->click();
        // Finds the memo line that starts with a number and the target glyph. Adding 1 turns the
        // 0-based index into the 1-based choice typed next; a miss gives -1 + 1 = 0, which fails
        // the check below.
        const int n = int(m_form->memoLines().indexOf(QRegularExpression(QStringLiteral("^\\d+ %1 .*").arg(gbDatabase[lastRowWithCode(code)].gbUCGlyph)))) + 1;
        QVERIFY(n > 0);
        m_form->edCommand->setText(QString::number(n));
        m_form->btRun->click();
    }
    QCOMPARE(m_form->TntLabel1->text(), code);
    // For B1A2: trail 2, so row 2/16 + 1 = 1 and column 2%16 + 1 = 3.
    const int trail = code.mid(2).toInt(nullptr, 16) - 0xA0;
    QCOMPARE(g->currentRow(), trail / 16 + 1);
    QCOMPARE(g->currentColumn(), trail % 16 + 1);
    QCOMPARE(g->selectedItems(), QList<QTableWidgetItem *>{g->currentItem()});
    // Filler cells: B0A0 and, on the last page, F7FF.
    QVERIFY(!(g->item(1, 1)->flags() & Qt::ItemIsSelectable));
    QVERIFY(!(g->item(6, 16)->flags() & Qt::ItemIsSelectable));
}

void TestWindow::gridKeyboardMove()
{
    start();
    m_form->show();
    GbPageGrid *g = m_form->CharsGrid;
    g->setFocus();
    // setCurrentCell takes (row, col); a move of the current cell alone must update the card, with
    // no click.
    g->setCurrentCell(1, 2); // B0A1
    QCOMPARE(gbIdx, 1);
    QTest::keyClick(g, Qt::Key_Right);
    QCOMPARE(m_form->TntLabel1->text(), QStringLiteral("B0A2"));
    QTest::keyClick(g, Qt::Key_Down);
    QCOMPARE(m_form->TntLabel1->text(), QStringLiteral("B0B2"));
    QTest::keyClick(g, Qt::Key_Up);
    // The first Up returns to row 1 (B0A2); the second would reach the header row and must leave
    // the current cell where it is.
    QTest::keyClick(g, Qt::Key_Up); // the header row is never entered
    QCOMPARE(g->currentRow(), 1);
    QCOMPARE(m_form->TntLabel1->text(), QStringLiteral("B0A2"));
}

void TestWindow::gridRefillsOnlyOnPageChange()
{
    start();
    m_form->ShowProps(); // fills B0 again after start-up
    GbPageGrid *g = m_form->CharsGrid;
    // A marker written straight into a cell survives only as long as the grid is not refilled.
    g->setCell(3, 3, QStringLiteral("marker"));
    // Next stays on page B0, so the grid must keep the marker.
    m_form->btNextClick();
    QCOMPARE(g->cell(3, 3), QStringLiteral("marker"));
    m_form->TntButton2Click(); // page B1
    QVERIFY(g->cell(3, 3) != QStringLiteral("marker"));
}

// A reload that fails part-way shows what is wrong and leaves the tables,
// the position and the card as they were.
void TestWindow::failedReloadChangesNothing_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("message");
    // Each row names the file to spoil, its bytes (empty means delete it), and how the one error
    // message must begin.
    QTest::newRow("bad number") << paths::gbSort << QByteArray("1:B0A1:2:2\n2:B0A2:1a:1\n")
                                << "table/gbsort.gdx line 2: \"1a\" is not a valid integer";
    // Cutting the last three bytes ends the second record early.
    QTest::newRow("truncated database") << paths::gbData << dataFileBytes({QStringLiteral("h"), QStringLiteral("x")}).chopped(3)
                                        << "table/gbdataenc.txt line 2: Read beyond end of file";
    QTest::newRow("missing index") << paths::gbSort << QByteArray() << "table/gbsort.gdx: cannot open the file";
}

void TestWindow::failedReloadChangesNothing()
{
    QFETCH(QString, file);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, message);
    start();
    // Moves to position 1001 first, so an unchanged position cannot be mistaken for the start-up
    // default.
    m_form->TntButton3Click();
    const int idx = gbIdx, row = dbIdx;
    const QString glyph = m_form->btGB->text(), status = m_form->StatusMsg->text();
    const gbSortRec first = gbSortTable[1];
    const QString header = dbHeaderLine;

    std::vector<gbDBrec> changed = m_rows;
    changed[0].english = QStringLiteral("changed");
    // The database file now holds a different english text for row 1. If that text appears after
    // the failed load, the tables were partly replaced.
    m_dir->writeDatabase(changed);
    if (bytes.isEmpty())
        QFile::remove(m_dir->path(file));
    else
        m_dir->write(file, bytes);
    // Catches message boxes instead of showing them, so the test can count and read them.
    MessageBoxCatcher boxes;
    m_form->btInitDataClick();
    QCOMPARE(boxes.texts.size(), 1);
    // Only the start of the message is fixed; the failure text shows in full if the check fails.
    QVERIFY2(boxes.texts[0].startsWith(message), qPrintable(boxes.texts[0]));
    QCOMPARE(gbIdx, idx);
    QCOMPARE(dbIdx, row);
    QCOMPARE(m_form->btGB->text(), glyph);
    // gbDatabase starts at 1, so row 1 holds m_rows[0].
    QCOMPARE(gbDatabase[1].english, m_rows[0].english);
    QCOMPARE(gbSortTable[1].gbcode, first.gbcode);
    QCOMPARE(gbSortTable[1].posGBDB, first.posGBDB);
    QCOMPARE(dbHeaderLine, header);
    // The status line is expected to change even though the load fails.
    QVERIFY(m_form->StatusMsg->text() != status); // the load said it started
}

void TestWindow::readOnlyDataFileLoads()
{
    // The program only reads its database, so a write-protected copy loads.
    QFile::setPermissions(m_dir->path(paths::gbData), QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther);
    MessageBoxCatcher boxes;
    start();
    QCOMPARE(boxes.texts, QStringList());
    QCOMPARE(m_form->TntLabel1->text(), QStringLiteral("B0A1"));
    // A reload must also read the file without writing to it.
    m_form->btInitDataClick();
    QCOMPARE(boxes.texts, QStringList());
}

void TestWindow::missingTableFolder()
{
    QDir(m_dir->path(QStringLiteral("table"))).removeRecursively();
    // Folders outside the working folder are tried too, so an installed copy of the data would be
    // found and the missing-folder path never reached.
    if (paths::dataFound())
        QSKIP("Tavrel's data is installed on this machine, so it is found");
    MessageBoxCatcher boxes;
    start();
    // One message naming every folder tried, absolute; nothing written.
    QCOMPARE(boxes.texts.size(), 1);
    // The message must name the removed folder as an absolute path, and also every folder the
    // lookup tried.
    QVERIFY2(boxes.texts[0].contains(QDir(m_dir->path(QStringLiteral("table"))).absolutePath()), qPrintable(boxes.texts[0]));
    for (const QString &folder : paths::tableFoldersTried())
        QVERIFY2(QDir::isAbsolutePath(folder) && boxes.texts[0].contains(folder), qPrintable(folder));
    // With no tables found, no error log may be created in the working folder.
    QVERIFY(!QFileInfo::exists(m_dir->path(paths::errorLog)));
    // Empty captions, never the controls' names.
    for (QWidget *w : m_form->findChildren<QWidget *>()) {
        QString text;
        if (auto *l = qobject_cast<QLabel *>(w))
            text = l->text();
        else if (auto *b = qobject_cast<QAbstractButton *>(w))
            text = b->text();
        else if (auto *e = qobject_cast<QLineEdit *>(w))
            text = e->text();
        // A widget whose caption would come from the data must show nothing, rather than its
        // object name or a designer default such as "Button…".
        QVERIFY2(text.isEmpty() || (text != w->objectName() && !text.startsWith(QLatin1String("Button"))), qPrintable(w->objectName()));
    }
    QCOMPARE(m_form->TntLabel1->text(), QString());
    QCOMPARE(m_form->memoLines(), QStringList());
    // Next with no data must not crash; position 1 stays.
    m_form->btNextClick(); // still usable, with no data
    QCOMPARE(gbIdx, 1);
    // Close still runs its save steps, so the status line reaches the final message.
    m_form->close(); // no error log to close: the rest of the shutdown runs
    QCOMPARE(m_form->StatusMsg->text(), QStringLiteral("Saving to Database, Done!"));
}

// Remembers every text the status line paints.
class StatusRecorder : public QObject {
public:
    // The filter is installed on construction; recording stops when this object is destroyed,
    // since Qt removes the filter then.
    explicit StatusRecorder(QLabel *label) : m_label(label) { label->installEventFilter(this); }
    QStringList painted;

private:
    bool eventFilter(QObject *, QEvent *e) override
    {
        // A text is appended only when a paint shows something other than the last recorded text,
        // so repaints of one text count once.
        if (e->type() == QEvent::Paint && (painted.isEmpty() || painted.last() != m_label->text()))
            painted.append(m_label->text());
        // Returning false lets the label paint normally; the filter only observes.
        return false;
    }
    QLabel *m_label;
};

void TestWindow::closeClosesErrorLog()
{
    start();
    m_form->show();
    // Waits until the window is on screen, because an unexposed label gets no paint events and
    // nothing would be recorded.
    QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
    StatusRecorder status(m_form->StatusMsg);
    m_form->close();
    // Both save messages must actually be painted, in this order. The first is padded with 31
    // spaces.
    QCOMPARE(status.painted, (QStringList{QStringLiteral("Saving to Database ...") + QString(31, u' '),
                                          QStringLiteral("Saving to Database, Done!")}));
    QCOMPARE(QFileInfo(paths::errorLog).size(), 0);
    QVERIFY(QFile::remove(paths::errorLog)); // closed: nothing holds it
}

void TestWindow::gbSortRebuildsIndex()
{
    startWithout(QStringLiteral("B0A5"));
    // Keeps the table as read from the file, to compare against the rebuilt one.
    const GbSortTable fromFile = gbSortTable;
    for (int k = 1; k <= kGbChars; ++k)
        gbSortTable[k] = gbSortRec{};
    // A marker in the last slot: with B0A5 removed there are only kGbChars - 1 characters, so a
    // rebuild that fills exactly that many never overwrites it.
    gbSortTable[kGbChars].gbcode = QStringLiteral("kept");
    m_form->btGBSortClick();
    QCOMPARE(m_form->StatusMsg->text(), QStringLiteral("GB Sorting Done!") + QString(20, u' '));
    for (int k = 1; k < kGbChars; ++k) {
        QCOMPARE(gbSortTable[k].gbcode, fromFile[k].gbcode);
        QCOMPARE(gbSortTable[k].posGBDB, fromFile[k].posGBDB);
        // posCedict must equal posGBDB when the cedict table has a code at that position, and 0
        // otherwise.
        const bool filed = !gbCedictTable[gbSortTable[k].posGBDB].gbcode.isEmpty();
        QCOMPARE(gbSortTable[k].posCedict, filed ? gbSortTable[k].posGBDB : 0);
    }
    QCOMPARE(gbSortTable[1].posCedict, gbSortTable[1].posGBDB); // 啊 has a line
    QCOMPARE(gbSortTable[kGbChars].gbcode, QStringLiteral("kept")); // one code fewer
    // Rebuilding a second time must give the same table. The grid lookup then resolves B0B3 to
    // position 18 through it.
    m_form->btGBSortClick(); // the lookups follow the rebuilt table
    // setCurrentCell takes (row, col): row 2, column 4 is B0B3.
    m_form->CharsGrid->setCurrentCell(2, 4); // B0B3
    QCOMPARE(gbIdx, 18);
}

void TestWindow::memoSavedToItsFile()
{
    // A line of characters beyond GB2312 as well: the file's code page
    // keeps them.
    const QString wide = QStringLiteral("啊 啊 [a1] /ah/ 𠀀 한 é");
    m_dir->writeDictionary({wide, QStringLiteral("阿 阿 [a1] /prefix/")});
    start();
    m_form->btSaveMemoClick();
    // The memo file is named from the character's GB code and Unicode value, both read from the
    // database row.
    const QString name = QStringLiteral("chid/gbB0A1uc554AGB.txt");
    QCOMPARE(m_form->StatusMsg->text(), QStringLiteral("Saving Memo, GBB0A1 Done!"));
    // The file holds the memo's lines in the code page's bytes, each ending in CRLF, including the
    // last.
    QCOMPARE(bytesOf(name), codepage::toBytes(wide) + "\r\n");
    QCOMPARE(codepage::toWide(bytesOf(name).chopped(2)), wide);

    // Saving again replaces the file with what the memo now shows.
    m_form->edCommand->setText(QStringLiteral("py1"));
    m_form->btRunClick();
    const QStringList hits = m_form->memoLines();
    QVERIFY(hits.size() > 1);
    m_form->btSaveMemoClick();
    QCOMPARE(bytesOf(name), codepage::toBytes(hits.join(QStringLiteral("\r\n"))) + "\r\n");

    m_form->btNextClick(); // another character, another file
    m_form->btSaveMemoClick();
    QVERIFY(QFile::exists(QStringLiteral("chid/gbB0A2uc963FGB.txt")));
    m_form->btNextClick(); // a character without lines: an empty file
    m_form->btSaveMemoClick();
    // B0A3 has no dictionary line, so its memo is empty and its file has zero bytes.
    QCOMPARE(QFileInfo(QStringLiteral("chid/gbB0A3uc57C3GB.txt")).size(), 0);
    // Exactly three files: saving B0A1 twice overwrote one file rather than adding a second.
    QCOMPARE(QDir(QStringLiteral("chid")).entryList(QDir::Files).size(), 3);
}

// The name comes from the data file; a field that is not four hex digits
// writes nothing, anywhere.
void TestWindow::memoNameFromBadFields_data()
{
    QTest::addColumn<QString>("gbcode");
    QTest::addColumn<QString>("intuni");
    // Each row damages one field of the current database row; every one must be refused before any
    // path is built from it.
    QTest::newRow("parent folder") << "B0A1" << "/../../x";
    QTest::newRow("slash in code") << "B0/1" << "554A";
    QTest::newRow("too long") << "B0A1" << "554A0";
    QTest::newRow("empty") << "" << "554A";
    QTest::newRow("not hex") << "B0A1" << "55G4";
}

void TestWindow::memoNameFromBadFields()
{
    QFETCH(QString, gbcode);
    QFETCH(QString, intuni);
    start();
    const QString status = m_form->StatusMsg->text();
    // The fields are changed only in memory, on the row the card shows; the file on disk stays as
    // written.
    gbDatabase[dbIdx].gbcode = gbcode;
    gbDatabase[dbIdx].intuni = intuni;
    // Every memo name ends in "GB.txt"; one that escaped would stand in the
    // working folder or, at most, its parent.
    const auto filesNow = [this] {
        // Looks for memo names in the parent folder and for every file, hidden ones included,
        // anywhere below the working folder.
        QStringList all = QDir(m_dir->path(QStringLiteral(".."))).entryList({QStringLiteral("*GB.txt")}, QDir::Files);
        QDirIterator it(m_dir->path(QString()), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext())
            all.append(it.next());
        return all;
    };
    const QStringList before = filesNow();
    MessageBoxCatcher boxes;
    m_form->btSaveMemoClick();
    QCOMPARE(boxes.texts.size(), 1);
    QVERIFY2(boxes.texts[0].contains(QStringLiteral("four hex digits")), qPrintable(boxes.texts[0]));
    // The message must name the data file the bad field came from.
    QVERIFY2(boxes.texts[0].contains(paths::gbData), qPrintable(boxes.texts[0]));
    QCOMPARE(m_form->StatusMsg->text(), status);
    // Identical lists before and after show that the refused save wrote no file anywhere that was
    // searched.
    QCOMPARE(filesNow(), before);
}

void TestWindow::memoFolderMissingOrReadOnly()
{
    start();
    const QString name = QStringLiteral("chid/gbB0A1uc554AGB.txt");
    m_form->btSaveMemoClick();
    const QByteArray saved = bytesOf(name);
    // The first save must have produced a readable, non-empty file to compare against later.
    QVERIFY(!saved.isEmpty() && saved != "unreadable");
    const QString status = m_form->StatusMsg->text();

    // A folder that takes no new file: the old memo file stays whole. Root
    // writes there all the same, and then there is nothing to see.
    QFile::setPermissions(QStringLiteral("chid"), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    // Opens a probe file to find out whether the folder really refuses writes; if it does not, the
    // refusal checks are skipped.
    const bool writable = QFile(QStringLiteral("chid/probe")).open(QIODevice::WriteOnly);
    QFile::remove(QStringLiteral("chid/probe"));
    if (!writable) {
        m_form->edCommand->setText(QStringLiteral("py1")); // another memo
        m_form->btRunClick();
        MessageBoxCatcher boxes;
        m_form->btSaveMemoClick();
        QCOMPARE(boxes.texts.size(), 1);
        // The message begins with the memo's path.
        QVERIFY2(boxes.texts[0].startsWith(name + QStringLiteral(": cannot write the memo file")), qPrintable(boxes.texts[0]));
        // The old file must be unchanged byte for byte, so the save did not truncate it.
        QCOMPARE(bytesOf(name), saved);
        QVERIFY(m_form->StatusMsg->text().startsWith(QStringLiteral("Found py")));
    }
    // Restores write permission so the folder can be removed below and the work folder cleaned up.
    QFile::setPermissions(QStringLiteral("chid"), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

    QDir(m_dir->path(QStringLiteral("chid"))).removeRecursively();
    // Redraws the card so the status line holds a known text before the save is tried.
    m_form->ShowProps();
    const QString shown = m_form->StatusMsg->text();
    MessageBoxCatcher boxes;
    m_form->btSaveMemoClick(); // no folder: said, naming it, and the status line stays
    QCOMPARE(boxes.texts, QStringList{QStringLiteral("chid: the memo folder is missing; create it to save memos.")});
    QCOMPARE(m_form->StatusMsg->text(), shown);
    QVERIFY(!QFile::exists(name));
}

void TestWindow::indonesianEditStaysInMemory()
{
    start();
    const int row = dbIdx;
    m_form->TntEdit3->setText(QStringLiteral("seru"));
    QCOMPARE(gbDatabase[row].indonesian, QStringLiteral("seru"));
    m_form->btNextClick();
    m_form->btPrevClick();
    QCOMPARE(m_form->TntEdit3->text(), QStringLiteral("seru"));
    m_form->btInitDataClick(); // a reload brings back the file's text
    QCOMPARE(gbDatabase[row].indonesian, QString());
}

// Every glyph the card can show, over the committed table, has a real glyph
// in a face that the window's fonts resolve to.
void TestWindow::realGlyphsHaveFonts()
{
    // Uses the real tables from the source tree, so the check covers every glyph the program ships
    // with, not the synthetic rows.
    const QString table = QStringLiteral(TAVREL_SOURCE_DIR "/table/");
    for (const QString &name : {paths::gbData, paths::gbSort, paths::cedictGb, paths::cedictUcs}) {
        QFile::remove(m_dir->path(name));
        QVERIFY(QFile::copy(table + QFileInfo(name).fileName(), m_dir->path(name)));
    }
    start();
    // The last row's glyph is a single UTF-16 unit.
    QCOMPARE(gbDatabase[kGbChars].gbUCGlyph.size(), 1);

    auto faces = [](const QWidget *w) {
        std::vector<QRawFont> raw;
        // For each family the widget's font asks for, keeps a raw font only if it resolves to that
        // same family, so the system's fallback to another face counts as a miss.
        for (const QString &family : w->font().families()) {
            QFont f(family);
            f.setPixelSize(w->font().pixelSize());
            const QRawFont r = QRawFont::fromFont(f);
            if (r.isValid() && r.familyName() == family)
                raw.push_back(r);
        }
        return raw;
    };
    const auto glyphFaces = faces(m_form->btGB);
    const auto tradFaces = faces(m_form->btBIG5);
    const auto gridFaces = faces(m_form->CharsGrid);
    QVERIFY(!glyphFaces.empty() && !tradFaces.empty() && !gridFaces.empty());
    auto covered = [](const std::vector<QRawFont> &raw, const QString &s) {
        // Only the first code point is tested. An empty string gives 0.
        const uint ucs = s.toUcs4().value(0);
        return std::any_of(raw.begin(), raw.end(), [ucs](const QRawFont &r) { return r.supportsCharacter(ucs); });
    };
    QStringList missing;
    for (int r = 1; r <= kGbChars; ++r) {
        const gbDBrec &rec = gbDatabase[r];
        // The simplified glyph must be covered both on the big card button and in the grid, since
        // they may use different families.
        if (!covered(glyphFaces, rec.gbUCGlyph) || !covered(gridFaces, rec.gbUCGlyph))
            missing.append(rec.gbUCGlyph);
        // The traditional glyph is checked against the fonts of btBIG5, the widget that shows it.
        if (!covered(tradFaces, rec.equbig5UCglpyh))
            missing.append(rec.equbig5UCglpyh);
    }
    // The failure message lists every uncovered glyph, separated by spaces.
    QVERIFY2(missing.isEmpty(), qPrintable(missing.join(u' ')));
}

// The banded style must give the very pixels of the style it wraps, in
// every state a tall control is drawn in (the style's own clips included).
void TestWindow::tallControlsDrawnInBands_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("value");
    // Scroll bar heights and values put the slider at the top, in the middle and at the end, plus
    // one bar too short for a full track. The button cases use btGB's size, up and down.
    QTest::newRow("scroll bar, slider at the top") << "scrollbar" << QSize(14, 304) << 0;
    QTest::newRow("scroll bar, slider inside") << "scrollbar" << QSize(14, 304) << 37;
    QTest::newRow("scroll bar, slider at the end") << "scrollbar" << QSize(14, 301) << 100;
    QTest::newRow("scroll bar, short") << "scrollbar" << QSize(14, 30) << 5;
    QTest::newRow("button, tall") << "button" << QSize(137, 121) << 0;
    QTest::newRow("button, pressed") << "button" << QSize(137, 121) << 1;
}

void TestWindow::tallControlsDrawnInBands()
{
    QFETCH(QString, kind);
    QFETCH(QSize, size);
    QFETCH(int, value);
    std::unique_ptr<QWidget> widget;
    if (kind == u"scrollbar") {
        auto *bar = new QScrollBar(Qt::Vertical);
        bar->setRange(0, 100);
        bar->setPageStep(20);
        bar->setValue(value);
        widget.reset(bar);
    } else {
        auto *button = new QPushButton(QStringLiteral("字"));
        // A non-zero value draws the button in its pressed state.
        button->setDown(value != 0);
        widget.reset(button);
    }
    widget->resize(size);
    // Renders once with the default style, then again with the banded style.
    const QImage plain = widget->grab().toImage();
    widget->setStyle(bandedStyle());
    const QImage banded = widget->grab().toImage();
    QCOMPARE(banded.size(), plain.size());
    // The images must match pixel for pixel, not just in size.
    QVERIFY(banded == plain);
}

QTEST_MAIN(TestWindow)
#include "test_window.moc"
