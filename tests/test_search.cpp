// The command line, the pinyin, wubi and four-corner searches, the choose
// step, the glyph search and the keypad, driven through the main window.
#include "fixtures.h"
#include "form1.h"
#include "frequency.h" // paths::frequency
#include "memoview.h"
#include "paths.h"
#include "resultline.h"
#include "tables.h"

#include <QtTest>
#include <algorithm>
#include <memory>

namespace {

// Readings, wubi codes and four-corner codes of the fixture, by database
// row (Unicode order), as the loader holds them in memory.
struct Fields {
    const char *py;
    const char *wubi;
    const char *fourcorner;
};
const Fields kFields[] = {
    {"ma1", "ggll", "1234"},           // 1
    {"mo2-ma4", "ggl", "1294"},        // 2
    {"man2-ma1", "abcd-ggll", "1034"}, // 3: matches only on later items
    {"mai4", "ggla", "5234"},          // 4
    {"ma1-mo2", "tt", "12345"},        // 5: longer four-corner code
    {"ni3", "yy", "12"},               // 6: shorter four-corner code
    {"ma3", "qqqq", "8888"},           // 7
    {"Lao3-nao2", "kkkk", "8888"},     // 8
};
constexpr int kRows = int(std::size(kFields));

std::vector<gbDBrec> fixtureRows()
{
    std::vector<gbDBrec> rows = syntheticRows(kRows);
    for (int i = 0; i < kRows; ++i) {
        rows[size_t(i)].py = QString::fromLatin1(kFields[i].py);
        rows[size_t(i)].wubi = QString::fromLatin1(kFields[i].wubi);
        rows[size_t(i)].fourcorner = QString::fromLatin1(kFields[i].fourcorner);
    }
    rows[6].equbig5UCglpyh = QStringLiteral("龍"); // row 7's traditional form
    return rows;
}


} // namespace

class TestSearch : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void searchLists_data();
    void searchLists();
    void pinyinSession();
    void wubiSessionFromKeypad();
    void fourCornerSession();
    void choose_data();
    void choose();
    void choiceAfterRedraw_data();
    void choiceAfterRedraw();
    void chooseByLine_data();
    void chooseByLine();
    void backToList();
    void nothingFound_data();
    void nothingFound();
    void modeWords_data();
    void modeWords();
    void promptGuard_data();
    void promptGuard();
    void clickIntoCommandLine_data();
    void clickIntoCommandLine();
    void keypadTypes_data();
    void keypadTypes();
    void loaderWords();
    void glyphSearch_data();
    void glyphSearch();
    void wordLinesFirst();
    void commonestFirstOnRealData_data();
    void commonestFirstOnRealData();

private:
    // Puts text into the command line and clicks Run.
    void run(const QString &text);
    bool press(const QStringList &captions);
    void enterMode(int mode);
    QString glyph(int row) const { return m_rows[size_t(row - 1)].gbUCGlyph; }
    int rowAt(int gbPos) const;
    int gbPos(int row) const;
    QString card() const;
    QString cardOf(int row) const;
    QString state() const;
    static QString searchState(const QString &kind);
    QList<int> ordered(const QList<int> &rows) const;
    QString listing(const QList<int> &rows) const;
    QString alert() const;
    QStringList dictionary(const QString &meaning) const;
    // A point inside a line of the memo.
    QPoint memoLine(int line) const;

    std::vector<gbDBrec> m_rows;
    std::unique_ptr<Workdir> m_dir;
    std::unique_ptr<MessageBoxCatcher> m_boxes;
    std::unique_ptr<TForm1> m_form;
};

void TestSearch::init()
{
    m_rows = fixtureRows();
    m_dir = std::make_unique<Workdir>();
    m_dir->writeDatabase(m_rows);
    m_dir->writeDictionary(dictionary(QStringLiteral("old")));
    m_boxes = std::make_unique<MessageBoxCatcher>();
    resetTables();
    m_form = std::make_unique<TForm1>();
    m_form->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
    QCOMPARE(m_boxes->texts, QStringList());
    QCOMPARE(card(), cardOf(rowAt(1)));
}

void TestSearch::cleanup()
{
    m_form.reset();
    m_boxes.reset();
    m_dir.reset();
}

// Three lines filed under each of the first three characters in GB order,
// so that every card they show fills the memo's list.
QStringList TestSearch::dictionary(const QString &meaning) const
{
    QStringList lines;
    for (int p = 1; p <= 3; ++p) {
        const QString g = glyph(rowAt(p));
        lines << QStringLiteral("%1 %1 [x1] /%2 one/").arg(g, meaning)
              << QStringLiteral("%1%1 %1%1 [x1 x1] /%2 two/").arg(g, meaning)
              << QStringLiteral("%1 %1 [x2] /%2 three/").arg(g, meaning);
    }
    return lines;
}

void TestSearch::run(const QString &text)
{
    m_form->edCommand->setText(text);
    m_form->btRun->click();
}

bool TestSearch::press(const QStringList &captions)
{
    for (const QString &caption : captions) {
        const auto it = std::find_if(m_form->keypad.begin(), m_form->keypad.end(),
                                     [&](QPushButton *b) { return b->text() == caption; });
        if (it == m_form->keypad.end())
            return false;
        (*it)->click();
    }
    return true;
}

// Reaches a mode the way a user does.
void TestSearch::enterMode(int mode)
{
    switch (mode) {
    case 0: run(QStringLiteral("command")); break;
    case 1: run(QStringLiteral("pinyin")); break;
    case 2: run(QStringLiteral("wubi")); break;
    case 3: run(QStringLiteral("fourc")); break;
    case 11: run(QStringLiteral("pinyin")); run(QStringLiteral("ma")); break;
    case 22: run(QStringLiteral("wubi")); run(QStringLiteral("gg")); break;
    case 33: run(QStringLiteral("fourc")); run(QStringLiteral("12")); break;
    }
}

int TestSearch::rowAt(int pos) const
{
    QStringList codes;
    for (const gbDBrec &r : m_rows)
        codes << r.gbcode;
    codes.sort();
    for (int row = 1; row <= kRows; ++row)
        if (m_rows[size_t(row - 1)].gbcode == codes[pos - 1])
            return row;
    return 0;
}

int TestSearch::gbPos(int row) const
{
    for (int p = 1; p <= kRows; ++p)
        if (rowAt(p) == row)
            return p;
    return 0;
}

// The character on show: glyph, database row, GB order number.
QString TestSearch::card() const
{
    return QStringLiteral("%1|%2|%3").arg(m_form->btGB->text(), m_form->TntEdit1->text(), m_form->lbGBnum->text());
}

QString TestSearch::cardOf(int row) const
{
    return QStringLiteral("%1|%2|%3").arg(glyph(row)).arg(row).arg(gbPos(row));
}

// The command line: mode, label, text.
QString TestSearch::state() const
{
    return QStringLiteral("%1|%2|%3").arg(searchMode).arg(m_form->lbCommand->text(), m_form->edCommand->text());
}

QString TestSearch::searchState(const QString &kind)
{
    if (kind == u"pinyin")
        return QStringLiteral("1|Search Mode Pinyin|");
    if (kind == u"wubi")
        return QStringLiteral("2|Search Mode Wubi|");
    if (kind == u"fourc")
        return QStringLiteral("3|Search Mode FourCorner|");
    return QStringLiteral("0|Command|");
}

// Hits as listed: shorter wubi codes first ("tt" and "yy" before the rest),
// then the characters with dictionary lines (the first three in GB order),
// each group in row order.
QList<int> TestSearch::ordered(const QList<int> &rows) const
{
    auto key = [this](int row) {
        qsizetype shortest = 5;
        for (const QString &code : m_rows[size_t(row - 1)].wubi.split(u'-'))
            shortest = std::min(shortest, code.size());
        return std::pair(shortest, gbPos(row) <= 3 ? 0 : 1);
    };
    QList<int> out = rows;
    std::stable_sort(out.begin(), out.end(), [&](int a, int b) { return key(a) < key(b); });
    return out;
}

QString TestSearch::listing(const QList<int> &rows) const
{
    QStringList lines;
    for (int k = 1; k <= rows.size(); ++k) {
        const gbDBrec &r = m_rows[size_t(rows[k - 1] - 1)];
        lines << QStringLiteral("%1 %2 %3 %4").arg(k).arg(r.gbUCGlyph, r.py.section(u'-', 0, 0), r.english);
    }
    return lines.join(u'\n');
}

// The status line when it is highlighted, else "".
QString TestSearch::alert() const
{
    return m_form->StatusMsg->property("alert").toBool() ? m_form->StatusMsg->text() : QString();
}

// Mode word, typed text, the rows found in row order.
void TestSearch::searchLists_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QList<int>>("rows");
    // A reading is the syllable plus one tone, or the syllable itself, in any
    // place of the field; letters compare without case.
    QTest::newRow("py ma: every reading") << "pinyin" << "ma" << QList<int>{1, 2, 3, 5, 7};
    QTest::newRow("py ma1: first reading too") << "pinyin" << "ma1" << QList<int>{1, 3, 5};
    QTest::newRow("py m: one letter short") << "pinyin" << "m" << QList<int>{};
    QTest::newRow("py MA: case-insensitive") << "pinyin" << "MA" << QList<int>{1, 2, 3, 5, 7};
    QTest::newRow("py mai") << "pinyin" << "mai" << QList<int>{4};
    QTest::newRow("py lao: capital in field") << "pinyin" << "lao" << QList<int>{8};
    QTest::newRow("py mo, blanks trimmed") << "pinyin" << " mo " << QList<int>{2, 5};
    QTest::newRow("py a: not inside a reading") << "pinyin" << "a" << QList<int>{};
    // Wubi: the letters begin one of the codes.
    QTest::newRow("wubi ggll: later code") << "wubi" << "ggll" << QList<int>{1, 3};
    QTest::newRow("wubi GgL: lower-cased") << "wubi" << " GgL " << QList<int>{1, 2, 3, 4};
    QTest::newRow("wubi ab") << "wubi" << "ab" << QList<int>{3};
    QTest::newRow("wubi ll: not a prefix") << "wubi" << "ll" << QList<int>{};
    // Four-corner: digits fixed, anything else a wildcard, padded to four.
    QTest::newRow("fc 1") << "fourc" << "1" << QList<int>{1, 2, 3, 5, 6};
    QTest::newRow("fc 12: short code matches") << "fourc" << " 12 " << QList<int>{1, 2, 5, 6};
    QTest::newRow("fc 12x4") << "fourc" << "12x4" << QList<int>{1, 2, 5};
    QTest::newRow("fc 1*3*") << "fourc" << "1*3*" << QList<int>{1, 3, 5};
    QTest::newRow("fc 1X3X") << "fourc" << "1X3X" << QList<int>{1, 3, 5};
    QTest::newRow("fc 12345 cut to four") << "fourc" << "12345" << QList<int>{1, 5};
    QTest::newRow("fc abcd") << "fourc" << "abcd" << QList<int>{};
    QTest::newRow("fc xxxx") << "fourc" << "xxxx" << QList<int>{};
}

void TestSearch::searchLists()
{
    QFETCH(QString, kind);
    QFETCH(QString, typed);
    QFETCH(QList<int>, rows);
    run(kind);
    m_form->btNext->click(); // a card whose lines fill the memo
    const QString before = m_form->Memo1->toPlainText();
    run(typed);
    const int n = int(rows.size());
    const QList<int> listed = ordered(rows);
    if (n == 0) {
        // Says so, stays in its search mode, and the memo keeps its lines.
        QCOMPARE(m_form->Memo1->toPlainText(), before);
        QCOMPARE(alert(), QStringLiteral("Not found: «%1»").arg(typed.trimmed()));
        QCOMPARE(state(), searchState(kind).chopped(1) + QStringLiteral(": nothing found for «%1»|").arg(typed.trimmed()));
        return;
    }
    QCOMPARE(foundCount, n);
    QCOMPARE(m_form->Memo1->toPlainText(), listing(listed));
    QCOMPARE(m_form->Memo1->font().pointSize(), 18);
    {
        const QString prefix = kind == u"pinyin" ? QStringLiteral("Found py ")
                               : kind == u"wubi" ? QStringLiteral("Found wubi ")
                                                 : QStringLiteral("Found fourcorner ");
        QCOMPARE(m_form->StatusMsg->text(), prefix + QString::number(n));
        QCOMPARE(alert(), QString());
        const QString what = kind == u"fourc" ? QStringLiteral("FourCorner") : kind;
        const int choose = kind == u"pinyin" ? 11 : kind == u"wubi" ? 22 : 33;
        QCOMPARE(state(), QStringLiteral("%1|Choose 1-%2, or type %3 to search again|").arg(choose).arg(n).arg(what));
    }
    // The result lists in listed order: the memo's list for pinyin and wubi,
    // fcIndex for four-corner.
    for (int k = 1; k <= n + 1; ++k) {
        const QString want = k <= n ? glyph(listed[k - 1]) : QString();
        if (kind == u"fourc") {
            QCOMPARE(fcIndex[k].entryWS, want);
            QCOMPARE(fcIndex[k].fourcorner, k <= n ? m_rows[size_t(listed[k - 1] - 1)].fourcorner : QString());
        } else {
            QCOMPARE(entryListWS[k], want);
        }
    }
    QCOMPARE(m_boxes->texts, QStringList());
}

void TestSearch::pinyinSession()
{
    QCOMPARE(state(), searchState("pinyin"));
    QCOMPARE(m_form->edCommand->placeholderText(), QStringLiteral("Enter pinyin here"));
    const QString memo = m_form->Memo1->toPlainText();
    QVERIFY(!memo.isEmpty()); // the first card's lines

    // Run on the empty line changes nothing.
    const QString status = m_form->StatusMsg->text();
    m_form->btRun->click();
    QCOMPARE(m_form->Memo1->toPlainText(), memo);
    QCOMPARE(m_form->StatusMsg->text(), status);
    QCOMPARE(state(), searchState("pinyin"));

    // Typing goes straight in: the prompt is no text.
    m_form->edCommand->setFocus();
    QTest::keyClicks(m_form->edCommand, QStringLiteral("ma"));
    QCOMPARE(m_form->edCommand->text(), QStringLiteral("ma"));
    m_form->btRun->click();
    const QList<int> ma = ordered({1, 2, 3, 5, 7});
    QCOMPARE(m_form->Memo1->toPlainText(), listing(ma));

    run(QStringLiteral("3"));
    QCOMPARE(card(), cardOf(ma[2]));
    QCOMPARE(state(), searchState("pinyin"));
    QCOMPARE(m_form->Memo1->font().pointSize(), 12);

    // A text that is no number searches again from the choose step.
    run(QStringLiteral("ma"));
    run(QStringLiteral("mai"));
    QCOMPARE(state(), QStringLiteral("11|Choose 1-1, or type pinyin to search again|"));
    QCOMPARE(m_form->Memo1->toPlainText(), listing({4}));

    // In choose mode the keypad types capitals; they still find.
    QVERIFY(press({"M", "A"}));
    QCOMPARE(m_form->edCommand->text(), QStringLiteral("MA"));
    m_form->btRun->click();
    QCOMPARE(m_form->StatusMsg->text(), QStringLiteral("Found py 5"));
    QCOMPARE(state(), QStringLiteral("11|Choose 1-5, or type pinyin to search again|"));

    QVERIFY(press({"5"}));
    QTest::keyClick(m_form->edCommand, Qt::Key_Return);
    QCOMPARE(card(), cardOf(ma[4]));
    QCOMPARE(state(), searchState("pinyin"));

    // Tone marks count as tone numbers.
    run(QStringLiteral("mā"));
    QCOMPARE(m_form->Memo1->toPlainText(), listing(ordered({1, 3, 5})));
    QCOMPARE(m_boxes->texts, QStringList());
}

void TestSearch::wubiSessionFromKeypad()
{
    m_form->edCommand->setText(QStringLiteral("wubi"));
    QTest::keyClick(m_form->edCommand, Qt::Key_Return);
    QCOMPARE(state(), searchState("wubi"));

    QVERIFY(press({"G", "G", "L", "L"}));
    QCOMPARE(m_form->edCommand->text(), QStringLiteral("GGLL"));
    QTest::keyClick(m_form->edCommand, Qt::Key_Return);
    QCOMPARE(m_form->StatusMsg->text(), QStringLiteral("Found wubi 2"));
    const QList<int> hits = ordered({1, 3});
    QCOMPARE(m_form->Memo1->toPlainText(), listing(hits));
    QCOMPARE(state(), QStringLiteral("22|Choose 1-2, or type wubi to search again|"));

    // Letters in choose mode search again, as in every mode.
    QVERIFY(press({"G", "G", "L", "A"}));
    m_form->btRun->click();
    QCOMPARE(m_form->Memo1->toPlainText(), listing({4}));
    QCOMPARE(state(), QStringLiteral("22|Choose 1-1, or type wubi to search again|"));

    run(QStringLiteral("ggll"));
    QVERIFY(press({"2"}));
    m_form->btRun->click();
    QCOMPARE(card(), cardOf(hits[1]));
    QCOMPARE(state(), searchState("wubi"));
    QCOMPARE(m_boxes->texts, QStringList());
}

void TestSearch::fourCornerSession()
{
    QVERIFY(press({"FC>"}));
    QCOMPARE(state(), searchState("fourc"));
    QCOMPARE(m_form->lbCommand->text(), QStringLiteral("Search Mode FourCorner"));
    QCOMPARE(m_form->Memo1->toPlainText(), QString());

    QVERIFY(press({"1", "*", "3", "*"}));
    QCOMPARE(m_form->edCommand->text(), QStringLiteral("1*3*"));
    m_form->btRun->click();
    QCOMPARE(m_form->Memo1->toPlainText(), listing(ordered({1, 3, 5})));
    QCOMPARE(state(), QStringLiteral("33|Choose 1-3, or type FourCorner to search again|"));

    // Anything but a number searches again; four characters are always a code.
    run(QStringLiteral("12x"));
    QCOMPARE(m_form->Memo1->toPlainText(), listing(ordered({1, 2, 5, 6})));
    run(QStringLiteral("1234"));
    QCOMPARE(m_form->Memo1->toPlainText(), listing(ordered({1, 5})));
    run(QStringLiteral("12x4"));
    const QList<int> hits = ordered({1, 2, 5});
    QCOMPARE(m_form->Memo1->toPlainText(), listing(hits));
    QCOMPARE(state(), QStringLiteral("33|Choose 1-3, or type FourCorner to search again|"));
    QCOMPARE(fcIndex[2].entryWS, glyph(hits[1]));

    run(QStringLiteral("3"));
    QCOMPARE(card(), cardOf(hits[2]));
    QCOMPARE(state(), searchState("fourc"));
    QCOMPARE(m_boxes->texts, QStringList());
}

// Search, choice, and what follows: the n-th line of the list is shown (n),
// the card stays and the search mode returns (-1), or the card and the list
// stay, the choose step too, and the status line says the choice was not
// found (0).
void TestSearch::choose_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("search");
    QTest::addColumn<QList<int>>("hits");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("shown");
    QTest::newRow("py 3") << "pinyin" << "ma" << QList<int>{1, 2, 3, 5, 7} << "3" << 3;
    QTest::newRow("py blanks") << "pinyin" << "ma" << QList<int>{1, 2, 3, 5, 7} << " 2 " << 2;
    QTest::newRow("py 0 returns") << "pinyin" << "ma" << QList<int>{1, 2, 3, 5, 7} << "0" << -1;
    QTest::newRow("py beyond results") << "pinyin" << "ma" << QList<int>{1, 2, 3, 5, 7} << "6" << 0;
    QTest::newRow("py beyond list") << "pinyin" << "ma" << QList<int>{1, 2, 3, 5, 7} << "999" << 0;
    QTest::newRow("py huge") << "pinyin" << "ma" << QList<int>{1, 2, 3, 5, 7} << "99999999999" << -2;
    QTest::newRow("wubi 2") << "wubi" << "ggll" << QList<int>{1, 3} << "2" << 2;
    QTest::newRow("wubi 0 returns") << "wubi" << "ggll" << QList<int>{1, 3} << "0" << -1;
    QTest::newRow("wubi beyond results") << "wubi" << "ggll" << QList<int>{1, 3} << "3" << 0;
    QTest::newRow("fc 2") << "fourc" << "12x4" << QList<int>{1, 2, 5} << "2" << 2;
    QTest::newRow("fc 99") << "fourc" << "12x4" << QList<int>{1, 2, 5} << "99" << 0;
    QTest::newRow("fc 0 returns") << "fourc" << "12x4" << QList<int>{1, 2, 5} << "0" << -1;
}

void TestSearch::choose()
{
    QFETCH(QString, kind);
    QFETCH(QString, search);
    QFETCH(QList<int>, hits);
    QFETCH(QString, typed);
    QFETCH(int, shown);
    // Start away from row 1, so that a jump shows.
    m_form->Myglyph->setText(glyph(8));
    m_form->TntButton7->click();
    QCOMPARE(card(), cardOf(8));

    run(kind);
    run(search);
    QVERIFY(searchMode > 10);
    const QString list = m_form->Memo1->toPlainText();
    const QString chooseState = state();
    run(typed);
    if (shown > 0) {
        QCOMPARE(card(), cardOf(ordered(hits)[shown - 1]));
        QCOMPARE(state(), searchState(kind));
    } else if (shown == -1) {
        QCOMPARE(card(), cardOf(8));
        QCOMPARE(state(), searchState(kind));
        QCOMPARE(alert(), QString());
    } else if (shown == 0) {
        QCOMPARE(card(), cardOf(8));
        QCOMPARE(m_form->Memo1->toPlainText(), list);
        QCOMPARE(alert(), QStringLiteral("Not found: «%1»").arg(typed.trimmed()));
        QCOMPARE(state(), chooseState + typed);
        QCOMPARE(m_form->edCommand->selectedText(), typed); // the next key replaces it
    } else {
        // Too long for a choice: searched as text, found nothing; the list
        // stays to be chosen from, and the label says so.
        QCOMPARE(card(), cardOf(8));
        QCOMPARE(m_form->Memo1->toPlainText(), list);
        QCOMPARE(alert(), QStringLiteral("Not found: «%1»").arg(typed));
        QCOMPARE(state(), QStringLiteral("11|«%1»: nothing found; choose 1-5 or type pinyin|").arg(typed));
        run(QStringLiteral("2"));
        QCOMPARE(card(), cardOf(ordered(hits)[1]));
    }
    QCOMPARE(m_boxes->texts, QStringList());
}

void TestSearch::choiceAfterRedraw_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("search");
    QTest::addColumn<bool>("byGlyph");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QList<int>>("hits");
    QTest::newRow("py after Next") << "pinyin" << "ma" << false << "2" << QList<int>{1, 2, 3, 5, 7};
    QTest::newRow("wubi after Next") << "wubi" << "ggll" << false << "2" << QList<int>{1, 3};
    QTest::newRow("py after glyph search") << "pinyin" << "ma" << true << "5" << QList<int>{1, 2, 3, 5, 7};
    QTest::newRow("fc after Next") << "fourc" << "12x4" << false << "3" << QList<int>{1, 2, 5};
}

void TestSearch::choiceAfterRedraw()
{
    QFETCH(QString, kind);
    QFETCH(QString, search);
    QFETCH(bool, byGlyph);
    QFETCH(QString, typed);
    QFETCH(QList<int>, hits);
    run(kind);
    run(search);
    if (byGlyph) {
        m_form->Myglyph->setText(glyph(rowAt(2)));
        m_form->TntButton7->click();
    } else {
        m_form->btNext->click();
    }
    // The redraw filled the memo's list with dictionary lines.
    QCOMPARE(card(), cardOf(rowAt(2)));
    QVERIFY(m_form->Memo1->toPlainText().contains(QStringLiteral("old two")));
    QVERIFY(!entryListWS[1].isEmpty() && entryListWS[1] != glyph(1));

    run(typed);
    QCOMPARE(card(), cardOf(ordered(hits)[typed.toInt() - 1]));
    QCOMPARE(m_boxes->texts, QStringList());
    QCOMPARE(state(), searchState(kind));
}

QPoint TestSearch::memoLine(int line) const
{
    MemoView *memo = m_form->Memo1;
    for (int y = 0; y < memo->viewport()->height(); ++y)
        if (memo->lineAt(QPoint(10, y)) == line)
            return QPoint(10, y + 3);
    return QPoint();
}

// After a pinyin search (or none: the memo holds dictionary lines), a line
// of the memo taken by a double-click, by Enter, or by a single click; the
// list's line shown, or none (0).
void TestSearch::chooseByLine_data()
{
    QTest::addColumn<bool>("search");
    QTest::addColumn<QString>("how");
    QTest::addColumn<int>("line");
    QTest::addColumn<int>("shown");
    QTest::newRow("double-click") << true << "double-click" << 3 << 3;
    QTest::newRow("Enter") << true << "Enter" << 2 << 2;
    QTest::newRow("click only selects") << true << "click" << 2 << 0;
    QTest::newRow("double-click a dictionary line") << false << "double-click" << 2 << 0;
    QTest::newRow("Enter on a dictionary line") << false << "Enter" << 1 << 0;
}

void TestSearch::chooseByLine()
{
    QFETCH(bool, search);
    QFETCH(QString, how);
    QFETCH(int, line);
    QFETCH(int, shown);
    m_form->btNext->click();
    const QString before = card();
    if (search)
        run(QStringLiteral("ma"));
    const QString command = state();
    const QString memo = m_form->Memo1->toPlainText();
    MemoView *view = m_form->Memo1;
    const QPoint at = memoLine(line - 1);
    QVERIFY(!at.isNull());
    if (how == u"double-click") {
        QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, at);
    } else {
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
        if (how == u"Enter")
            QTest::keyClick(view, Qt::Key_Return);
    }
    if (shown > 0) {
        QCOMPARE(card(), cardOf(ordered({1, 2, 3, 5, 7})[shown - 1]));
        QCOMPARE(state(), searchState(QStringLiteral("pinyin")));
    } else {
        QCOMPARE(card(), before);
        QCOMPARE(state(), command);
        QCOMPARE(m_form->Memo1->toPlainText(), memo);
        QCOMPARE(view->currentLine(), line - 1);
    }
    QCOMPARE(m_boxes->texts, QStringList());
}

// After a choice, Back brings the list back to choose from again; Back and
// Forward through characters alone end the choose step.
void TestSearch::backToList()
{
    m_form->Myglyph->setText(glyph(8));
    m_form->TntButton7->click();
    const QString ownLines = m_form->Memo1->toPlainText();
    run(QStringLiteral("ma"));
    const QString list = m_form->Memo1->toPlainText();
    const QString choosing = QStringLiteral("11|Choose 1-5, or type pinyin to search again|");
    const QList<int> hits = ordered({1, 2, 3, 5, 7});
    run(QStringLiteral("2"));
    QCOMPARE(card(), cardOf(hits[1]));

    m_form->btBack->click();
    QCOMPARE(card(), cardOf(8));
    QCOMPARE(m_form->Memo1->toPlainText(), list);
    QCOMPARE(state(), choosing);
    run(QStringLiteral("3"));
    QCOMPARE(card(), cardOf(hits[2]));
    QTest::keyClick(m_form.get(), Qt::Key_Left, Qt::AltModifier);
    QCOMPARE(m_form->Memo1->toPlainText(), list);
    QCOMPARE(state(), choosing);

    // Before the search: the card as it was, the choose step over.
    m_form->btBack->click();
    QCOMPARE(card(), cardOf(8));
    QCOMPARE(m_form->Memo1->toPlainText(), ownLines);
    QCOMPARE(state(), searchState(QStringLiteral("pinyin")));
    m_form->btForward->click();
    QCOMPARE(state(), choosing);
    m_form->btForward->click();
    QCOMPARE(card(), cardOf(hits[2]));
    QCOMPARE(state(), searchState(QStringLiteral("pinyin")));

    // A second search: Back goes from its list to the first one.
    const QString chosenLines = m_form->Memo1->toPlainText();
    run(QStringLiteral("mo"));
    m_form->btBack->click();
    QCOMPARE(card(), cardOf(hits[2]));
    QCOMPARE(m_form->Memo1->toPlainText(), chosenLines);
    QCOMPARE(state(), searchState(QStringLiteral("pinyin")));
    m_form->btBack->click();
    QCOMPARE(m_form->Memo1->toPlainText(), list);
    QCOMPARE(m_boxes->texts, QStringList());
}

// A search that finds nothing: from the search mode, from the choose step,
// and what the label says once a character is found after it.
void TestSearch::nothingFound_data()
{
    QTest::addColumn<bool>("fromList");
    QTest::addColumn<QString>("then"); // "2": a choice; a glyph: the glyph search
    QTest::addColumn<QString>("label");
    QTest::newRow("search mode") << false << QString() << "Search Mode Pinyin: nothing found for «zzz»";
    QTest::newRow("search mode, then a glyph") << false << "glyph" << "Search Mode Pinyin";
    QTest::newRow("choose step") << true << QString() << "«zzz»: nothing found; choose 1-5 or type pinyin";
    QTest::newRow("choose step, then a choice") << true << "2" << "Search Mode Pinyin";
}

void TestSearch::nothingFound()
{
    QFETCH(bool, fromList);
    QFETCH(QString, then);
    QFETCH(QString, label);
    m_form->btNext->click();
    if (fromList)
        run(QStringLiteral("ma"));
    const QString memo = m_form->Memo1->toPlainText();
    const QString shown = card();
    run(QStringLiteral("zzz"));
    QCOMPARE(card(), shown);
    QCOMPARE(m_form->Memo1->toPlainText(), memo);
    QCOMPARE(alert(), QStringLiteral("Not found: «zzz»"));
    QCOMPARE(m_form->edCommand->text(), QString());
    if (then == u"glyph") {
        m_form->Myglyph->setText(glyph(4));
        m_form->TntButton7->click();
        QCOMPARE(card(), cardOf(4));
    } else if (!then.isEmpty()) {
        run(then);
        QCOMPARE(card(), cardOf(ordered({1, 2, 3, 5, 7})[then.toInt() - 1]));
    }
    QCOMPARE(m_form->lbCommand->text(), label);
}

// Start mode, text put in the command line (or a keypad key), the mode after.
void TestSearch::modeWords_data()
{
    QTest::addColumn<int>("start");
    QTest::addColumn<QString>("word");
    QTest::addColumn<bool>("key");
    QTest::addColumn<QString>("after");
    const struct {
        const char *word, *key, *after;
    } words[] = {{"wubi", "<WB", "wubi"}, {"pinyin", "<PY", "pinyin"}, {"fourc", "FC>", "fourc"}, {"command", "CMD", "command"}};
    for (int start : {0, 1, 2, 3, 11, 22, 33})
        for (const auto &w : words) {
            QTest::addRow("%d %s", start, w.word) << start << QString::fromLatin1(w.word) << false << QString::fromLatin1(w.after);
            QTest::addRow("%d key %s", start, w.key) << start << QString::fromLatin1(w.key) << true << QString::fromLatin1(w.after);
        }
    QTest::newRow("WUBI") << 0 << "WUBI" << false << "wubi";
    QTest::newRow("wubi123") << 0 << "wubi123" << false << "wubi";
    QTest::newRow("Pinyin") << 3 << "Pinyin" << false << "pinyin";
    QTest::newRow("fourcorner") << 1 << "fourcorner" << false << "fourc";
    QTest::newRow("leading blank") << 0 << " wubi" << false << "0|Command| wubi";
    QTest::newRow("no word") << 0 << "hello" << false << "0|Command|hello";
}

void TestSearch::modeWords()
{
    QFETCH(int, start);
    QFETCH(QString, word);
    QFETCH(bool, key);
    QFETCH(QString, after);
    enterMode(start);
    QCOMPARE(int(searchMode), start);
    if (start > 10)
        QVERIFY(!m_form->Memo1->toPlainText().isEmpty());
    const QString status = m_form->StatusMsg->text();
    if (key)
        QVERIFY(press({word}));
    else
        run(word);
    QCOMPARE(state(), after.contains(u'|') ? after : searchState(after));
    if (!after.contains(u'|')) {
        QCOMPARE(m_form->Memo1->toPlainText(), QString());
        const QString prompt = after == u"fourc" ? QStringLiteral("FourCorner") : after;
        QCOMPARE(m_form->edCommand->placeholderText(), QStringLiteral("Enter %1 here").arg(prompt));
    }
    // Nothing was searched; a list emptied away is no longer described.
    if (start > 10)
        QVERIFY2(m_form->StatusMsg->text().startsWith(QStringLiteral("This Chinese Char has")), qPrintable(m_form->StatusMsg->text()));
    else
        QCOMPARE(m_form->StatusMsg->text(), status);
    QCOMPARE(m_boxes->texts, QStringList());
}

// Text on the command line in pinyin mode; whether Run stops at the guard.
void TestSearch::promptGuard_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("stops");
    QTest::newRow("own prompt") << "Enter pinyin here" << true;
    QTest::newRow("other prompt") << "Enter wubi here" << true;
    QTest::newRow("Enter inside") << "maEnter" << true;
    QTest::newRow("lower-case enter") << "enter" << false;
}

void TestSearch::promptGuard()
{
    QFETCH(QString, text);
    QFETCH(bool, stops);
    const QString memo = m_form->Memo1->toPlainText();
    QVERIFY(!memo.isEmpty());
    run(text);
    QCOMPARE(m_form->Memo1->toPlainText(), memo); // searched or not, nothing was found
    QCOMPARE(alert() == QStringLiteral("Not found: «%1»").arg(text), !stops);
    QCOMPARE(m_form->edCommand->text(), stops ? text : QString());
    QCOMPARE(int(searchMode), 1);
}

void TestSearch::clickIntoCommandLine_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("after");
    for (const char *p : {"Enter command here", "Enter pinyin here", "Enter wubi here", "Enter FourCorner here"})
        QTest::newRow(p) << QString::fromLatin1(p) << QString();
    QTest::newRow("prompt with blank") << "Enter pinyin here " << "Enter pinyin here ";
    QTest::newRow("search text") << "ma" << "ma";
}

void TestSearch::clickIntoCommandLine()
{
    QFETCH(QString, text);
    QFETCH(QString, after);
    m_form->edCommand->setText(text);
    QTest::mouseClick(m_form->edCommand, Qt::LeftButton);
    QCOMPARE(m_form->edCommand->text(), after);
}

// Start mode, keys, the command line's text after them.
void TestSearch::keypadTypes_data()
{
    QTest::addColumn<int>("start");
    QTest::addColumn<QStringList>("keys");
    QTest::addColumn<QString>("text");
    QTest::newRow("pinyin lower-case") << 1 << QStringList{"M", "A"} << "ma";
    QTest::newRow("pinyin digits") << 1 << QStringList{"1", "2"} << "12";
    QTest::newRow("wubi capitals") << 2 << QStringList{"G", "G", "L", "L"} << "GGLL";
    QTest::newRow("pinyin choose capitals") << 11 << QStringList{"M", "A"} << "MA";
    QTest::newRow("fourc wildcard") << 3 << QStringList{"1", "*", "3", "*"} << "1*3*";
    QTest::newRow("fourc letter") << 3 << QStringList{"Z", "0"} << "Z0";
    QTest::newRow("command letters") << 0 << QStringList{"W", "U"} << "WU";
    QTest::newRow("BS on prompt") << 1 << QStringList{"<BS"} << "";
    QTest::newRow("BS deletes last") << 1 << QStringList{"M", "A", "<BS"} << "m";
    QTest::newRow("BS on empty") << 1 << QStringList{"M", "<BS", "<BS"} << "";
    QTest::newRow("CLR") << 2 << QStringList{"G", "CLR"} << "";
}

void TestSearch::keypadTypes()
{
    QFETCH(int, start);
    QFETCH(QStringList, keys);
    QFETCH(QString, text);
    enterMode(start);
    const QString label = m_form->lbCommand->text();
    QVERIFY(press(keys));
    QCOMPARE(m_form->edCommand->text(), text);
    QCOMPARE(int(searchMode), start);
    QCOMPARE(m_form->lbCommand->text(), label);
}

void TestSearch::loaderWords()
{
    // loaddb reads the database file again and shows its first character.
    std::vector<gbDBrec> changed = m_rows;
    for (gbDBrec &r : changed)
        r.english = QStringLiteral("reloaded ") + r.gbcode;
    m_dir->writeDatabase(changed);
    m_form->btNext->click();
    run(QStringLiteral("loaddb"));
    QCOMPARE(state(), QStringLiteral("0|Command|loaddb"));
    QCOMPARE(card(), cardOf(rowAt(1)));
    QCOMPARE(m_form->TntEdit2->text(), QStringLiteral("reloaded ") + m_rows[size_t(rowAt(1) - 1)].gbcode);

    // loadcedic reads the dictionary again and redraws the card; so does
    // showprop.
    m_dir->writeDictionary(dictionary(QStringLiteral("fresh")));
    run(QStringLiteral("pinyin"));
    run(QStringLiteral("loadcedic"));
    QCOMPARE(state(), QStringLiteral("0|Command|"));
    QCOMPARE(m_form->Memo1->toPlainText().count(QStringLiteral("fresh")), 3);
    run(QStringLiteral("pinyin"));
    run(QStringLiteral("showprop"));
    QCOMPARE(state(), QStringLiteral("0|Command|showprop"));
    QCOMPARE(m_form->Memo1->toPlainText().count(QStringLiteral("fresh")), 3);
    QVERIFY(!m_form->Memo1->toPlainText().contains(QStringLiteral("old")));
    QCOMPARE(m_boxes->texts, QStringList());
}

// Text of the glyph edit, Enter instead of the button, the row shown (0:
// the card stays and the status line says what was not found).
void TestSearch::glyphSearch_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("enter");
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("message");
    m_rows = fixtureRows();
    QTest::newRow("found") << glyph(4) << false << 4 << QString();
    QTest::newRow("found by Enter") << glyph(6) << true << 6 << QString();
    QTest::newRow("blanks trimmed") << u' ' + glyph(4) + QStringLiteral(" \u3000") << false << 4 << QString();
    QTest::newRow("traditional form") << QStringLiteral("龍") << false << 7 << QString();
    QTest::newRow("word: first character") << glyph(4) + glyph(5) << false << 4
                                           << QStringLiteral("«%1» has no dictionary line; its first character is shown.").arg(glyph(4) + glyph(5));
    QTest::newRow("unknown glyph") << QStringLiteral("鱼") << false << 0 << QStringLiteral("Not found: «鱼»");
    QTest::newRow("unknown by Enter") << QStringLiteral("鱼") << true << 0 << QStringLiteral("Not found: «鱼»");
    QTest::newRow("unknown word") << QStringLiteral("鱼") + glyph(4) << false << 0 << QStringLiteral("Not found: «鱼%1»").arg(glyph(4));
    QTest::newRow("latin") << QStringLiteral("ma") << false << 0 << QStringLiteral("Not found: «ma»");
    QTest::newRow("empty") << QStringLiteral("  ") << false << 0 << QStringLiteral("Type a character or a word into the glyph box first.");
}

void TestSearch::glyphSearch()
{
    QFETCH(QString, text);
    QFETCH(bool, enter);
    QFETCH(int, row);
    QFETCH(QString, message);
    run(QStringLiteral("ma"));
    m_form->Myglyph->setText(glyph(8));
    m_form->TntButton7->click();
    QCOMPARE(card(), cardOf(8));
    const QString memo = m_form->Memo1->toPlainText();
    const QString command = state();

    m_form->Myglyph->setText(text);
    if (enter)
        QTest::keyClick(m_form->Myglyph, Qt::Key_Return);
    else
        m_form->TntButton7->click();
    QCOMPARE(card(), cardOf(row == 0 ? 8 : row));
    if (row == 0)
        QCOMPARE(m_form->Memo1->toPlainText(), memo);
    QCOMPARE(alert(), message);
    QCOMPARE(m_boxes->texts, QStringList());
    QCOMPARE(state(), command); // the command line is untouched

    // A failed choice afterwards does not move the card either.
    if (row == 0) {
        run(QStringLiteral("ma"));
        run(QStringLiteral("999"));
        QCOMPARE(card(), cardOf(8));
    }
}

// A word's own dictionary lines come first in the memo, then the rest of its
// first character's lines; paging keeps that order.
void TestSearch::wordLinesFirst()
{
    const QString g = glyph(rowAt(2));
    m_form->Myglyph->setText(g);
    m_form->TntButton7->click();
    const QStringList own = m_form->memoLines();
    QCOMPARE(own.size(), 3);
    QVERIFY(own[1].startsWith(g + g + u' '));

    m_form->Myglyph->setText(g + g);
    m_form->TntButton7->click();
    QCOMPARE(card(), cardOf(rowAt(2)));
    QCOMPARE(m_form->memoLines(), (QStringList{own[1], own[0], own[2]}));
    QCOMPARE(entryListWS[1], own[1]);
    QCOMPARE(alert(), QString());
}

// The committed tables, with or without the frequency table: the listing
// leads with the commonest character, or keeps the database's own order.
void TestSearch::commonestFirstOnRealData_data()
{
    QTest::addColumn<bool>("withFrequency");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("first");
    QTest::newRow("xue") << true << "xue" << "1 学 xue2 ";
    QTest::newRow("shi4") << true << "shi4" << "1 是 shi4 ";
    QTest::newRow("de") << true << "de" << "1 的 de5 ";
    QTest::newRow("ta") << true << "ta" << "1 他 ta1 ";
    QTest::newRow("ge") << true << "ge" << "1 个 ge4 ";
    // The database's own order puts the short wubi code of 地 first.
    QTest::newRow("de, no frequency table") << false << "de" << "1 地 di4 ";
}

void TestSearch::commonestFirstOnRealData()
{
    QFETCH(bool, withFrequency);
    QFETCH(QString, typed);
    QFETCH(QString, first);
    m_form.reset();
    const QString table = QStringLiteral(TAVREL_SOURCE_DIR "/table/");
    for (const QString &name : {paths::gbData, paths::gbSort, paths::cedictGb, paths::cedictUcs, paths::frequency}) {
        QFile::remove(m_dir->path(name));
        if (withFrequency || name != paths::frequency)
            QVERIFY(QFile::copy(table + QFileInfo(name).fileName(), m_dir->path(name)));
    }
    resetTables();
    m_form = std::make_unique<TForm1>();
    QCOMPARE(int(searchMode), 1);
    run(typed);
    const QStringList lines = m_form->memoLines();
    QVERIFY2(!lines.isEmpty() && lines[0].startsWith(first), qPrintable(lines.mid(0, 5).join(u" / ")));
    run(QStringLiteral("1"));
    QCOMPARE(m_form->btGB->text(), first.section(u' ', 1, 1));
    QCOMPARE(m_boxes->texts, QStringList());
}

QTEST_MAIN(TestSearch)
#include "test_search.moc"
