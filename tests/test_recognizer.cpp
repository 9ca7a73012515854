// Handwriting recognition on its own and through the terminal command, with
// strokes made from a few characters' medians (tests/handwriting/).
#include "cli_commands.h"
#include "recognizer.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QtTest>
#include <algorithm>

namespace {

enum class Drawn { AsWritten, YUp, StrokesBackwards };

// The medians are in a 1024 box with y up; the screen's y runs down.
Ink inkOf(const QString &glyph, Drawn how = Drawn::AsWritten)
{
    static const QJsonObject medians = [] {
        QFile f(QStringLiteral(TAVREL_SOURCE_DIR "/tests/handwriting/medians.json"));
        if (!f.open(QIODevice::ReadOnly))
            qFatal("cannot read the fixture medians");
        return QJsonDocument::fromJson(f.readAll()).object().value(u"medians").toObject();
    }();
    Ink ink{1024, 1024, {}};
    for (const QJsonValue &s : medians.value(glyph).toArray()) {
        std::vector<QPointF> stroke;
        for (const QJsonValue &p : s.toArray()) {
            const double x = p[0].toDouble(), y = p[1].toDouble();
            stroke.emplace_back(x, how == Drawn::YUp ? y : 900 - y);
        }
        if (how == Drawn::StrokesBackwards)
            std::reverse(stroke.begin(), stroke.end());
        ink.strokes.push_back(std::move(stroke));
    }
    return ink;
}

int rankOf(const std::vector<Candidate> &cands, const QString &glyph)
{
    for (size_t i = 0; i < cands.size(); ++i)
        if (cands[i].glyph == glyph)
            return int(i) + 1;
    return 0;
}

QString inkJson(const Ink &ink)
{
    QJsonArray strokes;
    for (const auto &s : ink.strokes) {
        QJsonArray points;
        for (const QPointF &p : s)
            points.append(QJsonArray{p.x(), p.y()});
        strokes.append(points);
    }
    return QString::fromUtf8(QJsonDocument(QJsonObject{{QStringLiteral("width"), ink.width},
                                                       {QStringLiteral("height"), ink.height},
                                                       {QStringLiteral("strokes"), strokes}})
                                 .toJson(QJsonDocument::Compact));
}

} // namespace

class TestRecognizer : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void recognizes_data();
    void recognizes();
    void wrongConventionsFail_data();
    void wrongConventionsFail();
    void boxSizeDoesNotMatter();
    void missingModel();
    void nothingDrawn();
    void strokeCountReranks();
    void terminal_data();
    void terminal();
};

void TestRecognizer::initTestCase()
{
    if (!sharedRecognizer().load())
        QFAIL(qPrintable(sharedRecognizer().error()));
}

void TestRecognizer::recognizes_data()
{
    QTest::addColumn<QString>("glyph");
    for (const char *g : {"中", "学", "龙", "龟", "永", "我"})
        QTest::newRow(g) << QString::fromUtf8(g);
}

void TestRecognizer::recognizes()
{
    QFETCH(QString, glyph);
    const std::vector<Candidate> cands = sharedRecognizer().classify(inkOf(glyph), 10);
    QCOMPARE(int(cands.size()), 10);
    QVERIFY(std::is_sorted(cands.begin(), cands.end(),
                           [](const Candidate &a, const Candidate &b) { return a.score > b.score; }));
    const int rank = rankOf(cands, glyph);
    QVERIFY2(rank == 1, qPrintable(QStringLiteral("rank %1 (0: not in the ten)").arg(rank)));
}

void TestRecognizer::wrongConventionsFail_data()
{
    QTest::addColumn<QString>("glyph");
    QTest::addColumn<int>("how");
    for (const char *g : {"中", "学", "龟"}) {
        QTest::addRow("%s y up", g) << QString::fromUtf8(g) << int(Drawn::YUp);
        QTest::addRow("%s backwards", g) << QString::fromUtf8(g) << int(Drawn::StrokesBackwards);
    }
}

// The model knows strokes with y down, each in writing direction: the same
// character fed any other way is not what it answers.
void TestRecognizer::wrongConventionsFail()
{
    QFETCH(QString, glyph);
    QFETCH(int, how);
    QCOMPARE(rankOf(sharedRecognizer().classify(inkOf(glyph), 10), glyph), 1);
    const int rank = rankOf(sharedRecognizer().classify(inkOf(glyph, Drawn(how)), 10), glyph);
    QVERIFY2(rank != 1, qPrintable(QStringLiteral("still rank %1 (0: not in the ten)").arg(rank)));
}

// A pad is a few hundred pixels wide; the points must keep their detail.
void TestRecognizer::boxSizeDoesNotMatter()
{
    const Ink big = inkOf(QStringLiteral("我"));
    Ink small{big.width / 8, big.height / 8, big.strokes};
    for (auto &s : small.strokes)
        for (QPointF &p : s)
            p /= 8;
    QCOMPARE(sharedRecognizer().classify(small, 1).at(0).glyph, QStringLiteral("我"));
}

void TestRecognizer::missingModel()
{
    const QString path = QStringLiteral("/nonexistent/handwriting.model");
    Recognizer r(path);
    QVERIFY(!r.load());
    QVERIFY(r.error().contains(path));
    QVERIFY(r.classify(inkOf(QStringLiteral("中")), 10).empty());
}

void TestRecognizer::nothingDrawn()
{
    QVERIFY(sharedRecognizer().classify(Ink{300, 300, {}}, 10).empty());
    QVERIFY(sharedRecognizer().classify(Ink{0, 0, inkOf(QStringLiteral("中")).strokes}, 10).empty());
}

// Candidates far from the drawn stroke count fall behind close ones unless
// the model prefers them by much; the penalty is bounded.
void TestRecognizer::strokeCountReranks()
{
    const QHash<QString, int> strokes{{QStringLiteral("a"), 9}, {QStringLiteral("b"), 4},
                                      {QStringLiteral("c"), 20}, {QStringLiteral("d"), 0}};
    std::vector<Candidate> cands{{QStringLiteral("a"), 0.5}, {QStringLiteral("b"), 0.45},
                                 {QStringLiteral("c"), 0.9}, {QStringLiteral("d"), 0.05}};
    rerankCandidates(cands, 4, [&](const QString &g) { return strokes.value(g); }, 3);
    QStringList order;
    for (const Candidate &c : cands)
        order << c.glyph;
    // c: 0.9 - 0.4 (bounded); b: 0.45; a: 0.5 - 0.4; d: unknown count, 0.05
    QCOMPARE(order, (QStringList{QStringLiteral("c"), QStringLiteral("b"), QStringLiteral("a")}));
}

void TestRecognizer::terminal_data()
{
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<bool>("json");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("firstLine");
    QTest::addColumn<QString>("error");
    const QByteArray middle = inkJson(inkOf(QStringLiteral("中"))).toUtf8();
    QTest::newRow("glyphs") << middle << false << 0 << QStringLiteral("中") << QString();
    QTest::newRow("json") << middle << true << 0 << QString() << QString();
    QTest::newRow("no strokes") << QByteArray(R"({"width": 300, "height": 300, "strokes": []})") << false << 1
                                << QString() << QStringLiteral("no strokes");
    QTest::newRow("not JSON") << QByteArray("{\"width\": 3") << false << 2 << QString()
                              << QStringLiteral("not JSON");
    QTest::newRow("no box") << QByteArray(R"({"strokes": [[[1, 2]]]})") << false << 2 << QString()
                            << QStringLiteral("\"width\"");
    QTest::newRow("bad point") << QByteArray(R"({"width": 9, "height": 9, "strokes": [[[1, 2]], [[1]]]})")
                               << false << 2 << QString() << QStringLiteral("stroke 2");
    QTest::newRow("no file") << QByteArray() << false << 2 << QString() << QStringLiteral("cannot read");
    QTest::newRow("too large") << QByteArray(5 << 20, ' ') << false << 2 << QString()
                               << QStringLiteral("more than 4 MB");
}

void TestRecognizer::terminal()
{
    QFETCH(QByteArray, input);
    QFETCH(bool, json);
    QFETCH(int, exitCode);
    QFETCH(QString, firstLine);
    QFETCH(QString, error);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("ink.json"));
    if (!input.isEmpty()) {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly) && f.write(input) == input.size());
    }
    QString outText, errText;
    QTextStream out(&outText), err(&errText);
    QCOMPARE(cliRecognize(path, json, out, err), exitCode);
    out.flush();
    err.flush();
    if (!error.isEmpty()) {
        QVERIFY2(errText.contains(error), qPrintable(errText));
        QVERIFY(errText.contains(exitCode == 2 ? path : error));
    }
    if (exitCode != 0)
        return;
    QVERIFY(errText.isEmpty());
    if (json) {
        const QJsonArray list = QJsonDocument::fromJson(outText.toUtf8()).array();
        QCOMPARE(list.size(), 10);
        QCOMPARE(list.at(0)[u"char"].toString(), QStringLiteral("中"));
        QVERIFY(list.at(0)[u"score"].isDouble());
    } else {
        const QStringList lines = outText.split(u'\n', Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), 10);
        QCOMPARE(lines.first(), firstLine);
    }
}

QTEST_GUILESS_MAIN(TestRecognizer)
#include "test_recognizer.moc"
