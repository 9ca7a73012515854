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
#include "pinyinstyle.h"
#include "addwordsdialog.h"
#include "readerview.h"
#include "readerwindow.h"
#include "readingmarks.h"
#include "segtables.h"
#include "sentences.h"
#include "studylist.h"
#include "studystore.h"
#include "tables.h"
#include "textinput.h"
#include "textshelf.h"
#include "words.h"

#include <QAction>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QStatusBar>
#include <QStringEncoder>
#include <QTextBrowser>
#include <QTreeWidget>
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

WordEntry entry(const char *simp, const char *trad, const char *pinyin, QStringList senses, int hsk = 0)
{
    WordEntry e;
    e.simplified = QString::fromUtf8(simp);
    e.traditional = QString::fromUtf8(trad);
    e.pinyin = QString::fromUtf8(pinyin);
    e.senses = std::move(senses);
    e.frequency = 100;
    e.hsk = hsk;
    return e;
}

// A study list in the temporary $XDG_DATA_HOME holding each word in the
// state asked for: new (added), learning (Again), review (Good), learned
// (Easy until remembered three weeks).
void writeStudyList(const QMap<QString, StudyState> &words)
{
    StudyStore store;
    std::int64_t now = 1700000000;
    for (auto it = words.begin(); it != words.end(); ++it) {
        StudyItem item;
        item.text = it.key();
        item.pinyin = QStringLiteral("x1");
        item.english = QStringLiteral("x");
        QVERIFY(store.add({item}, now).at(0));
        if (it.value() == StudyState::Learning)
            store.grade(it.key(), fsrs::Grade::Again, now);
        else if (it.value() == StudyState::Review)
            store.grade(it.key(), fsrs::Grade::Good, now);
        else if (it.value() == StudyState::Learned)
            for (std::int64_t at = now; store.find(it.key())->card.stability < kLearnedStability;)
                at = store.grade(it.key(), fsrs::Grade::Easy, at).card.due;
        QCOMPARE(studyState(*store.find(it.key())), it.value());
    }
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
    void unknownWordsOfText_data();
    void unknownWordsOfText();
    void sentenceCut();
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
    void windowOpensOnlyText_data();
    void windowOpensOnlyText();
    void windowMarks_data();
    void windowMarks();
    void windowMarksSwitch();
    void windowWordMenu();
    void windowAddsUnknownWords();
    void windowKeyboard();
    void windowKeepsPlace();
    void windowPunctuationLines();
    void windowShelf();
    void windowShelfRefused();

private:
    std::shared_ptr<const SegmentTables> m_tables;
    std::unique_ptr<WordTable> m_words;
    QTemporaryDir m_data; // $XDG_DATA_HOME: the study list
};

void TestReader::initTestCase()
{
    qputenv("XDG_DATA_HOME", QFile::encodeName(m_data.path()));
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
// The words "Add unknown words" offers, on the real tables: each once,
// with the sentence of its first occurrence; names, words read by their
// parts and those in the list left out; with a level, the words at or
// below it left out, and optionally all but those above it.
void TestReader::unknownWordsOfText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("level");
    QTest::addColumn<bool>("onlyAbove");
    QTest::addColumn<QString>("words"); // word=sentence, joined by " / "
    QTest::newRow("each once, its first sentence, cut at its mark")
        << "我们学习中文。他们也学习中文！" << 0 << false
        << "我们=我们学习中文。 / 中文=我们学习中文。 / 他们=他们也学习中文！ / 也=他们也学习中文！";
    QTest::newRow("a name of no entry left out") << "王晓明在北京吃饭?好吃" << 0 << false
                                                 << "在=王晓明在北京吃饭? / 北京=王晓明在北京吃饭? / 吃饭=王晓明在北京吃饭? / 好吃=好吃";
    QTest::newRow("a line is a sentence, blanks trimmed") << "  你好\n  我们担心。" << 0 << false
                                                          << "你好=你好 / 我们=我们担心。 / 担心=我们担心。";
    // 我们 HSK 1, 好吃 HSK 2, 担心 HSK 3, 吃饭 none.
    QTest::newRow("level 2: the words up to HSK 2 known") << "我们担心吃饭好吃。" << 2 << false
                                                          << "担心=我们担心吃饭好吃。 / 吃饭=我们担心吃饭好吃。";
    QTest::newRow("level 2, only those above it") << "我们担心吃饭好吃。" << 2 << true << "担心=我们担心吃饭好吃。";
}

void TestReader::unknownWordsOfText()
{
    QFETCH(QString, text);
    QFETCH(int, level);
    QFETCH(bool, onlyAbove);
    QFETCH(QString, words);
    Annotator annotator(m_tables, m_words.get());
    const ReadText read = readText(toCodePoints(text), annotator);
    const StudyStates states{{QStringLiteral("学习"), StudyState::Review}};
    QStringList got;
    for (const UnknownWord &w : unknownWords(read, annotator, states, level, onlyAbove))
        got.append(w.text + u'=' + w.sentence);
    QCOMPARE(got.join(QStringLiteral(" / ")), words);
}

// A sentence longer than the limit is cut around its word.
void TestReader::sentenceCut()
{
    const QString before(300, QChar(u'一')), after(300, QChar(u'二'));
    const QString cut = sentenceAround(toCodePoints(before + QStringLiteral("学习") + after), 300, 2);
    QCOMPARE(cut.size(), kMaxSentence + 2);
    QVERIFY(cut.startsWith(u'…') && cut.endsWith(u'…') && cut.contains(QStringLiteral("一学习二")));
    QCOMPARE(sentenceAround(toCodePoints(QStringLiteral("好。")), 0, 1), QStringLiteral("好。"));
    QCOMPARE(sentenceHtml(QStringLiteral("学<b>学"), QStringLiteral("学")), QStringLiteral("<b>学</b>&lt;b&gt;<b>学</b>"));
}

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

    // 银行 new in the study list, 行走 learning; the rest not in it.
    writeStudyList({{QStringLiteral("银行"), StudyState::New}, {QStringLiteral("行走"), StudyState::Learning}});
    const Run json = run({QStringLiteral("--read"), file, QStringLiteral("--json")});
    QFile::remove(defaultStudyPath());
    QCOMPARE(json.code, 0);
    const QJsonArray list = QJsonDocument::fromJson(json.out.toUtf8()).array();
    QString joined;
    int start = 0;
    QMap<QString, QString> studied;
    for (const QJsonValue &v : list) {
        const QJsonObject o = v.toObject();
        // A word has its HSK level, and its state when it is in the list.
        QStringList keys{"english", "pinyin", "start", "text"};
        if (o.contains("hsk"))
            keys.insert(1, "hsk");
        if (o.contains("study")) {
            keys.insert(4, "study");
            studied.insert(o.value("text").toString(), o.value("study").toString());
        }
        QCOMPARE(o.keys(), keys);
        QCOMPARE(o.contains("hsk"), !o.value("pinyin").toString().isEmpty());
        QCOMPARE(o.value("start").toInt(), start);
        start += int(toCodePoints(o.value("text").toString()).size());
        joined += o.value("text").toString();
    }
    QCOMPARE(joined, text);
    QCOMPARE(list[0].toObject().value("pinyin").toString(), QStringLiteral("yin2 hang2"));
    QCOMPARE(list[0].toObject().value("hsk").toInt(), 3);
    QCOMPARE(studied, (QMap<QString, QString>{{"银行", "new"}, {"行走", "learning"}}));
    QCOMPARE(list[3].toObject().value("start").toInt(), 4); // after "\"𠮷": one code point for 𠮷

    const Run plain = run({QStringLiteral("--read"), file});
    QCOMPARE(plain.code, 0);
    const QStringList lines = plain.out.split(u'\n');
    QVERIFY(lines[0].startsWith(QStringLiteral("银行\tyin2 hang2\tbank")));
    QCOMPARE(lines[1], QStringLiteral("\\t\t\t"));
    QVERIFY(plain.out.contains(QStringLiteral("\n\\n\t\t\n")));
    QVERIFY(plain.out.contains(QStringLiteral("\n\\\\\t\t\n")));

    // A study list that cannot be read leaves the states out, and says so.
    QVERIFY(QDir().mkpath(QFileInfo(defaultStudyPath()).absolutePath()));
    QFile damaged(defaultStudyPath());
    QVERIFY(damaged.open(QIODevice::WriteOnly) && damaged.write(QByteArray(4096, 'x')) == 4096);
    damaged.close();
    const Run unread = run({QStringLiteral("--read"), file, QStringLiteral("--json")});
    QFile::remove(defaultStudyPath());
    QCOMPARE(unread.code, 0);
    QVERIFY2(unread.err.contains(QStringLiteral("study states are left out")), qPrintable(unread.err));
    QVERIFY(unread.out.contains(QStringLiteral("\"hsk\":")) && !unread.out.contains(QStringLiteral("\"study\":")));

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
    QTest::newRow("binary") << "binary" << "input does not look like a text file (it holds NUL bytes";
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
    } else if (kind == u"binary") {
        dir.write(QStringLiteral("input"), QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR\0\0\x01\0", 20));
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
    QTemporaryDir data; // $XDG_DATA_HOME: a study list of its own
    QByteArray previousData = qgetenv("XDG_DATA_HOME");
    std::unique_ptr<TForm1> form;

    ReaderSetup()
    {
        qputenv("XDG_DATA_HOME", QFile::encodeName(data.path()));
        resetTables();
        dir.writeDatabase(syntheticRows());
        dir.writeDictionary({QStringLiteral("银 銀 [yin2] /silver/"), QStringLiteral("银行 銀行 [yin2 hang2] /bank/")});
        for (const char *name : {"segwords.dat", "seghmm.txt", "tsmap.txt", "readingrules.txt"})
            QFile::copy(kTable + QLatin1String(name), dir.path(QStringLiteral("table/")) + QLatin1String(name));
        dir.write(QStringLiteral("table/words.dat"),
                  wordTableBytes({entry("银行", "銀行", "yin2 hang2", {"bank"}), entry("我", "我", "wo3", {"I", "me"}, 1),
                                  entry("去", "去", "qu4", {"to go"}, 1), entry("行", "行", "xing2", {"to walk"}),
                                  entry("担心", "擔心", "dan1 xin1", {"to worry"}, 3),
                                  entry("学习", "學習", "xue2 xi2", {"to learn"}, 1)}));
        form = std::make_unique<TForm1>();
    }
    ~ReaderSetup()
    {
        form.reset();
        qputenv("XDG_DATA_HOME", previousData);
    }

    // The reader shown and active over the main window, reading a text.
    ReaderWindow *reader(const QString &text)
    {
        form->show();
        ReaderWindow *r = form->readerForm();
        r->show();
        r->activateWindow();
        r->setText(text);
        return r;
    }
};

// The segment of a word in the view, -1 for none.
int segmentOf(ReaderView *view, const QString &word)
{
    for (int k = 0; view->reading() && k < int(view->reading()->segments.size()); ++k)
        if (view->segmentText(k) == word)
            return k;
    return -1;
}

// The word menu a right-click on a segment opens (the earlier ones gone).
QMenu *wordMenu(ReaderWindow *reader, int segment)
{
    qDeleteAll(reader->findChildren<QMenu *>(QStringLiteral("readerWordMenu")));
    ReaderView *view = reader->view();
    const QPoint at = view->segmentRect(segment).center();
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, view->viewport()->mapToGlobal(at));
    QApplication::sendEvent(view->viewport(), &event);
    return reader->findChild<QMenu *>(QStringLiteral("readerWordMenu"));
}

// The Texts list's row of a title, nullptr for none.
QTreeWidgetItem *shelfRow(QTreeWidget *list, const QString &title)
{
    for (int k = 0; k < list->topLevelItemCount(); ++k)
        if (list->topLevelItem(k)->text(0) == title)
            return list->topLevelItem(k);
    return nullptr;
}

QStringList shelfTitles(QTreeWidget *list)
{
    QStringList titles;
    for (int k = 0; k < list->topLevelItemCount(); ++k)
        titles.append(list->topLevelItem(k)->text(0));
    return titles;
}

// Where the view is in its text: the first word in view, in code points.
std::uint32_t placeOf(ReaderView *view)
{
    return view->reading()->segments[size_t(view->topSegment())].start;
}

QString messageOf(ReaderWindow *reader)
{
    return reader->findChild<QStatusBar *>(QStringLiteral("sbReader"))->currentMessage();
}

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

    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->segmentRect(bank).center());
    QCOMPARE(gbDatabase[dbIdx].gbUCGlyph, QStringLiteral("银"));
    QVERIFY2(s.form->memoLines().value(0).startsWith(QStringLiteral("银行")), qPrintable(s.form->memoLines().value(0)));
    QVERIFY(reader->findChild<QTextBrowser *>(QStringLiteral("tbReaderEntry"))->toPlainText().contains(QStringLiteral("bank")));

    QMenu *menu = wordMenu(reader, bank);
    auto *add = menu->findChild<QAction *>(QStringLiteral("actReaderAddToStudy"));
    QVERIFY(add);
    add->trigger();
    // Said in the reader's own status line, and in the list.
    QCOMPARE(messageOf(reader), QStringLiteral("银行 added to the study list"));
    QVERIFY(StudyStore().find(QStringLiteral("银行")));

    // Without pinyin the words move up; clicking still finds them.
    reader->findChild<QCheckBox *>(QStringLiteral("cbReaderPinyin"))->setChecked(false);
    QCOMPARE(view->segmentAt(view->segmentRect(bank).center()), bank);
}

void TestReader::windowKeepsText()
{
    const QString text = QString::fromUtf8("我去银行");
    {
        ReaderSetup s;
        const QString kept = ReaderWindow::savedTextPath();
        s.form->readerForm()->show();
        s.form->readerForm()->setText(text);
        s.form->readerForm()->close();
        s.form->btReaderClick(); // the same window again
        QCOMPARE(s.form->readerForm()->text(), text);
        s.form->close();
        // The next run: the text is on the shelf, not in reader.txt.
        s.form = std::make_unique<TForm1>();
        QCOMPARE(s.form->readerForm()->text(), text);
        QVERIFY(s.form->readerForm()->view()->reading());
        QVERIFY(!QFileInfo::exists(kept));
    }
    {
        // Without a study list the text is kept in reader.txt, for the
        // next run; a window with one carries it onto its shelf, once.
        ReaderSetup s;
        const QString kept = ReaderWindow::savedTextPath();
        {
            ReaderWindow alone;
            alone.show();
            alone.setText(text);
            alone.close();
        }
        QCOMPARE(QString::fromUtf8(fileBytes(kept)), text);
        ReaderWindow next;
        QCOMPARE(next.text(), text);
        QVERIFY(next.view()->reading());
        QCOMPARE(s.form->readerForm()->text(), text);
        QVERIFY(!QFileInfo::exists(kept));
        StudyStore store;
        QCOMPARE(TextShelf(store).list().size(), size_t(1));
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
    StudyStore store; // the text kept all the same
    QCOMPARE(TextShelf(store).list().front().title, QStringLiteral("行"));
}

// Only text is opened: a binary file, or one no encoding reads, is refused
// with a message naming it and the text in the box stays; UTF-16 without
// its mark is recognised.
void TestReader::windowOpensOnlyText_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text"); // null: refused
    QTest::addColumn<QString>("message");
    const QString text = QString::fromUtf8("我去银行\n");
    QByteArray le, be, bare;
    for (QChar c : text) {
        le.append(char(c.unicode() & 0xFF)).append(char(c.unicode() >> 8));
        be.append(char(c.unicode() >> 8)).append(char(c.unicode() & 0xFF));
    }
    for (QChar c : QString::fromUtf8("我去银行担心学习"))
        bare.append(char(c.unicode() & 0xFF)).append(char(c.unicode() >> 8)); // no zero byte at all
    QStringEncoder gb("GB18030");
    QTest::newRow("image") << QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR\0\0\x01\0\x08\x06", 22) << QString()
                           << "does not look like a text file (it holds NUL bytes";
    QTest::newRow("UTF-16LE without its mark") << le << text << "";
    QTest::newRow("UTF-16BE without its mark") << be << text << "";
    QTest::newRow("UTF-16LE hanzi alone, no zero byte") << bare << QString::fromUtf8("我去银行担心学习") << "";
    QTest::newRow("UTF-16 with zeros on both sides") << le + QByteArray("\0\0\0", 3) << QString() << "holds NUL bytes";
    QTest::newRow("no encoding reads it") << QByteArray("a\xff\xff\xff\xff\xff\xff b") << QString()
                                          << "6 of its 9 characters cannot be read";
    QTest::newRow("control characters") << QByteArray("\x01\x02\x03\x04" "abc\x05\x06\x07\x08") << QString()
                                        << "cannot be read as UTF-8, UTF-16 or GB18030";
    QTest::newRow("GB18030") << QByteArray(gb.encode(text)) << text << "";
    QTest::newRow("UTF-8, one broken byte") << text.repeated(5).toUtf8() + "\xff"
                                            << text.repeated(5) + QChar(0xFFFD) << "";
}

void TestReader::windowOpensOnlyText()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    QFETCH(QString, message);
    ReaderSetup s;
    ReaderWindow *reader = s.reader(QStringLiteral("我"));
    const QString path = s.dir.path(QStringLiteral("input.txt"));
    s.dir.write(QStringLiteral("input.txt"), bytes);
    const bool opened = reader->openFile(path);
    const QString status = reader->findChild<QLabel *>(QStringLiteral("lbReaderStatus"))->text();
    if (text.isNull()) {
        QVERIFY(!opened);
        QVERIFY2(status.startsWith(path) && status.contains(message), qPrintable(status));
        QCOMPARE(reader->text(), QStringLiteral("我"));
    } else {
        QVERIFY2(opened, qPrintable(status));
        QCOMPARE(reader->text(), text);
        // Opening puts a new text on the shelf; the one before stays there.
        StudyStore store;
        QCOMPARE(TextShelf(store).list().size(), size_t(2));
        QCOMPARE(TextShelf(store).list().back().title, QStringLiteral("我"));
    }
}

// Each word is marked by what the learner knows of it: the list holds 我
// (learning), 去 (learned) and 学习 (review); 银行 has no HSK level, 担心
// is HSK 3; the header counts words, unknown ones and those in the list.
void TestReader::windowMarks_data()
{
    QTest::addColumn<int>("level");
    QTest::addColumn<QStringList>("marks"); // for 我 去 银行 担心 学习
    QTest::addColumn<QString>("header");
    using M = WordMark;
    auto names = [](std::initializer_list<M> marks) {
        QStringList out;
        for (M m : marks)
            out << QString::number(int(m));
        return out;
    };
    QTest::newRow("no level") << 0 << names({M::Studying, M::Learned, M::New, M::New, M::Studying})
                              << "5 words, 2 unknown, 3 in your list";
    QTest::newRow("HSK 1") << 1 << names({M::Studying, M::Learned, M::New, M::AboveLevel, M::Studying})
                           << "5 words, 2 unknown, 3 in your list";
    QTest::newRow("HSK 3") << 3 << names({M::Studying, M::Learned, M::New, M::None, M::Studying})
                           << "5 words, 1 unknown, 3 in your list";
}

void TestReader::windowMarks()
{
    QFETCH(int, level);
    QFETCH(QStringList, marks);
    QFETCH(QString, header);
    ReaderSetup s;
    writeStudyList({{QStringLiteral("我"), StudyState::Learning},
                    {QStringLiteral("去"), StudyState::Learned},
                    {QStringLiteral("学习"), StudyState::Review}});
    ReaderWindow *reader = s.reader(QStringLiteral("我去银行担心学习。"));
    reader->findChild<QComboBox *>(QStringLiteral("cbReaderLevel"))->setCurrentIndex(level);
    ReaderView *view = reader->view();
    const QStringList words{"我", "去", "银行", "担心", "学习"};
    for (int i = 0; i < words.size(); ++i) {
        const int k = segmentOf(view, words[i]);
        QVERIFY2(k >= 0, qPrintable(words[i]));
        QCOMPARE(QString::number(int(view->markOf(k))), marks[i]);
    }
    QCOMPARE(reader->findChild<QLabel *>(QStringLiteral("lbReaderStatus"))->text(), header);
}

// The marks and their legend go with the switch; the switch, the level and
// the tone colours are remembered for the next window.
void TestReader::windowMarksSwitch()
{
    ReaderSetup s;
    writeStudyList({{QStringLiteral("我"), StudyState::New}});
    ReaderWindow *reader = s.reader(QStringLiteral("我去银行"));
    ReaderView *view = reader->view();
    auto *legend = reader->findChild<QWidget *>(QStringLiteral("readerLegend"));
    QVERIFY(legend->isVisible());
    QCOMPARE(view->markOf(segmentOf(view, QStringLiteral("我"))), WordMark::Studying);
    auto *marks = reader->findChild<QCheckBox *>(QStringLiteral("cbReaderMarks"));
    QTest::mouseClick(marks, Qt::LeftButton, {}, QPoint(4, marks->height() / 2));
    QVERIFY(!marks->isChecked());
    QVERIFY(!legend->isVisible());
    QCOMPARE(view->markOf(segmentOf(view, QStringLiteral("我"))), WordMark::None);
    reader->findChild<QComboBox *>(QStringLiteral("cbReaderLevel"))->setCurrentIndex(4);
    reader->findChild<QCheckBox *>(QStringLiteral("cbReaderToneColours"))->setChecked(true);

    ReaderWindow next;
    QVERIFY(!next.findChild<QCheckBox *>(QStringLiteral("cbReaderMarks"))->isChecked());
    QVERIFY(!next.view()->marksShown());
    QCOMPARE(next.findChild<QComboBox *>(QStringLiteral("cbReaderLevel"))->currentIndex(), 4);
    QVERIFY(next.findChild<QCheckBox *>(QStringLiteral("cbReaderToneColours"))->isChecked());
}

// A right-click shows the word's entry, and its menu names the word and
// offers only what can be done.
void TestReader::windowWordMenu()
{
    ReaderSetup s;
    ReaderWindow *reader = s.reader(QStringLiteral("我担心王晓明。"));
    ReaderView *view = reader->view();
    auto *entry = reader->findChild<QTextBrowser *>(QStringLiteral("tbReaderEntry"));
    const int name = segmentOf(view, QStringLiteral("王晓明")), worry = segmentOf(view, QStringLiteral("担心"));
    QVERIFY(name >= 0 && worry >= 0);

    QMenu *menu = wordMenu(reader, name);
    QVERIFY(entry->toPlainText().startsWith(QStringLiteral("王晓明")));
    QCOMPARE(menu->findChild<QAction *>(QStringLiteral("actReaderShowCard"))->text(), QStringLiteral("Show 王晓明 on the card"));
    QVERIFY(!menu->findChild<QAction *>(QStringLiteral("actReaderAddToStudy")));
    QVERIFY(!menu->findChild<QAction *>(QStringLiteral("actReaderNotInDictionary"))->isEnabled());

    menu = wordMenu(reader, worry);
    QVERIFY(entry->toPlainText().startsWith(QStringLiteral("担心")));
    QAction *add = menu->findChild<QAction *>(QStringLiteral("actReaderAddToStudy"));
    QCOMPARE(add->text(), QStringLiteral("Add 担心 to study"));
    add->trigger();
    QCOMPARE(messageOf(reader), QStringLiteral("担心 added to the study list"));
    QCOMPARE(view->markOf(worry), WordMark::Studying);
    menu = wordMenu(reader, worry);
    QVERIFY(!menu->findChild<QAction *>(QStringLiteral("actReaderAddToStudy")));
    QCOMPARE(menu->findChild<QAction *>(QStringLiteral("actReaderInList"))->text(),
             QStringLiteral("担心 is in your study list (new)"));

    menu->findChild<QAction *>(QStringLiteral("actReaderShowCard"))->trigger();
    QCOMPARE(gbDatabase[dbIdx].gbUCGlyph, QStringLiteral("担"));
}

// "Add unknown words" lists the text's words not in the list, all checked;
// those left checked are added with their sentences in one step that one
// undo takes back. A word added by its menu keeps its sentence too.
void TestReader::windowAddsUnknownWords()
{
    ReaderSetup s;
    writeStudyList({{QStringLiteral("学习"), StudyState::Review}});
    ReaderWindow *reader = s.reader(QStringLiteral("我担心银行。\n我去学习！担心"));
    ReaderView *view = reader->view();
    auto *button = reader->findChild<QPushButton *>(QStringLiteral("btReaderAddUnknown"));
    QVERIFY(button);
    QTest::mouseClick(button, Qt::LeftButton);
    auto *dialog = reader->findChild<AddWordsDialog *>(QStringLiteral("addWordsDialog"));
    QVERIFY(dialog && dialog->isVisible());
    auto *list = dialog->findChild<QTreeWidget *>(QStringLiteral("lvAddWords"));
    QStringList rows;
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        rows.append(list->topLevelItem(i)->text(0) + u'=' + list->topLevelItem(i)->text(3));
    QCOMPARE(rows, (QStringList{"我=我担心银行。", "担心=我担心银行。", "银行=我担心银行。", "去=我去学习！"}));
    // No level chosen: no choice of only the words above it.
    QVERIFY(!dialog->findChild<QCheckBox *>(QStringLiteral("cbAddAboveLevel"))->isEnabled());
    QTreeWidgetItem *bank = list->topLevelItem(2);
    list->setCurrentItem(bank);
    QTest::keyClick(list, Qt::Key_Space);
    QCOMPARE(bank->checkState(0), Qt::Unchecked);
    QCOMPARE(dialog->findChild<QLabel *>(QStringLiteral("lbAddWordsCount"))->text(), QStringLiteral("3 words to add"));
    auto *buttons = dialog->findChild<QDialogButtonBox *>(QStringLiteral("addWordsButtons"));
    QTest::mouseClick(buttons->button(QDialogButtonBox::Ok), Qt::LeftButton);
    QCOMPARE(messageOf(reader), QStringLiteral("3 words added to the study list"));
    QCOMPARE(view->markOf(segmentOf(view, QStringLiteral("担心"))), WordMark::Studying);
    QCOMPARE(view->markOf(segmentOf(view, QStringLiteral("银行"))), WordMark::New);
    StudyStore store;
    QMap<QString, QString> sentences;
    for (const StudyItem &it : store.items())
        sentences.insert(it.text, it.sentence);
    QCOMPARE(sentences, (QMap<QString, QString>{{"我", "我担心银行。"}, {"担心", "我担心银行。"}, {"去", "我去学习！"},
                                                {"学习", ""}}));
    // One step of the window's list, taken back at once as the study
    // window's Undo does.
    StudyList &study = s.form->studyList();
    QCOMPARE(study.store().undo(true)->description(), QStringLiteral("the import of the words of the text (3 items)"));
    study.notifyChanged();
    QCOMPARE(store.items().size(), size_t(1));
    QCOMPARE(view->markOf(segmentOf(view, QStringLiteral("担心"))), WordMark::New);

    // By its menu: the sentence of the place it was clicked.
    const int last = int(view->reading()->segments.size()) - 1;
    QCOMPARE(view->segmentText(last), QStringLiteral("担心"));
    wordMenu(reader, last)->findChild<QAction *>(QStringLiteral("actReaderAddToStudy"))->trigger();
    QCOMPARE(store.find(QStringLiteral("担心"))->sentence, QStringLiteral("担心"));

    // With a level (2: 我 and 去 known by it), only what is above it on asking.
    reader->findChild<QComboBox *>(QStringLiteral("cbReaderLevel"))->setCurrentIndex(2);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); // the first dialog gone
    QVERIFY(!reader->findChild<AddWordsDialog *>());
    QTest::mouseClick(button, Qt::LeftButton);
    dialog = reader->findChild<AddWordsDialog *>(QStringLiteral("addWordsDialog"));
    QVERIFY(dialog && dialog->isVisible());
    list = dialog->findChild<QTreeWidget *>(QStringLiteral("lvAddWords"));
    QCOMPARE(list->topLevelItemCount(), 1);
    QCOMPARE(list->topLevelItem(0)->text(0), QStringLiteral("银行")); // of no level: new to you
    auto *aboveOnly = dialog->findChild<QCheckBox *>(QStringLiteral("cbAddAboveLevel"));
    QVERIFY(aboveOnly->isEnabled());
    QTest::mouseClick(aboveOnly, Qt::LeftButton, {}, QPoint(4, aboveOnly->height() / 2));
    QCOMPARE(list->topLevelItemCount(), 0);
    QCOMPARE(dialog->findChild<QLabel *>(QStringLiteral("lbAddWordsCount"))->text(),
             QStringLiteral("No unknown words in this text."));
    buttons = dialog->findChild<QDialogButtonBox *>(QStringLiteral("addWordsButtons"));
    QTest::mouseClick(buttons->button(QDialogButtonBox::Cancel), Qt::LeftButton);
    QCOMPARE(store.items().size(), size_t(2));
}

// Left and Right go from word to word, Enter shows the entry, A adds the
// word, S speaks it (or says why not), Tab goes from the box to the view,
// Ctrl+T acts here as in the main window, Esc closes.
void TestReader::windowKeyboard()
{
    ReaderSetup s;
    ReaderWindow *reader = s.reader(QStringLiteral("我去银行"));
    QVERIFY(QTest::qWaitForWindowActive(reader));
    ReaderView *view = reader->view();
    auto *input = reader->findChild<QPlainTextEdit *>(QStringLiteral("teReaderInput"));
    input->setFocus();
    QTest::keyClick(input, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), view);
    QCOMPARE(reader->text(), QStringLiteral("我去银行"));

    QTest::keyClick(view, Qt::Key_Right);
    QCOMPARE(view->segmentText(view->selected()), QStringLiteral("我"));
    QTest::keyClick(view, Qt::Key_Right);
    QTest::keyClick(view, Qt::Key_Right);
    QTest::keyClick(view, Qt::Key_Left);
    QCOMPARE(view->segmentText(view->selected()), QStringLiteral("去"));
    QTest::keyClick(view, Qt::Key_Right);
    QCOMPARE(view->segmentText(view->selected()), QStringLiteral("银行"));
    QTest::keyClick(view, Qt::Key_Return);
    QVERIFY(reader->findChild<QTextBrowser *>(QStringLiteral("tbReaderEntry"))->toPlainText().contains(QStringLiteral("bank")));
    QTest::keyClick(view, Qt::Key_A);
    QCOMPARE(messageOf(reader), QStringLiteral("银行 added to the study list"));
    QCOMPARE(view->markOf(view->selected()), WordMark::Studying);
    QTest::keyClick(view, Qt::Key_S);
    QVERIFY2(messageOf(reader) != QStringLiteral("银行 added to the study list"), qPrintable(messageOf(reader)));

    const bool marks = pinyinStyle().toneMarks();
    QTest::keyClick(view, Qt::Key_T, Qt::ControlModifier);
    QCOMPARE(pinyinStyle().toneMarks(), !marks);
    QTest::keyClick(view, Qt::Key_T, Qt::ControlModifier);
    QCOMPARE(pinyinStyle().toneMarks(), marks);

    QTest::keyClick(view, Qt::Key_Escape);
    QVERIFY(!reader->isVisible());
}

// The word at the top stays there when pinyin is switched, the window
// narrowed or the text edited before or after it.
void TestReader::windowKeepsPlace()
{
    ReaderSetup s;
    ReaderWindow *reader = s.reader(QStringLiteral("我去银行。\n").repeated(300));
    reader->resize(700, 500);
    ReaderView *view = reader->view();
    view->scrollToSegment(5 * 150); // a line is 5 segments: 我 去 银行 。 and its end
    const int top = view->topSegment();
    QCOMPARE(view->segmentText(top), QStringLiteral("我"));
    const int y = view->segmentRect(top).top();
    QVERIFY(view->verticalScrollBar()->value() > 0);

    reader->findChild<QCheckBox *>(QStringLiteral("cbReaderPinyin"))->setChecked(false);
    QCOMPARE(view->topSegment(), top);
    QCOMPARE(view->segmentRect(top).top(), y);
    reader->findChild<QCheckBox *>(QStringLiteral("cbReaderPinyin"))->setChecked(true);
    QCOMPARE(view->topSegment(), top);
    view->resize(view->width() / 2, view->height());
    QCOMPARE(view->topSegment(), top);

    // An edit after the place, then one before it.
    const std::uint32_t start = view->reading()->segments[size_t(top)].start;
    auto *input = reader->findChild<QPlainTextEdit *>(QStringLiteral("teReaderInput"));
    input->appendPlainText(QStringLiteral("学习"));
    reader->readNow();
    QCOMPARE(view->reading()->segments[size_t(view->topSegment())].start, start);
    QTextCursor cursor(input->document());
    cursor.insertText(QStringLiteral("我们"));
    reader->readNow();
    QCOMPARE(view->reading()->segments[size_t(view->topSegment())].start, start + 2);
    QCOMPARE(view->segmentText(view->topSegment()), QStringLiteral("我"));
}

// Closing punctuation never starts a line, opening never ends one,
// whatever the width.
void TestReader::windowPunctuationLines()
{
    ReaderSetup s;
    ReaderWindow *reader = s.reader(QString::fromUtf8("“我去银行，”他说。「学习」（担心）……我去。").repeated(40));
    ReaderView *view = reader->view();
    const QString closing = QString::fromUtf8("，。」）”…"), opening = QString::fromUtf8("“「（");
    for (int width = 150; width <= 600; width += 23) {
        view->resize(width, 400);
        const int n = int(view->reading()->segments.size());
        for (int k = 0; k < n; ++k) {
            const QString t = view->segmentText(k);
            if (t.size() != 1)
                continue;
            if (k > 0 && closing.contains(t))
                QVERIFY2(view->segmentRect(k).top() == view->segmentRect(k - 1).top(), qPrintable(QString::number(k)));
            if (k + 1 < n && opening.contains(t))
                QVERIFY2(view->segmentRect(k).top() == view->segmentRect(k + 1).top(), qPrintable(QString::number(k)));
        }
    }
}

// Texts kept on the shelf: a pasted one and a file's, switched between
// in the Texts list each at its place, across a restart too; Delete asks
// and Undo puts the text back; New text and a paste over the whole box
// start a text of their own.
void TestReader::windowShelf()
{
    ReaderSetup s;
    std::int64_t clock = 1767254400;
    s.form->studyList().setClock([&clock] { return clock++; }); // each step a second later
    const QString pasted = QString::fromUtf8("我去银行。\n").repeated(300);
    ReaderWindow *reader = s.reader(pasted);
    reader->resize(800, 600);
    ReaderView *view = reader->view();
    view->scrollToSegment(5 * 150);
    const std::uint32_t pastedPlace = placeOf(view);
    QVERIFY(pastedPlace > 0);

    const QString story = QString::fromUtf8("学习担心。\n").repeated(200);
    s.dir.write(QStringLiteral("story.txt"), story.toUtf8());
    QVERIFY(reader->openFile(s.dir.path(QStringLiteral("story.txt"))));
    QCOMPARE(reader->text(), story);
    QCOMPARE(view->verticalScrollBar()->value(), 0);
    view->scrollToSegment(4 * 50);
    const std::uint32_t storyPlace = placeOf(view);

    auto *texts = reader->findChild<QPushButton *>(QStringLiteral("btReaderTexts"));
    auto *list = reader->findChild<QTreeWidget *>(QStringLiteral("readerTexts"));
    QVERIFY(texts && list && !list->isVisible());
    QTest::mouseClick(texts, Qt::LeftButton);
    QVERIFY(list->isVisible());
    QCOMPARE(shelfTitles(list), (QStringList{"story.txt", "我去银行。"}));
    QCOMPARE(shelfRow(list, QStringLiteral("我去银行。"))->text(1), QStringLiteral("pasted"));
    QCOMPARE(shelfRow(list, QStringLiteral("story.txt"))->text(1), QStringLiteral("story.txt"));

    // Enter opens the pasted text where it was left; a double-click the
    // story, where it was left.
    list->setCurrentItem(shelfRow(list, QStringLiteral("我去银行。")));
    QTest::keyClick(list, Qt::Key_Return);
    QCOMPARE(reader->text(), pasted);
    QCOMPARE(placeOf(view), pastedPlace);
    QCOMPARE(shelfTitles(list).first(), QStringLiteral("我去银行。")); // read last
    QTreeWidgetItem *storyRow = shelfRow(list, QStringLiteral("story.txt"));
    // A double click: press and release, then the second press.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(storyRow).center());
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(storyRow).center());
    QCOMPARE(reader->text(), story);
    QCOMPARE(placeOf(view), storyPlace);

    // Opening the file again is that entry, at its place.
    view->scrollToSegment(0);
    QVERIFY(reader->openFile(s.dir.path(QStringLiteral("story.txt"))));
    QCOMPARE(placeOf(view), 0u);
    view->scrollToSegment(4 * 60);
    const std::uint32_t movedPlace = placeOf(view);
    // Kept a moment after scrolling stops, before anything else happens.
    StudyStore store;
    QTRY_COMPARE(TextShelf(store).list().front().position, std::int64_t(movedPlace));
    QCOMPARE(list->topLevelItemCount(), 2);

    // Delete asks, Cancel the default: nothing goes.
    list->setCurrentItem(shelfRow(list, QStringLiteral("我去银行。")));
    QTest::keyClick(list, Qt::Key_Delete);
    auto *box = reader->findChild<QMessageBox *>(QStringLiteral("readerDeleteText"));
    QVERIFY(box && box->isVisible());
    QVERIFY(box->text().contains(QStringLiteral("我去银行。")));
    QCOMPARE(box->defaultButton(), box->button(QMessageBox::Cancel));
    QTest::mouseClick(box->button(QMessageBox::Cancel), Qt::LeftButton);
    QTRY_VERIFY(!reader->findChild<QMessageBox *>(QStringLiteral("readerDeleteText")));
    QCOMPARE(list->topLevelItemCount(), 2);
    // Confirmed: gone from the list; Undo on the status line brings it back.
    list->setCurrentItem(shelfRow(list, QStringLiteral("我去银行。")));
    QTest::keyClick(list, Qt::Key_Delete);
    box = reader->findChild<QMessageBox *>(QStringLiteral("readerDeleteText"));
    QVERIFY(box);
    QTest::mouseClick(box->findChild<QPushButton *>(QStringLiteral("btReaderDeleteTextYes")), Qt::LeftButton);
    QCOMPARE(shelfTitles(list), QStringList{"story.txt"});
    QVERIFY2(messageOf(reader).contains(QStringLiteral("deleted")), qPrintable(messageOf(reader)));
    auto *undo = reader->findChild<QPushButton *>(QStringLiteral("btReaderUndoDelete"));
    QVERIFY(undo->isVisible());
    QCOMPARE(reader->text(), story); // the text in the box stays
    QTest::mouseClick(undo, Qt::LeftButton);
    QVERIFY(!undo->isVisible());
    QCOMPARE(list->topLevelItemCount(), 2);
    list->setCurrentItem(shelfRow(list, QStringLiteral("我去银行。")));
    QTest::keyClick(list, Qt::Key_Return);
    QCOMPARE(placeOf(view), pastedPlace);
    // The text in the box deleted: the one read before it takes its place;
    // Undo brings it back into the box.
    list->setCurrentItem(shelfRow(list, QStringLiteral("我去银行。")));
    QTest::keyClick(list, Qt::Key_Delete);
    QTest::mouseClick(reader->findChild<QMessageBox *>(QStringLiteral("readerDeleteText"))
                          ->findChild<QPushButton *>(QStringLiteral("btReaderDeleteTextYes")),
                      Qt::LeftButton);
    QCOMPARE(reader->text(), story);
    QCOMPARE(placeOf(view), movedPlace);
    QCOMPARE(shelfTitles(list), QStringList{"story.txt"}); // not kept again on leaving it
    QTest::mouseClick(undo, Qt::LeftButton);
    QCOMPARE(reader->text(), pasted);
    QCOMPARE(placeOf(view), pastedPlace);

    // New text: an empty box, and what is pasted there a text of its own;
    // a paste over the whole of it another, the first kept as it was.
    auto *input = reader->findChild<QPlainTextEdit *>(QStringLiteral("teReaderInput"));
    QTest::mouseClick(reader->findChild<QPushButton *>(QStringLiteral("btReaderNewText")), Qt::LeftButton);
    QVERIFY(reader->text().isEmpty());
    QApplication::clipboard()->setText(QStringLiteral("担心"));
    QTest::keyClick(input, Qt::Key_V, Qt::ControlModifier);
    reader->readNow();
    QCOMPARE(shelfTitles(list), (QStringList{"担心", "我去银行。", "story.txt"}));
    input->selectAll();
    QApplication::clipboard()->setText(QStringLiteral("学习"));
    QTest::keyClick(input, Qt::Key_V, Qt::ControlModifier);
    reader->readNow();
    QCOMPARE(shelfTitles(list), (QStringList{"学习", "担心", "我去银行。", "story.txt"}));
    // Typing edits the text in the box, on the shelf as well.
    input->moveCursor(QTextCursor::End);
    QTest::sendKeyEvent(QTest::Click, input, Qt::Key_unknown, QStringLiteral("。"), {});
    reader->readNow();
    QCOMPARE(TextShelf(store).open(TextShelf(store).list().front().id)->body, QStringLiteral("学习。"));

    // Another run: the text read last, at its place.
    list->setCurrentItem(shelfRow(list, QStringLiteral("story.txt")));
    QTest::keyClick(list, Qt::Key_Return);
    view->scrollToSegment(4 * 70);
    const std::uint32_t lastPlace = placeOf(view);
    reader->close(); // the place kept at once
    s.form = std::make_unique<TForm1>();
    ReaderWindow *next = s.form->readerForm();
    next->resize(800, 600);
    next->show();
    QCOMPARE(next->text(), story);
    QCOMPARE(placeOf(next->view()), lastPlace);
}

// A study list that is not one: the reader says so, reads on, and keeps
// its text in reader.txt as without a list.
void TestReader::windowShelfRefused()
{
    ReaderSetup s;
    QVERIFY(QDir().mkpath(QFileInfo(defaultStudyPath()).absolutePath()));
    QFile list(defaultStudyPath());
    QVERIFY(list.open(QIODevice::WriteOnly) && list.write("not a study list\n") > 0);
    list.close();
    ReaderWindow *reader = s.reader(QStringLiteral("我去银行"));
    QVERIFY(reader->view()->reading());
    QTest::mouseClick(reader->findChild<QPushButton *>(QStringLiteral("btReaderTexts")), Qt::LeftButton);
    auto *texts = reader->findChild<QTreeWidget *>(QStringLiteral("readerTexts"));
    QCOMPARE(texts->topLevelItemCount(), 1);
    const QString why = texts->topLevelItem(0)->text(0);
    QVERIFY2(why.startsWith(defaultStudyPath()) && why.contains(QStringLiteral("is not a Tavrel study list")),
             qPrintable(why));
    reader->close();
    QCOMPARE(QString::fromUtf8(fileBytes(ReaderWindow::savedTextPath())), QStringLiteral("我去银行"));
    QCOMPARE(QFileInfo(defaultStudyPath()).size(), qint64(17)); // left as it is
}

QTEST_MAIN(TestReader)
#include "test_reader.moc"
