// The writing quiz's stroke matcher on the real strokes of a few characters
// (学, 一, 口, and 戴 of 17 strokes), drawn exactly, by a jittery hand,
// backwards, out of order, in the wrong place; and `tavrel --quiz` on good
// and bad drawings.
#include "commandrun.h"
#include "handdrawn.h"
#include "strokematch.h"
#include "strokes.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QtTest>

namespace {

using Strokes = std::vector<std::vector<QPointF>>;

// The tests' own hand; the measurement in bench/quiz_accuracy uses another.
constexpr unsigned kSeed = 35;

Strokes mediansOf(const QString &ch)
{
    StrokeData data(paths::strokes);
    const std::optional<StrokeGlyph> g = data.glyph(ch.toUcs4().front());
    return g ? quiz::mediansOf(*g) : Strokes();
}

std::vector<QPointF> reversed(const std::vector<QPointF> &s)
{
    return {s.rbegin(), s.rend()};
}

// The stroke moved 30% of the box away from the character's centre, out of
// the character.
std::vector<QPointF> movedOut(const std::vector<QPointF> &s)
{
    QPointF c;
    for (const QPointF &p : s)
        c += p;
    c /= double(s.size());
    const QPointF away(c.x() < 512 ? -307 : 307, c.y() < 388 ? -307 : 307);
    std::vector<QPointF> out;
    for (const QPointF &p : s)
        out.push_back(p + away);
    return out;
}

// The first 15% of the stroke's points, at least two.
std::vector<QPointF> start(const std::vector<QPointF> &s)
{
    const std::vector<QPointF> dense = Hand(1, HandJitter{0, 0, 0, 0, 0, 0}).draw({s}).front();
    return {dense.begin(), dense.begin() + std::max<qsizetype>(2, qsizetype(dense.size()) * 15 / 100)};
}

// A drawing as --quiz reads it: screen coordinates, y = 900 − y.
QByteArray drawingJson(const Strokes &strokes)
{
    QJsonArray list;
    for (const std::vector<QPointF> &s : strokes) {
        QJsonArray pts;
        for (const QPointF &p : s)
            pts.append(QJsonArray{p.x(), 900 - p.y()});
        list.append(pts);
    }
    return QJsonDocument(list).toJson(QJsonDocument::Compact);
}

} // namespace

Q_DECLARE_METATYPE(quiz::Reason)

class TestQuiz : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void verdicts_data();
    void verdicts();
    void leniency();
    void cli_data();
    void cli();
    void badDrawing_data();
    void badDrawing();

private:
    QString m_previous;
    QTemporaryDir m_dir;
};

void TestQuiz::initTestCase()
{
    m_previous = QDir::currentPath();
    QVERIFY(QDir::setCurrent(QStringLiteral(TAVREL_SOURCE_DIR))); // its table/ holds the real strokes
    QVERIFY(m_dir.isValid());
    for (const char *ch : {"学", "一", "口", "戴"})
        QVERIFY2(!mediansOf(QString::fromUtf8(ch)).empty(), ch);
}

void TestQuiz::cleanupTestCase()
{
    QDir::setCurrent(m_previous);
}

// Each stroke in turn: first what the row draws in its place (judged against
// that stroke), then, when that was rejected, the stroke itself; the quiz
// must end complete with the misses counted.
void TestQuiz::verdicts_data()
{
    QTest::addColumn<QString>("character");
    QTest::addColumn<QString>("drawn"); // what stands in for the stroke due
    QTest::addColumn<bool>("backwardsAccepted");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<quiz::Reason>("reason");
    for (const char *c : {"学", "一", "口", "戴"}) {
        const QString ch = QString::fromUtf8(c);
        auto row = [&](const char *what, const char *note = "") -> QTestData & {
            return QTest::addRow("%s %s%s", c, what, note) << ch << QString::fromLatin1(what);
        };
        row("own median") << false << true << quiz::Reason::None;
        row("jittered") << false << true << quiz::Reason::None;
        row("backwards") << false << false << quiz::Reason::WrongDirection;
        row("backwards", ", allowed") << true << true << quiz::Reason::None;
        row("moved out") << false << false << quiz::Reason::WrongPlace;
        row("start only") << false << false << quiz::Reason::TooShort;
        if (ch != u"一") {
            row("last stroke") << false << false << quiz::Reason::OutOfOrder;
            row("first stroke again") << false << false << quiz::Reason::WrongPlace;
        }
    }
}

void TestQuiz::verdicts()
{
    QFETCH(QString, character);
    QFETCH(QString, drawn);
    QFETCH(bool, backwardsAccepted);
    QFETCH(bool, accepted);
    QFETCH(quiz::Reason, reason);

    const Strokes medians = mediansOf(character);
    // Three hands, each drawing the character in its own way.
    for (unsigned hand = 0; hand < 3; ++hand) {
        const Strokes jittered = Hand(kSeed + hand).draw(medians);
        quiz::Settings settings;
        settings.acceptBackwards = backwardsAccepted;
        quiz::WritingQuiz q(medians, settings);
        const int n = int(medians.size());
        int tried = 0, misses = 0;
        for (int k = 0; k < n; ++k) {
            std::vector<QPointF> stroke = jittered[size_t(k)];
            int matched = k;
            if (drawn == u"own median")
                stroke = medians[size_t(k)];
            else if (drawn == u"backwards")
                stroke = reversed(stroke);
            else if (drawn == u"moved out")
                stroke = movedOut(medians[size_t(k)]);
            else if (drawn == u"start only")
                stroke = start(medians[size_t(k)]);
            else if (drawn == u"last stroke")
                matched = n - 1;
            else if (drawn == u"first stroke again")
                matched = 0;
            if (matched != k)
                stroke = jittered[size_t(matched)];
            // The last stroke in its own place, and the first before it is
            // written, are right.
            if ((drawn == u"last stroke" && k == n - 1) || (drawn == u"first stroke again" && k == 0)) {
                QVERIFY(q.submit(stroke).accepted);
                continue;
            }
            ++tried;
            const quiz::Verdict v = q.submit(stroke);
            const QString where = QStringLiteral("hand %1, stroke %2 of %3").arg(hand).arg(k + 1).arg(n);
            QVERIFY2(v.accepted == accepted, qPrintable(where + u' ' + quiz::reasonCode(v.reason)));
            QCOMPARE(v.reason, reason);
            QCOMPARE(v.expected, k);
            QCOMPARE(v.matched, accepted ? k : reason == quiz::Reason::OutOfOrder ? matched : -1);
            QCOMPARE(v.backwards, drawn == u"backwards");
            QVERIFY(!quiz::reasonText(v.reason, v.expected, v.matched).isEmpty() || accepted);
            if (!accepted) {
                ++misses;
                QCOMPARE(q.next(), k);
                QCOMPARE(q.missesOnNext(), 1);
                QVERIFY2(q.submit(jittered[size_t(k)]).accepted, qPrintable(where + QStringLiteral(" after the miss")));
            }
            QCOMPARE(q.next(), k + 1);
        }
        QVERIFY(q.done());
        QCOMPARE(q.misses(), misses);
        QCOMPARE(q.rightFirstTime(), n - misses);
        // Past the end nothing is accepted, and nothing is counted.
        const quiz::Verdict after = q.submit(jittered.front());
        QCOMPARE(after.reason, quiz::Reason::NoMoreStrokes);
        QCOMPARE(q.misses(), misses);
        QVERIFY(tried > 0);
    }
}

// The leniency widens what is taken: a stroke somewhat off its place is
// rejected by a strict eye and accepted by a lenient one.
void TestQuiz::leniency()
{
    const Strokes medians = mediansOf(QStringLiteral("一"));
    std::vector<QPointF> off;
    for (const QPointF &p : medians.front())
        off.push_back(p + QPointF(0, 180));
    QCOMPARE(quiz::StrokeMatcher(medians).check(0, off).reason, quiz::Reason::WrongPlace);
    QCOMPARE(quiz::StrokeMatcher(medians, {.leniency = 0.7}).check(0, off).reason, quiz::Reason::WrongPlace);
    QVERIFY(quiz::StrokeMatcher(medians, {.leniency = 1.5}).check(0, off).accepted);
    QVERIFY(quiz::StrokeMatcher(medians, {.leniency = 0.7}).check(0, medians.front()).accepted);
}

void TestQuiz::cli_data()
{
    QTest::addColumn<QString>("character");
    QTest::addColumn<QList<int>>("strokes"); // medians drawn, from 1; negative: backwards
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("verdicts"); // per drawn stroke: + accepted, or the reason's first letter
    QTest::addColumn<QList<int>>("matched");
    QTest::addColumn<QString>("last"); // the text form's last line
    using L = QList<int>;
    QTest::newRow("学 in order") << "学" << L{1, 2, 3, 4, 5, 6, 7, 8} << 0 << "++++++++" << L{1, 2, 3, 4, 5, 6, 7, 8}
                                 << "all 8 strokes of 学 written in order";
    QTest::newRow("一") << "一" << L{1} << 0 << "+" << L{1} << "the stroke of 一 written";
    QTest::newRow("backwards, then right") << "学" << L{1, -2, 2} << 1 << "+w+" << L{1, 0, 2}
                                           << "2 of 8 strokes of 学 written; 1 drawn stroke rejected";
    QTest::newRow("a later stroke first") << "口" << L{1, 3, 2, 3} << 1 << "+o++" << L{1, 3, 2, 3}
                                          << "3 of 3 strokes of 口 written; 1 drawn stroke rejected";
    QTest::newRow("one more than the character has") << "口" << L{1, 2, 3, 3} << 1 << "+++n" << L{1, 2, 3, 0}
                                                     << "3 of 3 strokes of 口 written; 1 drawn stroke rejected";
    QTest::newRow("not finished") << "戴" << L{1, 2, 3} << 1 << "+++" << L{1, 2, 3}
                                  << "3 of 17 strokes of 戴 written; 0 drawn strokes rejected";
}

// The drawing judged as the quiz judges it, in both forms.
void TestQuiz::cli()
{
    QFETCH(QString, character);
    QFETCH(QList<int>, strokes);
    QFETCH(int, code);
    QFETCH(QString, verdicts);
    QFETCH(QList<int>, matched);
    QFETCH(QString, last);

    const Strokes medians = mediansOf(character);
    Strokes drawing;
    for (int s : strokes)
        drawing.push_back(s > 0 ? medians[size_t(s - 1)] : reversed(medians[size_t(-s - 1)]));
    const QString file = m_dir.filePath(QStringLiteral("drawing.json"));
    QFile f(file);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QVERIFY(f.write(drawingJson(drawing)) > 0);
    f.close();

    const Run json = runTavrel({QStringLiteral("--quiz"), character, QStringLiteral("--strokes"), file,
                                QStringLiteral("--json")});
    QCOMPARE(json.code, code);
    QCOMPARE(json.err, QString());
    const QJsonObject o = QJsonDocument::fromJson(json.out.toUtf8()).object();
    QCOMPARE(o[u"char"].toString(), character);
    QCOMPARE(o[u"inOrder"].toBool(), !verdicts.contains(QRegularExpression(QStringLiteral("[^+]"))));
    QCOMPARE(o[u"strokeCount"].toInt(), int(medians.size()));
    const QJsonArray list = o[u"strokes"].toArray();
    QCOMPARE(list.size(), strokes.size());
    QString got;
    QList<int> gotMatched;
    for (const QJsonValue &v : list) {
        const QString reason = v[u"reason"].toString();
        QCOMPARE(v[u"accepted"].toBool(), reason.isEmpty());
        got.append(reason.isEmpty() ? u'+' : reason.at(0));
        gotMatched.append(v[u"matched"].toInt());
    }
    QCOMPARE(got, verdicts);
    QCOMPARE(gotMatched, matched);

    const Run text = runTavrel({QStringLiteral("--quiz"), character, QStringLiteral("--strokes"), file});
    QCOMPARE(text.code, code);
    const QStringList lines = text.out.trimmed().split(u'\n');
    QCOMPARE(lines.size(), strokes.size() + 1);
    for (qsizetype i = 0; i < strokes.size(); ++i)
        QVERIFY2(lines[i].startsWith(QStringLiteral("stroke %1: %2").arg(i + 1).arg(got[i] == u'+' ? "accepted" : "rejected")),
                 qPrintable(lines[i]));
    if (!last.isEmpty())
        QCOMPARE(lines.last(), last);
}

// A bad drawing or character: a message naming the file and what is wrong,
// exit code 2, nothing on standard output.
void TestQuiz::badDrawing_data()
{
    QTest::addColumn<QString>("character");
    QTest::addColumn<QByteArray>("drawing"); // written to the file; null: no file
    QTest::addColumn<QString>("error");
    const QByteArray line = "[[100,100],[500,100]]";
    QTest::newRow("no strokes") << "一" << QByteArray("[]") << "drawing.json: holds no strokes";
    QTest::newRow("a stroke of no points") << "一" << QByteArray("[[]]") << "drawing.json: stroke 1 has no points";
    QTest::newRow("a stroke of one point") << "一" << QByteArray("[" + line + ",[[3,4]]]")
                                           << "drawing.json: stroke 2 has one point";
    QTest::newRow("NaN") << "一" << QByteArray("[[[NaN,1],[2,3]]]") << "drawing.json: not JSON";
    QTest::newRow("huge coordinate") << "一" << QByteArray("[[[1e308,1],[2,3]]]")
                                     << "drawing.json: point 1 of stroke 1 lies outside";
    QTest::newRow("a point of three numbers") << "一" << QByteArray("[[[1,2,3],[2,3]]]")
                                              << "drawing.json: point 1 of stroke 1 is not [x, y]";
    QTest::newRow("a point as text") << "一" << QByteArray("[[[\"1\",2],[2,3]]]")
                                     << "drawing.json: point 1 of stroke 1 is not [x, y]";
    QTest::newRow("not a list") << "一" << QByteArray("{\"strokes\": []}") << "drawing.json: needs a list of strokes";
    QTest::newRow("malformed JSON") << "一" << QByteArray("[[[1,2],[3,4]]") << "drawing.json: not JSON";
    QTest::newRow("empty file") << "一" << QByteArray("") << "drawing.json: not JSON";
    QByteArray many = "[";
    for (int i = 0; i < 10000; ++i)
        many += (i ? "," : "") + line;
    QTest::newRow("10,000 strokes") << "一" << QByteArray(many + "]") << "drawing.json: holds 10000 strokes; a drawing has at most 1000";
    QByteArray points = "[[";
    for (int i = 0; i < 1000000; ++i)
        points += i ? ",[1,2]" : "[1,2]";
    QTest::newRow("1 M points") << "一" << QByteArray(points + "]]") << "drawing.json: more than 4 MB";
    QByteArray fewer = "[[";
    for (int i = 0; i < 200000; ++i)
        fewer += i ? ",[1,2]" : "[1,2]";
    QTest::newRow("200,000 points") << "一" << QByteArray(fewer + "]]") << "drawing.json: holds more than 100000 points";
    QTest::newRow("file missing") << "一" << QByteArray() << "drawing.json: cannot read";
    QTest::newRow("a character without stroke data") << "a" << QByteArray("[" + line + "]")
                                                     << "tavrel: no stroke data for a (U+0061)";
    QTest::newRow("outside the plane of GB2312") << "😀" << QByteArray("[" + line + "]")
                                                 << "tavrel: no stroke data for 😀 (U+1F600)";
    QTest::newRow("two characters") << "学生" << QByteArray("[" + line + "]") << "--quiz takes one character";
}

void TestQuiz::badDrawing()
{
    QFETCH(QString, character);
    QFETCH(QByteArray, drawing);
    QFETCH(QString, error);
    const QString file = m_dir.filePath(QStringLiteral("drawing.json"));
    QFile::remove(file);
    if (!drawing.isNull()) {
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        QCOMPARE(f.write(drawing), drawing.size());
    }
    for (bool json : {false, true}) {
        QStringList args{QStringLiteral("--quiz"), character, QStringLiteral("--strokes"), file};
        if (json)
            args.append(QStringLiteral("--json"));
        const Run r = runTavrel(args);
        QCOMPARE(r.code, 2);
        QVERIFY2(r.err.contains(error), qPrintable(r.err));
        QVERIFY2(r.err.size() < 300, qPrintable(r.err.left(300)));
        QCOMPARE(r.out, QString());
    }
}

QTEST_GUILESS_MAIN(TestQuiz)
#include "test_quiz.moc"
