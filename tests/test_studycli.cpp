// tavrel --study over the real tables, with a study list of its own in a
// temporary $XDG_DATA_HOME: what each action prints and its exit code, and
// the bad input and faults that end with exit code 2.
#include "cli.h"
#include "commandrun.h"
#include "fixtures.h"
#include "studylist.h"
#include "studystore.h"
#include "studytime.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QRegularExpression>
#include <QtTest>
#include <optional>

namespace {

// Prefixes --study to the given arguments and runs them through runTavrel, so each call is one
// whole command line of the study mode; the Run it returns holds the exit code and what went to
// out and err.
Run run(const QStringList &arguments) { return runTavrel(QStringList{QStringLiteral("--study")} + arguments); }

} // namespace

// Each test starts with a new temporary data folder from init, so the study list is always absent
// at its start; the dictionary tables are read from the source directory that initTestCase makes
// current.
class TestStudyCli : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();
    void actions_data();
    void actions();
    void listAsJson();
    void stats();
    void exports();
    void importFile();
    void importLists_data();
    void importLists();
    void importHsk();
    void builtInListsWhole();
    void longArgumentsCut();
    void refusedList();
    void lockedList();
    void fullDisk();
    void noRoomLeft();

private:
    // The list's path as defaultStudyPath derives it; init checks that it falls under the
    // temporary $XDG_DATA_HOME before any command writes there.
    QString listPath() const { return defaultStudyPath(); }
    // The working directory before initTestCase changed it; cleanupTestCase puts it back.
    QString m_previous;
    // Replaced in init before every test; the QTemporaryDir it held is destroyed then, and with it
    // the folder holding the previous test's list.
    std::unique_ptr<QTemporaryDir> m_data;
};

void TestStudyCli::initTestCase()
{
    m_previous = QDir::currentPath();
    QVERIFY(QDir::setCurrent(QStringLiteral(TAVREL_SOURCE_DIR))); // its table/ holds the real data
}

void TestStudyCli::init()
{
    // Made first, because XDG_DATA_HOME is set to its path on the next line.
    m_data = std::make_unique<QTemporaryDir>();
    qputenv("XDG_DATA_HOME", QFile::encodeName(m_data->path()));
    // If the list path did not follow XDG_DATA_HOME, the commands would write to a list outside
    // the temporary folder; this check stops the test before that.
    QCOMPARE(listPath(), m_data->filePath(QStringLiteral("tavrel/study.sqlite")));
    // lockedList lowers the busy timeout to 200 ms; setting it back here for every test keeps that
    // lower value from carrying into the tests after it.
    setStudyBusyTimeout(5000);
}

void TestStudyCli::cleanupTestCase()
{
    QDir::setCurrent(m_previous);
}

void TestStudyCli::actions_data()
{
    // Each row runs its commands in turn on a fresh list; the last one's
    // exit code and output are checked.
    QTest::addColumn<QList<QStringList>>("commands");
    // The exit code of the last command in the row.
    QTest::addColumn<int>("code");
    // Must appear somewhere in that command's standard output; an empty string matches any output.
    QTest::addColumn<QString>("out");
    // An empty string means standard error must be empty; otherwise it must contain this text.
    QTest::addColumn<QString>("err");
    using L = QList<QStringList>;
    QTest::newRow("add") << L{{"add", "学", "中"}} << 0 << "added 学\nadded 中\n" << "";
    // 㐀 is refused because it is not among the 6763 characters, so the list holds only 学; x is
    // refused too.
    QTest::newRow("add, unknown refused, the rest added")
        << L{{"add", "学", "x", "㐀"}, {"list"}} << 0 << "学\txue2\tnew\t" << "";
    // Exit code 1 when part of the input was refused while the rest was still added.
    QTest::newRow("add with unknown: exit 1") << L{{"add", "x", "学"}} << 1 << "added 学\n"
                                              << "x is not one of the 6763 GB2312 characters; not added";
    // 學 is taken as 学, which is already there, so the JSON list still holds a single item with the
    // text 学.
    QTest::newRow("add twice keeps one") << L{{"add", "学"}, {"add", "學", "学"}, {"list", "--json"}} << 0
                                         << "\"text\":\"学\"" << "";
    QTest::newRow("added again is said") << L{{"add", "学"}, {"add", "学"}} << 0 << "学 is already in the study list" << "";
    QTest::newRow("remove") << L{{"add", "学", "中"}, {"remove", "中"}, {"list"}} << 0 << "学\txue2\tnew" << "";
    // Exit code 2 for a text that is not there, but 学 is still removed, and that is said on
    // standard output.
    QTest::newRow("remove what is not there") << L{{"add", "学"}, {"remove", "学", "猫"}} << 2 << "removed 学\n"
                                              << "猫 is not in the study list";
    QTest::newRow("list empty") << L{{"list"}} << 1 << "" << "the study list is empty";
    // Good at first sight, given at 08:00 UTC on 2026-01-01, gives a review three days later at
    // the same time.
    QTest::newRow("grade") << L{{"add", "中"}, {"grade", "中", "good", "--at", "2026-01-01T08:00:00Z"}} << 0
                           << "中: next review 2026-01-04T08:00:00Z (in 3 days)\n" << "";
    // 09:00 at +01:00 is 08:00 UTC, and the due time is printed in UTC; the key 4 gives eight days
    // where Good gave three.
    QTest::newRow("grade by key, offset honoured")
        << L{{"add", "中"}, {"grade", "中", "4", "--at", "2026-01-01T09:00:00+01:00"}} << 0
        << "next review 2026-01-09T08:00:00Z (in 8 days)" << "";
    QTest::newRow("grade not in the list") << L{{"grade", "中", "good"}} << 2 << "" << "中 is not in the study list";
    // The second grade is timed a day before the first one, so it is refused with exit code 2.
    QTest::newRow("grade earlier than the last review")
        << L{{"add", "中"}, {"grade", "中", "good", "--at", "2026-01-02T08:00Z"}, {"grade", "中", "easy", "--at", "2026-01-01T08:00Z"}}
        << 2 << "" << "中 was last reviewed at 2026-01-02T08:00:00Z; a grade cannot come before it";
    QTest::newRow("unknown grade word") << L{{"add", "中"}, {"grade", "中", "great"}} << 2 << ""
                                        << "\"great\" is not a grade: give again, hard, good or easy";
    // Month 13 has the right form but is not a date, and the message says so.
    QTest::newRow("malformed time") << L{{"add", "中"}, {"grade", "中", "good", "--at", "2026-13-01T08:00Z"}} << 2 << ""
                                    << "--at: \"2026-13-01T08:00Z\": there is no such date";
    QTest::newRow("grade without its word") << L{{"grade", "中"}} << 2 << "" << "--study grade takes TEXT and one of";
    QTest::newRow("unknown action") << L{{"learn", "中"}} << 2 << "" << "unknown --study action \"learn\"";
    QTest::newRow("json beside add") << L{{"add", "中", "--json"}} << 2 << "" << "--json goes with --study list";
    QTest::newRow("at beside list") << L{{"list", "--at", "2026-01-01T08:00Z"}} << 2 << "" << "--at goes with --study grade";
    // The empty row is run by actions() without --study, so --at on its own is refused as well.
    QTest::newRow("at without study") << L{} << 2 << "" << "--at goes with --study grade";
    QTest::newRow("add nothing") << L{{"add"}} << 2 << "" << "--study add needs";
    QTest::newRow("export without a file") << L{{"export"}} << 2 << "" << "--study export takes one FILE";
    // An empty list exports nothing and exits with 1; nothing is written to x.tsv.
    QTest::newRow("export an empty list") << L{{"export", "x.tsv"}} << 1 << "" << "the study list is empty; nothing was written";
    // Again, and Hard at first sight, come back the same day.
    QTest::newRow("grade again") << L{{"add", "中"}, {"grade", "中", "again", "--at", "2026-01-01T08:00:00Z"}} << 0
                                 << "中: next review 2026-01-01T08:10:00Z (again in about 10 min)\n" << "";
    // Hard on a new item gives the same ten-minute step as Again.
    QTest::newRow("hard at first sight")
        << L{{"add", "中"}, {"grade", "中", "hard", "--at", "2026-01-01T08:00:00Z"}} << 0
        << "中: next review 2026-01-01T08:10:00Z (again in about 10 min)\n" << "";
    // Graded Good on its return at 08:11, the three days count from that grade: 2026-01-04T08:11.
    QTest::newRow("the return, then its interval")
        << L{{"add", "中"}, {"grade", "中", "again", "--at", "2026-01-01T08:00:00Z"},
             {"grade", "中", "good", "--at", "2026-01-01T08:11:00Z"}}
        << 0 << "中: next review 2026-01-04T08:11:00Z (in 3 days)\n" << "";
    // With new-per-day set to 2, only two of the three new items are due now; 学, the first added,
    // is listed first.
    QTest::newRow("list says what is due")
        << L{{"add", "学", "中", "人"}, {"set", "new-per-day", "2"}, {"list"}} << 0
        << "# 3 items, 2 due now (0 reviews, 2 new of 2 a day)\n学\txue2\tnew\t" << "";
    // Undo: each kind of step, several levels, and nothing to undo.
    QTest::newRow("undo an add") << L{{"add", "学", "中"}, {"undo"}} << 0 << "took back adding 学, 中\n" << "";
    QTest::newRow("undo an add, the list empty") << L{{"add", "学", "中"}, {"undo"}, {"list"}} << 1 << ""
                                                 << "the study list is empty";
    QTest::newRow("undo a grade")
        << L{{"add", "中"}, {"grade", "中", "good", "--at", "2026-01-01T08:00:00Z"}, {"undo"}, {"list"}} << 0
        << "中\tzhong1\tnew\t" << "";
    QTest::newRow("undo a remove, history and all")
        << L{{"add", "中"}, {"grade", "中", "good", "--at", "2026-01-01T08:00:00Z"}, {"remove", "中"}, {"undo"},
             {"list", "--json"}}
        << 0 << "\"lapses\":0,\"lastReview\":\"2026-01-01T08:00:00Z\"" << "";
    QTest::newRow("undo an import") << L{{"add", "爱"}, {"import", "hsk1"}, {"undo"}} << 0
                                    << "took back the import of HSK 1 (" << "";
    // Each undo takes back one earlier command: the first undo takes back adding 中, the second
    // takes back adding 学.
    QTest::newRow("undo two levels") << L{{"add", "学"}, {"add", "中"}, {"undo"}, {"undo"}} << 0
                                     << "took back adding 学\n" << "";
    // The first undo takes back the only add, so the second one has nothing left and exits with 1.
    QTest::newRow("nothing to undo") << L{{"add", "学"}, {"undo"}, {"undo"}} << 1 << ""
                                     << "nothing to undo in the study list";
    QTest::newRow("undo takes nothing more") << L{{"undo", "学"}} << 2 << "" << "--study undo takes no TEXT";
    // The daily limits.
    QTest::newRow("set") << L{{"set", "new-per-day", "5", "review-limit", "200"}} << 0
                         << "new-per-day 5\nreview-limit 200\n" << "";
    // 20 is shown for new-per-day, which was never set here, and none replaces the earlier limit
    // of 50.
    QTest::newRow("set kept, shown") << L{{"set", "review-limit", "50"}, {"set", "review-limit", "none"}, {"set"}} << 0
                                     << "new-per-day 20\nreview-limit none\n" << "";
    // The refused 1001 leaves the earlier 5 in place, as the last set shows.
    QTest::newRow("set out of range") << L{{"set", "new-per-day", "5"}, {"set", "new-per-day", "1001"}, {"set"}} << 0
                                      << "new-per-day 5\n" << "";
    QTest::newRow("set out of range refused") << L{{"set", "new-per-day", "1001"}} << 2 << ""
                                              << "new items a day must be from 0 to 1000, not 1001; nothing was changed";
    // 0 stands for no limit, and 100000 is the highest allowed.
    QTest::newRow("set too high a limit") << L{{"set", "review-limit", "100001"}} << 2 << ""
                                          << "the review limit must be from 0 (none) to 100000 a day, not 100001";
    QTest::newRow("set not a number") << L{{"set", "review-limit", "lots"}} << 2 << ""
                                      << "review-limit: \"lots\" is not a whole number or none";
    QTest::newRow("set an unknown setting") << L{{"set", "daily", "3"}} << 2 << "" << "unknown --study setting \"daily\"";
    QTest::newRow("stats takes no TEXT") << L{{"add", "学"}, {"stats", "学"}} << 2 << "" << "--study stats takes no TEXT";
    // A date without a time of day is refused for --at.
    QTest::newRow("stats at a bad time") << L{{"stats", "--at", "2026-01-01"}} << 2 << ""
                                         << "--at: \"2026-01-01\" has no time of day";
    QTest::newRow("set without its value") << L{{"set", "new-per-day"}} << 2 << "" << "--study set takes new-per-day N";
    // The kinds of review: each graded apart, chosen with set modes.
    QTest::newRow("grade recall") << L{{"add", "中"}, {"grade", "中", "good", "recall", "--at", "2026-01-01T08:00:00Z"}}
                                  << 0 << "中: next recall review 2026-01-04T08:00:00Z (in 3 days)\n" << "";
    // A listening grade leaves the recognition schedule as it was, and list shows recognition.
    QTest::newRow("recall leaves recognition new")
        << L{{"add", "中"}, {"grade", "中", "good", "listening", "--at", "2026-01-01T08:00:00Z"}, {"list"}} << 0
        << "中\tzhong1\tnew\t" << "";
    QTest::newRow("grade an unknown kind") << L{{"add", "中"}, {"grade", "中", "good", "write"}} << 2 << ""
                                           << "\"write\" is not a kind of review: give recognition, recall or listening";
    QTest::newRow("undo a recall grade")
        << L{{"add", "中"}, {"grade", "中", "hard", "recall", "--at", "2026-01-01T08:00:00Z"}, {"undo"}} << 0
        << "took back the recall grade Hard of 中\n" << "";
    // Once modes is set, set prints the limits followed by the modes.
    QTest::newRow("set modes") << L{{"set", "modes", "recognition,recall"}} << 0
                               << "new-per-day 20\nreview-limit none\nmodes recognition,recall\n" << "";
    QTest::newRow("set modes kept, shown") << L{{"set", "modes", "all"}, {"set"}} << 0
                                           << "modes recognition,recall,listening\n" << "";
    // Two items in two kinds make four schedules, each one new and counted apart, all within 20
    // new a day.
    QTest::newRow("set modes, the due count of every kind")
        << L{{"add", "学", "中"}, {"set", "modes", "recall,listening"}, {"list"}} << 0
        << "# 2 items, 4 due now (0 reviews, 4 new of 20 a day)\n" << "";
    QTest::newRow("set unknown modes") << L{{"set", "modes", "sight"}} << 2 << ""
                                       << "modes: \"sight\" is not a list of kinds of review";
}

void TestStudyCli::actions()
{
    QFETCH(QList<QStringList>, commands);
    QFETCH(int, code);
    QFETCH(QString, out);
    QFETCH(QString, err);
    // Zeroed, and filled directly by runCommandLine only for the row that has no commands.
    Run r{};
    // This runs tavrel without --study, which run() always adds, so --at is checked outside the
    // study mode.
    if (commands.isEmpty()) {
        QTextStream o(&r.out), e(&r.err);
        r.code = runCommandLine({"tavrel", "--at", "2026-01-01T08:00Z"}, o, e);
        // Flushed so that what was written to e is in r.err before the comparison.
        e.flush();
    }
    // Each command replaces r, so only the last command's result is checked; the earlier commands
    // only set up the list.
    for (const QStringList &c : commands)
        r = run(c);
    QCOMPARE(r.code, code);
    QVERIFY2(r.out.contains(out), qPrintable(r.out));
    QVERIFY2(err.isEmpty() ? r.err.isEmpty() : r.err.contains(err), qPrintable(r.err));
}

void TestStudyCli::listAsJson()
{
    // The JSON list keeps the order in which items were added: 中, then 学, then 人 below.
    QCOMPARE(run({"add", "中", "学"}).code, 0);
    QCOMPARE(run({"grade", "中", "good", "--at", "2026-01-01T08:00:00Z"}).code, 0);
    // As the reader adds a word: with the sentence it was read in.
    StudyItem person;
    person.text = QStringLiteral("人");
    person.pinyin = QStringLiteral("ren2");
    person.english = QStringLiteral("person");
    person.sentence = QStringLiteral("人山人海。");
    // The item is added through StudyStore directly, with a sentence, as the reader adds it; the
    // returned vector has one bool per item, true when that item was added.
    QCOMPARE(StudyStore(listPath()).add({person}, 1767254400), std::vector<bool>{true});
    const Run r = run({"list", "--json"});
    QCOMPARE(r.code, 0);
    const QJsonArray list = QJsonDocument::fromJson(r.out.toUtf8()).array();
    QCOMPARE(list.size(), 3);
    QCOMPARE(list[2].toObject()["sentence"].toString(), QStringLiteral("人山人海。"));
    // The key is left out for an item that has no sentence.
    QVERIFY(!list[0].toObject().contains(QStringLiteral("sentence"))); // only when there is one
    // The worked example: graded Good at 08:00 UTC, due three days on.
    const QJsonObject graded = list[0].toObject();
    QCOMPARE(graded["text"].toString(), QStringLiteral("中"));
    QCOMPARE(graded["pinyin"].toString(), QStringLiteral("zhong1"));
    QVERIFY(graded["english"].toString().contains(QStringLiteral("middle")));
    QCOMPARE(graded["state"].toString(), QStringLiteral("review"));
    QCOMPARE(graded["due"].toString(), QStringLiteral("2026-01-04T08:00:00Z"));
    QCOMPARE(graded["lastReview"].toString(), QStringLiteral("2026-01-01T08:00:00Z"));
    // Both values come from a single Good on a new item; difficulty is compared exactly, so any
    // rounding in the printed JSON would fail here.
    QCOMPARE(graded["stability"].toDouble(), 2.3065);
    QCOMPARE(graded["difficulty"].toDouble(), 2.11810397); // printed at full precision
    QCOMPARE(graded["reps"].toInt(), 1);
    QCOMPARE(graded["lapses"].toInt(), 0);
    const QJsonObject fresh = list[1].toObject();
    QCOMPARE(fresh["text"].toString(), QStringLiteral("学"));
    QCOMPARE(fresh["state"].toString(), QStringLiteral("new"));
    // An item never reviewed has null for each of these keys, not zero.
    for (const char *key : {"due", "stability", "difficulty", "lastReview"})
        QVERIFY2(fresh[QLatin1String(key)].isNull(), key);
    QCOMPARE(fresh["reps"].toInt(), 0);
    // With recognition as the only mode, items carry no modes object.
    QVERIFY(!graded.contains(QStringLiteral("modes"))); // recognition alone: as it ever was

    // A list of several kinds: each item's schedule in each kind chosen.
    QCOMPARE(run({"set", "modes", "recognition,recall"}).code, 0);
    // A recall grade of Again for 学 at 2026-01-02T08:00 should be due ten minutes later, as
    // checked below.
    QCOMPARE(run({"grade", "学", "again", "recall", "--at", "2026-01-02T08:00:00Z"}).code, 0);
    const QJsonArray kinds = QJsonDocument::fromJson(run({"list", "--json"}).out.toUtf8()).array();
    QCOMPARE(kinds.size(), 3);
    for (const QJsonValue &item : kinds) {
        const QJsonObject o = item.toObject(), modes = o["modes"].toObject();
        // QJsonObject sorts its keys, so recall comes before recognition.
        QCOMPARE(modes.keys(), (QStringList{"recall", "recognition"}));
        for (const char *key : {"state", "due", "reps"})
            QCOMPARE(modes["recognition"][QLatin1String(key)], o[QLatin1String(key)]);
    }
    const QJsonObject written = kinds[1]["modes"]["recall"].toObject();
    QCOMPARE(kinds[1]["text"].toString(), QStringLiteral("学"));
    QCOMPARE(kinds[1]["state"].toString(), QStringLiteral("new"));
    QCOMPARE(written["state"].toString(), QStringLiteral("review"));
    QCOMPARE(written["due"].toString(), QStringLiteral("2026-01-02T08:10:00Z"));
    // The flag is set after an Again grade.
    QVERIFY(written["again"].toBool());
    // 中 was graded only for recognition, so its recall schedule is still new.
    QCOMPARE(kinds[0]["modes"]["recall"]["state"].toString(), QStringLiteral("new"));
}

void TestStudyCli::stats()
{
    // Of a list not there yet: zeros, exit status 1, and nothing created.
    const Run empty = run({"stats", "--json"});
    QCOMPARE(empty.code, 1);
    QVERIFY2(empty.err.contains(QStringLiteral("the study list is empty")), qPrintable(empty.err));
    QCOMPARE(QJsonDocument::fromJson(empty.out.toUtf8())["totals"]["items"].toInt(-1), 0);
    // The list's folder is checked, not only the file: stats must not create either one.
    QVERIFY(!QFileInfo::exists(QFileInfo(listPath()).absolutePath()));

    QCOMPARE(run({"add", "学", "中", "人"}).code, 0);
    QCOMPARE(run({"grade", "学", "good", "--at", "2026-01-01T08:00:00Z"}).code, 0);
    QCOMPARE(run({"grade", "中", "again", "--at", "2026-01-01T08:00:00Z"}).code, 0);
    QCOMPARE(run({"grade", "学", "again", "--at", "2026-01-04T09:00:00Z"}).code, 0);
    // fromSecsSinceEpoch gives local time, so this date is in the local time zone; the per-day
    // series are checked against it.
    const QDate today = QDateTime::fromSecsSinceEpoch(*parseStudyTime(u"2026-01-05T12:00:00Z")).date();

    const Run r = run({"stats", "--json", "--at", "2026-01-05T12:00:00Z"});
    QCOMPARE(r.code, 0);
    QCOMPARE(r.err, QString());
    const QJsonObject stats = QJsonDocument::fromJson(r.out.toUtf8()).object();
    QCOMPARE(stats.keys(), (QStringList{"duePerDay", "retention", "reviewsPerDay", "totals"}));
    // The first grades of 学 and 中 were given to new items; only 学's Again on 2026-01-04 came after
    // learning, so that is 1 review, 0 remembered and a rate of 0.
    QCOMPARE(stats["retention"].toObject(),
             (QJsonObject{{"rate", 0.0}, {"reviews", 1}, {"remembered", 0}}));
    // 学 and 中 are back in learning after their Again grades, and 人 is still new.
    QCOMPARE(stats["totals"].toObject(),
             (QJsonObject{{"items", 3}, {"new", 1}, {"learning", 2}, {"due", 0}, {"notDue", 0}}));
    const QJsonArray reviews = stats["reviewsPerDay"].toArray(), due = stats["duePerDay"].toArray();
    // Each series covers 30 days: the review counts end on today, and the due counts start on it.
    QCOMPARE(reviews.size(), 30);
    QCOMPARE(due.size(), 30);
    QCOMPARE(reviews.last().toObject()["date"].toString(), today.toString(Qt::ISODate));
    // Both learning items were due earlier, on 2026-01-01 and 2026-01-04, and are counted on the
    // first day.
    QCOMPARE(due.first().toObject(), (QJsonObject{{"date", today.toString(Qt::ISODate)}, {"due", 2}}));
    int graded = 0, first = 0;
    for (const QJsonValue &day : reviews) {
        QCOMPARE(day.toObject().keys(), (QStringList{"date", "new", "reviews"}));
        graded += day["reviews"].toInt();
        first += day["new"].toInt();
    }
    // Over all 30 days: one review, 学's Again, and two first grades of new items.
    QCOMPARE(graded, 1);
    QCOMPARE(first, 2);

    // The same figures in words, then a line a day; a list that is not
    // there is not created.
    const Run text = run({"stats", "--at", "2026-01-05T12:00:00Z"});
    QCOMPARE(text.code, 0);
    // The figures of the JSON above, in words, ahead of the per-day lines.
    QVERIFY2(text.out.startsWith("# Retention over the last 30 days: 0.0% (0 of 1 review of items past learning not "
                                 "graded Again).\n# 3 items: 1 new, 2 learning, 0 due, 0 not due\n"),
             qPrintable(text.out));
    QVERIFY(text.out.contains(QStringLiteral("\ndue\t%1\t2\n").arg(today.toString(Qt::ISODate))));
    // Each series gives one line per day.
    QCOMPARE(text.out.count(QStringLiteral("\nreviewed\t")), 30);
    QCOMPARE(text.out.count(QStringLiteral("\ndue\t")), 30);
}

void TestStudyCli::exports()
{
    QCOMPARE(run({"add", "学", "中", "行"}).code, 0);
    // Reads the anki.* rows of the settings table through a separate connection named reader; the
    // inner block closes db and q before removeDatabase, which Qt expects once no handle to the
    // connection remains.
    auto ankiIds = [this] {
        QStringList ids;
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("reader"));
            db.setDatabaseName(listPath());
            QSqlQuery q(db);
            if (db.open() && q.exec(QStringLiteral("SELECT name, value FROM settings WHERE name LIKE 'anki.%' ORDER BY name")))
                while (q.next())
                    ids.append(q.value(0).toString() + u' ' + q.value(1).toString());
        }
        QSqlDatabase::removeDatabase(QStringLiteral("reader"));
        return ids;
    };
    // No ids are stored before the first export.
    QCOMPARE(ankiIds(), QStringList());
    QStringList kept;
    // A .tsv export and then two .apkg exports, with a grade changing the list after each one.
    for (const QString name : {"list.tsv", "list.apkg", "again.apkg"}) {
        const QString file = m_data->filePath(name);
        const Run r = run({"export", file});
        QCOMPARE(r.code, 0);
        QCOMPARE(r.out, QStringLiteral("wrote 3 items to %1\n").arg(file));
        QVERIFY(QFileInfo(file).size() > 0);
        // The note type's and deck's ids, kept in the list from the first export on.
        if (kept.isEmpty())
            kept = ankiIds();
        QCOMPARE(ankiIds(), kept);
        QCOMPARE(kept.size(), 2);
        QCOMPARE(run({"grade", "学", "good"}).code, 0);
    }
    // 行 with both its readings, each with its senses.
    QFile tsv(m_data->filePath(QStringLiteral("list.tsv")));
    QVERIFY(tsv.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(tsv.readAll());
    // Both readings of 行 go into one field, separated by <br>, and each lists its own senses.
    QVERIFY2(text.contains(QStringLiteral("\n行\txíng: (bound form) to walk; to go; to travel;")), qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("<br>háng: (bound form) row; line;")), qPrintable(text));
    // Only the two kinds documented, .txt as well: it is refused before anything is written.
    for (const QString name : {"list.pdf", "list.txt"}) {
        const QString file = m_data->filePath(name);
        const Run bad = run({"export", file});
        QCOMPARE(bad.code, 2);
        QVERIFY2(bad.err.contains(QStringLiteral("%1: give a name ending in .tsv (Anki's text import) or .apkg").arg(file)),
                 qPrintable(bad.err));
        QVERIFY(!QFileInfo::exists(file));
    }
}

void TestStudyCli::importFile()
{
    const QString file = m_data->filePath(QStringLiteral("words.txt"));
    QFile f(file);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("# my words\n学\txue2\n\n㐀\n中,zhong1\nabc\n学\n");
    f.close();
    QCOMPARE(run({"add", "中"}).code, 0);
    const Run r = run({"import", file});
    QCOMPARE(r.code, 1);
    // 学 is added, 中 was already there, and 㐀 and abc are not in the dictionary; the second 学 is in
    // none of the counts.
    QCOMPARE(r.out, QStringLiteral("imported %1: 1 added, 1 already in the study list, 2 not in the dictionary\n").arg(file));
    QVERIFY2(r.err.contains(QStringLiteral("%1 line 4: 㐀 is not one of the 6763").arg(file)) &&
                 r.err.contains(QStringLiteral("%1 line 6: abc").arg(file)),
             qPrintable(r.err));
    // Three lines: the counts line followed by 学 and 中.
    QCOMPARE(run({"list"}).out.count(u'\n'), 3); // the line that counts, two items

    // A file that cannot be opened is exit code 2, not 1.
    const Run missing = run({"import", m_data->filePath(QStringLiteral("none.txt"))});
    QCOMPARE(missing.code, 2);
    QVERIFY(missing.err.contains("none.txt: cannot open the file"));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("学\n\xFF\xFE\xFD\n");
    f.close();
    const Run broken = run({"import", file});
    QCOMPARE(broken.code, 2);
    QVERIFY2(broken.err.contains(QStringLiteral("%1 line 2: not UTF-8 text; nothing was imported").arg(file)),
             qPrintable(broken.err));
}

// A list's encoding, its CSV quoting and header, traditional characters,
// and the faults found: each with what the import prints.
void TestStudyCli::importLists_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("code");
    // Compared in full once %1 is replaced by the file's path; empty means no output.
    QTest::addColumn<QString>("out"); // %1: the file
    // The end of standard error; empty means standard error must be empty.
    QTest::addColumn<QString>("err"); // a part of it
    // 學習 appears twice but is counted once, so the three words are 學習, 學 and 中國.
    QTest::newRow("traditional characters") << QByteArray("學習\n學\n中國\n學習\n") << 0
        << "imported %1: 3 added, 0 already in the study list, 0 not in the dictionary; 3 were written in "
           "traditional characters and taken as simplified\n" << "";
    // 学习 and 學習 are the same word once 學習 is taken as simplified, so only one item is added.
    QTest::newRow("traditional and simplified of one word") << QByteArray("学习\n學習\n") << 0
        << "imported %1: 1 added, 0 already in the study list, 0 not in the dictionary; 1 was written in "
           "traditional characters and taken as simplified\n" << "";
    // A file in the GB18030 encoding is read, and both of its lines are added.
    QTest::newRow("GB18030") << QByteArray("\xD1\xA7\xCF\xB0\n\xD6\xD0\xB9\xFA\n") << 0
        << "imported %1: 2 added, 0 already in the study list, 0 not in the dictionary\n" << "";
    // The header line is not imported, and a quoted field keeps its comma as part of a single
    // word.
    QTest::newRow("header and quoted separators") << QByteArray("汉字,拼音\n\"手机, 电话\",\"shou3 ji1, dian4 hua4\"\n") << 0
        << "imported %1: 1 added, 0 already in the study list, 0 not in the dictionary\n" << "";
    // A line of 1 MB that is no word: the message quotes its start.
    QTest::newRow("1 MB unknown word (fuzz finding)") << QByteArray("学").repeated(349525) << 1
        << "imported %1: 0 added, 0 already in the study list, 1 not in the dictionary\n"
        << "line 1: " + QStringLiteral("学").repeated(40) + "... (349525 characters) is not in the dictionary; not added\n";
    // A UTF-16 file with a bad second line is refused as a whole, and the message names that line.
    QTest::newRow("UTF-16 lone surrogate (fuzz finding)")
        << QByteArray("\xFF\xFE\x66\x5B\x60\x4E\x0A\x00\x00\xD8\x0A\x00", 12) << 2 << ""
        << "line 2: not UTF-16 text: half of a surrogate pair stands alone; nothing was imported\n";
}

void TestStudyCli::importLists()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, code);
    QFETCH(QString, out);
    QFETCH(QString, err);
    const QString file = m_data->filePath(QStringLiteral("words.csv"));
    QFile f(file);
    // The file is fully written before the import reads it; a short write fails the test here.
    QVERIFY(f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size());
    f.close();
    const Run r = run({"import", file});
    QCOMPARE(r.code, code);
    QCOMPARE(r.out, out.isEmpty() ? out : out.arg(file));
    // The 300-character bound makes sure no message quotes the whole 1 MB line.
    QVERIFY2(err.isEmpty() ? r.err.isEmpty() : r.err.endsWith(err) && r.err.size() < 300, qPrintable(r.err));
}

void TestStudyCli::importHsk()
{
    // The real tables, with an HSK list of a few lines beside them.
    Workdir work;
    // Each real table file is linked into work's table folder, so the dictionary is the real one
    // and only hsk.txt is changed.
    for (const QString &name : QDir(QStringLiteral(TAVREL_SOURCE_DIR "/table")).entryList(QDir::Files))
        QVERIFY(QFile::link(QStringLiteral(TAVREL_SOURCE_DIR "/table/") + name, work.path(QStringLiteral("table/") + name)));
    QFile::remove(work.path(QStringLiteral("table/hsk.txt")));
    // The columns are level, text and pinyin; of the level 3 lines, 㐀 is unknown, 般 is new and 把
    // is already in the list.
    work.write(QStringLiteral("table/hsk.txt"), "1\t爱\tai4\n1\t八\tba1\n3\t㐀\tqiu1\n3\t般\tban1\n3\t把\tba3\n");
    QCOMPARE(run({"add", "把"}).code, 0);
    // The list name is accepted in capitals and without a space.
    const Run r = run({"import", "HSK3"});
    QCOMPARE(r.code, 1);
    QCOMPARE(r.out, QStringLiteral("imported HSK 3: 1 added, 1 already in the study list, 1 not in the dictionary\n"));
    QVERIFY2(r.err.contains("HSK 3 line 3: 㐀 is not one of the 6763"), qPrintable(r.err));
    const QJsonArray list = QJsonDocument::fromJson(run({"list", "--json"}).out.toUtf8()).array();
    QCOMPARE(list.size(), 2);
    QCOMPARE(list[1].toObject()["text"].toString(), QStringLiteral("般"));
    // An item added from an HSK list keeps its level.
    QCOMPARE(list[1].toObject()["hsk"].toInt(), 3);

    QFile::remove(work.path(QStringLiteral("table/hsk.txt")));
    const Run missing = run({"import", "hsk1"});
    QCOMPARE(missing.code, 2);
    // With hsk.txt gone, the built-in list cannot be read, and the exit code is 2.
    QVERIFY2(missing.err.contains("table/hsk.txt: cannot open the file"), qPrintable(missing.err));
    const Run level7 = run({"import", "hsk7"});
    QCOMPARE(level7.code, 2);
    // Only levels 1 to 6 are built in; anything else is taken as a file name first.
    QVERIFY2(level7.err.contains("\"hsk7\" is not a file, nor one of the built-in lists hsk1 to hsk6"), qPrintable(level7.err));
}

// Every word of every built-in list is one the dictionary takes.
void TestStudyCli::builtInListsWhole()
{
    int added = 0;
    for (int level = 1; level <= 6; ++level) {
        const Run r = run({"import", QStringLiteral("hsk%1").arg(level)});
        QCOMPARE(r.code, 0);
        QCOMPARE(r.err, QString());
        // The fourth word of "imported HSK n: N added, ..." is the number added.
        added += r.out.section(u' ', 3, 3).toInt();
    }
    QVERIFY2(added > 4900, qPrintable(QString::number(added)));
}

// An error quotes no more than the start of a long argument.
void TestStudyCli::longArgumentsCut()
{
    const QString big = QStringLiteral("x").repeated(100000);
    QCOMPARE(run({"add", "中"}).code, 0);
    // A long argument as a text to add, a text to remove, a grade word and an action name.
    for (const QStringList &arguments : QList<QStringList>{{"add", big}, {"remove", big}, {"grade", "中", big}, {big}}) {
        const Run r = run(arguments);
        QVERIFY(r.code != 0);
        // The message stays under 300 characters but still gives the argument's full length.
        QVERIFY2(r.err.size() < 300 && r.err.contains(QStringLiteral("(100000 characters)")), qPrintable(r.err));
    }
}

void TestStudyCli::refusedList()
{
    // A file that is not a study list is put where the list should be.
    QDir().mkpath(QFileInfo(listPath()).absolutePath());
    QFile f(listPath());
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("my own notes, not a study list\n");
    f.close();
    // Reading and writing are both refused with exit code 2.
    for (const QStringList &c : {QStringList{"add", "学"}, QStringList{"list"}, QStringList{"grade", "学", "good"}}) {
        const Run r = run(c);
        QCOMPARE(r.code, 2);
        QVERIFY2(r.err.contains(listPath() + QStringLiteral(" is not a Tavrel study list")), qPrintable(r.err));
    }
    QVERIFY(f.open(QIODevice::ReadOnly));
    // No command has overwritten or changed the file.
    QCOMPARE(f.readAll(), QByteArray("my own notes, not a study list\n"));
}

void TestStudyCli::lockedList()
{
    QCOMPARE(run({"add", "学"}).code, 0);
    // BEGIN IMMEDIATE takes SQLite's write lock on this second connection and holds it until the
    // ROLLBACK.
    QSqlDatabase other = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("holder"));
    other.setDatabaseName(listPath());
    QVERIFY(other.open());
    QVERIFY(QSqlQuery(other).exec(QStringLiteral("BEGIN IMMEDIATE")));
    // Lowered so the add below gives up after 200 ms rather than 5 seconds.
    setStudyBusyTimeout(200);
    const Run r = run({"add", "中"});
    QVERIFY(QSqlQuery(other).exec(QStringLiteral("ROLLBACK")));
    other.close();
    // The handle is reset before removeDatabase, so no copy of the connection is still in use.
    other = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("holder"));
    QCOMPARE(r.code, 2);
    QVERIFY2(r.err.contains("in use by another program"), qPrintable(r.err));
    // 中 was never added, and 学 is just as it was before the lock.
    QCOMPARE(run({"list"}).out, QStringLiteral("# 1 item, 1 due now (0 reviews, 1 new of 20 a day)\n"
                                               "学\txue2\tnew\tto learn; to study; to imitate\n"));
}

void TestStudyCli::fullDisk()
{
    // 20,000 words on a disk that fills partway: what was added stays, and
    // the message says how much that is.
    const QString folder = QFileInfo(listPath()).absolutePath();
    QVERIFY(QDir().mkpath(folder));
    const QString words = QStringLiteral(TAVREL_SOURCE_DIR "/tests/data/study/import-20000-words.txt");
    // A small disk of 512 KiB is mounted on the list's folder if possible; if not, a file size
    // limit of the same size is set below, so writes still fail partway.
    SmallDisk disk(folder, "size=512k");
    std::optional<FileSizeLimit> limit;
    if (!disk.mounted())
        QVERIFY(limit.emplace(512 * 1024).set());
    QCOMPARE(run({"add", "学"}).code, 0);
    const Run r = run({"import", words});
    QCOMPARE(r.code, 2);
    // Nothing is printed on standard output when the import stops partway.
    QVERIFY2(r.out.isEmpty(), qPrintable(r.out));
    // The words "the disk is full" are checked only on a real small disk.
    if (disk.mounted())
        QVERIFY2(r.err.startsWith(QStringLiteral("tavrel: %1: the disk is full").arg(listPath())), qPrintable(r.err));
    // The last line gives how many words were added before the write failed, with the file's path
    // escaped for the pattern.
    const QRegularExpressionMatch said =
        QRegularExpression(QStringLiteral("\\ntavrel: %1: stopped there; the (\\d+) words added before it stay in the "
                                          "study list, the rest were not added\\n$")
                               .arg(QRegularExpression::escape(words)))
            .match(r.err);
    QVERIFY2(said.hasMatch(), qPrintable(r.err));
    const int added = said.captured(1).toInt();
    // Some words are added, but the import stops before reaching the last of them.
    QVERIFY(added > 100 && added < 20000);
    // The list holds 学, the words counted in the message, and a counts line, so nothing was added
    // that the message does not count.
    QCOMPARE(run({"list"}).out.count(u'\n'), added + 2); // 学, and the counts' line
}

void TestStudyCli::noRoomLeft()
{
    // Not a byte free on the list's disk: the list is still read, a change
    // says that the disk is full, and nothing is left beside the list.
    const QString folder = QFileInfo(listPath()).absolutePath();
    QVERIFY(QDir().mkpath(folder));
    // This test needs a real full disk, so it is skipped where none can be mounted.
    SmallDisk disk(folder, "size=2m");
    if (!disk.mounted())
        QSKIP("no small disk can be mounted here");
    QCOMPARE(run({"add", "学", "学习"}).code, 0);
    // The filler file takes up all the space left on the disk.
    QVERIFY(disk.fill(QStringLiteral("filler")));
    // The path and content of each file in the folder, for comparison after the failed add.
    const QMap<QString, QByteArray> before = filesUnder(folder);
    const Run list = run({"list"});
    QCOMPARE(list.code, 0);
    QCOMPARE(list.out.count(u'\n'), 3); // the counts' line and two items
    const QString file = m_data->filePath(QStringLiteral("list.tsv"));
    // The export file is in the data folder, outside the small disk, so reading the list for an
    // export still works.
    QCOMPARE(run({"export", file}).out, QStringLiteral("wrote 2 items to %1\n").arg(file));
    const Run add = run({"add", "学生"});
    QCOMPARE(add.code, 2);
    // The message is the only output, and it says that nothing was changed.
    QCOMPARE(add.err, QStringLiteral("tavrel: %1: the disk is full; nothing was changed.\n").arg(listPath()));
    // The failed add leaves no file behind and changes none, the list included.
    QCOMPARE(filesUnder(folder), before);
}

// A main without a GUI application for this test class.
QTEST_GUILESS_MAIN(TestStudyCli)
#include "test_studycli.moc"
