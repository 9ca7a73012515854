// The committed data files, read through the program's own readers.
#include "cedict.h"
#include "codepage.h"
#include "gbdatabase.h"
#include "strokes.h"
#include "tables.h"
#include "wline.h"

#include <QSet>
#include <QtTest>

class TestDataFiles : public QObject {
    Q_OBJECT
private slots:
    void database();
    void dictionary();
    void strokes();

private:
    const QString m_table = QStringLiteral(TAVREL_SOURCE_DIR "/table/");
};

void TestDataFiles::database()
{
    ByteFile f;
    f.open(m_table + QStringLiteral("gbdataenc.txt"));
    f.skip(2);
    QString line;
    ReadEncWLine(f, line);
    QCOMPARE(line.split(QStringLiteral("##")).size(), 16);
    int lines = 0;
    while (!f.atEnd()) {
        ReadEncWLine(f, line);
        ++lines;
        QCOMPARE(line.split(QStringLiteral("##")).size(), 16);
    }
    QCOMPARE(lines, kGbChars);

    f.open(m_table + QStringLiteral("gbdataenc.txt"));
    GbDatabaseLoad load = readGbDatabase(f, m_table + QStringLiteral("gbsort.gdx"), true);
    QCOMPARE(int(load.rows.size()), kGbChars);
    QCOMPARE(int(load.order.size()), kGbChars);

    // Every GB2312 hanzi exactly once, with its own glyph, in Unicode order.
    QSet<QString> codes;
    for (int hi = 0xB0; hi <= 0xF7; ++hi)
        for (int lo = 0xA1; lo <= 0xFE; ++lo)
            if (hi != 0xD7 || lo < 0xFA)
                codes.insert(QStringLiteral("%1%2").arg(hi, 2, 16).arg(lo, 2, 16).toUpper());
    QCOMPARE(codes.size(), kGbChars);
    QSet<QString> seen;
    for (size_t r = 0; r < load.rows.size(); ++r) {
        const gbDBrec &rec = load.rows[r];
        QVERIFY2(codes.contains(rec.gbcode), qPrintable(rec.gbcode));
        seen.insert(rec.gbcode);
        const QByteArray gb = QByteArray::fromHex(rec.gbcode.toLatin1());
        QCOMPARE(codepage::toWide(gb), rec.gbUCGlyph);
        QCOMPARE(rec.intuni, QStringLiteral("%1").arg(rec.gbUCGlyph[0].unicode(), 4, 16).toUpper());
        QVERIFY(!rec.py.isEmpty() && !rec.py.endsWith(u'-'));
        QVERIFY(!rec.wubi.endsWith(u'-'));
        QCOMPARE(rec.equbig5UCglpyh.size(), 1);
        if (r > 0)
            QVERIFY(load.rows[r - 1].gbUCGlyph < rec.gbUCGlyph);
    }
    QCOMPARE(seen.size(), kGbChars);

    // The index walks the codes in order and points at their rows.
    for (size_t k = 0; k < load.order.size(); ++k) {
        const gbSortRec &pos = load.order[k];
        QVERIFY(pos.posGBDB >= 1 && pos.posGBDB <= kGbChars);
        QCOMPARE(load.rows[size_t(pos.posGBDB - 1)].gbcode, pos.gbcode);
        if (k > 0)
            QVERIFY(load.order[k - 1].gbcode < pos.gbcode);
    }
    commitGbDatabase(std::move(load));
}

void TestDataFiles::dictionary()
{
    CedictLoad load = readCedict(m_table + QStringLiteral("cedict.gb"), m_table + QStringLiteral("cedictenc.ucs"));
    QCOMPARE(load.lines, kCedictCapacity);
    QCOMPARE(load.leftOut, 0);
    int filed = 0;
    for (int n = 1; n <= kCedictCapacity; ++n) {
        const CedictEntryRec &e = (*load.entries)[n];
        QVERIFY(!e.entryWS.isEmpty());
        QCOMPARE(codepage::toWide(e.entrystr), e.entryWS);
        filed += !gbKey(e.entrystr).isEmpty();
    }
    QCOMPARE(filed, kCedictCapacity);
    int withLines = 0;
    for (int r = 1; r <= kGbChars; ++r)
        withLines += !(*load.filed)[r].explain.isEmpty();
    QVERIFY2(withLines > 6500, qPrintable(QString::number(withLines)));
}

// Every character has its strokes, as many as its totalstrokes field says,
// each a closed outline with a centre line.
void TestDataFiles::strokes()
{
    ByteFile f;
    f.open(m_table + QStringLiteral("gbdataenc.txt"));
    const GbDatabaseLoad load = readGbDatabase(f, m_table + QStringLiteral("gbsort.gdx"), true);
    QCOMPARE(int(load.rows.size()), kGbChars);
    StrokeData data(m_table + QStringLiteral("strokes.dat"));
    QVERIFY2(data.available(), qPrintable(data.error()));
    QVERIFY(data.notice().contains(QStringLiteral("Arphic Public License")));
    QVERIFY(QFile::exists(m_table + QStringLiteral("ARPHICPL.TXT")));
    QStringList disagree;
    for (const gbDBrec &rec : load.rows) {
        const char32_t cp = rec.gbUCGlyph.at(0).unicode();
        const int n = data.strokeCount(cp);
        if (QString::number(n) != rec.totalstrokes)
            disagree.append(QStringLiteral("%1 %2/%3").arg(rec.gbUCGlyph).arg(n).arg(rec.totalstrokes));
        const auto g = data.glyph(cp);
        QVERIFY2(g, qPrintable(data.error()));
        QCOMPARE(g->strokes.size(), n);
        for (const Stroke &s : g->strokes) {
            QVERIFY(s.outline.size() >= 3);
            QCOMPARE(s.outline.first().op, 'M');
            QCOMPARE(s.outline.last().op, 'Z');
            QVERIFY(s.median.size() >= 2);
        }
    }
    QVERIFY2(disagree.isEmpty(), qPrintable(disagree.join(u", ")));

    // 中 as the source has it.
    const auto zhong = data.glyph(U'中');
    QVERIFY(zhong);
    QVERIFY(svgPath(zhong->strokes[0]).startsWith(QStringLiteral("M 254 596 Q 244 603 202 608 Q 189 611 185 605")));
    QCOMPARE(zhong->strokes[3].median,
             (QList<QPointF>{{449, 823}, {476, 817}, {513, 781}, {505, 656}, {499, -10}}));
}

QTEST_GUILESS_MAIN(TestDataFiles)
#include "test_datafiles.moc"
