// The progress figures (study/studystats.h) over a small list graded at
// known times: reviews and new items a day, due a day, the retention and
// the totals, counted in the learner's local days, around midnight and a
// clock change; an empty list, one not created yet, and a read-only one.
#include "fixtures.h"
#include "studystats.h"
#include "studystore.h"
#include "studytime.h"

#include <QJsonArray>
#include <QtTest>
#include <unistd.h>

namespace {

const char *const kBerlin = "Europe/Berlin"; // summer time from 2026-03-29 02:00 (+01:00 to +02:00)

// Each grade of the fixture, in the order given.
struct Graded {
    const char *text, *grade, *at;
};
const Graded kGrades[] = {
    {"学", "good", "2026-02-28T12:00:00+01:00"},  // first: a day before the window of 30 March
    {"山", "easy", "2026-03-01T00:00:00+01:00"},  // first, at the window's first second; due 9 March
    {"学", "good", "2026-03-05T12:00:00+01:00"},  // past learning, remembered
    {"小", "good", "2026-03-20T09:00:00+01:00"},  // first; due 23 March
    {"学", "hard", "2026-03-20T12:00:00+01:00"},  // past learning, remembered
    {"大", "easy", "2026-03-24T23:30:00+01:00"},  // first; due 8 x 24 h later: 2 April 00:30 in summer time
    {"中", "again", "2026-03-28T23:59:59+01:00"}, // first, the last second of 28 March
    {"中", "good", "2026-03-29T00:00:00+01:00"},  // its return, the first second of the short day
    {"学", "again", "2026-03-29T23:59:59+02:00"}, // past learning, forgotten: learning again
    {"中", "again", "2026-03-30T00:00:00+02:00"}, // past learning (a day's interval), forgotten
    {"人", "good", "2026-03-30T11:00:00+02:00"},  // first; due 2 April 11:00
};

std::int64_t at(const char *text)
{
    const auto t = parseStudyTime(QString::fromLatin1(text));
    if (!t)
        qFatal("bad time %s", text);
    return *t;
}

fsrs::Grade gradeOf(const char *name)
{
    const QStringList names{"again", "hard", "good", "easy"};
    return fsrs::Grade(names.indexOf(QLatin1String(name)) + 1);
}

// "2026-03-01 0/1, ...": the days with reviews, as reviews/new items.
QString reviewDays(const StudyStats &s)
{
    QStringList days;
    for (const ReviewDay &d : s.reviewsPerDay)
        if (d.reviews || d.newItems)
            days.append(QStringLiteral("%1 %2/%3").arg(d.date.toString(Qt::ISODate)).arg(d.reviews).arg(d.newItems));
    return days.join(QStringLiteral(", "));
}

QString dueDays(const StudyStats &s)
{
    QStringList days;
    for (const DueDay &d : s.duePerDay)
        if (d.due)
            days.append(QStringLiteral("%1 %2").arg(d.date.toString(Qt::ISODate)).arg(d.due));
    return days.join(QStringLiteral(", "));
}

class Zone {
public:
    explicit Zone(const char *zone)
        : m_before(qgetenv("TZ"))
    {
        qputenv("TZ", zone);
    }
    ~Zone() { m_before.isNull() ? qunsetenv("TZ") : qputenv("TZ", m_before); }

private:
    QByteArray m_before;
};

} // namespace

class TestStudyStats : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void figures_data();
    void figures();
    void emptyLists();
    void kindsApart();
    void readOnlyList();

private:
    QTemporaryDir m_dir;
    QString m_path;
};

void TestStudyStats::initTestCase()
{
    m_path = m_dir.filePath(QStringLiteral("study.sqlite"));
    StudyStore store(m_path);
    std::vector<StudyItem> items;
    for (const char *text : {"学", "中", "人", "大", "小", "山", "水"})
        items.push_back({QString::fromUtf8(text), QStringLiteral("x1"), QStringLiteral("x")});
    store.add(items, at("2026-02-01T00:00:00Z"));
    for (const Graded &g : kGrades)
        store.grade(QString::fromUtf8(g.text), gradeOf(g.grade), at(g.at));
}

void TestStudyStats::figures_data()
{
    QTest::addColumn<QByteArray>("zone");
    QTest::addColumn<QString>("now");
    QTest::addColumn<QString>("reviews");   // days with reviews: reviews/new items
    QTest::addColumn<QString>("due");       // days with items due
    QTest::addColumn<QString>("retention"); // remembered/reviews past learning
    QTest::addColumn<QString>("totals");

    // 学 and 中 are learning (graded Again last), 小 and 山 overdue, 人 and
    // 大 due on 2 April, 水 new.
    const QString totals = QStringLiteral("7 items: 1 new, 2 learning, 2 due, 2 not due");
    QTest::newRow("after the clock change")
        << QByteArray(kBerlin) << "2026-03-30T12:00:00+02:00"
        << "2026-03-01 0/1, 2026-03-05 1/0, 2026-03-20 1/1, 2026-03-24 0/1, 2026-03-28 0/1, 2026-03-29 2/0, 2026-03-30 1/1"
        << "2026-03-30 4, 2026-04-02 2" << "2/4" << totals;
    // Reviews after the time given are not counted; the 28 February one is
    // in the window now.
    QTest::newRow("on the day of the change, reviews after now aside")
        << QByteArray(kBerlin) << "2026-03-29T12:00:00+02:00"
        << "2026-02-28 0/1, 2026-03-01 0/1, 2026-03-05 1/0, 2026-03-20 1/1, 2026-03-24 0/1, 2026-03-28 0/1, 2026-03-29 1/0"
        << "2026-03-29 2, 2026-03-30 2, 2026-04-02 2" << "2/2" << totals;
    // At midnight exactly the new day has begun: its first second's review
    // is in, the last second of the day before there.
    QTest::newRow("at midnight")
        << QByteArray(kBerlin) << "2026-03-30T00:00:00+02:00"
        << "2026-03-01 0/1, 2026-03-05 1/0, 2026-03-20 1/1, 2026-03-24 0/1, 2026-03-28 0/1, 2026-03-29 2/0, 2026-03-30 1/0"
        << "2026-03-30 4, 2026-04-02 2" << "2/4" << totals;
    QTest::newRow("a second before midnight")
        << QByteArray(kBerlin) << "2026-03-29T23:59:59+02:00"
        << "2026-02-28 0/1, 2026-03-01 0/1, 2026-03-05 1/0, 2026-03-20 1/1, 2026-03-24 0/1, 2026-03-28 0/1, 2026-03-29 2/0"
        << "2026-03-29 2, 2026-03-30 2, 2026-04-02 2" << "2/3" << totals;
    // The same times are other days nine hours east.
    QTest::newRow("another time zone")
        << QByteArray("Asia/Tokyo") << "2026-03-30T12:00:00+02:00"
        << "2026-03-01 0/1, 2026-03-05 1/0, 2026-03-20 1/1, 2026-03-25 0/1, 2026-03-29 1/1, 2026-03-30 2/1"
        << "2026-03-30 4, 2026-04-02 2" << "2/4" << totals;
    // Everything graded is due by then; the old reviews are out of the window.
    QTest::newRow("two months on")
        << QByteArray(kBerlin) << "2026-05-30T12:00:00+02:00" << "" << "2026-05-30 6" << "0/0"
        << "7 items: 1 new, 2 learning, 4 due, 0 not due";
}

void TestStudyStats::figures()
{
    QFETCH(QByteArray, zone);
    QFETCH(QString, now);
    const Zone here(zone.constData());
    const std::int64_t time = at(now.toLatin1().constData());
    StudyStore store(m_path);
    const StudyStats s = studyStats(store, time);

    // 30 days each, in order, ending and starting today.
    const QDate today = QDateTime::fromSecsSinceEpoch(time).date();
    QCOMPARE(int(s.reviewsPerDay.size()), kStatsDays);
    QCOMPARE(int(s.duePerDay.size()), kStatsDays);
    for (int i = 0; i < kStatsDays; ++i) {
        QCOMPARE(s.reviewsPerDay[size_t(i)].date, today.addDays(i + 1 - kStatsDays));
        QCOMPARE(s.duePerDay[size_t(i)].date, today.addDays(i));
    }
    QTEST(reviewDays(s), "reviews");
    QTEST(dueDays(s), "due");
    QTEST(QStringLiteral("%1/%2").arg(s.remembered).arg(s.retentionReviews), "retention");
    QTEST(totalsText(s.totals), "totals");
    if (s.retentionReviews > 0)
        QCOMPARE(*s.retention(), double(s.remembered) / s.retentionReviews);
    else
        QVERIFY(!s.retention());
}

void TestStudyStats::emptyLists()
{
    const std::int64_t now = at("2026-03-30T12:00:00Z");
    auto checkZeros = [](const StudyStats &s) {
        QCOMPARE(int(s.reviewsPerDay.size()), kStatsDays);
        QCOMPARE(reviewDays(s), QString());
        QCOMPARE(dueDays(s), QString());
        QCOMPARE(totalsText(s.totals), QStringLiteral("0 items: 0 new, 0 learning, 0 due, 0 not due"));
        QVERIFY(!s.retention());
        QCOMPARE(retentionText(s), QStringLiteral("Retention over the last 30 days: no reviews of items past learning yet."));
    };
    // Not there yet: not created, nor its folder.
    QTemporaryDir dir;
    const QString missing = dir.filePath(QStringLiteral("tavrel/study.sqlite"));
    StudyStore none(missing);
    checkZeros(studyStats(none, now));
    QVERIFY(!QFileInfo::exists(QFileInfo(missing).absolutePath()));
    // Emptied: its items and their reviews gone.
    const QString emptied = dir.filePath(QStringLiteral("emptied.sqlite"));
    StudyStore store(emptied);
    store.add({{QStringLiteral("学"), QStringLiteral("xue2"), QStringLiteral("x")}}, now - 86400);
    store.grade(QStringLiteral("学"), fsrs::Grade::Good, now - 3600);
    store.remove({QStringLiteral("学")});
    checkZeros(studyStats(store, now));
}

// Each kind of review counted apart; the whole as before, and no "modes"
// for a list of recognition alone.
void TestStudyStats::kindsApart()
{
    const Zone here("UTC");
    QTemporaryDir dir;
    StudyStore store(dir.filePath(QStringLiteral("kinds.sqlite")));
    const std::int64_t t0 = at("2026-03-01T10:00:00Z"), day = 86400, now = t0 + 20 * day;
    store.add({{QStringLiteral("学"), QStringLiteral("xue2"), QStringLiteral("x")},
               {QStringLiteral("中"), QStringLiteral("zhong1"), QStringLiteral("y")},
               {QStringLiteral("人"), QStringLiteral("ren2"), QStringLiteral("z")}},
              t0);
    store.grade(QStringLiteral("学"), fsrs::Grade::Good, t0);
    const QJsonObject alone = statsJson(studyStats(store, now));
    QVERIFY(!alone.contains(QStringLiteral("modes")));
    QVERIFY(studyStats(store, now).modes.empty());

    store.saveSettings({20, 0, modeBit(ReviewMode::Recognition) | modeBit(ReviewMode::Recall)});
    store.grade(QStringLiteral("学"), fsrs::Grade::Good, t0 + day, ReviewMode::Recall);
    store.grade(QStringLiteral("学"), fsrs::Grade::Again, t0 + 10 * day, ReviewMode::Recall); // forgotten by hand
    store.grade(QStringLiteral("学"), fsrs::Grade::Good, t0 + 10 * day); // remembered by sight
    store.grade(QStringLiteral("中"), fsrs::Grade::Good, t0 + 11 * day, ReviewMode::Recall);
    // Listening: not chosen, but reviewed once (chosen before): shown too.
    store.grade(QStringLiteral("人"), fsrs::Grade::Easy, now - 60, ReviewMode::Listening);
    const StudyStats s = studyStats(store, now);
    // The whole counts every kind's reviews; its totals stay recognition's.
    QCOMPARE(QStringLiteral("%1/%2").arg(s.remembered).arg(s.retentionReviews), QStringLiteral("1/2"));
    QCOMPARE(totalsText(s.totals), QStringLiteral("3 items: 2 new, 0 learning, 0 due, 1 not due"));
    QCOMPARE(int(s.modes.size()), 3);
    const ModeStats &sight = s.modes[0], &hand = s.modes[1], &ear = s.modes[2];
    QCOMPARE(sight.mode, ReviewMode::Recognition);
    QCOMPARE(hand.mode, ReviewMode::Recall);
    QCOMPARE(ear.mode, ReviewMode::Listening);
    QCOMPARE(QStringLiteral("%1/%2").arg(sight.remembered).arg(sight.retentionReviews), QStringLiteral("1/1"));
    QCOMPARE(QStringLiteral("%1/%2").arg(hand.remembered).arg(hand.retentionReviews), QStringLiteral("0/1"));
    QCOMPARE(totalsText(hand.totals), QStringLiteral("3 items: 1 new, 1 learning, 1 due, 0 not due"));
    QCOMPARE(totalsText(ear.totals), QStringLiteral("3 items: 2 new, 0 learning, 0 due, 1 not due"));
    QCOMPARE(ear.reviewsPerDay.back().newItems, 1);
    QCOMPARE(modeText(hand), QStringLiteral("Recall: retention 0.0% (0 of 1 review), 0 reviews today; 3 items: 1 new, "
                                            "1 learning, 1 due, 0 not due."));
    int handDays = 0;
    for (const ReviewDay &d : hand.reviewsPerDay)
        handDays += d.reviews + d.newItems;
    QCOMPARE(handDays, 3);
    // The JSON: the keys of before, and each kind apart.
    const QJsonObject json = statsJson(s);
    for (const char *key : {"retention", "reviewsPerDay", "duePerDay", "totals"})
        QVERIFY(json.contains(QLatin1String(key)));
    const QJsonObject recall = json[QStringLiteral("modes")][QStringLiteral("recall")].toObject();
    QCOMPARE(recall[QStringLiteral("totals")][QStringLiteral("learning")].toInt(), 1);
    QCOMPARE(recall[QStringLiteral("retention")][QStringLiteral("reviews")].toInt(), 1);
    QCOMPARE(recall[QStringLiteral("reviewsPerDay")].toArray().size(), kStatsDays);
    QVERIFY(statsText(s).contains(QStringLiteral("\n# Listening: retention not yet known, 1 review today;")));
    QVERIFY(statsText(s).contains(QStringLiteral("\nreviewed listening\t2026-03-21\t0\t1\n")));
}

void TestStudyStats::readOnlyList()
{
    // Where nothing can be written, the figures are read all the same, and
    // nothing beside the list changes.
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("tavrel"));
    QVERIFY(QDir().mkpath(folder));
    SmallDisk disk(folder, "size=1m");
    if (::geteuid() == 0 && !disk.mounted())
        QSKIP("running as root without the right to mount: no folder can be made read-only here");
    const QString path = folder + QStringLiteral("/study.sqlite");
    QVERIFY(QFile::copy(m_path, path));
    if (disk.mounted())
        QVERIFY(disk.makeReadOnly());
    else
        QVERIFY(QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner));
    const QMap<QString, QByteArray> before = filesUnder(folder);
    const Zone here(kBerlin);
    const std::int64_t now = at("2026-03-30T12:00:00+02:00");
    StudyStore readOnly(path), writable(m_path);
    const StudyStats s = studyStats(readOnly, now);
    QCOMPARE(statsJson(s), statsJson(studyStats(writable, now)));
    QCOMPARE(s.totals.items, 7);
    QCOMPARE(filesUnder(folder), before);
    if (!disk.mounted())
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

QTEST_GUILESS_MAIN(TestStudyStats)
#include "test_studystats.moc"
