// The plain lookups behind the glyph box and the result lists: pinyin as
// people type it, result lines, commonness order, words and traditional forms.
#include "errors.h"
#include "fixtures.h"
#include "frequency.h"
#include "glyphlookup.h"
#include "lookup.h"
#include "lookup_index.h"
#include "pinyin.h"
#include "resultline.h"
#include "tables.h"

#include <QtTest>

class TestLookups : public QObject {
    Q_OBJECT
private slots:
    void pinyinKey_data();
    void pinyinKey();
    void cutAtWord_data();
    void cutAtWord();
    void resultLines();
    void commonestFirst();
    void readFrequency_data();
    void readFrequency();
    void frequencyFirst();
    void glyphText_data();
    void glyphText();
    void lineOfWord_data();
    void lineOfWord();
    void codeAndReadingSearches_data();
    void codeAndReadingSearches();

private:
    void loadRows(int count);
};

void TestLookups::loadRows(int count)
{
    resetTables();
    const std::vector<gbDBrec> rows = syntheticRows(count);
    for (size_t i = 0; i < rows.size(); ++i)
        gbDatabase[i + 1] = rows[i];
    rebuildLookupIndex();
}

void TestLookups::pinyinKey_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("key");
    QTest::newRow("toneless") << "ma" << "ma";
    QTest::newRow("tone number") << "ma3" << "ma3";
    QTest::newRow("blanks, capitals") << " XUE2 " << "xue2";
    QTest::newRow("acute") << "xué" << "xue2";
    QTest::newRow("macron") << "mā" << "ma1";
    QTest::newRow("caron") << "nǚ" << "nv3";
    QTest::newRow("grave on u umlaut") << "lǜ" << "lv4";
    QTest::newRow("capital mark") << "XUÉ" << "xue2";
    QTest::newRow("decomposed mark") << QStringLiteral("xue\u0301") << "xue2";
    QTest::newRow("u umlaut") << "nü" << "nv";
    QTest::newRow("u colon") << "nu:" << "nv";
    QTest::newRow("u colon, tone") << "nu:3" << "nv3";
    QTest::newRow("v") << "nv" << "nv";
    QTest::newRow("e circumflex") << "ê" << "e^";
    QTest::newRow("mark and number: number wins") << "mǎ3" << "ma3";
    QTest::newRow("colon elsewhere kept") << "a:" << "a:";
}

void TestLookups::pinyinKey()
{
    QFETCH(QString, typed);
    QFETCH(QString, key);
    QCOMPARE(::pinyinKey(typed), key);
}

void TestLookups::cutAtWord_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("cut");
    QTest::newRow("short") << "learn; study" << "learn; study";
    QTest::newRow("exactly 30") << QString(30, u'a') << QString(30, u'a');
    QTest::newRow("at a blank, punctuation dropped")
        << "learning, knowledge; school; to imitate" << QStringLiteral("learning, knowledge; school…");
    QTest::newRow("one long word") << QString(40, u'a') << QString(30, u'a') + QStringLiteral("…");
    QTest::newRow("runs of blanks") << "a  b\tc" << "a b c";
}

void TestLookups::cutAtWord()
{
    QFETCH(QString, text);
    QFETCH(QString, cut);
    QCOMPARE(::cutAtWord(text, 30), cut);
}

void TestLookups::resultLines()
{
    loadRows(3);
    gbDatabase[2].py = QStringLiteral("xue2-xiao4");
    gbDatabase[2].english = QStringLiteral("learn; study");
    QCOMPARE(resultLine(3, 2), QStringLiteral("3 %1 xue2 learn; study").arg(gbDatabase[2].gbUCGlyph));
    // Empty fields leave no double blanks.
    gbDatabase[1].py.clear();
    gbDatabase[1].english.clear();
    QCOMPARE(resultLine(12, 1), QStringLiteral("12 %1").arg(gbDatabase[1].gbUCGlyph));
    QCOMPARE(resultLine(1, 0), QStringLiteral("1"));
    QCOMPARE(resultLine(1, kGbChars + 1), QStringLiteral("1"));
}

void TestLookups::commonestFirst()
{
    const Workdir dir; // no frequency table: the database's own order
    loadRows(kGbChars);
    // Rows by code: a level-1 character without lines, one with two lines,
    // one with one line, and a level-2 character with many lines.
    const int plain = lastRowWithCode(u"B0A1"), two = lastRowWithCode(u"B0A2"), one = lastRowWithCode(u"C0A1"),
              rare = lastRowWithCode(u"D8A1");
    for (int r : {plain, two, one, rare})
        gbDatabase[r].wubi = QStringLiteral("abcd");
    gbCedictTable[two].explainWS = QStringLiteral("a<<<<b");
    gbCedictTable[one].explainWS = QStringLiteral("a");
    gbCedictTable[rare].explainWS = QStringLiteral("a<<<<b<<<<c<<<<d");
    QVERIFY(commonness(two) > commonness(one));
    QVERIFY(commonness(one) > commonness(plain));
    QVERIFY(commonness(plain) > commonness(rare));
    QCOMPARE(::commonestFirst({rare, plain, one, two}), (std::vector<int>{two, one, plain, rare}));
    // Equally common rows keep their order.
    const int other = lastRowWithCode(u"B0A3");
    gbDatabase[other].wubi = QStringLiteral("abcd");
    QCOMPARE(::commonestFirst({other, plain}), (std::vector<int>{other, plain}));
    QCOMPARE(::commonestFirst({plain, other}), (std::vector<int>{plain, other}));
    QCOMPARE(commonness(0), 0);
    // A short wubi code counts before everything else; the shortest of a
    // character's codes is the one that counts.
    gbDatabase[rare].wubi = QStringLiteral("abcd-ab-abc");
    gbDatabase[plain].wubi = QStringLiteral("abc");
    gbDatabase[one].wubi.clear();
    QCOMPARE(::commonestFirst({one, two, plain, rare}), (std::vector<int>{rare, plain, two, one}));
}

// File bytes; the glyphs in rank order, or the start of the error after the
// file's name.
void TestLookups::readFrequency_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("ranked");
    QTest::addColumn<QString>("error");
    QTest::newRow("one a line") << QByteArray("的\n一\n是\n") << "的一是" << "";
    QTest::newRow("CR LF, no last line end") << QByteArray("的\r\n一") << "的一" << "";
    QTest::newRow("empty") << QByteArray() << "" << " is empty";
    QTest::newRow("only a line end") << QByteArray("\n") << "" << " is empty";
    QTest::newRow("two on a line") << QByteArray("的\n一是\n") << "" << " line 2: \"一是\" is not one hanzi";
    QTest::newRow("blank line") << QByteArray("的\n\n一\n") << "" << " line 2: \"\" is not one hanzi";
    QTest::newRow("not a hanzi") << QByteArray("的\na\n") << "" << " line 2: \"a\" is not one hanzi";
    QTest::newRow("twice") << QByteArray("的\n一\n的\n") << "" << " line 3: 的 is listed twice";
    QTest::newRow("not UTF-8") << QByteArray("\xb5\xc4\n") << "" << " is not UTF-8 text";
}

void TestLookups::readFrequency()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, ranked);
    QFETCH(QString, error);
    const Workdir dir;
    dir.write(paths::frequency, bytes);
    try {
        const QHash<char16_t, int> ranks = ::readFrequency(paths::frequency);
        QVERIFY2(error.isEmpty(), "no error");
        QCOMPARE(ranks.size(), ranked.size());
        for (int i = 0; i < ranked.size(); ++i)
            QCOMPARE(ranks.value(ranked[i].unicode()), i + 1);
    } catch (const DataError &e) {
        QVERIFY2(!error.isEmpty(), qPrintable(e.message()));
        QVERIFY2(e.message().startsWith(paths::frequency + error), qPrintable(e.message()));
    }
}

// The table's rank first; characters it leaves out, or all of them without
// it, in the database's own order after.
void TestLookups::frequencyFirst()
{
    const Workdir dir;
    loadRows(kGbChars);
    const int plain = lastRowWithCode(u"B0A1"), two = lastRowWithCode(u"B0A2"), rare = lastRowWithCode(u"D8A1"),
              other = lastRowWithCode(u"D8A2");
    for (int r : {plain, two, rare, other})
        gbDatabase[r].wubi = QStringLiteral("abcd");
    gbCedictTable[two].explainWS = QStringLiteral("a<<<<b");
    const std::vector<int> rows{plain, two, rare, other};
    const std::vector<int> ownOrder{two, plain, rare, other};
    QCOMPARE(::commonestFirst(rows), ownOrder);

    auto glyph = [](int row) { return gbDatabase[row].gbUCGlyph.toUtf8(); };
    dir.write(paths::frequency, glyph(rare) + "\n" + glyph(plain) + "\n");
    QCOMPARE(::commonestFirst(rows), (std::vector<int>{rare, plain, two, other}));
    QVERIFY(commonness(plain) > commonness(two));
    QCOMPARE(frequencyError(), QString());

    // A file changed in place is read again.
    dir.write(paths::frequency, glyph(other) + "\n" + glyph(two) + "\n" + glyph(rare) + "\n");
    QCOMPARE(::commonestFirst(rows), (std::vector<int>{other, two, rare, plain}));

    // Damaged or missing: nothing is ranked, and the message names the file.
    dir.write(paths::frequency, glyph(other) + "\nxyz\n");
    QCOMPARE(::commonestFirst(rows), ownOrder);
    QVERIFY(frequencyError().startsWith(paths::frequency + QStringLiteral(" line 2: ")));
    QVERIFY(QFile::remove(dir.path(paths::frequency)));
    QCOMPARE(::commonestFirst(rows), ownOrder);
    QVERIFY(frequencyError().startsWith(paths::frequency + QStringLiteral(": cannot open the file")));
}

// Typed text; the row expected, by GB code ("" for none); whether it is a word.
void TestLookups::glyphText_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("code");
    QTest::addColumn<bool>("word");
    QTest::newRow("simplified") << "学" << "D1A7" << false;
    QTest::newRow("traditional") << "學" << "D1A7" << false;
    QTest::newRow("blanks around") << QStringLiteral(" \u3000学\t") << "D1A7" << false;
    QTest::newRow("word") << "中国" << "D6D0" << true;
    QTest::newRow("traditional word") << "學生" << "D1A7" << true;
    QTest::newRow("not GB2312") << "鱼" << "" << false;
    QTest::newRow("beyond the BMP") << QStringLiteral("\U00020000") << "" << false;
    QTest::newRow("latin") << "xue" << "" << true;
    QTest::newRow("empty") << "  " << "" << false;
}

void TestLookups::glyphText()
{
    QFETCH(QString, typed);
    QFETCH(QString, code);
    QFETCH(bool, word);
    loadRows(kGbChars);
    // The fixture's traditional forms are the characters themselves; give
    // 学 its own. 鱼 is taken out so that it is not found.
    const int xue = lastRowWithCode(u"D1A7");
    gbDatabase[xue].equbig5UCglpyh = QStringLiteral("學");
    const int yu = lastRowWithCode(u"D3E3");
    gbDatabase[yu].gbUCGlyph = gbDatabase[yu].equbig5UCglpyh = QStringLiteral("\u00b7");
    rebuildLookupIndex();
    const GlyphQuery q = lookUpGlyphText(typed);
    QCOMPARE(q.row, code.isEmpty() ? 0 : lastRowWithCode(code));
    QCOMPARE(q.isWord(), word);
}

void TestLookups::lineOfWord_data()
{
    QTest::addColumn<QString>("word");
    QTest::addColumn<bool>("matches");
    QTest::newRow("simplified headword") << "学生" << true;
    QTest::newRow("traditional headword") << "學生" << true;
    QTest::newRow("first character only") << "学" << false;
    QTest::newRow("in the gloss") << "student" << false;
    QTest::newRow("reading") << "[xue2" << false;
    QTest::newRow("empty") << "" << false;
}

void TestLookups::lineOfWord()
{
    QFETCH(QString, word);
    QFETCH(bool, matches);
    QCOMPARE(isLineOfWord(u"学生 學生 [xue2 sheng5] /student/", word), matches);
}

QTEST_MAIN(TestLookups)
// The searches by wubi code and by reading look only at the rows the index
// gives for the first letter; they must find exactly what a scan finds, for
// items after a dash, empty items, capitals and letters beyond ASCII too.
void TestLookups::codeAndReadingSearches_data()
{
    QTest::addColumn<QStringList>("wubi");     // of rows 1, 2, 3, ...
    QTest::addColumn<QStringList>("readings");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QList<int>>("wubiRows");
    QTest::addColumn<QList<int>>("readingRows");
    const QStringList wubi{"abcd-ab", "xab", "-ab", "AB", "", "ab-ab-a"};
    const QStringList readings{"ma1-ma3", "mao2", "Ma", "lv4-lü4", "", "-ma"};
    QTest::newRow("a letter") << wubi << readings << "a" << QList<int>{1, 3, 6} << QList<int>{};
    QTest::newRow("two letters") << wubi << readings << "ab" << QList<int>{1, 3, 6} << QList<int>{};
    // Codes are compared as stored: a stored capital is not found.
    QTest::newRow("capital typed") << wubi << readings << "A" << QList<int>{1, 3, 6} << QList<int>{};
    QTest::newRow("after a dash only") << wubi << readings << "x" << QList<int>{2} << QList<int>{};
    QTest::newRow("reading, any tone") << wubi << readings << "ma" << QList<int>{} << QList<int>{1, 3, 6};
    QTest::newRow("reading, capitals") << wubi << readings << "MA" << QList<int>{} << QList<int>{1, 3, 6};
    QTest::newRow("reading beyond ASCII") << wubi << readings << "lü" << QList<int>{} << QList<int>{4};
}

void TestLookups::codeAndReadingSearches()
{
    QFETCH(QStringList, wubi);
    QFETCH(QStringList, readings);
    QFETCH(QString, typed);
    QFETCH(QList<int>, wubiRows);
    QFETCH(QList<int>, readingRows);
    resetTables();
    for (qsizetype i = 0; i < wubi.size(); ++i) {
        gbDatabase[int(i) + 1].wubi = wubi[i];
        gbDatabase[int(i) + 1].py = readings[i];
    }
    rebuildLookupIndex();
    auto asList = [](const std::vector<int> &rows) { return QList<int>(rows.begin(), rows.end()); };
    // The capital "A" is folded by the caller of the wubi search, as the
    // command line does.
    QCOMPARE(asList(::wubiRows(typed.toLower())), wubiRows);
    QCOMPARE(asList(::pinyinRows(typed)), readingRows);
}

#include "test_lookups.moc"
