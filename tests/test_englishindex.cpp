// The English index's ranking rules, on a few made-up rows.
#include "english_index.h"
#include "fixtures.h"
#include "tables.h"

#include <QtTest>

class TestEnglishIndex : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void search_data();
    void search();
};

namespace {
struct Row {
    const char *gbcode; // B0A1..D7F9 is the common level
    const char *english;
    const char *lines; // dictionary lines joined by "<<<<"
};
// Rows 1..7; glyphs are made up, one letter each.
const Row kRows[] = {
    {"D8A1", "water supply, liquid", ""},                                     // 1 rare, gloss, says more
    {"B0A1", "river; stream of water", "b b [b1] /a stream/"},                // 2 common, gloss, says more
    {"B0A2", "stone", "c c [c2] /to learn/<<<<cx cx [cx1] /water pipe/"},    // 3 own entry; heads a word
    {"D8A2", "water", ""},                                                    // 4 rare, the whole gloss
    {"B0A3", "metal", "d d [d3] /to learn by heart/<<<<d d [d4] /x/<<<<d d [d5] /y/"}, // 5 own entry, says more
    {"B0A4", "wood", "e e [e1] /tree/<<<<ex ex [ex2] /to learn (a skill)/"},  // 6 heads a word
    {"B0A5", "Learning; study", ""},                                          // 7 "learning" is not "learn"
};
} // namespace

void TestEnglishIndex::initTestCase()
{
    resetTables();
    for (int i = 0; i < int(std::size(kRows)); ++i) {
        gbDBrec &rec = gbDatabase[i + 1];
        rec.gbcode = QString::fromLatin1(kRows[i].gbcode);
        rec.english = QString::fromLatin1(kRows[i].english);
        rec.gbUCGlyph = QString(QChar(u'A' + i));
        gbCedictTable[i + 1].explainWS = QString::fromLatin1(kRows[i].lines);
    }
}

void TestEnglishIndex::search_data()
{
    QTest::addColumn<QString>("query");
    QTest::addColumn<QList<int>>("rows");
    // The whole gloss, then a gloss that says more; commoner first among equals.
    QTest::newRow("gloss") << QStringLiteral("water") << QList<int>{4, 2, 1, 3};
    QTest::newRow("case and blanks") << QStringLiteral("  WaTeR ") << QList<int>{4, 2, 1, 3};
    // Own entries before the words a character heads; "to" ignored.
    QTest::newRow("entries") << QStringLiteral("to learn") << QList<int>{3, 5, 6};
    QTest::newRow("without to") << QStringLiteral("learn") << QList<int>{3, 5, 6};
    QTest::newRow("all words, one gloss") << QStringLiteral("learn heart") << QList<int>{5};
    QTest::newRow("words in two glosses") << QStringLiteral("river water") << QList<int>{};
    QTest::newRow("word order free") << QStringLiteral("of stream water") << QList<int>{2};
    QTest::newRow("unknown word") << QStringLiteral("water qwxzy") << QList<int>{};
    QTest::newRow("no words") << QStringLiteral(" ;/ ") << QList<int>{};
    QTest::newRow("just to") << QStringLiteral("to") << QList<int>{3, 5, 6};
}

void TestEnglishIndex::search()
{
    QFETCH(QString, query);
    QFETCH(QList<int>, rows);
    EnglishIndex index;
    index.build();
    const std::vector<int> found = index.search(query);
    QCOMPARE(QList<int>(found.begin(), found.end()), rows);
}

QTEST_GUILESS_MAIN(TestEnglishIndex)
#include "test_englishindex.moc"
