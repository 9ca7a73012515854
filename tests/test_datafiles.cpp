// The committed data files, read through the program's own readers.
#include "cedict.h"
#include "codepage.h"
#include "frequency.h"
#include "gbdatabase.h"
#include "strokes.h"
#include "tables.h"
#include "wline.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QtTest>

class TestDataFiles : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void database();
    void dictionary();
    void strokes();
    void frequency();

    // What a learner meets first must be right, not merely well formed.
    void commonWords_data();
    void commonWords();
    void mainReading_data();
    void mainReading();
    void glossHasEverydaySense_data();
    void glossHasEverydaySense();
    void noToneChangeForms_data();
    void noToneChangeForms();
    void wubiBothTables_data();
    void wubiBothTables();
    void commonestLeads_data();
    void commonestLeads();

private:
    const QString m_table = QStringLiteral(TAVREL_SOURCE_DIR "/table/");
    QHash<QString, gbDBrec> m_byGlyph;
    QSet<QString> m_headwords;
};

void TestDataFiles::initTestCase()
{
    ByteFile f;
    f.open(m_table + QStringLiteral("gbdataenc.txt"));
    const GbDatabaseLoad db = readGbDatabase(f, m_table + QStringLiteral("gbsort.gdx"), true);
    for (const gbDBrec &rec : db.rows)
        m_byGlyph.insert(rec.gbUCGlyph, rec);
    const CedictLoad dict = readCedict(m_table + QStringLiteral("cedict.gb"), m_table + QStringLiteral("cedictenc.ucs"));
    for (int n = 1; n <= dict.lines; ++n)
        m_headwords.insert((*dict.entries)[n].entryWS.section(u' ', 0, 0));
    QCOMPARE(m_byGlyph.size(), kGbChars);
}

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
        // The card's English field shows about this much.
        QVERIFY2(rec.english.size() <= 72, qPrintable(rec.english));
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

void TestDataFiles::commonWords_data()
{
    QTest::addColumn<QString>("word");
    // Words whose traditional form differs from the simplified one were
    // once weighed at nothing and left out.
    for (const char *w : {"中国", "学生", "学习", "我们", "谢谢", "老师", "时间", "汉字", "什么", "没有",
                          "现在", "因为", "已经", "喜欢", "电脑", "电话", "医生", "问题", "为什么", "对不起",
                          "这里", "成为", "湖北"})
        QTest::newRow(w) << QString::fromUtf8(w);
}

void TestDataFiles::commonWords()
{
    QFETCH(QString, word);
    QVERIFY(m_headwords.contains(word));
}

void TestDataFiles::mainReading_data()
{
    QTest::addColumn<QString>("glyph");
    QTest::addColumn<QString>("reading");
    const char *rows[][2] = {
        // the head reading, not the particle, the rarer or the old one
        {"地", "di4"}, {"长", "chang2"}, {"佛", "fo2"}, {"似", "si4"}, {"子", "zi3"},
        {"量", "liang2"}, {"倒", "dao3"}, {"啥", "sha2"}, {"勒", "le4"}, {"茄", "qie2"},
        {"泊", "bo2"}, {"卜", "bu3"}, {"甚", "shen4"}, {"框", "kuang4"}, {"卓", "zhuo2"},
        {"脊", "ji3"},
        // particles that live on the neutral tone keep it
        {"的", "de5"}, {"了", "le5"}, {"着", "zhe5"}, {"吗", "ma5"},
        // the everyday reading, whose entry carries the everyday gloss
        {"为", "wei4"}, {"要", "yao4"}, {"个", "ge4"}, {"行", "xing2"},
    };
    for (const auto &r : rows)
        QTest::newRow(r[0]) << QString::fromUtf8(r[0]) << QString::fromLatin1(r[1]);
}

void TestDataFiles::mainReading()
{
    QFETCH(QString, glyph);
    QFETCH(QString, reading);
    // py holds the readings main first once loaded.
    QCOMPARE(m_byGlyph.value(glyph).py.section(u'-', 0, 0), reading);
}

void TestDataFiles::glossHasEverydaySense_data()
{
    QTest::addColumn<QString>("glyph");
    QTest::addColumn<QString>("word");
    const char *rows[][2] = {
        {"为", "for"}, {"会", "can"}, {"和", "and"}, {"要", "want"}, {"个", "classifier"}, {"我", "me"},
        {"佛", "Buddha"}, {"他", "he"},
        // the entry of the everyday traditional form: 後 not 后, 裡 not 里, 麵 not 面
        {"后", "back"}, {"里", "inside"}, {"面", "face"}, {"于", "in"},
        // a sense too long for the field gives way to the next
        {"打", "hit"},
    };
    for (const auto &r : rows)
        QTest::newRow(r[0]) << QString::fromUtf8(r[0]) << QString::fromLatin1(r[1]);
}

void TestDataFiles::glossHasEverydaySense()
{
    QFETCH(QString, glyph);
    QFETCH(QString, word);
    const QString english = m_byGlyph.value(glyph).english;
    const QRegularExpression re(QStringLiteral("\\b%1\\b").arg(word), QRegularExpression::CaseInsensitiveOption);
    QVERIFY2(re.match(english).hasMatch(), qPrintable(english));
}

void TestDataFiles::noToneChangeForms_data()
{
    QTest::addColumn<QString>("glyph");
    QTest::addColumn<QString>("reading");
    // tone sandhi of 一 不 七 八 and readings no longer standard
    const char *rows[][2] = {
        {"一", "yi2"}, {"一", "yi4"}, {"不", "bu2"}, {"七", "qi2"}, {"八", "ba2"}, {"已", "si4"}, {"往", "wang4"},
    };
    for (const auto &r : rows)
        QTest::addRow("%s %s", r[0], r[1]) << QString::fromUtf8(r[0]) << QString::fromLatin1(r[1]);
}

void TestDataFiles::noToneChangeForms()
{
    QFETCH(QString, glyph);
    QFETCH(QString, reading);
    const QString py = m_byGlyph.value(glyph).py;
    QVERIFY(!py.isEmpty());
    QVERIFY2(!py.split(u'-').contains(reading), qPrintable(py));
}

void TestDataFiles::wubiBothTables_data()
{
    QTest::addColumn<QString>("glyph");
    QTest::addColumn<QString>("printed");
    QTest::addColumn<QString>("rime");
    // Where the two 86 tables split a component differently, both codes find
    // the character and the printed table's comes first.
    QTest::newRow("麸") << QStringLiteral("麸") << QStringLiteral("gqfw") << QStringLiteral("gtfw");
    QTest::newRow("麴") << QStringLiteral("麴") << QStringLiteral("fwwo") << QStringLiteral("swwo");
    QTest::newRow("纛") << QStringLiteral("纛") << QStringLiteral("gxfi") << QStringLiteral("gxgi");
}

void TestDataFiles::wubiBothTables()
{
    QFETCH(QString, glyph);
    QFETCH(QString, printed);
    QFETCH(QString, rime);
    const QStringList codes = m_byGlyph.value(glyph).wubi.split(u'-');
    QCOMPARE(codes.value(0), printed);
    QVERIFY2(codes.contains(rime), qPrintable(codes.join(u' ')));
}

// Every GB2312 hanzi has a rank.
void TestDataFiles::frequency()
{
    const QHash<char16_t, int> ranks = readFrequency(m_table + QStringLiteral("frequency.txt"));
    QCOMPARE(ranks.size(), kGbChars);
    QStringList unranked;
    for (const QString &g : m_byGlyph.keys())
        if (!ranks.contains(g[0].unicode()))
            unranked.append(g);
    QVERIFY2(unranked.isEmpty(), qPrintable(unranked.join(u' ')));
}

// Every character with a reading of the syllable, toneless, as the pinyin
// search finds them: the first is the commonest, and the others come later.
void TestDataFiles::commonestLeads_data()
{
    QTest::addColumn<QString>("syllable");
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("later");
    QTest::newRow("xue") << "xue" << "学" << "雪血";
    QTest::newRow("shi") << "shi" << "是" << "时十事市";
    QTest::newRow("de") << "de" << "的" << "得地德";
    QTest::newRow("zhong") << "zhong" << "中" << "种重钟";
    QTest::newRow("ta") << "ta" << "他" << "她它塔";
    QTest::newRow("yi") << "yi" << "一" << "以已衣";
    QTest::newRow("wo") << "wo" << "我" << "握卧";
}

void TestDataFiles::commonestLeads()
{
    QFETCH(QString, syllable);
    QFETCH(QString, first);
    QFETCH(QString, later);
    const QHash<char16_t, int> ranks = readFrequency(m_table + QStringLiteral("frequency.txt"));
    QString best;
    for (const gbDBrec &rec : std::as_const(m_byGlyph))
        for (QStringView reading : QStringView(rec.py).split(u'-', Qt::SkipEmptyParts))
            if (reading.left(reading.size() - 1) == syllable || reading == syllable) {
                if (best.isEmpty() || ranks.value(rec.gbUCGlyph[0].unicode()) < ranks.value(best[0].unicode()))
                    best = rec.gbUCGlyph;
                break;
            }
    QCOMPARE(best, first);
    for (QChar c : later)
        QVERIFY2(ranks.value(first[0].unicode()) < ranks.value(c.unicode()), qPrintable(QString(c)));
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
