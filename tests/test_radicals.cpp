// Finding a character by its radical and residual strokes: the radical
// table's reader on small files, the real table's radicals and spellings,
// bad input, every radical in every spelling, the radical on the card, the
// chart driven with the mouse and keys, where it opens and how it grows, the command line's radical mode, and
// a damaged table.
#include "cardpanel.h"
#include "cardtext.h"
#include "cli_commands.h"
#include "errors.h"
#include "fixtures.h"
#include "form1.h"
#include "lookup_index.h"
#include "memoview.h"
#include "radicalchart.h"
#include "radicals.h"
#include "radicalsearch.h"
#include "resultline.h"
#include "searches.h"
#include "tables.h"

#include <QJsonObject>
#include <QScrollArea>
#include <QtTest>
#include <algorithm>
#include <memory>

namespace {

// A radical table with all 214 radical lines and the given further lines.
// Radicals 85, 120, 163 and 170 have their real forms; the others made-up
// ones.
QByteArray radicalFile(const QString &characterLines, int radicals = kRadicalCount, const QString &before = {})
{
    QString s = QStringLiteral("Tavrel radicals 1\n# a test table\n") + before;
    // Passing fewer than 214 radicals leaves the last ones out. With 213 the table lacks radical
    // 214; with 100 it lacks everything from radical 101 on.
    for (int n = 1; n <= radicals; ++n) {
        switch (n) {
        // Fields are tab-separated: R, number, Kangxi-block form, ideograph, simplified form ("-"
        // for none), form shown, stroke count, then further forms run together. Radical 85 has no
        // simplified form, so a character listed as "85'" is refused.
        case 85: s += QStringLiteral("R\t85\t⽔\t水\t-\t氵\t3\t⺡氺\n"); break;
        case 120: s += QStringLiteral("R\t120\t⽷\t糸\t纟\t纟\t3\t\n"); break;
        // Radicals 163 and 170 share 阝 as their shown form, so that one spelling leads to both;
        // each also has a further form of its own that leads only to it.
        case 163: s += QStringLiteral("R\t163\t⾢\t邑\t-\t阝\t2\t⻏\n"); break;
        case 170: s += QStringLiteral("R\t170\t⾩\t阜\t-\t阝\t2\t⻖\n"); break;
        default:
            // Made-up radical n takes the Kangxi-block code point 0x2F00 + n - 1 and the ideograph
            // 0x4E00 + n, used as both ideograph and shown form, with no simplified form. Its
            // stroke count is 1 + n / 20, so radical 40 gets 3.
            s += QStringLiteral("R\t%1\t%2\t%3\t-\t%3\t%4\t\n")
                     .arg(n)
                     .arg(QChar(char16_t(0x2F00 + n - 1)))
                     .arg(QChar(char16_t(0x4E00 + n)))
                     .arg(1 + n / 20);
        }
    }
    // Character lines go after every radical line, so any radical they name is already read; only
    // `before` can put a character line ahead of its radical.
    return (s + characterLines).toUtf8();
}

// The apostrophe in "120'" lists 红 under the simplified form of radical 120, the same mark the
// spelling "120'.3" uses. One line may list several hanzi with one residual count, as 湖温 do.
const QString kSmallTable = QStringLiteral("C\t85\t0\t水\nC\t85\t9\t湖温\nC\t120'\t3\t红\nC\t120\t4\t素\n"
                                           "C\t170\t4\t阳\nC\t163\t4\t那\n");

// The glyphs of database rows.
QStringList glyphsOf(const std::vector<int> &rows)
{
    // Rows keep the order they are given in, so two lists compare equal only if the search order
    // matches too.
    QStringList out;
    for (int row : rows)
        out.append(gbDatabase[row].gbUCGlyph);
    return out;
}

} // namespace

// QtTest runs the private slots in the order they are declared, and all of them share one work
// folder, one main window and the message list. damagedTable puts the real table back before it
// returns.
class TestRadicals : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void readerRefuses_data();
    void readerRefuses();
    void readerTakesSmallTable();
    void characters_data();
    void characters();
    void spellings_data();
    void spellings();
    void badInput_data();
    void badInput();
    void everyRadicalEverySpelling();
    void chartChoose();
    void chartPlaceAndGrowth();
    void commandLineMode();
    void damagedTable();

private:
    // Types into the command box and clicks Run, as a user would; the mode name ("radical") and
    // the queries both go through it.
    void run(const QString &text);
    std::unique_ptr<Workdir> m_dir;
    std::unique_ptr<TForm1> m_form;
    // Collects every message the form sends to its sink; a test that compares it to an empty list
    // asserts that nothing was said.
    QStringList m_messages;
};

void TestRadicals::initTestCase()
{
    m_dir = std::make_unique<Workdir>();
    // The real tables are copied into the work folder's table/. damagedTable shows that
    // overwriting radicals.txt there changes what radicalTable() gives.
    for (const char *name : {"gbdataenc.txt", "gbsort.gdx", "cedict.gb", "cedictenc.ucs", "frequency.txt", "radicals.txt"}) {
        QFile f(QStringLiteral(TAVREL_SOURCE_DIR "/table/") + QLatin1String(name));
        QVERIFY(f.open(QIODevice::ReadOnly));
        m_dir->write(QStringLiteral("table/") + QLatin1String(name), f.readAll());
    }
    // The sink is set before the form is built, so messages raised while the form is constructed
    // also reach m_messages.
    TForm1::setMessageSink([this](const QString &m) { m_messages.append(m); });
    resetTables();
    m_form = std::make_unique<TForm1>();
    m_form->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
    // If the real radical table is refused, every test fails here with the reader's own error
    // text.
    QVERIFY2(radicalTable(), qPrintable(radicalError()));
    // Whatever start-up said is dropped, so each test begins with an empty list.
    m_messages.clear();
}

void TestRadicals::cleanupTestCase()
{
    // The form goes first while the sink still points at m_messages, then the sink is cleared, and
    // only then is the work folder removed.
    m_form.reset();
    TForm1::setMessageSink({});
    m_dir.reset();
}

void TestRadicals::run(const QString &text)
{
    m_form->edCommand->setText(text);
    m_form->btRun->click();
}

void TestRadicals::readerRefuses_data()
{
    QTest::addColumn<QByteArray>("bytes");
    // Only the part of the message after the file path is given, and it is matched as a prefix.
    QTest::addColumn<QString>("message"); // after the path
    const QString ok = QStringLiteral("C\t85\t9\t湖\n");
    QTest::newRow("empty") << QByteArray() << " is not a radical table";
    QTest::newRow("another file") << QByteArray("Tavrel strokes 1\n") << " is not a radical table";
    // The bad byte is appended after UTF-8 encoding, so everything before it is valid text.
    QTest::newRow("not UTF-8") << radicalFile(ok) + "C\t85\t9\t\xff\n" << " is not UTF-8 text";
    QTest::newRow("unknown line") << radicalFile(ok + "X1\n") << " line 218: \"X1\" is neither";
    QTest::newRow("short radical line") << radicalFile(ok, 214, QStringLiteral("R\t1\t⼀\n")) << " line 3: a radical line has 8";
    QTest::newRow("radical 215") << radicalFile(ok, 214, QStringLiteral("R\t215\t⼀\t一\t-\t一\t1\t\n"))
                                 << " line 3: \"215\" is not a radical number";
    QTest::newRow("radical twice") << radicalFile(ok, 214, QStringLiteral("R\t1\t⼀\t一\t-\t一\t1\t\n"))
                                   << " line 4: radical 1 is given twice";
    // Radicals 1 to 213 only.
    QTest::newRow("radical missing") << radicalFile(ok, 213) << " has no line for radical 214";
    QTest::newRow("two characters as one form") << radicalFile(ok, 214, QStringLiteral("R\t1\t⼀\t一一\t-\t一\t1\t\n"))
                                                << " line 3: the ideograph \"一一\" is not one character";
    QTest::newRow("stroke count") << radicalFile(ok, 214, QStringLiteral("R\t1\t⼀\t一\t-\t一\tx\t\n"))
                                  << " line 3: \"x\" is not a stroke count";
    // The character line is placed in `before`, ahead of every radical line.
    QTest::newRow("character before its radical") << radicalFile({}, 214, ok) << " line 3: radical 85 is used before";
    QTest::newRow("no simplified form") << radicalFile(QStringLiteral("C\t85'\t9\t湖\n")) << " line 217: radical 85 has no simplified";
    QTest::newRow("residual not a number") << radicalFile(QStringLiteral("C\t85\tx\t湖\n")) << " line 217: \"x\" is not a count";
    QTest::newRow("residual too large") << radicalFile(QStringLiteral("C\t85\t100\t湖\n")) << " line 217: \"100\" is not a count";
    QTest::newRow("not a hanzi") << radicalFile(QStringLiteral("C\t85\t9\t湖A\n")) << " line 217: \"A\" is not a hanzi";
    QTest::newRow("listed twice") << radicalFile(ok + "C\t86\t9\t湖\n") << " line 218: 湖 is listed twice";
    QTest::newRow("no character after") << radicalFile(QStringLiteral("C\t85\t9\t\n")) << " line 217: no character after";
    // A table with every radical line but no character line is refused as a whole.
    QTest::newRow("no characters") << radicalFile({}) << " lists no character";
}

// Refused with the file, the line and what is wrong.
void TestRadicals::readerRefuses()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, message);
    // The file is written under its own name, so the real radicals.txt that the other tests read
    // stays untouched.
    m_dir->write(QStringLiteral("table/bad-radicals.txt"), bytes);
    const QString path = m_dir->path(QStringLiteral("table/bad-radicals.txt"));
    try {
        readRadicals(path);
        // Reaching here means the reader accepted bad input; the expected path is the DataError
        // below.
        QFAIL("the file was taken");
    } catch (const DataError &e) {
        QVERIFY2(e.message().startsWith(path + message), qPrintable(e.message()));
    }
}

void TestRadicals::readerTakesSmallTable()
{
    // Every LF is turned into CRLF, so this also checks that CRLF line ends are accepted.
    m_dir->write(QStringLiteral("table/small-radicals.txt"), radicalFile(kSmallTable).replace("\n", "\r\n"));
    const RadicalTable t = readRadicals(m_dir->path(QStringLiteral("table/small-radicals.txt")));
    QCOMPARE(t.of(u'湖').radical, 85);
    QCOMPARE(t.of(u'湖').residual, 9);
    // A hanzi that is not listed, like a non-hanzi, gives radical 0.
    QCOMPARE(t.of(u'一').radical, 0); // not listed
    QCOMPARE(t.of(u'a').radical, 0);
    // Listed under the simplified form, the card shows that form.
    QVERIFY(t.of(u'红').simplified);
    QCOMPARE(t.cardForm(t.of(u'红')), QStringLiteral("纟"));
    QCOMPARE(t.cardForm(t.of(u'素')), QStringLiteral("糸"));
    // Members by residual strokes, then code point.
    std::vector<char16_t> members;
    for (const RadicalTable::Member &m : t.members(85))
        members.push_back(m.glyph);
    // 水 has residual 0 and comes first; 温 and 湖 both have 9 and are ordered by code point.
    QCOMPARE(members, (std::vector<char16_t>{u'水', u'温', u'湖'}));
    // The count covers both 85 lines: 水 plus the two hanzi of 湖温 make 3. A radical with no members
    // counts 0.
    QCOMPARE(t.forms(85).characters, 3);
    QCOMPARE(t.forms(1).characters, 0);
    QCOMPARE(t.forms(85).shown, QStringLiteral("氵"));
    // Every form spells its radical; 阝 spells two.
    for (char32_t form : {U'⽔', U'水', U'氵', U'⺡', U'氺'})
        QCOMPARE(t.spelledBy(form), std::vector<int>{85});
    // A shared form gives every radical it spells, in ascending order.
    QCOMPARE(t.spelledBy(U'阝'), (std::vector<int>{163, 170}));
    QCOMPARE(t.spelledBy(U'⻏'), std::vector<int>{163});
    QCOMPARE(t.spelledBy(U'x'), std::vector<int>{});
}

void TestRadicals::characters_data()
{
    QTest::addColumn<QString>("glyph");
    QTest::addColumn<int>("radical");
    // The card shows the simplified form when the character is listed under it, otherwise the
    // ideograph.
    QTest::addColumn<QString>("form"); // as the card shows it
    QTest::addColumn<int>("residual");
    QTest::newRow("water at the side") << "湖" << 85 << "水" << 9;
    QTest::newRow("simplified silk") << "红" << 120 << "纟" << 3;
    QTest::newRow("traditional silk") << "紧" << 120 << "糸" << 4;
    QTest::newRow("simplified speech") << "讲" << 149 << "讠" << 4;
    QTest::newRow("simplified gold") << "钱" << 167 << "钅" << 5;
    QTest::newRow("the simplified radical itself") << "马" << 187 << "马" << 0;
    // A negative residual is possible, and the card shows it with a minus sign.
    QTest::newRow("fewer strokes than its radical") << "王" << 96 << "玉" << -1;
    QTest::newRow("mound on the left") << "阳" << 170 << "阜" << 4;
    QTest::newRow("city on the right") << "那" << 163 << "邑" << 4;
    QTest::newRow("walk") << "这" << 162 << "辵" << 4;
    QTest::newRow("most strokes left") << "爨" << 86 << "火" << 25;
    QTest::newRow("middle") << "中" << 2 << "丨" << 3;
}

// On the card, in the terminal's card, and in its JSON.
void TestRadicals::characters()
{
    QFETCH(QString, glyph);
    QFETCH(int, radical);
    QFETCH(QString, form);
    QFETCH(int, residual);
    // The sign is always written: 9 gives "+9", -1 gives "-1" and 0 gives "+0".
    const QString signedResidual = (residual < 0 ? QStringLiteral("-") : QStringLiteral("+")) + QString::number(std::abs(residual));
    m_form->showText(glyph);
    QCOMPARE(m_form->btGB->text(), glyph);
    // The card's table comes a moment after the window.
    auto *label = m_form->findChild<QLabel *>(QStringLiteral("lbRadical"));
    // QTRY keeps polling, because the label is filled some time after showText returns.
    QTRY_COMPARE(label->text(), QStringLiteral("Radical %1 %2\n%3 strokes").arg(radical).arg(form, signedResidual));

    // The JSON and terminal card are taken for the same database row that holds the glyph.
    const int row = lastRowWithGlyph(glyph);
    const QJsonObject card = cardJson(row);
    QCOMPARE(card[u"radical"].toInt(), radical);
    QCOMPARE(card[u"radicalChar"].toString(), form);
    QCOMPARE(card[u"residualStrokes"].toInt(), residual);
    // The terminal card's line has two blanks before "radical" and pads the label to a fixed
    // width.
    QVERIFY(cardText(row).contains(QStringLiteral("  radical      %1 %2 %3\n").arg(radical).arg(form, signedResidual)));
}

void TestRadicals::spellings_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<std::vector<int>>("radicals");
    // -99 marks "no count", because -1 is a real residual.
    QTest::addColumn<int>("residual"); // -99: none given
    const std::vector<int> water{85}, silk{120};
    QTest::newRow("number") << "85" << water << -99;
    QTest::newRow("ideograph") << "水" << water << -99;
    QTest::newRow("side form") << "氵" << water << -99;
    QTest::newRow("Kangxi Radicals block") << "⽔" << water << -99;
    QTest::newRow("radicals supplement") << "⺡" << water << -99;
    QTest::newRow("number plus") << "85+9" << water << 9;
    QTest::newRow("number dot") << "85.9" << water << 9;
    QTest::newRow("number blank") << "85 9" << water << 9;
    QTest::newRow("side form and count") << "氵9" << water << 9;
    QTest::newRow("ideograph blank count") << "水 9" << water << 9;
    QTest::newRow("Kangxi plus") << "⽔+9" << water << 9;
    QTest::newRow("blanks around") << " 氵 + 9 " << water << 9;
    // Full-width digits and the full-width plus are read like their ASCII forms.
    QTest::newRow("full width") << "８５＋９" << water << 9;
    QTest::newRow("as Unihan writes it") << "120'.3" << silk << 3;
    QTest::newRow("simplified form") << "纟3" << silk << 3;
    QTest::newRow("traditional form") << "糸3" << silk << 3;
    // The dot separates the count, so "96.-1" means radical 96 with residual -1.
    QTest::newRow("negative count") << "96.-1" << std::vector<int>{96} << -1;
    QTest::newRow("阝 is both") << "阝" << std::vector<int>{163, 170} << -99;
    // With a count, a shared form still searches both radicals.
    QTest::newRow("阝 with a count") << "阝4" << std::vector<int>{163, 170} << 4;
    QTest::newRow("city form") << "⻏" << std::vector<int>{163} << -99;
    QTest::newRow("mound form") << "⻖" << std::vector<int>{170} << -99;
    QTest::newRow("as GB2312 writes it") << "户" << std::vector<int>{63} << -99;
    QTest::newRow("jade at the side") << "王" << std::vector<int>{96} << -99;
    // 𧾷 is outside the Basic Multilingual Plane and takes two UTF-16 units, so it has to be
    // handled as one code point.
    QTest::newRow("outside the first plane") << "𧾷5" << std::vector<int>{157} << 5;
}

void TestRadicals::spellings()
{
    QFETCH(QString, typed);
    QFETCH(std::vector<int>, radicals);
    QFETCH(int, residual);
    // The query is parsed against the loaded real table.
    const RadicalQuery q = parseRadicalQuery(typed, *radicalTable());
    QCOMPARE(q.problem, QString());
    QCOMPARE(q.radicals, radicals);
    // value_or maps an absent count to the -99 of the data.
    QCOMPARE(q.residual.value_or(-99), residual);
    // Every spelling listed finds at least one character.
    QVERIFY(!searchRows(SearchMode::Radical, typed).empty());
}

void TestRadicals::badInput_data()
{
    QTest::addColumn<QString>("typed");
    // An empty problem means the query is well formed but finds nothing, which is a different
    // outcome from being refused.
    QTest::addColumn<QString>("problem"); // empty: a search that finds nothing
    QTest::newRow("zero") << "0" << "No radical 0: the Kangxi radicals are numbered 1 to 214";
    QTest::newRow("215") << "215" << "No radical 215: the Kangxi radicals are numbered 1 to 214";
    // A number of twelve digits is reported as "No radical" with its digits kept, not as a count
    // that is too long.
    QTest::newRow("long number") << "123456789012" << "No radical 123456789012";
    QTest::newRow("letters") << "abc" << "«abc» is not a radical: type a radical's number";
    QTest::newRow("a hanzi that is no radical") << "湖" << "«湖» is not a radical";
    QTest::newRow("count not a number") << "氵x" << "«x» is not a count of strokes";
    QTest::newRow("number run on") << "85x" << "«x» is not a count of strokes";
    QTest::newRow("two counts") << "85+3+1" << "«3+1» is not a count of strokes";
    QTest::newRow("count too long") << "氵1234" << "«1234» is not a count of strokes";
    QTest::newRow("empty") << "" << "Nothing to search";
    // ASCII blanks and the ideographic space U+3000 are both treated as blank.
    QTest::newRow("blanks") << " \u3000 " << "Nothing to search";
    QTest::newRow("no such count") << "85+30" << "";
}

// Said in the terminal with exit status 2 (1 for a search that finds
// nothing), and in the window's status line.
void TestRadicals::badInput()
{
    QFETCH(QString, typed);
    QFETCH(QString, problem);
    // A well-formed query reports no problem at all.
    if (problem.isEmpty())
        QCOMPARE(radicalSearchProblem(typed), QString());
    else
        QVERIFY2(radicalSearchProblem(typed).startsWith(problem), qPrintable(radicalSearchProblem(typed)));
    QVERIFY(searchRows(SearchMode::Radical, typed).empty());
    QString outText, errText;
    QTextStream out(&outText), err(&errText);
    // The terminal exits with 1 when nothing is found and 2 when the query is refused.
    QCOMPARE(cliSearch(QStringLiteral("radical"), typed, false, false, out, err), problem.isEmpty() ? 1 : 2);
    // QTextStream buffers its output, so err is flushed before errText is read.
    err.flush();
    QVERIFY2(errText.contains(problem.isEmpty() ? QStringLiteral("Nothing found") : problem), qPrintable(errText));
    if (!problem.isEmpty()) // with the prefix of every other error
        QVERIFY2(errText.startsWith(QStringLiteral("tavrel: --search radical: ") + problem), qPrintable(errText));

    // The mode is switched first; the query is run as a second command.
    run(QStringLiteral("radical"));
    run(typed);
    // A refused or empty search leaves the result list empty.
    QCOMPARE(m_form->memoLines(), QStringList());
    // Blank input is left out of the status check because the problem text is not asserted in the
    // status line there.
    if (!problem.isEmpty() && !typed.trimmed().isEmpty())
        QVERIFY2(m_form->StatusMsg->text().startsWith(problem), qPrintable(m_form->StatusMsg->text()));
    // The box stays in radical mode after a failure.
    QCOMPARE(m_form->edCommand->placeholderText(), QStringLiteral("Enter radical here"));
}

// Every radical, in every form that spells it and with every count of
// residual strokes it has, lists exactly the hanzi the table puts under it:
// fewest residual strokes first, then commonest first. Each hanzi is under
// one radical.
void TestRadicals::everyRadicalEverySpelling()
{
    const auto table = radicalTable();
    QSet<char16_t> seen;
    // Builds the expected order independently of searchRows: it gathers members of every radical
    // the spelling names, keeps those with the asked residual, and sorts by residual and then by
    // commonness, highest first.
    auto expected = [&](const std::vector<int> &radicals, std::optional<int> residual) {
        std::vector<std::pair<int, int>> keyed; // residual, row
        for (int n : radicals)
            for (const RadicalTable::Member &m : table->members(n))
                if (!residual || m.residual == *residual)
                    keyed.emplace_back(m.residual, lastRowWithGlyph(QStringView(&m.glyph, 1)));
        std::sort(keyed.begin(), keyed.end(), [](const auto &a, const auto &b) {
            return a.first != b.first ? a.first < b.first : commonness(a.second) > commonness(b.second);
        });
        std::vector<int> rows;
        for (const auto &k : keyed)
            rows.push_back(k.second);
        return rows;
    };
    for (int n = 1; n <= kRadicalCount; ++n) {
        const RadicalForms &f = table->forms(n);
        for (const RadicalTable::Member &m : table->members(n)) {
            // Any hanzi met under a second radical fails here, and the failure names it.
            QVERIFY2(!seen.contains(m.glyph), qPrintable(QString(QChar(m.glyph))));
            seen.insert(m.glyph);
        }
        QStringList spellings{QString::number(n), f.kangxi, f.ideograph, f.shown};
        if (!f.simplified.isEmpty())
            spellings << f.simplified;
        // toUcs4 splits the further forms into code points, so a form outside the BMP stays one
        // spelling; each uint is read as a char32_t to build a one-character string.
        for (uint c : f.others.toUcs4())
            spellings << QString::fromUcs4(reinterpret_cast<const char32_t *>(&c), 1);
        for (const QString &s : spellings) {
            // The number spells only its own radical. Any other form is looked up by its first
            // code point and may spell several radicals, as 阝 does.
            const std::vector<int> radicals = s == QString::number(n) ? std::vector<int>{n}
                                                                      : table->spelledBy(s.toUcs4().first());
            // Whatever else a form spells, it has to spell radical n.
            QVERIFY2(std::find(radicals.begin(), radicals.end(), n) != radicals.end(), qPrintable(s));
            QVERIFY2(searchRows(SearchMode::Radical, s) == expected(radicals, std::nullopt), qPrintable(s));
        }
        // Members arrive sorted by residual, so dropping adjacent repeats leaves each count once:
        // 0, 9, 9 gives 0, 9.
        std::vector<int> residuals;
        for (const RadicalTable::Member &m : table->members(n))
            if (residuals.empty() || residuals.back() != m.residual)
                residuals.push_back(m.residual);
        for (int r : residuals) {
            // The dot form, for example "85.9".
            const QString typed = QStringLiteral("%1.%2").arg(n).arg(r);
            QVERIFY2(searchRows(SearchMode::Radical, typed) == expected({n}, r), qPrintable(typed));
        }
    }
    // Together with the check above, this means every GB hanzi is listed under exactly one
    // radical.
    QCOMPARE(seen.size(), kGbChars);
}

// Open the chart, choose 氵, type 9, click 湖: its card.
void TestRadicals::chartChoose()
{
    auto *open = m_form->findChild<QPushButton *>(QStringLiteral("btRadicals"));
    QVERIFY(open && open->isVisible() && open->isEnabled());
    open->click();
    auto *chart = m_form->findChild<RadicalChart *>(QStringLiteral("radicalChart"));
    QVERIFY(chart && chart->isVisible());
    auto *grid = chart->findChild<RadicalGrid *>(QStringLiteral("radicalGrid"));
    auto *chars = chart->findChild<RadicalCharacters *>(QStringLiteral("radicalCharacters"));
    auto *filter = chart->findChild<QLineEdit *>(QStringLiteral("edResidual"));
    auto *title = chart->findChild<QLabel *>(QStringLiteral("radicalTitle"));
    QVERIFY(grid && chars && filter && title);
    QCOMPARE(chars->glyphs(), QStringList());

    // 水 is shown as 氵.
    QTest::mouseClick(grid, Qt::LeftButton, {}, grid->tileRect(85).center());
    QCOMPARE(chart->radical(), 85);
    // The chart lists its characters in the same order as the radical search.
    const QStringList water = glyphsOf(searchRows(SearchMode::Radical, QStringLiteral("85")));
    QCOMPARE(chars->glyphs(), water);
    QVERIFY2(title->text().contains(QStringLiteral("%1 characters").arg(water.size())), qPrintable(title->text()));

    // A number typed in the chart keeps that residual count.
    QTest::keyClicks(grid, QStringLiteral("9"));
    QCOMPARE(filter->text(), QStringLiteral("9"));
    QCOMPARE(chart->residualFilter(), std::optional<int>(9));
    QCOMPARE(chars->glyphs(), glyphsOf(searchRows(SearchMode::Radical, QStringLiteral("85+9"))));
    QVERIFY(chars->glyphs().contains(QStringLiteral("湖")));
    // A second 9 makes the filter 99, which no member has, and the title then reports none.
    QTest::keyClicks(filter, QStringLiteral("9"));
    QCOMPARE(chars->glyphs(), QStringList());
    QVERIFY2(title->text().endsWith(QStringLiteral("+99: none")), qPrintable(title->text()));
    // Back to 9, so 湖 is listed again for the click that follows.
    QTest::keyClick(filter, Qt::Key_Backspace);

    // Clicking a character shows its card; the chart stays.
    QTest::mouseClick(chars, Qt::LeftButton, {}, chars->cellRect(QStringLiteral("湖")).center());
    QCOMPARE(m_form->btGB->text(), QStringLiteral("湖"));
    // The click also makes that row the current database row.
    QCOMPARE(gbDatabase[dbIdx].gbUCGlyph, QStringLiteral("湖"));
    QVERIFY(chart->isVisible());

    // Esc clears the count first; 阝 on the right is its own radical.
    QTest::keyClick(chart, Qt::Key_Escape);
    QCOMPARE(filter->text(), QString());
    // 163 chosen alone lists only its own members, not those of 170.
    QTest::mouseClick(grid, Qt::LeftButton, {}, grid->tileRect(163).center());
    QCOMPARE(chars->glyphs(), glyphsOf(searchRows(SearchMode::Radical, QStringLiteral("163"))));
    // A radical no GB2312 hanzi is under (191 鬥) cannot be chosen.
    QTest::mouseClick(grid, Qt::LeftButton, {}, grid->tileRect(191).center());
    // A click on an empty radical leaves the choice unchanged.
    QCOMPARE(chart->radical(), 163);
    // Right goes on to the next radical of the chart: 阜's 阝 beside it.
    grid->setFocus();
    // Right goes from 163 to 170 and not to 164, so the tile order is not the numeric order.
    QTest::keyClick(grid, Qt::Key_Right);
    QCOMPARE(chart->radical(), 170);
    QCOMPARE(chars->glyphs(), glyphsOf(searchRows(SearchMode::Radical, QStringLiteral("170"))));

    QTest::keyClick(chart, Qt::Key_Escape);
    QVERIFY(!chart->isVisible());
    // Nothing in this test should have produced a message.
    QCOMPARE(m_messages, QStringList());
}

// The chart opens on the screen, its Close button too, beside the card
// where there is room; enlarged, its grid takes more columns and shows more
// radicals, up to all of them, the rest of the room going to the characters.
void TestRadicals::chartPlaceAndGrowth()
{
    m_form->findChild<QPushButton *>(QStringLiteral("btRadicals"))->click();
    auto *chart = m_form->findChild<RadicalChart *>(QStringLiteral("radicalChart"));
    QVERIFY(chart && QTest::qWaitForWindowExposed(chart));
    const QRect screen = m_form->screen()->availableGeometry();
    // The frame, title bar included, lies within the available screen area.
    QVERIFY2(screen.contains(chart->frameGeometry()), qPrintable(QStringLiteral("%1,%2 %3x%4").arg(chart->x()).arg(chart->y()).arg(chart->width()).arg(chart->height())));
    auto *close = chart->findChild<QPushButton *>(QStringLiteral("btCloseRadicals"));
    QVERIFY(screen.contains(QRect(close->mapToGlobal(QPoint(0, 0)), close->size())));
    const QRect card(m_form->cardPanel->mapToGlobal(QPoint(0, 0)), m_form->cardPanel->size());
    // The chart is required to avoid the card only when the screen has its minimum width plus 8 to
    // spare to the right of the card.
    if (screen.right() - card.right() >= chart->minimumSizeHint().width() + 8)
        QVERIFY(!chart->frameGeometry().intersects(card));

    auto *grid = chart->grid();
    auto *area = chart->findChild<QScrollArea *>(QStringLiteral("radicalGridArea"));
    auto *characters = chart->findChild<QScrollArea *>(QStringLiteral("radicalCharacterArea"));
    QVERIFY(area && characters);
    // Counts the tiles that lie entirely inside the scroll area's viewport, mapping each tile's
    // rectangle from grid coordinates to viewport coordinates.
    auto tilesInView = [&] {
        int n = 0;
        for (int r = 1; r <= kRadicalCount; ++r)
            n += area->viewport()->rect().contains(QRect(grid->mapTo(area->viewport(), grid->tileRect(r).topLeft()), grid->tileRect(r).size()));
        return n;
    };
    chart->resize(chart->minimumSizeHint());
    // The short wait lets the layout follow the resize before anything is measured.
    QTest::qWait(20);
    const int narrowColumns = grid->columns(), narrowInView = tilesInView();
    QCOMPARE(narrowColumns, RadicalGrid::kLeastColumns);
    // At minimum size some tiles are visible but not all 214.
    QVERIFY(narrowInView > 0 && narrowInView < kRadicalCount);
    chart->resize(1000, 800);
    QTest::qWait(20);
    QVERIFY2(grid->columns() > narrowColumns, qPrintable(QString::number(grid->columns())));
    QVERIFY2(tilesInView() > narrowInView, qPrintable(QString::number(tilesInView())));
    chart->resize(1400, 1100);
    QTest::qWait(20);
    QCOMPARE(tilesInView(), kRadicalCount);
    // Once all radicals fit, more than half of the grid area's height goes to the character list.
    QVERIFY(characters->height() > area->height() / 2);
    // Every tile is still where a click finds it.
    QCOMPARE(grid->radicalAt(grid->tileRect(214).center()), 214);
    chart->close();
}

// The window lists what the terminal lists, and a line chosen shows its card.
void TestRadicals::commandLineMode()
{
    run(QStringLiteral("radical"));
    QCOMPARE(m_form->lbCommand->text(), QStringLiteral("Search Mode Radical"));
    QCOMPARE(m_form->edCommand->placeholderText(), QStringLiteral("Enter radical here"));
    QString outText, errText;
    QTextStream out(&outText), err(&errText);
    // Exit code 0 means something was found; out is flushed before it is split.
    QCOMPARE(cliSearch(QStringLiteral("radical"), QStringLiteral("氵9"), false, false, out, err), 0);
    out.flush();
    const QStringList lines = outText.split(u'\n', Qt::SkipEmptyParts);
    run(QStringLiteral("氵9"));
    QCOMPARE(m_form->memoLines(), lines);
    // A result line starts with a number and then the glyph; that number picks the line.
    const QString line = lines.filter(QRegularExpression(QStringLiteral("^\\d+ 湖 "))).value(0);
    QVERIFY(!line.isEmpty());
    // Running just the number shows the card of that line and keeps the mode.
    run(line.section(u' ', 0, 0));
    QCOMPARE(m_form->btGB->text(), QStringLiteral("湖"));
    QCOMPARE(m_form->lbCommand->text(), QStringLiteral("Search Mode Radical"));
    QCOMPARE(m_messages, QStringList());
}

// A damaged table turns off the radical features only, saying which file.
void TestRadicals::damagedTable()
{
    const QString path = QStringLiteral("table/radicals.txt");
    QFile good(m_dir->path(path));
    QVERIFY(good.open(QIODevice::ReadOnly));
    const QByteArray bytes = good.readAll();
    good.close();
    // The first 100 radicals only, and no characters.
    m_dir->write(path, radicalFile({}, 100));
    // The rewritten file is refused, so radicalTable() gives null.
    QVERIFY(!radicalTable());

    QString outText, errText;
    QTextStream out(&outText), err(&errText);
    // A damaged table makes the terminal exit with 2, and the error names the file and the first
    // radical it lacks.
    QCOMPARE(cliSearch(QStringLiteral("radical"), QStringLiteral("85"), false, false, out, err), 2);
    err.flush();
    QVERIFY2(errText.contains(path + QStringLiteral(" has no line for radical 101")), qPrintable(errText));
    // The card's JSON keeps a radical key, but its value is null.
    QVERIFY(cardJson(lastRowWithGlyph(QStringLiteral("湖")))[u"radical"].isNull());

    // A second window built while the table is damaged; m_form, made earlier, is left as it was.
    TForm1 form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    // Messages raised while showing are dropped, so the count below covers only the click.
    m_messages.clear();
    auto *label = form.findChild<QLabel *>(QStringLiteral("lbRadical"));
    QTRY_VERIFY(label->toolTip().contains(path));
    QCOMPARE(label->text(), QString());
    auto *open = form.findChild<QPushButton *>(QStringLiteral("btRadicals"));
    open->click();
    // The click gives exactly one message naming the file, disables the button and opens no chart.
    QCOMPARE(m_messages.size(), 1);
    QVERIFY2(m_messages.first().contains(path), qPrintable(m_messages.first()));
    QVERIFY(!open->isEnabled());
    QVERIFY(open->toolTip().contains(path));
    QVERIFY(!form.findChild<RadicalChart *>());
    // The rest works.
    form.showText(QStringLiteral("湖"));
    QCOMPARE(form.btGB->text(), QStringLiteral("湖"));

    // The original bytes go back, so the real table is read again.
    m_dir->write(path, bytes);
    QVERIFY(radicalTable());
    m_messages.clear();
}

// Creates the application object and runs the slots in order.
QTEST_MAIN(TestRadicals)
#include "test_radicals.moc"
