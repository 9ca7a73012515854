// The FSRS-6 scheduler against the reference scheduler: worked examples from
// its formulas, and random review histories it scheduled
// (tests/data/fsrs_reference.tsv, written by tools/make-fsrs-cases).
#include "fsrs.h"
#include "studytime.h"

#include <QFile>
#include <QtTest>
#include <cstdlib>
#include <ctime>

using fsrs::Card;
using fsrs::Grade;

namespace {

std::int64_t at(const char *iso)
{
    const auto t = parseStudyTime(QString::fromLatin1(iso));
    if (!t)
        qFatal("bad time in the test: %s", iso);
    return *t;
}

Card graded(std::initializer_list<std::pair<const char *, Grade>> steps)
{
    Card c;
    for (const auto &[time, grade] : steps)
        c = fsrs::review(c, grade, at(time));
    return c;
}

bool near(double got, double want, double relative)
{
    return std::abs(got - want) <= relative * std::abs(want);
}

} // namespace

class TestFsrs : public QObject {
    Q_OBJECT
private slots:
    void examples_data();
    void examples();
    void elapsedDaysIgnoreTheTimeZone();
    void referenceHistories();
};

void TestFsrs::examples_data()
{
    QTest::addColumn<Card>("before");
    QTest::addColumn<QString>("time");
    QTest::addColumn<QList<int>>("intervals"); // again, hard, good, easy
    QTest::addColumn<QList<double>>("stability");
    QTest::addColumn<QList<double>>("difficulty");
    QTest::addColumn<QList<int>>("lapses");

    // First grades: the initial weights w0..w3, difficulty w4 - e^((g-1)w5) + 1
    // (Easy clamped to 1), intervals 1, 2, 3 and 8 after ordering.
    const QList<double> firstD{6.4133, 5.11217071, 2.11810397, 1};
    QTest::newRow("first review") << Card{} << "2026-01-01T08:00:00Z" << QList<int>{1, 2, 3, 8}
                                  << QList<double>{0.212, 1.2931, 2.3065, 8.2956} << firstD << QList<int>{0, 0, 0, 0};
    const Card good = graded({{"2026-01-01T08:00:00Z", Grade::Good}});
    // The same UTC day: recall 1, so Hard, Good and Easy keep the stability;
    // Again takes the forgetting stability, below it; difficulty moves.
    const QList<double> secondD{7.39450274, 4.75285849, 2.11121424, 1};
    QTest::newRow("same day") << good << "2026-01-01T20:00:00Z" << QList<int>{1, 2, 3, 4}
                              << QList<double>{0.52337685, 2.3065, 2.3065, 2.3065} << secondD << QList<int>{1, 0, 0, 0};
    QTest::newRow("on time") << good << "2026-01-04T08:00:00Z" << QList<int>{1, 9, 14, 24}
                             << QList<double>{0.63685069, 9.23487052, 13.82690327, 23.88306328} << secondD
                             << QList<int>{1, 0, 0, 0};
    // 23:00 to 01:00 the next day is one day.
    const Card lateGood = graded({{"2026-03-10T23:00:00Z", Grade::Good}});
    QTest::newRow("across midnight UTC") << lateGood << "2026-03-11T01:00:00Z" << QList<int>{1, 5, 7, 12}
                                         << QList<double>{0.57129918, 5.31879273, 7.31530068, 11.6874828} << secondD
                                         << QList<int>{1, 0, 0, 0};
    // An offset is honoured: 01:30+02:00 is 23:30 UTC the day before, still
    // the same UTC day as the first review.
    QTest::newRow("offset in the time") << lateGood << "2026-03-11T01:30:00+02:00" << QList<int>{1, 2, 3, 4}
                                        << QList<double>{0.52337685, 2.3065, 2.3065, 2.3065} << secondD
                                        << QList<int>{1, 0, 0, 0};
}

void TestFsrs::examples()
{
    QFETCH(Card, before);
    QFETCH(QString, time);
    QFETCH(QList<int>, intervals);
    QFETCH(QList<double>, stability);
    QFETCH(QList<double>, difficulty);
    QFETCH(QList<int>, lapses);
    const std::int64_t now = *parseStudyTime(time);
    const auto next = fsrs::preview(before, now);
    for (int g = 0; g < 4; ++g) {
        const Card &c = next[g];
        QCOMPARE(c.scheduledDays, intervals[g]);
        QCOMPARE(c.due, now + std::int64_t(intervals[g]) * 86400); // keeps the time of day
        QVERIFY2(near(c.stability, stability[g], 1e-9), qPrintable(QString::number(c.stability, 'g', 17)));
        QVERIFY2(near(c.difficulty, difficulty[g], 1e-9), qPrintable(QString::number(c.difficulty, 'g', 17)));
        QCOMPARE(c.lapses, lapses[g]);
        QCOMPARE(c.reps, before.reps + 1);
        QCOMPARE(c.lastReview, now);
        QVERIFY(!c.isNew);
        QCOMPARE(fsrs::review(before, Grade(g + 1), now), c);
    }
}

void TestFsrs::elapsedDaysIgnoreTheTimeZone()
{
    // The day count is of UTC dates whatever the local zone says.
    const QByteArray zone = qgetenv("TZ");
    for (const char *tz : {"UTC", "Pacific/Kiritimati", "America/St_Johns", "Asia/Kathmandu"}) {
        qputenv("TZ", tz);
        tzset();
        QCOMPARE(fsrs::elapsedDays(at("2026-03-10T23:00:00Z"), at("2026-03-11T01:00:00Z")), 1);
        QCOMPARE(fsrs::elapsedDays(at("2026-03-11T00:00:00Z"), at("2026-03-11T23:59:59Z")), 0);
        QCOMPARE(fsrs::elapsedDays(at("2026-03-11T01:00:00+14:00"), at("2026-03-11T23:00:00-10:00")), 2);
        QCOMPARE(fsrs::elapsedDays(at("1969-12-31T23:00:00Z"), at("1970-01-01T01:00:00Z")), 1);
    }
    zone.isNull() ? qunsetenv("TZ") : qputenv("TZ", zone);
    tzset();
}

void TestFsrs::referenceHistories()
{
    QFile f(QStringLiteral(TAVREL_SOURCE_DIR "/tests/data/fsrs_reference.tsv"));
    QVERIFY2(f.open(QIODevice::ReadOnly), qPrintable(f.fileName()));
    const QStringList gradeNames{"again", "hard", "good", "easy"};
    Card card;
    QString history;
    int checked = 0;
    while (!f.atEnd()) {
        const QString line = QString::fromUtf8(f.readLine()).trimmed();
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        const QStringList c = line.split(u'\t');
        QCOMPARE(c.size(), 13);
        if (c[0] != history) {
            history = c[0];
            card = Card{};
        }
        const QString where = QStringLiteral("history %1 step %2").arg(c[0], c[1]);
        const std::int64_t now = *parseStudyTime(c[2]);
        const int grade = int(gradeNames.indexOf(c[3]));
        QVERIFY(grade >= 0);
        const auto next = fsrs::preview(card, now);
        for (int g = 0; g < 4; ++g)
            QVERIFY2(next[g].scheduledDays == c[4 + g].toInt(), qPrintable(where));
        card = next[grade];
        QVERIFY2(near(card.stability, c[8].toDouble(), 1e-6), qPrintable(where));
        QVERIFY2(near(card.difficulty, c[9].toDouble(), 1e-6), qPrintable(where));
        QVERIFY2(utcText(card.due) == c[10], qPrintable(where));
        QVERIFY2(card.reps == c[11].toInt() && card.lapses == c[12].toInt(), qPrintable(where));
        ++checked;
    }
    QVERIFY(checked > 0);
}

QTEST_GUILESS_MAIN(TestFsrs)
#include "test_fsrs.moc"
