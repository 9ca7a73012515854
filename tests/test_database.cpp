// Reading the character database and the GB-order index into the tables.
#include "errors.h"
#include "fixtures.h"
#include "gbdatabase.h"
#include "gbsort.h"
#include "lookup_index.h"
#include "paths.h"
#include "tables.h"

#include <QtTest>

namespace {

GbDatabaseLoad readFixture(bool encoded = true)
{
    ByteFile f;
    f.open(paths::gbData);
    return readGbDatabase(f, paths::gbSort, encoded);
}

QString failureOf(const std::function<void()> &f)
{
    try {
        f();
    } catch (const DataError &e) {
        return e.message();
    }
    return {};
}

} // namespace

class TestDatabase : public QObject {
    Q_OBJECT
private slots:
    void init() { resetTables(); }
    void fullLoad();
    void plainFile();
    void lineShapes();
    void shorterLoadLeavesNothingBehind();
    void indexSequence_data();
    void indexSequence();
    void failures_data();
    void failures();
    void gbSortRebuild_data();
    void gbSortRebuild();

private:
    Workdir m_dir;
};

void TestDatabase::fullLoad()
{
    std::vector<gbDBrec> rows = syntheticRows();
    rows[0].py = QStringLiteral("yi1-yi2");
    m_dir.writeDatabase(rows);
    gbCedictTable[5] = gbCedictRec{QStringLiteral("B0A5"), QStringLiteral("x"), "line", QStringLiteral("wide line")};
    commitGbDatabase(readFixture());

    QCOMPARE(dbHeaderLine, QStringLiteral("gbcode##intuni##..."));
    QCOMPARE(gbDatabase[1].gbUCGlyph, QStringLiteral("一"));
    QCOMPARE(gbDatabase[1].py, QStringLiteral("yi1-yi2"));
    QCOMPARE(gbDatabase[kGbChars].gbcode, rows.back().gbcode);
    QCOMPARE(gbSortTable[1].gbcode, QStringLiteral("B0A1"));
    QCOMPARE(gbDatabase[gbSortTable[1].posGBDB].gbUCGlyph, QStringLiteral("啊"));
    QCOMPARE(gbSortTable[kGbChars].gbcode, QStringLiteral("F7FE"));
    QCOMPARE(gbIdx, 1);
    QCOMPARE(dbIdx, 1);
    // The dictionary text is emptied except its wide copy.
    QCOMPARE(gbCedictTable[5].gbcode, QString());
    QCOMPARE(gbCedictTable[5].gbUCGlyph, QString());
    QCOMPARE(gbCedictTable[5].explain, QByteArray());
    QCOMPARE(gbCedictTable[5].explainWS, QStringLiteral("wide line"));
}

void TestDatabase::plainFile()
{
    std::vector<gbDBrec> rows = syntheticRows(3);
    QStringList lines{QStringLiteral("header")};
    for (const gbDBrec &r : rows)
        lines.append(databaseLine(r));
    m_dir.write(paths::gbData, dataFileBytes(lines, false));
    m_dir.write(paths::gbSort, sortIndexFor(rows));
    GbDatabaseLoad load = readFixture(false);
    QCOMPARE(load.rows.size(), size_t(3));
    QCOMPARE(load.rows[0].gbUCGlyph, rows[0].gbUCGlyph);
}

void TestDatabase::lineShapes()
{
    const QStringList lines{
        QStringLiteral("h"),
        QString(30, u'#'), // sixteen empty fields
        QStringLiteral("1##2##3##4##5##6##7##8##9##10##a-b-a-c-##x-##13##14##G##16##and more"),
    };
    m_dir.write(paths::gbData, dataFileBytes(lines));
    m_dir.write(paths::gbSort, QByteArray("1:B0A1:1:1\n2:B0A2:2:0\n"));
    GbDatabaseLoad load = readFixture();
    QCOMPARE(load.rows.size(), size_t(2));
    QCOMPARE(load.rows[0].gbcode, QString());
    QCOMPARE(load.rows[0].equbig5UCglpyh, QString());
    QCOMPARE(load.rows[1].wubi, QStringLiteral("c-b-a"));
    QCOMPARE(load.rows[1].py, QStringLiteral("x"));
    QCOMPARE(load.rows[1].gbUCGlyph, QStringLiteral("G"));
    QCOMPARE(load.rows[1].equbig5UCglpyh, QStringLiteral("16##and more"));
}

void TestDatabase::shorterLoadLeavesNothingBehind()
{
    m_dir.writeDatabase(syntheticRows(20));
    commitGbDatabase(readFixture());
    gbCedictTable[15].explainWS = QStringLiteral("wide line of row 15");
    gbCedictTable[5].explainWS = QStringLiteral("wide line of row 5");
    std::vector<gbDBrec> fewer = syntheticRows(20);
    fewer.resize(10);
    m_dir.writeDatabase(fewer);
    commitGbDatabase(readFixture());
    QCOMPARE(gbDatabase[10].gbcode, fewer.back().gbcode);
    QCOMPARE(gbDatabase[11].gbcode, QString());
    QCOMPARE(gbDatabase[15].gbUCGlyph, QString());
    QCOMPARE(gbSortTable[10].posGBDB == 0, false);
    QCOMPARE(gbSortTable[11].gbcode, QString());
    QCOMPARE(gbSortTable[15].posGBDB, 0);
    QCOMPARE(gbCedictTable[15].explainWS, QString());
    QCOMPARE(gbCedictTable[5].explainWS, QStringLiteral("wide line of row 5"));
}

void TestDatabase::indexSequence_data()
{
    QTest::addColumn<QByteArray>("index");
    QTest::addColumn<QStringList>("codes");
    QTest::newRow("LF and CR LF") << QByteArray("1:B0A1:2:2\n2:B0A2:1:1\r\n") << QStringList{"B0A1", "B0A2"};
    QTest::newRow("out of sequence skipped") << QByteArray("1:B0A1:2:2\n5:B0A5:9:9\n2:B0A2:1:1\n") << QStringList{"B0A1", "B0A2"};
    QTest::newRow("after a gap nothing more") << QByteArray("1:B0A1:2:2\n3:B0A3:1:1\n4:B0A4:1:1\n") << QStringList{"B0A1"};
    QTest::newRow("skipped line not converted further") << QByteArray("1:B0A1:2:2\n7:X:bad:bad\n") << QStringList{"B0A1"};
}

void TestDatabase::indexSequence()
{
    QFETCH(QByteArray, index);
    QFETCH(QStringList, codes);
    m_dir.write(paths::gbSort, index);
    const std::vector<gbSortRec> order = readGbSortIndex(paths::gbSort);
    QStringList got;
    for (const gbSortRec &r : order)
        got.append(r.gbcode);
    QCOMPARE(got, codes);
    QCOMPARE(order[0].posGBDB, 2);
    QCOMPARE(order[0].posCedict, 2);
}

// Every failure names the file and what is wrong, and leaves nothing read.
void TestDatabase::failures_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QByteArray>("index");
    QTest::addColumn<QString>("message");
    const std::vector<gbDBrec> rows = syntheticRows(3);
    QStringList lines{QStringLiteral("h")};
    for (const gbDBrec &r : rows)
        lines.append(databaseLine(r));
    const QByteArray good = dataFileBytes(lines);
    const QByteArray goodIndex = sortIndexFor(rows);

    QTest::newRow("data line cut off") << good.chopped(4) << goodIndex
                                       << "table/gbdataenc.txt line 4: Read beyond end of file";
    QTest::newRow("letters in a number") << good << QByteArray("1:B0A1:1:1\n12a:B0A2:2:2\n")
                                         << "table/gbsort.gdx line 2: \"12a\" is not a valid integer";
    QTest::newRow("empty index line") << good << QByteArray("1:B0A1:1:1\n\n2:B0A2:2:2\n")
                                      << "table/gbsort.gdx line 2: \"\" is not a valid integer";
    QTest::newRow("bad row number") << good << QByteArray("1:B0A1:x:1\n")
                                    << "table/gbsort.gdx line 1: \"x\" is not a valid integer";
    QTest::newRow("no index file") << good << QByteArray("missing") << "table/gbsort.gdx: cannot open the file";
    QTest::newRow("index without positions") << good << QByteArray("7:B0A1:1:1\n")
                                             << "table/gbsort.gdx holds no positions";
    QTest::newRow("negative row") << good << QByteArray("1:B0A1:-3:1\n")
                                  << "table/gbsort.gdx line 1: database row -3 is outside 1 to 6763";
    QTest::newRow("row beyond the table") << good << QByteArray("1:B0A1:1:1\n2:B0A2:2:6764\n")
                                          << "table/gbsort.gdx line 2: dictionary row 6764 is outside 0 to 6763";
    QTest::newRow("long text quoted short") << good << QByteArray("1:B0A1:") + QByteArray(100, '7') + ":1\n"
                                            << "table/gbsort.gdx line 1: \"7777777777777777777777777777777777777777...\" (100 characters) is not a valid integer";
    QTest::newRow("long index line") << good << QByteArray(70000, '1')
                                     << "table/gbsort.gdx line 1: the line is longer than 65536 characters";
    QTest::newRow("no data lines") << dataFileBytes({QStringLiteral("h")}) << goodIndex
                                   << "table/gbdataenc.txt holds no character lines";
    QTest::newRow("empty data line") << dataFileBytes({QStringLiteral("h"), databaseLine(rows[0]), QString()}) << goodIndex
                                     << "table/gbdataenc.txt line 3: 1 fields where 16";
    QTest::newRow("fifteen fields") << dataFileBytes({QStringLiteral("h"), databaseLine(rows[0]).section(QStringLiteral("##"), 0, 14)})
                                    << goodIndex << "table/gbdataenc.txt line 2: 15 fields where 16";

    QStringList tooMany{QStringLiteral("h")};
    for (int i = 0; i <= kGbChars; ++i)
        tooMany.append(QString(30, u'#'));
    QTest::newRow("more rows than the table") << dataFileBytes(tooMany) << goodIndex
                                              << "table/gbdataenc.txt holds more than 6763 data lines";
    QTest::newRow("index short of the rows") << good << QByteArray("1:B0A1:1:1\n2:B0A2:2:2\n")
                                             << "table/gbsort.gdx holds 2 positions for the 3 rows of table/gbdataenc.txt";
    QTest::newRow("row placed twice") << good << QByteArray("1:B0A1:1:1\n2:B0A2:3:3\n3:B0A3:1:1\n")
                                      << "table/gbsort.gdx position 3: database row 1 is already at position 1";
    QTest::newRow("row beyond the rows loaded") << good << QByteArray("1:B0A1:1:1\n2:B0A2:4:2\n3:B0A3:3:3\n")
                                                << "table/gbsort.gdx position 2: database row 4 is beyond the 3 rows of table/gbdataenc.txt";
    QTest::newRow("dictionary row beyond the rows loaded") << good << QByteArray("1:B0A1:1:1\n2:B0A2:2:2\n3:B0A3:3:300\n")
                                                           << "table/gbsort.gdx position 3: dictionary row 300 is beyond the 3 rows";
    QTest::newRow("NUL in a number escaped") << good << QByteArray("1:B0A1:1\0x:1\n", 13)
                                             << "table/gbsort.gdx line 1: \"1\\x00x\" is not a valid integer";
    QByteArray longIndex;
    for (int k = 1; k <= kGbChars + 1; ++k)
        longIndex += QByteArray::number(k) + ":B0A1:1:1\n";
    QTest::newRow("more positions than the table") << good << longIndex
                                                   << "table/gbsort.gdx holds more than 6763 positions";
}

void TestDatabase::failures()
{
    QFETCH(QByteArray, data);
    QFETCH(QByteArray, index);
    QFETCH(QString, message);
    m_dir.write(paths::gbData, data);
    if (index == "missing")
        QFile::remove(m_dir.path(paths::gbSort));
    else
        m_dir.write(paths::gbSort, index);
    const QString got = failureOf([] { readFixture(); });
    QVERIFY2(got.startsWith(message), qPrintable(got));
}

// The rebuild from the loaded tables, over a database that has every code,
// lacks some, or holds one twice.
void TestDatabase::gbSortRebuild_data()
{
    QTest::addColumn<QStringList>("missing");
    QTest::addColumn<QString>("doubled");
    QTest::newRow("complete") << QStringList() << QString();
    QTest::newRow("missing codes") << QStringList{"B0A1", "D8A1", "F7FE"} << QString();
    QTest::newRow("a code on two rows") << QStringList() << QStringLiteral("C0A1");
}

void TestDatabase::gbSortRebuild()
{
    QFETCH(QStringList, missing);
    QFETCH(QString, doubled);
    std::vector<gbDBrec> rows;
    for (const gbDBrec &r : syntheticRows())
        if (!missing.contains(r.gbcode))
            rows.push_back(r);
    int doubledRow = 0;
    if (!doubled.isEmpty()) {
        // The last row takes the code too, in place of its own.
        const auto first = std::find_if(rows.begin(), rows.end(), [&](const gbDBrec &r) { return r.gbcode == doubled; });
        rows.back().gbcode = doubled;
        QVERIFY(first != rows.end() && first + 1 != rows.end());
        doubledRow = int(rows.size());
    }
    for (size_t i = 0; i < rows.size(); ++i)
        gbDatabase[int(i) + 1] = rows[i];
    for (int k = 1; k <= kGbChars; ++k)
        gbSortTable[k] = gbSortRec{QStringLiteral("old"), -k, -k};
    // Dictionary lines filed under two characters, one of them on a later
    // row than its database row.
    gbCedictTable[3].gbcode = gbDatabase[3].gbcode;
    gbCedictTable[7].gbcode = gbDatabase[9].gbcode;

    const int filled = rebuildGbSortTable();
    const int expected = kGbChars - int(missing.size()) - (doubled.isEmpty() ? 0 : 1);
    QCOMPARE(filled, expected);
    for (int k = 1; k <= filled; ++k) {
        const gbSortRec &e = gbSortTable[k];
        QVERIFY2(k == 1 || gbSortTable[k - 1].gbcode < e.gbcode, qPrintable(e.gbcode));
        QCOMPARE(gbDatabase[e.posGBDB].gbcode, e.gbcode);
        const int cedict = e.posGBDB == 3 ? 3 : e.posGBDB == 9 ? 7 : 0;
        QCOMPARE(e.posCedict, cedict);
    }
    for (int k = filled + 1; k <= kGbChars; ++k)
        QCOMPARE(gbSortTable[k].posGBDB, -k); // left as they were
    QCOMPARE(gbSortTable[1].gbcode, missing.contains("B0A1") ? QStringLiteral("B0A2") : QStringLiteral("B0A1"));
    QCOMPARE(gbSortTable[filled].gbcode, missing.contains("F7FE") ? QStringLiteral("F7FD") : QStringLiteral("F7FE"));
    const int d7f9 = lastPositionWithCode(u"D7F9");
    QCOMPARE(gbSortTable[d7f9 + 1].gbcode, missing.contains("D8A1") ? QStringLiteral("D8A2") : QStringLiteral("D8A1"));
    if (doubledRow)
        QCOMPARE(gbSortTable[lastPositionWithCode(doubled)].posGBDB, doubledRow);
}

QTEST_GUILESS_MAIN(TestDatabase)
#include "test_database.moc"
