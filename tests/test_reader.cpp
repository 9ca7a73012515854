// The reader: decoding a text's bytes, segmenting it on the real word list
// and model, annotating it from the real word table, the table readers'
// checks, tavrel --read, and the reader window driven offscreen.
#include "annotate.h"
#include "cli.h"
#include "cli_commands.h"
#include "commandrun.h"
#include "errors.h"
#include "fixtures.h"
#include "form1.h"
#include "memoview.h"
#include "readerview.h"
#include "readerwindow.h"
#include "segtables.h"
#include "tables.h"
#include "textinput.h"
#include "words.h"

#include <QAction>
#include <QCheckBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStringEncoder>
#include <QTextBrowser>
#include <QtTest>
#include <memory>
#include <sys/stat.h>

namespace {

const QString kTable = QStringLiteral(TAVREL_SOURCE_DIR "/table/");

Run run(const QStringList &arguments) { return runTavrel(arguments); }

QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

WordEntry entry(const char *simp, const char *trad, const char *pinyin, QStringList senses)
{
    WordEntry e;
    e.simplified = QString::fromUtf8(simp);
    e.traditional = QString::fromUtf8(trad);
    e.pinyin = QString::fromUtf8(pinyin);
    e.senses = std::move(senses);
    e.frequency = 100;
    return e;
}

} // namespace

class TestReader : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void segmentation_data();
    void segmentation();
    void annotation_data();
    void annotation();
    void dictionaryReadings();
    void decoding_data();
    void decoding();
    void badTables_data();
    void badTables();
    void cliOutput();
    void cliLongText_data();
    void cliLongText();
    void cliBadInput_data();
    void cliBadInput();
    void windowClickShowsCard();
    void windowKeepsText();
    void windowBadFile();

private:
    std::shared_ptr<const SegmentTables> m_tables;
    std::unique_ptr<WordTable> m_words;
};

void TestReader::initTestCase()
{
    try {
        auto t = std::make_shared<SegmentTables>();
        t->words = WordCounts::read(kTable + QStringLiteral("segwords.dat"));
        t->model = SegModel::read(kTable + QStringLiteral("seghmm.txt"));
        t->tsMap = TsMap::read(kTable + QStringLiteral("tsmap.txt"));
        m_tables = t;
        m_words = std::make_unique<WordTable>(WordTable::read(kTable + QStringLiteral("words.dat")));
    } catch (const DataError &e) {
        QFAIL(qPrintable(e.message()));
    }
}

// Segments joined by "/"; they must give the text back, each at its offset.
void TestReader::segmentation_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("segments");
    auto row = [](const char *name, const char *text, const char *segments) {
        QTest::newRow(name) << QString::fromUtf8(text) << QString::fromUtf8(segments);
    };
    row("words and punctuation", "我去银行取钱，然后在路上行走。", "我/去/银行/取/钱/，/然后/在/路上/行走/。");
    row("polyphones", "他长大以后成了一名医生。", "他/长大/以后/成/了/一名/医生/。");
    row("listed names", "李小龙和成龙都是著名的演员。", "李小龙/和/成龙/都/是/著名/的/演员/。");
    row("name found by the model", "王晓明昨天来北京了。", "王晓明/昨天/来/北京/了/。");
    row("numbers", "2020年3月15日下午3点", "2020/年/3/月/15/日/下午/3/点");
    row("Latin word", "我用iPhone6拍了照片", "我用/iPhone6/拍/了/照片");
    row("decimal and per cent", "价格上涨了3.14%左右", "价格上涨/了/3.14%/左右");
    row("listed ASCII", "e-mail和C++", "e/-/mail/和/C++");
    row("traditional", "這個東西很好，我們明天見。", "這個/東西/很/好/，/我們/明天/見/。");
    row("full-width digits", "２０２０年", "２０２０/年");
    row("blanks and line ends", "你好  世界\r\n\n再见", "你好/  /世界/\r\n\n/再见");
    row("outside GB2312", "堃和𠮷都不在GB2312里", "堃/和/𠮷/都/不/在/GB2312/里");
    row("accented letters", "café很好喝", "café/很/好喝");
    row("lone marks", "。。!?", "。/。/!/?");
    row("empty", "", "");
}

void TestReader::segmentation()
{
    QFETCH(QString, text);
    QFETCH(QString, segments);
    const std::u32string cps = toCodePoints(text);
    const std::vector<Segment> got = segmentText(cps, *m_tables);
    QStringList parts;
    std::size_t at = 0;
    for (const Segment &s : got) {
        QCOMPARE(s.start, at);
        QVERIFY(s.length > 0);
        parts.append(fromCodePoints(std::u32string_view(cps).substr(s.start, s.length)));
        at += s.length;
    }
    QCOMPARE(at, cps.size());
    QCOMPARE(parts.join(u'/'), segments);
}

// A word's reading in context is the word's own; a word the table lacks is
// read by its parts.
void TestReader::annotation_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("word");
    QTest::addColumn<QString>("pinyin");
    QTest::addColumn<QString>("english"); // a part of the gloss
    QTest::addColumn<bool>("listed");
    auto row = [](const char *name, const char *text, const char *word, const char *pinyin, const char *english,
                  bool listed) {
        QTest::newRow(name) << QString::fromUtf8(text) << QString::fromUtf8(word) << QString::fromUtf8(pinyin)
                            << QString::fromUtf8(english) << listed;
    };
    row("行 in 银行", "我去银行取钱", "银行", "yin2 hang2", "bank", true);
    row("行 in 行走", "在路上行走", "行走", "xing2 zou3", "to walk", true);
    row("长 in 长大", "他长大了", "长大", "zhang3 da4", "to grow up", true);
    row("重 in 重要", "这很重要", "重要", "zhong4 yao4", "important", true);
    row("重 in 重新", "重新开始", "重新", "chong2 xin1", "again", true);
    row("乐 in 音乐", "我喜欢音乐", "音乐", "yin1 yue4", "music", true);
    row("traditional", "我去銀行", "銀行", "yin2 hang2", "bank", true);
    row("name by its parts", "王晓明昨天来了", "王晓明", "wang2 xiao3 ming2", "晓 dawn", false);
    row("listed name", "李小龙是演员", "李小龙", "li3 xiao3 long2", "Bruce Lee", true);
    row("not hanzi", "iPhone6", "iPhone6", "", "", false);
}

void TestReader::annotation()
{
    QFETCH(QString, text);
    QFETCH(QString, word);
    QFETCH(QString, pinyin);
    QFETCH(QString, english);
    QFETCH(bool, listed);
    Annotator annotator(m_tables, m_words.get());
    const ReadText read = readText(toCodePoints(text), annotator);
    for (const ReadSegment &s : readSegments(read, annotator)) {
        if (s.text != word)
            continue;
        QCOMPARE(s.annotation.pinyin, pinyin);
        QVERIFY2(s.annotation.english.contains(english), qPrintable(s.annotation.english));
        QCOMPARE(s.annotation.listed, listed);
        return;
    }
    QFAIL("the word is not a segment of the text");
}

// Every listed word of a paragraph reads as one of its own entries, and
// every hanzi segment has a reading and a meaning.
void TestReader::dictionaryReadings()
{
    const QString text = QString::fromUtf8(
        "春节是中国最重要的传统节日。每到春节，人们都会回家和家人团聚，一起吃年夜饭、看春晚、放鞭炮。"
        "孩子们最喜欢的是拿红包。近年来，越来越多的年轻人选择在网上购买年货，用手机给朋友发祝福。"
        "银行的工作人员说，节日期间的交易量比平时增长了百分之三十。");
    Annotator annotator(m_tables, m_words.get());
    const ReadText read = readText(toCodePoints(text), annotator);
    int words = 0;
    for (const ReadSegment &s : readSegments(read, annotator)) {
        if (s.kind != SegmentKind::Word)
            continue;
        ++words;
        QVERIFY2(!s.annotation.pinyin.isEmpty() && !s.annotation.english.isEmpty(), qPrintable(s.text));
        if (!s.annotation.listed)
            continue;
        QStringList readings;
        for (const WordEntry &e : annotator.entries(s.simplified))
            readings.append(e.pinyin);
        QVERIFY2(readings.contains(s.annotation.pinyin), qPrintable(s.text + u' ' + s.annotation.pinyin));
    }
    QVERIFY(words > 0);
}

// Each encoding gives the text back; what cannot be read becomes U+FFFD.
void TestReader::decoding_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("encoding");
    const QString mixed = QString::fromUtf8("银行 bank 𠮷 ¥3.14\n");
    QStringEncoder gb("GB18030");
    const QByteArray gbBytes = gb.encode(mixed);
    QByteArray le("\xFF\xFE"), be("\xFE\xFF");
    for (QChar c : mixed) {
        le.append(char(c.unicode() & 0xFF)).append(char(c.unicode() >> 8));
        be.append(char(c.unicode() >> 8)).append(char(c.unicode() & 0xFF));
    }
    QTest::newRow("UTF-8") << mixed.toUtf8() << mixed << int(TextEncoding::Utf8);
    QTest::newRow("UTF-8 with BOM") << QByteArray("\xEF\xBB\xBF") + mixed.toUtf8() << mixed << int(TextEncoding::Utf8Bom);
    QTest::newRow("UTF-16LE") << le << mixed << int(TextEncoding::Utf16LE);
    QTest::newRow("UTF-16BE") << be << mixed << int(TextEncoding::Utf16BE);
    QTest::newRow("GB18030") << gbBytes << mixed << int(TextEncoding::Gb18030);
    QTest::newRow("empty") << QByteArray() << QString() << int(TextEncoding::Utf8);
    QTest::newRow("UTF-8, one broken byte") << QByteArray("\xE9\x93\xB6\xE8\xA1\x8C\xFF ok") << QString::fromUtf8("银行\uFFFD ok")
                                           << int(TextEncoding::Utf8);
    QTest::newRow("UTF-8, cut at the end") << QByteArray("\xE9\x93\xB6\xE8\xA1\x8C\xE9\x93") << QString::fromUtf8("银行\uFFFD")
                                          << int(TextEncoding::Utf8);
    QTest::newRow("UTF-16, lone surrogates") << QByteArray("\xFF\xFE\x00\xD8" "a\x00" "\x00\xDC", 8)
                                             << QString::fromUtf8("\uFFFDa\uFFFD") << int(TextEncoding::Utf16LE);
    QTest::newRow("UTF-16, half a unit") << QByteArray("\xFF\xFE" "a\x00" "b", 5) << QString::fromUtf8("a\uFFFD")
                                         << int(TextEncoding::Utf16LE);
    QTest::newRow("NUL") << QByteArray("a\0b", 3) << QStringView(u"a\0b", 3).toString() << int(TextEncoding::Utf8);
    QTest::newRow("U+FEFF after the BOM") << QByteArray("\xEF\xBB\xBF\xEF\xBB\xBF" "a") << QStringView(u"\uFEFFa").toString()
                                          << int(TextEncoding::Utf8Bom);
}

void TestReader::decoding()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    QFETCH(int, encoding);
    TextEncoding used{};
    const std::u32string got = decodeText(bytes, &used);
    QCOMPARE(fromCodePoints(got), text);
    QCOMPARE(int(used), encoding);
}

// A damaged table is refused with a message naming the file and the fault.
void TestReader::badTables_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("message");
    const QByteArray words = segWordsBytes({{U"银", 5}, {U"银行", 10}, {U"行", 3}}, 100);
    QByteArray unsorted = words;
    // The root's two children (银 U+94F6, 行 U+884C) swapped.
    const qsizetype chars = QByteArray("Tavrel segmentation words 1\n").size() + 12;
    std::swap(unsorted[chars + 2], unsorted[chars + 4]);
    std::swap(unsorted[chars + 3], unsorted[chars + 5]);
    QTest::newRow("words: other file") << "segwords.dat" << QByteArray("PK\3\4") << "segwords.dat: it does not begin";
    QTest::newRow("words: cut short") << "segwords.dat" << words.chopped(1) << "not the";
    QTest::newRow("words: children out of order") << "segwords.dat" << unsorted << "not in code point order";
    QTest::newRow("words: counts over the total") << "segwords.dat" << segWordsBytes({{U"银", 60}, {U"行", 60}}, 100)
                                                  << "more than the total 100";
    QTest::newRow("words: none") << "segwords.dat" << segWordsBytes({{U"银", 0}}, 100) << "no word";
    const QByteArray model("Tavrel segmentation model 1\nstart B -0.2\nstart E -3.14e+100\nstart M -3.14e+100\nstart S -1.4\n");
    QTest::newRow("model: bad state") << "seghmm.txt" << model + "trans B X -0.5\n" << "seghmm.txt line 6";
    QTest::newRow("model: positive") << "seghmm.txt" << model + "emit B 一 0.5\n" << "not a log probability";
    QTest::newRow("model: not a hanzi") << "seghmm.txt" << model + "emit B a -1\n" << "is not a hanzi";
    QTest::newRow("model: no line end") << "seghmm.txt" << model + "emit B 一 -1" << "cut short";
    QTest::newRow("model: a start missing") << "seghmm.txt" << QByteArray("Tavrel segmentation model 1\nstart B -0.2\n")
                                            << "start of every state";
    const QByteArray map("Tavrel traditional to simplified 1\n");
    QTest::newRow("map: GB2312 key") << "tsmap.txt" << map + "银 行\n" << "is a GB2312 hanzi";
    QTest::newRow("map: twice") << "tsmap.txt" << map + "銀 银\n銀 银\n" << "listed twice";
    QTest::newRow("map: not UTF-8") << "tsmap.txt" << map + "\xE9 \xE9\n" << "not one character";
    QTest::newRow("map: three fields") << "tsmap.txt" << map + "銀 银 x\n" << "2 fields";
}

void TestReader::badTables()
{
    QFETCH(QString, file);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, message);
    try {
        if (file == u"segwords.dat")
            WordCounts::fromBytes(bytes, file);
        else if (file == u"seghmm.txt")
            SegModel::fromBytes(bytes, file);
        else
            TsMap::fromBytes(bytes, file);
        QFAIL("the table was taken");
    } catch (const DataError &e) {
        QVERIFY2(e.message().startsWith(file) && e.message().contains(message), qPrintable(e.message()));
    }
}

void TestReader::cliOutput()
{
    const QString previous = QDir::currentPath();
    QVERIFY(QDir::setCurrent(QStringLiteral(TAVREL_SOURCE_DIR))); // its table/ holds the real data
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("text.txt"));
    const QString text = QString::fromUtf8("银行\t\"𠮷\"\n行走 3.14\\");
    QFile f(file);
    QVERIFY(f.open(QIODevice::WriteOnly) && f.write(text.toUtf8()) > 0);
    f.close();

    const Run json = run({QStringLiteral("--read"), file, QStringLiteral("--json")});
    QCOMPARE(json.code, 0);
    const QJsonArray list = QJsonDocument::fromJson(json.out.toUtf8()).array();
    QString joined;
    int start = 0;
    for (const QJsonValue &v : list) {
        const QJsonObject o = v.toObject();
        QCOMPARE(o.keys(), (QStringList{"english", "pinyin", "start", "text"}));
        QCOMPARE(o.value("start").toInt(), start);
        start += int(toCodePoints(o.value("text").toString()).size());
        joined += o.value("text").toString();
    }
    QCOMPARE(joined, text);
    QCOMPARE(list[0].toObject().value("pinyin").toString(), QStringLiteral("yin2 hang2"));
    QCOMPARE(list[3].toObject().value("start").toInt(), 4); // after "\"𠮷": one code point for 𠮷

    const Run plain = run({QStringLiteral("--read"), file});
    QCOMPARE(plain.code, 0);
    const QStringList lines = plain.out.split(u'\n');
    QVERIFY(lines[0].startsWith(QStringLiteral("银行\tyin2 hang2\tbank")));
    QCOMPARE(lines[1], QStringLiteral("\\t\t\t"));
    QVERIFY(plain.out.contains(QStringLiteral("\n\\n\t\t\n")));
    QVERIFY(plain.out.contains(QStringLiteral("\n\\\\\t\t\n")));

    QFile empty(dir.filePath(QStringLiteral("empty.txt")));
    QVERIFY(empty.open(QIODevice::WriteOnly));
    empty.close();
    const Run none = run({QStringLiteral("--read"), empty.fileName(), QStringLiteral("--json")});
    QCOMPARE(none.code, 0);
    QCOMPARE(none.out, QStringLiteral("[]\n"));
    QDir::setCurrent(previous);
}

// A long text is read and written part by part, cut only where the cut
// changes nothing: the output is the whole text's, byte for byte.
void TestReader::cliLongText_data()
{
    QTest::addColumn<QString>("text");
    const QString prose = QString::fromUtf8("我去银行取钱，在路上行走。他长大了！\n  iPhone6 售价 3.14% 的 AT&T 與 C++\té文\r\n");
    QTest::newRow("lines of prose") << prose.repeated(6000);
    QTest::newRow("one line") << QString(prose).replace(u'\n', u' ').repeated(6000);
    QTest::newRow("punctuation alone") << QStringLiteral("!").repeated(200000);
    QTest::newRow("blank lines between") << QStringLiteral("学习\n\n \n").repeated(30000);
    QTest::newRow("no place to cut") << QStringLiteral("学习").repeated(50000) + QStringLiteral("éa").repeated(40000);
}

void TestReader::cliLongText()
{
    QFETCH(QString, text);
    const QString previous = QDir::currentPath();
    QVERIFY(QDir::setCurrent(QStringLiteral(TAVREL_SOURCE_DIR))); // its table/ holds the real data
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("long.txt"));
    QFile f(file);
    QVERIFY(f.open(QIODevice::WriteOnly) && f.write(text.toUtf8()) > 0);
    f.close();
    for (const bool json : {true, false}) {
        const Run r = run(json ? QStringList{"--read", file, "--json"} : QStringList{"--read", file});
        QCOMPARE(r.code, 0);
        Annotator annotator(m_tables, m_words.get());
        const ReadText whole = readText(toCodePoints(text), annotator);
        QVERIFY(r.out == QString::fromStdString(readOutput(whole, annotator, json)));
    }
    QDir::setCurrent(previous);
}

// What cannot be read is said, with exit code 2; nothing waits.
void TestReader::cliBadInput_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("message");
    QTest::newRow("missing") << "missing" << "cannot open the file";
    QTest::newRow("folder") << "folder" << "is a folder";
    QTest::newRow("FIFO") << "fifo" << "is a FIFO";
    QTest::newRow("device") << "device" << "is a character device";
    QTest::newRow("over 16 MB") << "large" << "more than the 16 MB the reader takes";
    QTest::newRow("no word list") << "no tables" << "segwords.dat";
}

void TestReader::cliBadInput()
{
    QFETCH(QString, kind);
    QFETCH(QString, message);
    Workdir dir; // the working folder's table/ is the data in use
    for (const char *name : {"segwords.dat", "seghmm.txt", "tsmap.txt", "readingrules.txt", "gbdataenc.txt", "gbsort.gdx"})
        if (kind != u"no tables")
            QVERIFY(QFile::copy(kTable + QLatin1String(name), dir.path(QStringLiteral("table/")) + QLatin1String(name)));
    QString file = dir.path(QStringLiteral("input"));
    if (kind == u"folder") {
        QVERIFY(QDir().mkpath(file));
    } else if (kind == u"fifo") {
        QCOMPARE(::mkfifo(QFile::encodeName(file).constData(), 0600), 0);
    } else if (kind == u"device") {
        file = QStringLiteral("/dev/zero");
    } else if (kind == u"large") {
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly) && f.resize(kMaxReadTextSize + 1));
    } else if (kind == u"no tables") {
        dir.write(QStringLiteral("input"), "银行");
    }
    const Run r = run({QStringLiteral("--read"), file});
    QCOMPARE(r.code, 2);
    QVERIFY2(r.err.contains(message), qPrintable(r.err));
    QVERIFY(r.out.isEmpty());
}

namespace {

// A main window on synthetic characters, a dictionary with the word's line,
// the real segmentation tables and a small word table.
struct ReaderSetup {
    Workdir dir;
    std::unique_ptr<TForm1> form;

    ReaderSetup()
    {
        resetTables();
        dir.writeDatabase(syntheticRows());
        dir.writeDictionary({QStringLiteral("银 銀 [yin2] /silver/"), QStringLiteral("银行 銀行 [yin2 hang2] /bank/")});
        for (const char *name : {"segwords.dat", "seghmm.txt", "tsmap.txt", "readingrules.txt"})
            QFile::copy(kTable + QLatin1String(name), dir.path(QStringLiteral("table/")) + QLatin1String(name));
        dir.write(QStringLiteral("table/words.dat"),
                  wordTableBytes({entry("银行", "銀行", "yin2 hang2", {"bank"}), entry("我", "我", "wo3", {"I", "me"}),
                                  entry("去", "去", "qu4", {"to go"}), entry("行", "行", "xing2", {"to walk"})}));
        form = std::make_unique<TForm1>();
    }
};

} // namespace

void TestReader::windowClickShowsCard()
{
    ReaderSetup s;
    s.form->show();
    QTest::mouseClick(s.form->findChild<QPushButton *>(QStringLiteral("btReader")), Qt::LeftButton);
    auto *reader = s.form->findChild<ReaderWindow *>(QStringLiteral("readerWindow"));
    QVERIFY(reader && reader->isVisible());
    reader->findChild<QPlainTextEdit *>(QStringLiteral("teReaderInput"))->setPlainText(QStringLiteral("我去银行"));
    QTRY_VERIFY(reader->view()->reading()); // read once typing pauses
    ReaderView *view = reader->view();
    int bank = -1;
    for (int k = 0; k < int(view->reading()->segments.size()); ++k)
        if (view->segmentText(k) == u"银行")
            bank = k;
    QVERIFY(bank >= 0);
    QVERIFY(view->glossOf(bank).contains(QStringLiteral("yin2 hang2\nbank")));

    QSignalSpy study(reader, &ReaderWindow::addToStudyRequested);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->segmentRect(bank).center());
    QCOMPARE(gbDatabase[dbIdx].gbUCGlyph, QStringLiteral("银"));
    QVERIFY2(s.form->memoLines().value(0).startsWith(QStringLiteral("银行")), qPrintable(s.form->memoLines().value(0)));
    QVERIFY(reader->findChild<QTextBrowser *>(QStringLiteral("tbReaderEntry"))->toPlainText().contains(QStringLiteral("bank")));

    QContextMenuEvent menu(QContextMenuEvent::Mouse, view->segmentRect(bank).center(),
                           view->viewport()->mapToGlobal(view->segmentRect(bank).center()));
    QApplication::sendEvent(view->viewport(), &menu);
    auto *add = reader->findChild<QAction *>(QStringLiteral("actReaderAddToStudy"));
    QVERIFY(add);
    add->trigger();
    QCOMPARE(study.count(), 1);
    QCOMPARE(study.at(0).at(0).toString(), QStringLiteral("银行"));

    // Without pinyin the words move up; clicking still finds them.
    reader->findChild<QCheckBox *>(QStringLiteral("cbReaderPinyin"))->setChecked(false);
    QCOMPARE(view->segmentAt(view->segmentRect(bank).center()), bank);
}

void TestReader::windowKeepsText()
{
    const QString text = QString::fromUtf8("我去银行");
    {
        ReaderSetup s;
        s.form->readerForm()->show();
        s.form->readerForm()->setText(text);
        s.form->readerForm()->close();
        s.form->btReaderClick(); // the same window again
        QCOMPARE(s.form->readerForm()->text(), text);
        s.form->close(); // the text is kept for the next run
        const QString kept = ReaderWindow::savedTextPath();
        QCOMPARE(QString::fromUtf8(fileBytes(kept)), text);
        s.form.reset();
        ReaderWindow next;
        QCOMPARE(next.text(), text);
        QVERIFY(next.view()->reading());
    }
}

void TestReader::windowBadFile()
{
    ReaderSetup s;
    ReaderWindow *reader = s.form->readerForm();
    reader->setText(QStringLiteral("我"));
    QVERIFY(!reader->openFile(s.dir.path(QStringLiteral("chid"))));
    auto *status = reader->findChild<QLabel *>(QStringLiteral("lbReaderStatus"));
    QVERIFY2(status->text().contains(QStringLiteral("is a folder")), qPrintable(status->text()));
    QCOMPARE(reader->text(), QStringLiteral("我")); // the text stays

    // A GB18030 file is read as such.
    QStringEncoder gb("GB18030");
    s.dir.write(QStringLiteral("gb.txt"), gb.encode(QStringLiteral("去银行")));
    QVERIFY(reader->openFile(s.dir.path(QStringLiteral("gb.txt"))));
    QCOMPARE(reader->text(), QStringLiteral("去银行"));

    // Without the word list the window says so and keeps working.
    QFile::remove(s.dir.path(QStringLiteral("table/segwords.dat")));
    reader->setText(QStringLiteral("行"));
    QVERIFY2(status->text().contains(QStringLiteral("segwords.dat")), qPrintable(status->text()));
}

QTEST_MAIN(TestReader)
#include "test_reader.moc"
