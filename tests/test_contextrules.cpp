// Readings by context: the rules of table/readingrules.txt on the real word
// list and word table, where they must fire and where they must not; the
// rule file's reader; and the same readings from tavrel --read and the
// reader window.
#include "annotate.h"
#include "commandrun.h"
#include "errors.h"
#include "fixtures.h"
#include "readerview.h"
#include "readerwindow.h"
#include "readingrules.h"
#include "segtables.h"
#include "textinput.h"
#include "words.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

namespace {

const QString kTable = QStringLiteral(TAVREL_SOURCE_DIR "/table/");

// The text without its brackets, and the code point where the bracketed
// word starts: "他还没[还]钱".
std::pair<QString, qsizetype> marked(const QString &text)
{
    const qsizetype open = text.indexOf(u'[');
    QString plain = text;
    plain.remove(u'[').remove(u']');
    return {plain, qsizetype(toCodePoints(text.left(open)).size())};
}

} // namespace

class TestContextRules : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void readings_data();
    void readings();
    void badRules_data();
    void badRules();
    void cliAndWindow();

private:
    std::shared_ptr<const SegmentTables> m_tables;
    std::unique_ptr<WordTable> m_words;
};

void TestContextRules::initTestCase()
{
    try {
        auto t = std::make_shared<SegmentTables>();
        t->words = WordCounts::read(kTable + QStringLiteral("segwords.dat"));
        t->model = SegModel::read(kTable + QStringLiteral("seghmm.txt"));
        t->tsMap = TsMap::read(kTable + QStringLiteral("tsmap.txt"));
        t->rules = ReadingRules::read(kTable + QStringLiteral("readingrules.txt"));
        m_tables = t;
        m_words = std::make_unique<WordTable>(WordTable::read(kTable + QStringLiteral("words.dat")));
    } catch (const DataError &e) {
        QFAIL(qPrintable(e.message()));
    }
}

// The bracketed word of a clause (one segment of it) and its reading and a
// part of its gloss there.
void TestContextRules::readings_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("pinyin");
    QTest::addColumn<QString>("english");
    auto row = [](const char *name, const char *text, const char *pinyin, const char *english) {
        QTest::newRow(name) << QString::fromUtf8(text) << QString::fromUtf8(pinyin) << QString::fromUtf8(english);
    };
    // Where a rule fires.
    row("地 adverbial", "她每天晚上都认真[地]复习功课。", "de5", "-ly");
    row("地 joined to its verb", "老人高兴[地说]：“好！”", "de5 shuo1", "-ly");
    row("得 complement", "那辆车[开得]很慢", "kai1 de5", "structural particle");
    row("得 joined", "这孩子[跑得快]，谁也追不上", "pao3 de5 kuai4", "得 structural particle");
    row("得 must", "天快黑了，我[得]回家了", "dei3", "to have to");
    row("得 must after 就", "想考好成绩，就[得]多做练习", "dei3", "to have to");
    row("不了 after a verb", "这么多饭我一个人吃[不了]", "bu4 liao3", "unable");
    row("V不了 joined", "这件事他[做不了]主", "zuo4 bu4 liao3", "");
    row("V得了", "这么重的箱子你搬[得]了吗", "de5", "");
    row("了 in V得了", "这么重的箱子你搬得[了]吗", "liao3", "to finish");
    row("一行 after 每", "脚本会读取文件的每[一行]并打印出来", "yi1 hang2", "row");
    row("一行 after 下", "光标移到下[一行]", "yi1 hang2", "row");
    row("行 after a number", "错误出现在第 12 [行]", "hang2", "row");
    row("行 before 首", "按下这个键回到[行首]", "hang2 shou3", "row");
    row("只 after 一", "门口趴着[一只]小狗", "yi1 zhi1", "classifier");
    row("只 after 这", "这[只]鸟飞走了", "zhi1", "classifier");
    row("还 before money", "我还没[还]钱", "huan2", "to pay back");
    row("还 after money", "他上个月就把钱[还]了", "huan2", "to pay back");
    row("还书 listed", "周末我去图书馆[还书]", "huan2 shu1", "return");
    row("还 ending a clause", "借来的东西要按时[还]。", "huan2", "to pay back");
    row("长大", "小树苗慢慢[长大]了", "zhang3 da4", "to grow");
    row("长 before 得", "你女儿[长得]真像你", "zhang3 de5", "");
    row("着 after a verb", "他们站在门口等[着]", "zhe5", "aspect");
    row("为 after 设置", "把字体大小设置[为]十二号", "wei2", "as");
    row("端的 split", "请检查用户[端的]配置文件", "duan1 de5", "端");
    // Where no rule may fire.
    row("地上", "钥匙掉在[地上]了", "di4 shang5", "");
    row("地 a field", "他家门前有一块[地]。", "di4", "earth");
    row("得到", "他终于[得到]了那份工作", "de2 dao4", "");
    row("得 a score", "这次比赛他[得]一百分", "de2", "to obtain");
    row("了解", "我不太[了解]这个城市", "liao3 jie3", "");
    row("了 at the end", "他已经吃[了]", "le5", "");
    row("还是", "你[还是]早点休息吧", "hai2 shi5", "");
    row("还 still", "我[还]没吃饭", "hai2", "still");
    row("银行", "她在一家[银行]上班", "yin2 hang2", "bank");
    row("一行 a party", "代表团[一行]十人昨天到达", "yi1 xing2", "delegation");
    row("只有", "[只有]他知道密码", "zhi3 you3", "");
    row("只 only", "我[只]想睡觉", "zhi3", "only");
    row("很长", "这条河[很长]", "hen3 chang2", "");
    row("长 long", "这根绳子[太长]了", "tai4 chang2", "long");
    row("为 for", "我[为]你高兴", "wei4", "for");
    row("不了 no thanks", "[不了]，谢谢你", "bu4 le5", "no thanks");
}

void TestContextRules::readings()
{
    QFETCH(QString, text);
    QFETCH(QString, pinyin);
    QFETCH(QString, english);
    const auto [plain, at] = marked(text);
    const QString word = text.mid(text.indexOf(u'[') + 1, text.indexOf(u']') - text.indexOf(u'[') - 1);
    Annotator annotator(m_tables, m_words.get());
    const ReadText read = readText(toCodePoints(plain), annotator);
    QStringList cut;
    for (const ReadSegment &s : readSegments(read, annotator)) {
        cut.append(s.text);
        if (s.start != size_t(at))
            continue;
        QCOMPARE(s.text, word);
        QCOMPARE(s.annotation.pinyin, pinyin);
        QVERIFY2(s.annotation.english.contains(english), qPrintable(s.annotation.english));
        QVERIFY2(english.isEmpty() || s.annotation.english.startsWith(english) ||
                     s.annotation.english.contains(QStringLiteral(" ") + english),
                 qPrintable(s.annotation.english));
        return;
    }
    QFAIL(qPrintable(QStringLiteral("no segment starts at the word: ") + cut.join(u'/')));
}

// A damaged file is refused with its name, the line and the fault.
void TestContextRules::badRules_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("message");
    const QByteArray head("Tavrel reading rules 1\n");
    QTest::newRow("other file") << QByteArray("Tavrel words 1\n") << "it is not a table of this version";
    QTest::newRow("cut short") << head + "read 地 de5 prev={word}" << "line 2: the last line has no line end";
    QTest::newRow("not UTF-8") << head + "read \xE5\x9C de5\n" << "is not UTF-8";
    QTest::newRow("unknown line") << head + "# fine\n\nrule 地 de5\n" << "line 4: \"rule 地 de5\" is no class";
    QTest::newRow("syllables") << head + "read 得了 de5 prev={verb}\n" << "not one syllable for each character";
    QTest::newRow("no tone") << head + "read 地 de prev={verb}\n" << "\"de\" is not a syllable";
    QTest::newRow("not hanzi") << head + "read ab de5\n" << "\"ab\" is not a word of 1 to 8 hanzi";
    QTest::newRow("class not defined") << head + "read 地 de5 next={verbs}\n" << "line 2: the class \"{verbs}\" is not defined";
    QTest::newRow("bad condition") << head + "read 地 de5 before=好\n" << "\"before=好\" is no condition";
    QTest::newRow("split one character") << head + "split 地 prev=好\n" << "only a word of two or more characters";
    QTest::newRow("empty class") << head + "class verb\n" << "a class line names the class";
}

void TestContextRules::badRules()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, message);
    try {
        ReadingRules::fromBytes(bytes, QStringLiteral("readingrules.txt"));
        QFAIL("the rules were taken");
    } catch (const DataError &e) {
        QVERIFY2(e.message().startsWith(QStringLiteral("readingrules.txt")) && e.message().contains(message),
                 qPrintable(e.message()));
    }
}

// --read (text and JSON) and the reader window read by the same rules; a
// damaged rule file is named and the text still read.
void TestContextRules::cliAndWindow()
{
    Workdir dir;
    for (const char *name : {"segwords.dat", "seghmm.txt", "tsmap.txt", "readingrules.txt", "words.dat"})
        QVERIFY(QFile::copy(kTable + QLatin1String(name), dir.path(QStringLiteral("table/")) + QLatin1String(name)));
    const QString text = QString::fromUtf8("认真地学习每一行");
    dir.write(QStringLiteral("text.txt"), text.toUtf8());
    const Run json = runTavrel({QStringLiteral("--read"), dir.path(QStringLiteral("text.txt")), QStringLiteral("--json")});
    QCOMPARE(json.code, 0);
    QStringList readings;
    for (const QJsonValue &v : QJsonDocument::fromJson(json.out.toUtf8()).array())
        readings.append(v.toObject().value(QStringLiteral("pinyin")).toString());
    QCOMPARE(readings, (QStringList{"ren4 zhen1", "de5", "xue2 xi2", "mei3", "yi1 hang2"}));
    const Run plain = runTavrel({QStringLiteral("--read"), dir.path(QStringLiteral("text.txt"))});
    QVERIFY2(plain.out.contains(QStringLiteral("\n地\tde5\t-ly")), qPrintable(plain.out));
    QVERIFY2(plain.out.contains(QStringLiteral("\n一行\tyi1 hang2\t一 one")), qPrintable(plain.out));

    ReaderWindow window;
    window.setText(text);
    ReaderView *view = window.view();
    QVERIFY(view->reading());
    QStringList glosses;
    for (int k = 0; k < int(view->reading()->segments.size()); ++k)
        glosses.append(view->glossOf(k));
    QVERIFY2(glosses.value(1).contains(QStringLiteral("de5")), qPrintable(glosses.join(u'|')));
    QVERIFY2(glosses.value(4).contains(QStringLiteral("hang2")), qPrintable(glosses.join(u'|')));

    dir.write(QStringLiteral("table/readingrules.txt"), "Tavrel reading rules 1\nread 地\n");
    const Run damaged = runTavrel({QStringLiteral("--read"), dir.path(QStringLiteral("text.txt"))});
    QCOMPARE(damaged.code, 0);
    QVERIFY2(damaged.err.contains(QStringLiteral("readingrules.txt line 2")) &&
                 damaged.err.contains(QStringLiteral("without their context")),
             qPrintable(damaged.err));
    QVERIFY2(damaged.out.contains(QStringLiteral("\n地\tdi4\t")), qPrintable(damaged.out));
}

QTEST_MAIN(TestContextRules)
#include "test_contextrules.moc"
