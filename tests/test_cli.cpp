// The command line over the real tables: --lookup as text and as JSON, the
// exit codes, and which arguments are answered without a window.
#include "cli.h"
#include "commandrun.h"
#include "paths.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringDecoder>
#include <QtTest>

namespace {
Run run(const QStringList &arguments) { return runTavrel(arguments); }
} // namespace

class TestCli : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void lookup_data();
    void lookup();
    void lookupWord();
    void lookupCard();
    void lookupLongText_data();
    void lookupLongText();
    void longArgumentsCut_data();
    void longArgumentsCut();
    void arguments_data();
    void arguments();
    void terminalOrWindow_data();
    void terminalOrWindow();

private:
    QString m_previous;
};

void TestCli::initTestCase()
{
    m_previous = QDir::currentPath();
    QVERIFY(QDir::setCurrent(QStringLiteral(TAVREL_SOURCE_DIR))); // its table/ holds the real data
    QCoreApplication::setApplicationVersion(QStringLiteral("9.9"));
}

void TestCli::cleanupTestCase()
{
    QDir::setCurrent(m_previous);
}

void TestCli::lookup_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("code");
    QTest::addColumn<QStringList>("chars"); // a word's entries, then the cards, in order
    QTest::addColumn<QString>("error");
    const QStringList none;
    QTest::newRow("one character") << "中" << 0 << QStringList{"中"} << "";
    QTest::newRow("a word") << "中国" << 0 << QStringList{"中国", "中", "国"} << "";
    QTest::newRow("a word of two readings") << "地道" << 0 << QStringList{"地道", "地道", "地", "道"} << "";
    QTest::newRow("a word the dictionary lines lack") << " 制片厂 " << 0 << QStringList{"制片厂", "制", "片", "厂"} << "";
    QTest::newRow("a character twice: one card") << "仁仁" << 0 << QStringList{"仁"} << "";
    QTest::newRow("each once, in first order") << "国中國国中" << 0 << QStringList{"国", "中"} << "";
    QTest::newRow("traditional characters") << "龍學習" << 0 << QStringList{"龙", "学", "习"} << "";
    QTest::newRow("among other text") << " a中, b😀国." << 0 << QStringList{"中", "国"} << "";
    QTest::newRow("no GB2312 character") << "abc 123 é 㐀 😀" << 1 << none << "no GB2312 character in \"abc 123";
    QTest::newRow("empty argument") << "" << 2 << none << "--lookup needs a text";
    QTest::newRow("blanks only") << "  " << 2 << none << "--lookup needs a text";
}

void TestCli::lookup()
{
    QFETCH(QString, text);
    QFETCH(int, code);
    QFETCH(QStringList, chars);
    QFETCH(QString, error);

    const Run json = run({QStringLiteral("--lookup"), text, QStringLiteral("--json")});
    QCOMPARE(json.code, code);
    QVERIFY2(json.err.contains(error), qPrintable(json.err));
    QCOMPARE(json.err.isEmpty(), error.isEmpty());
    if (code != 2) {
        QJsonParseError parse;
        const QJsonDocument doc = QJsonDocument::fromJson(json.out.toUtf8(), &parse);
        QCOMPARE(parse.error, QJsonParseError::NoError);
        QVERIFY(doc.isArray());
        QStringList got;
        for (const QJsonValue &v : doc.array())
            got.append(v.toObject().contains(u"char") ? v[QStringLiteral("char")].toString()
                                                       : v[QStringLiteral("text")].toString());
        QCOMPARE(got, chars);
    } else {
        QCOMPARE(json.out, QString());
    }

    // The text form answers alike: one block per entry and per character,
    // each starting with its text on a line of its own.
    const Run plain = run({QStringLiteral("--lookup"), text});
    QCOMPARE(plain.code, code);
    QCOMPARE(plain.err, json.err);
    QStringList heads;
    for (const QString &card : plain.out.split(QStringLiteral("\n\n"), Qt::SkipEmptyParts))
        if (!card.startsWith(u' '))
            heads.append(card.section(u'\n', 0, 0).section(u' ', 0, 0));
    QCOMPARE(heads, chars);
}

// A word's entry: all its senses, its reading, its HSK level.
void TestCli::lookupWord()
{
    const Run json = run({QStringLiteral("--lookup"), QStringLiteral("学生"), QStringLiteral("--json")});
    QCOMPARE(json.code, 0);
    const QJsonObject word = QJsonDocument::fromJson(json.out.toUtf8()).array().at(0).toObject();
    QCOMPARE(word["text"].toString(), QStringLiteral("学生"));
    QCOMPARE(word["pinyin"].toString(), QStringLiteral("xue2 sheng5"));
    QCOMPARE(word["english"].toString(), QStringLiteral("student; schoolchild"));
    QCOMPARE(word["senses"].toArray(), (QJsonArray{"student", "schoolchild"}));
    QCOMPARE(word["hsk"].toInt(), 1);
    QVERIFY(!word.contains(u"char"));
    const Run plain = run({QStringLiteral("--lookup"), QStringLiteral("学生")});
    QVERIFY2(plain.out.startsWith(QStringLiteral("学生 (學生)\n  pinyin       xue2 sheng5\n"
                                                 "  English      student; schoolchild\n  HSK          1\n\n学 (學)\n")),
             qPrintable(plain.out));
}

void TestCli::lookupCard()
{
    const Run json = run({QStringLiteral("--lookup"), QStringLiteral("中"), QStringLiteral("--json")});
    const QJsonObject card = QJsonDocument::fromJson(json.out.toUtf8()).array().at(0).toObject();
    QCOMPARE(card.keys(), (QStringList{"char", "english", "fourCorner", "gb", "gbPosition", "lines", "pinyin",
                                       "radical", "radicalChar", "residualStrokes", "strokeCount", "totalStrokes",
                                       "traditional", "wubi"}));
    QCOMPARE(card["traditional"].toString(), QStringLiteral("中"));
    QCOMPARE(card["gb"].toString(), QStringLiteral("D6D0"));
    QCOMPARE(card["gbPosition"].toInt(), 3620); // (0xD6 - 0xB0) * 94 + (0xD0 - 0xA1) + 1
    QCOMPARE(card["pinyin"].toArray(), (QJsonArray{"zhong1", "zhong4"}));
    QVERIFY(card["totalStrokes"].isDouble());
    QCOMPARE(card["totalStrokes"].toInt(), 4);
    QCOMPARE(card["strokeCount"].toInt(), 4); // counted in the stroke-order data
    QCOMPARE(card["radical"].toInt(), 2);       // 丨, and three strokes besides it
    QCOMPARE(card["radicalChar"].toString(), QStringLiteral("丨"));
    QCOMPARE(card["residualStrokes"].toInt(), 3);
    QVERIFY(card["english"].toString().contains(QStringLiteral("middle")));

    // Its own lines (headword 中) first, then the lines that hold it later.
    QStringList lines;
    for (const QJsonValue &v : card["lines"].toArray())
        lines.append(v.toString());
    const qsizetype own = std::find_if(lines.begin(), lines.end(), [](const QString &l) { return !l.startsWith(u"中 "); }) - lines.begin();
    QVERIFY(own >= 3);
    QVERIFY(own < lines.size());
    for (qsizetype i = own; i < lines.size(); ++i)
        QVERIFY2(!lines[i].startsWith(u"中 ") && lines[i].contains(u'中'), qPrintable(lines[i]));

    // The text card shows the same fields and the same lines in that order.
    const Run plain = run({QStringLiteral("--lookup"), QStringLiteral("中")});
    for (const QString &shown : {QStringLiteral("D6D0"), QStringLiteral("position 3620"), QStringLiteral("zhong1, zhong4"),
                                 QStringLiteral("radical      2 丨 +3"),
                                 card["fourCorner"].toString(), card["english"].toString()})
        QVERIFY2(plain.out.contains(shown), qPrintable(shown));
    QStringList shownLines;
    for (const QString &l : plain.out.split(u'\n'))
        if (l.startsWith(QStringLiteral("  ")) && l.contains(u'['))
            shownLines.append(l.mid(2));
    QCOMPARE(shownLines, lines);
}

// A long text gives each character's card once, and no more than
// kMaxLookupCharacters of them, said on standard error.
void TestCli::lookupLongText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("cards");
    QTest::addColumn<QString>("error");
    // 学 34,000 times: once took 20 s and 3.5 GB.
    QTest::newRow("one character repeated") << QStringLiteral("学").repeated(34000) << 1 << "";
    // The first 600 hanzi of GB2312, each twice.
    QByteArray gb;
    for (int i = 0; i < 600; ++i)
        gb.append(char(0xB0 + i / 94)).append(char(0xA1 + i % 94));
    const QString many = QStringDecoder("GB18030").decode(gb);
    QTest::newRow("more characters than shown") << many + many << kMaxLookupCharacters
                                                << QStringLiteral("tavrel: --lookup shows the first %1 of the 600 "
                                                                  "characters of the text; the others were not looked up\n")
                                                       .arg(kMaxLookupCharacters);
}

void TestCli::lookupLongText()
{
    QFETCH(QString, text);
    QFETCH(int, cards);
    QFETCH(QString, error);
    const Run json = run({QStringLiteral("--lookup"), text, QStringLiteral("--json")});
    QCOMPARE(json.code, 0);
    QCOMPARE(json.err, error);
    const QJsonArray list = QJsonDocument::fromJson(json.out.toUtf8()).array();
    QCOMPARE(list.size(), cards);
    QCOMPARE(list.first()[QStringLiteral("char")].toString(), text.left(1));
    const Run plain = run({QStringLiteral("--lookup"), text});
    QCOMPARE(plain.err, error);
    QCOMPARE(plain.out.count(QStringLiteral("  GB code      ")), cards);
}

// An error quotes no more than the start of a long argument, and says how
// long it was.
void TestCli::longArgumentsCut_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("code");
    const QString big = QStringLiteral("x").repeated(100000);
    QTest::newRow("--lookup") << QStringList{"--lookup", big} << 1;
    QTest::newRow("--search found nothing") << QStringList{"--search", "pinyin", big} << 1;
    QTest::newRow("--search radical") << QStringList{"--search", "radical", big} << 2;
    QTest::newRow("--search radical number") << QStringList{"--search", "radical", QStringLiteral("9").repeated(100000)}
                                             << 2;
    QTest::newRow("--search mode") << QStringList{"--search", big, "x"} << 2;
    QTest::newRow("argument beside --lookup") << QStringList{"--lookup", "中", big} << 2;
}

void TestCli::longArgumentsCut()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, code);
    const Run r = run(arguments);
    QCOMPARE(r.code, code);
    QVERIFY2(r.err.size() < 300 && r.err.contains(QStringLiteral("(100000 characters)")), qPrintable(r.err));
}

void TestCli::arguments_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("out");
    QTest::addColumn<QString>("err");
    QTest::newRow("help") << QStringList{"--help"} << 0 << "--lookup <TEXT>" << "";
    QTest::newRow("short help") << QStringList{"-h"} << 0 << "--search <MODE>" << "";
    QTest::newRow("version") << QStringList{"--version"} << 0
                             << QStringLiteral("Tavrel 9.9\nData: %1/table\n").arg(QDir::currentPath()) << "";
    QTest::newRow("unknown option") << QStringList{"--bogus"} << 2 << "" << "Unknown option 'bogus'";
    QTest::newRow("missing value") << QStringList{"--lookup"} << 2 << "" << "Missing value after '--lookup'";
    QTest::newRow("missing folder") << QStringList{"--data-dir"} << 2 << "" << "Missing value after '--data-dir'";
    QTest::newRow("help tells the text alone") << QStringList{"--help"} << 0 << "Looked up as --lookup TEXT does" << "";
    QTest::newRow("text alone: looked up") << QStringList{"中"} << 0 << "D6D0" << "";
    QTest::newRow("texts alone: one text") << QStringList{"中", "国"} << 0 << "B9FA" << "";
    QTest::newRow("text beside --lookup") << QStringList{"--lookup", "中", "国"} << 2 << "" << "unexpected argument '国'";
    QTest::newRow("tone marks") << QStringList{"女", "--tone-marks"} << 0 << "pinyin       nǚ" << "";
    QTest::newRow("tone marks in JSON") << QStringList{"--lookup", "女", "--json", "--tone-marks"} << 0 << "\"nǚ\"" << "";
    QTest::newRow("tone marks alone") << QStringList{"--tone-marks"} << 2 << "" << "--tone-marks goes with";
    QTest::newRow("data folder named") << QStringList{"--data-dir", TAVREL_SOURCE_DIR "/table", "--version"} << 0
                                       << "Data: " TAVREL_SOURCE_DIR "/table\n" << "";
    QTest::newRow("data folder holding table/") << QStringList{"--data-dir", TAVREL_SOURCE_DIR, "中"} << 0 << "D6D0" << "";
    QTest::newRow("data folder without data") << QStringList{"--data-dir", "/nonexistent/tavrel", "中"} << 2 << ""
                                              << "Tried these folders:\n/nonexistent/tavrel\n/nonexistent/tavrel/table";
    QTest::newRow("json alone") << QStringList{"--json"} << 2 << "" << "--json goes with";
    QTest::newRow("wav alone") << QStringList{"--wav", "x.wav"} << 2 << "" << "--wav goes with --speak";
    QTest::newRow("two commands") << QStringList{"--lookup", "中", "--speak", "中"} << 2 << "" << "one of --lookup";
    QTest::newRow("search without text") << QStringList{"--search", "pinyin"} << 2 << "" << "takes one TEXT";
    QTest::newRow("quiz without a drawing") << QStringList{"--quiz", "学"} << 2 << "" << "--quiz needs the drawing";
    QTest::newRow("drawing without quiz") << QStringList{"--strokes", "x.json"} << 2 << "" << "--strokes goes with --quiz";
    QTest::newRow("quiz beside lookup") << QStringList{"--quiz", "学", "--strokes", "x.json", "--lookup", "学"} << 2 << ""
                                        << "one of --lookup";
    QTest::newRow("help tells the quiz") << QStringList{"--help"} << 0 << "--quiz <CHAR>" << "";
    QTest::newRow("nothing: the window") << QStringList{} << -1 << "" << "";
}

void TestCli::arguments()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, code);
    QFETCH(QString, out);
    QFETCH(QString, err);
    const Run r = run(arguments);
    paths::setDataFolder(QString()); // --data-dir holds for the rest of a run
    QCOMPARE(r.code, code);
    QVERIFY2(r.out.contains(out), qPrintable(r.out));
    QVERIFY2(r.err.contains(err), qPrintable(r.err));
    QCOMPARE(r.out.isEmpty(), out.isEmpty());
    QCOMPARE(r.err.isEmpty(), err.isEmpty());
}

void TestCli::terminalOrWindow_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("terminal");
    QTest::newRow("none") << QStringList{} << false;
    QTest::newRow("the toolkit's own") << QStringList{"-platform", "offscreen", "-style", "Fusion"} << false;
    QTest::newRow("lookup") << QStringList{"--lookup", "中"} << true;
    QTest::newRow("study") << QStringList{"--study", "add", "中", "学"} << true;
    QTest::newRow("version") << QStringList{"-v"} << true;
    QTest::newRow("quiz") << QStringList{"--quiz", "学", "--strokes", "x.json"} << true;
    QTest::newRow("unknown option") << QStringList{"--bogus"} << true;
    QTest::newRow("unknown beside the toolkit's") << QStringList{"-platform", "offscreen", "-x"} << true;
    QTest::newRow("text alone") << QStringList{"中"} << true;
    QTest::newRow("missing value") << QStringList{"--lookup"} << true;
    QTest::newRow("missing value beside the toolkit's") << QStringList{"-style", "Fusion", "--search"} << true;
    QTest::newRow("data folder: the window") << QStringList{"--data-dir", "/x"} << false;
}

void TestCli::terminalOrWindow()
{
    QFETCH(QStringList, arguments);
    QFETCH(bool, terminal);
    QCOMPARE(wantsTerminal(QStringList{QStringLiteral("tavrel")} + arguments), terminal);
}

QTEST_GUILESS_MAIN(TestCli)
#include "test_cli.moc"
