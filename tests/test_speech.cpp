// Speech without a sound card: what a text is read as, the synthesized
// samples, the WAV file, and the terminal's --speak.
#include "cli_commands.h"
#include "errors.h"
#include "fixtures.h"
#include "lookup_index.h"
#include "readings.h"
#include "synth.h"
#include "tables.h"
#include "wavfile.h"

#include <QtEndian>
#include <QtTest>
#include <cmath>

namespace {

struct Levels {
    int peak = 0;
    double rms = 0;
};

Levels levels(const Speech &s)
{
    Levels l;
    double sum = 0;
    for (const qint16 v : s.samples) {
        l.peak = std::max(l.peak, std::abs(int(v)));
        sum += double(v) * v;
    }
    l.rms = s.samples.empty() ? 0 : std::sqrt(sum / double(s.samples.size()));
    return l;
}

quint32 u32(const QByteArray &b, int at) { return qFromLittleEndian<quint32>(b.constData() + at); }
quint16 u16(const QByteArray &b, int at) { return qFromLittleEndian<quint16>(b.constData() + at); }

} // namespace

class TestSpeech : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void textToSyllables_data();
    void textToSyllables();
    void unspeakableText_data();
    void unspeakableText();
    void lineToSyllables_data();
    void lineToSyllables();
    void synthesis_data();
    void synthesis();
    void wavHeader();
    void wavWriteFails();
    void terminalWritesWav();
    void terminalRefuses_data();
    void terminalRefuses();
};

void TestSpeech::initTestCase()
{
    // A few rows as the database holds them: readings joined by "-", the
    // main one first; 乙 has none.
    resetTables();
    const struct {
        const char16_t *glyph, *code, *py;
    } rows[] = {{u"中", u"D6D0", u"zhong1-zhong4"}, {u"国", u"B9FA", u"guo2"}, {u"绿", u"C2CC", u"lv4-lu4"},
                {u"啊", u"B0A1", u"a5-a1-a2"}, {u"乙", u"D2D2", u""}};
    int r = 0;
    for (const auto &row : rows) {
        gbDBrec &rec = gbDatabase[++r];
        rec.gbUCGlyph = QString::fromUtf16(row.glyph);
        rec.gbcode = QString::fromUtf16(row.code);
        rec.py = QString::fromUtf16(row.py);
    }
    rebuildLookupIndex();
}

void TestSpeech::textToSyllables_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("syllables");
    QTest::newRow("hanzi by main reading") << u"中国"_qs << u"zhong1 guo2"_qs;
    QTest::newRow("neutral tone first") << u"啊"_qs << u"a5"_qs;
    QTest::newRow("ü as v") << u"绿"_qs << u"lv4"_qs;
    QTest::newRow("pinyin as given") << u"Zhong1  guo2"_qs << u"zhong1 guo2"_qs;
    QTest::newRow("ü spellings") << u"nü3 lu:e4 NV3"_qs << u"nv3 lve4 nv3"_qs;
    QTest::newRow("mixed, punctuation") << u"中，guo2。 a1!"_qs << u"zhong1 guo2 a1"_qs;
}

void TestSpeech::textToSyllables()
{
    QFETCH(QString, text);
    QFETCH(QString, syllables);
    QCOMPARE(pinyinToSpeak(text), syllables);
}

void TestSpeech::unspeakableText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("named"); // what the message must name
    QTest::newRow("no tone") << u"zhong guo2"_qs << u"\"zhong\""_qs;
    QTest::newRow("tone 6") << u"ma6"_qs << u"\"ma6\""_qs;
    QTest::newRow("tone alone") << u"3"_qs << u"\"3\""_qs;
    QTest::newRow("not in the table") << u"中丟"_qs << u"U+4E1F"_qs;
    QTest::newRow("no reading") << u"乙"_qs << u"D2D2"_qs;
    QTest::newRow("nothing") << u" ，。"_qs << u"Nothing to speak"_qs;
}

void TestSpeech::unspeakableText()
{
    QFETCH(QString, text);
    QFETCH(QString, named);
    try {
        const QString s = pinyinToSpeak(text);
        QFAIL(qPrintable(u"spoken as "_qs + s));
    } catch (const DataError &e) {
        QVERIFY2(e.message().contains(named), qPrintable(e.message()));
    }
}

void TestSpeech::lineToSyllables_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("syllables");
    QTest::newRow("headword") << u"中国 中國 [Zhong1 guo2] /China/"_qs << u"zhong1 guo2"_qs;
    QTest::newRow("letters and marks left out")
        << u"卡拉OK 卡拉OK [ka3 la1 O K] /karaoke/"_qs << u"ka3 la1"_qs;
    QTest::newRow("comma and dot") << u"一个 一個 [yi1 ge4 , Ma3 · ke4] /x/"_qs << u"yi1 ge4 ma3 ke4"_qs;
    QTest::newRow("u colon") << u"绿 綠 [lu:4] /green/"_qs << u"lv4"_qs;
    QTest::newRow("result line") << u"3 中 zhong1 middle"_qs << u"zhong1"_qs;
    QTest::newRow("nothing") << u"Memo1"_qs << QString();
    QTest::newRow("hanzi without reading") << u"1 乙 second"_qs << QString();
}

void TestSpeech::lineToSyllables()
{
    QFETCH(QString, line);
    QFETCH(QString, syllables);
    QCOMPARE(pinyinOfLine(line), syllables);
}

void TestSpeech::synthesis_data()
{
    QTest::addColumn<QString>("syllables");
    QTest::addColumn<double>("minSeconds");
    QTest::newRow("one syllable") << u"zhong1"_qs << 0.2;
    QTest::newRow("neutral tone") << u"a5"_qs << 0.1;
    QTest::newRow("two syllables") << u"zhong1 guo2"_qs << 0.5;
}

void TestSpeech::synthesis()
{
    QFETCH(QString, syllables);
    QFETCH(double, minSeconds);
    const Speech s = synthesizePinyin(syllables);
    QCOMPARE(s.sampleRate, 22050);
    QVERIFY2(s.seconds() > minSeconds, qPrintable(QString::number(s.seconds())));
    QVERIFY2(s.seconds() < 3.0, qPrintable(QString::number(s.seconds()))); // not spelled out letter by letter
    const Levels l = levels(s);
    QVERIFY2(l.peak > 5000, qPrintable(QString::number(l.peak)));
    QVERIFY2(l.rms > 1000, qPrintable(QString::number(l.rms)));
}

void TestSpeech::wavHeader()
{
    Speech s;
    s.sampleRate = 22050;
    s.samples = {0, 1000, -2, qint16(-32768)};
    const QByteArray b = wavBytes(s);
    QCOMPARE(b.size(), 44 + 8);
    QCOMPARE(b.left(4), QByteArray("RIFF"));
    QCOMPARE(u32(b, 4), 36u + 8u);
    QCOMPARE(b.mid(8, 8), QByteArray("WAVEfmt "));
    QCOMPARE(u32(b, 16), 16u);      // format chunk size
    QCOMPARE(u16(b, 20), quint16(1)); // PCM
    QCOMPARE(u16(b, 22), quint16(1)); // mono
    QCOMPARE(u32(b, 24), 22050u);
    QCOMPARE(u32(b, 28), 44100u);   // bytes per second
    QCOMPARE(u16(b, 32), quint16(2)); // bytes per frame
    QCOMPARE(u16(b, 34), quint16(16));
    QCOMPARE(b.mid(36, 4), QByteArray("data"));
    QCOMPARE(u32(b, 40), 8u);
    QCOMPARE(b.mid(44), QByteArray::fromHex("0000e803feff0080"));
}

void TestSpeech::wavWriteFails()
{
    QTemporaryDir dir;
    Speech s;
    s.sampleRate = 22050;
    s.samples = {1, 2, 3};
    // A missing folder, and a folder where the file should be.
    for (const QString &name : {dir.filePath(u"missing/a.wav"_qs), dir.path()}) {
        try {
            writeWav(name, s);
            QFAIL(qPrintable(u"written: "_qs + name));
        } catch (const DataError &e) {
            QVERIFY2(e.message().startsWith(name), qPrintable(e.message()));
        }
    }
    QCOMPARE(QDir(dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList());
}

void TestSpeech::terminalWritesWav()
{
    QTemporaryDir dir;
    const QString file = dir.filePath(u"zhong.wav"_qs);
    QString out, err;
    QTextStream o(&out), e(&err);
    QCOMPARE(cliSpeak(u"中"_qs, file, o, e), 0);
    o.flush();
    e.flush();
    QVERIFY2(err.isEmpty(), qPrintable(err));
    QVERIFY2(out.contains(u"zhong1"_qs), qPrintable(out));
    QFile f(file);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray b = f.readAll();
    QCOMPARE(b.left(4), QByteArray("RIFF"));
    QCOMPARE(u32(b, 24), 22050u);
    QCOMPARE(u16(b, 34), quint16(16));
    QCOMPARE(qsizetype(u32(b, 40)), b.size() - 44);
    QVERIFY(b.size() - 44 > 2 * 22050 / 5); // over 0.2 s
}

void TestSpeech::terminalRefuses_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("named");
    QTest::newRow("no file") << u"中"_qs << QString() << u"--wav"_qs;
    QTest::newRow("no tone") << u"zhong"_qs << u"a.wav"_qs << u"\"zhong\""_qs;
    QTest::newRow("unwritable") << u"中"_qs << u"missing/a.wav"_qs << u"missing/a.wav"_qs;
}

void TestSpeech::terminalRefuses()
{
    QFETCH(QString, text);
    QFETCH(QString, file);
    QFETCH(QString, named);
    QTemporaryDir dir;
    const QString path = file.isEmpty() ? file : dir.filePath(file);
    QString out, err;
    QTextStream o(&out), e(&err);
    QCOMPARE(cliSpeak(text, path, o, e), 2);
    o.flush();
    e.flush();
    QVERIFY2(err.contains(named), qPrintable(err));
    QVERIFY(out.isEmpty());
    QCOMPARE(QDir(dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList());
}

QTEST_MAIN(TestSpeech)
#include "test_speech.moc"
