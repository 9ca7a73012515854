// The study list's database: its changes, files it must refuse and leave as
// they are, and what other processes and a failing disk do to it.
#include "ankiexport.h"
#include "errors.h"
#include "fixtures.h"
#include "studyadd.h"
#include "studystore.h"

#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QtTest>
#include <csignal>
#include <unistd.h>

namespace {

std::optional<StudyItem> known(const QString &text)
{
    if (text.startsWith(u'?'))
        return std::nullopt;
    StudyItem item;
    item.text = text;
    item.pinyin = QStringLiteral("pin1");
    item.english = QStringLiteral("meaning of ") + text;
    item.hsk = text.size() % 7;
    return item;
}

std::vector<StudyItem> itemsOf(const QStringList &texts)
{
    std::vector<StudyItem> items;
    for (const QString &t : texts)
        items.push_back(*known(t));
    return items;
}

QStringList textsOf(const std::vector<StudyItem> &items)
{
    QStringList texts;
    for (const StudyItem &item : items)
        texts.append(item.text);
    return texts;
}

QStringList numbered(const QString &prefix, int count)
{
    QStringList texts;
    for (int i = 0; i < count; ++i)
        texts.append(prefix + QString::number(i));
    return texts;
}

// SQLite's own verdict on a file, through a connection of its own.
QString integrity(const QString &path)
{
    QString verdict;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("integrity"));
        db.setDatabaseName(path);
        if (db.open()) {
            QSqlQuery q(db);
            if (q.exec(QStringLiteral("PRAGMA integrity_check")) && q.next())
                verdict = q.value(0).toString();
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("integrity"));
    return verdict;
}

// The schema version in a file's header, read through a connection of its own.
int userVersion(const QString &path)
{
    int version = -1;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("version"));
        db.setDatabaseName(path);
        if (db.open()) {
            QSqlQuery q(db);
            if (q.exec(QStringLiteral("PRAGMA user_version")) && q.next())
                version = q.value(0).toInt();
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("version"));
    return version;
}

// A regression input kept in tests/data/study/.
QString studyData(const QString &name)
{
    return QStringLiteral(TAVREL_SOURCE_DIR "/tests/data/study/") + name;
}

bool copyData(const QString &name, const QString &to)
{
    QFile::remove(to);
    return QFile::copy(studyData(name), to) && QFile::setPermissions(to, QFile::ReadOwner | QFile::WriteOwner);
}

enum class Bad {
    Text,
    Short,
    OtherProgram,
    OtherProgramWithLog,
    OtherProgramWithOurId,
    TablesOfItsOwn,
    Newer,
    NegativeVersion,
    DamagedPage,
    CutShort,
    DamagedBeforeWal,
    BadReadVersion,
    Folder
};

// What the folder of a list cannot do, and what its list holds then.
enum class Held { Closed, InLogOnly, InLogWithIndex, Version2 };

// Every row of the items and their reviews, each value as SQLite holds it:
// what an undo must restore exactly.
QStringList snapshot(const QString &path)
{
    QStringList rows;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("snapshot"));
        db.setDatabaseName(path);
        if (db.open()) {
            for (const char *sql : {"SELECT * FROM items ORDER BY id", "SELECT * FROM reviews ORDER BY id",
                                    "SELECT * FROM item_modes ORDER BY item, mode"}) {
                QSqlQuery q(db);
                q.exec(QString::fromLatin1(sql));
                while (q.next()) {
                    QStringList values;
                    for (int i = 0; i < q.record().count(); ++i)
                        values.append(q.value(i).isNull() ? QStringLiteral("NULL") : q.value(i).toString());
                    rows.append(values.join(u'|'));
                }
                rows.append(QStringLiteral("--"));
            }
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("snapshot"));
    return rows;
}

enum class Step { Grade, GradeAgain, GradeRecall, Add, Remove, Import };

// A snapshot of an older list as it reads once brought up to date: the
// items' sentences empty where they had none, each review of recognition
// (before there were kinds of review).
QStringList asMigrated(QStringList rows, bool hadSentences)
{
    int table = 0;
    for (QString &row : rows) {
        if (row == u"--")
            ++table;
        else if (table == 0 && !hadSentences)
            row += u'|';
        else if (table == 1)
            row += QStringLiteral("|0");
    }
    return rows;
}

// A list of version 2 (before the sentences): 学 graded, 中 new, the
// journal holding both steps. Made from the list of version 3 kept in
// tests/data/study/ (written as that version wrote it).
void makeVersion2List(const QString &path)
{
    QVERIFY(copyData(QStringLiteral("version3.sqlite"), path));
    runSql(path, {"DROP INDEX reviews_at_kind", "CREATE INDEX reviews_at ON reviews (at)",
                  "ALTER TABLE items DROP COLUMN sentence", "ALTER TABLE undo_items DROP COLUMN sentence",
                  "PRAGMA user_version = 2"});
}


} // namespace

Q_DECLARE_METATYPE(Bad)
Q_DECLARE_METATYPE(Held)
Q_DECLARE_METATYPE(Step)

class TestStudyStore : public QObject {
    Q_OBJECT
private slots:
    void init();
    void changes();
    void nothingCreatedByReading();
    void historyAndOutsideChanges();
    void sameDayReturn_data();
    void sameDayReturn();
    void reviewOrderAndLimits();
    void undoSteps_data();
    void undoSteps();
    void undoRefusedAfterAnOutsideChange();
    void migratesAVersion1List();
    void migratesAVersion2List();
    void migratesAVersion3List();
    void kindsOfReview();
    void refusedFiles_data();
    void refusedFiles();
    void emptyFileIsTaken();
    void twoProcessesAdding();
    void killedDuringImport();
    void lockedPastTheTimeout();
    void readOnlyFolder_data();
    void readOnlyFolder();
    void noRoomLeft_data();
    void noRoomLeft();
    void fullDisk();

private:
    QString path() const { return m_dir->filePath(QStringLiteral("tavrel/study.sqlite")); }
    // Puts a list holding 学 and 中 (or the fixture's three words) in place.
    void placeList(Held held);
    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestStudyStore::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    setStudyBusyTimeout(5000);
}

void TestStudyStore::changes()
{
    StudyStore store(path());
    QCOMPARE(store.add(itemsOf({"学", "中国", "学"}), 100), (std::vector<bool>{true, true, false}));
    QCOMPARE(store.add(itemsOf({"中国", "人"}), 200), (std::vector<bool>{false, true}));
    QCOMPARE(textsOf(store.items()), (QStringList{"学", "中国", "人"}));
    const StudyItem china = *store.find(QStringLiteral("中国"));
    QCOMPARE(china.pinyin, QStringLiteral("pin1"));
    QCOMPARE(china.english, QStringLiteral("meaning of 中国"));
    QCOMPARE(china.hsk, 2);
    QCOMPARE(china.added, 100);
    QVERIFY(china.isNew());

    // Grades keep the scheduler's card whole; graded items come first, by
    // due time.
    const std::int64_t t0 = 1767254400; // 2026-01-01T08:00:00Z
    const StudyItem g = store.grade(QStringLiteral("人"), fsrs::Grade::Good, t0);
    QCOMPARE(g.card, fsrs::review(fsrs::Card{}, fsrs::Grade::Good, t0));
    QCOMPARE(store.find(QStringLiteral("人"))->card, g.card);
    QCOMPARE(store.find(QStringLiteral("人"))->firstReview, t0);
    store.grade(QStringLiteral("学"), fsrs::Grade::Easy, t0);
    QCOMPARE(textsOf(store.items()), (QStringList{"人", "学", "中国"}));
    // The same time again is allowed; an earlier one is not.
    QVERIFY(errorOf([&] { store.grade(QStringLiteral("人"), fsrs::Grade::Hard, t0); }).isEmpty());
    QVERIFY(errorOf([&] { store.grade(QStringLiteral("人"), fsrs::Grade::Good, t0 - 1); }).contains("cannot come before"));
    QVERIFY(errorOf([&] { store.grade(QStringLiteral("猫"), fsrs::Grade::Good, t0); }).contains("猫 is not in the study list"));

    // Due: 人 three days on; 中国 is new, within today's share.
    StudyCounts c = store.counts(t0 + 3 * 86400, t0);
    QCOMPARE(c.items, 3);
    QCOMPARE(c.dueReviews, 1);
    QCOMPARE(c.newItems, 1);
    QCOMPARE(c.introducedToday, 2);
    QCOMPARE(c.due(), 2);
    QCOMPARE(store.next(t0 + 3 * 86400, t0)->text, QStringLiteral("人"));
    QCOMPARE(store.next(t0 + 3600, t0)->text, QStringLiteral("中国"));

    QCOMPARE(store.remove({"中国", "猫"}), (std::vector<bool>{true, false}));
    QCOMPARE(textsOf(store.items()), (QStringList{"人", "学"}));
    // A second store (another window, another process) sees the same list.
    QCOMPARE(textsOf(StudyStore(path()).items()), (QStringList{"人", "学"}));

    // Today's share of new items is kNewPerDay.
    store.add(itemsOf(numbered(QStringLiteral("n"), 2 * kNewPerDay)), 300);
    for (int i = 0; i < kNewPerDay - 2; ++i)
        store.grade(QStringLiteral("n%1").arg(i), fsrs::Grade::Good, t0 + 60);
    c = store.counts(t0 + 120, t0);
    QCOMPARE(c.introducedToday, kNewPerDay);
    QCOMPARE(c.due(), 0);
    QVERIFY(!store.next(t0 + 120, t0));
    QCOMPARE(store.counts(t0 + 86400, t0 + 86400).due(), kNewPerDay);
}

void TestStudyStore::historyAndOutsideChanges()
{
    const std::int64_t t0 = 1767254400;
    StudyStore store(path());
    QCOMPARE(store.dataVersion(), -1); // no list yet, and none made
    QVERIFY(!QFile::exists(path()));
    store.add(itemsOf({"学", "中"}), 100);
    store.grade(QStringLiteral("学"), fsrs::Grade::Good, t0);
    store.grade(QStringLiteral("学"), fsrs::Grade::Again, t0 + 3 * 86400);
    const std::vector<ReviewRecord> h = store.history(QStringLiteral("学"));
    QCOMPARE(h.size(), size_t(2));
    QCOMPARE(h[0].at, t0);
    QCOMPARE(h[0].grade, fsrs::Grade::Good);
    QCOMPARE(h[0].kind, 0);
    QCOMPARE(h[0].scheduledDays, 3);
    QCOMPARE(h[1].grade, fsrs::Grade::Again);
    QCOMPARE(h[1].kind, 1);
    QCOMPARE(h[1].lastDays, 3);
    QCOMPARE(h[1].due, t0 + 3 * 86400 + kAgainDelay);
    QVERIFY(store.history(QStringLiteral("中")).empty());
    QVERIFY(store.history(QStringLiteral("猫")).empty());

    // Its own changes leave the version as it is; another store's change it.
    const qint64 v = store.dataVersion();
    store.grade(QStringLiteral("中"), fsrs::Grade::Good, t0);
    QCOMPARE(store.dataVersion(), v);
    StudyStore(path()).remove({"中"});
    const qint64 w = store.dataVersion();
    QVERIFY(w != v);
    QCOMPARE(store.dataVersion(), w);
}

void TestStudyStore::sameDayReturn_data()
{
    // Grades of one item, each some minutes after the first (days for the
    // last column's "d"), and whether it comes back the same day after each.
    QTest::addColumn<QList<int>>("grades");
    QTest::addColumn<QList<int>>("minutes");
    QTest::addColumn<QList<bool>>("returns");
    QTest::newRow("new, Again, then Good") << QList<int>{1, 3} << QList<int>{0, 10} << QList<bool>{true, false};
    QTest::newRow("new, Hard, then Hard") << QList<int>{2, 2} << QList<int>{0, 12} << QList<bool>{true, false};
    QTest::newRow("new, Good") << QList<int>{3} << QList<int>{0} << QList<bool>{false};
    QTest::newRow("new, Again twice, then Easy")
        << QList<int>{1, 1, 4} << QList<int>{0, 10, 25} << QList<bool>{true, true, false};
    QTest::newRow("a lapse, its returns, then Good")
        << QList<int>{3, 1, 1, 3} << QList<int>{0, 3 * 1440, 3 * 1440 + 10, 3 * 1440 + 20}
        << QList<bool>{false, true, true, false};
    QTest::newRow("Hard in review stays") << QList<int>{3, 2} << QList<int>{0, 3 * 1440} << QList<bool>{false, false};
    QTest::newRow("a return missed until the next day")
        << QList<int>{1, 3} << QList<int>{0, 1440 + 300} << QList<bool>{true, false};
}

void TestStudyStore::sameDayReturn()
{
    QFETCH(QList<int>, grades);
    QFETCH(QList<int>, minutes);
    QFETCH(QList<bool>, returns);
    const std::int64_t t0 = 1767254400; // 2026-01-01T08:00:00Z
    StudyStore store(path());
    store.add(itemsOf({"学"}), 100);
    fsrs::Card reference;
    for (qsizetype i = 0; i < grades.size(); ++i) {
        const std::int64_t at = t0 + minutes[i] * 60;
        const StudyItem item = store.grade(QStringLiteral("学"), fsrs::Grade(grades[i]), at);
        // The scheduler sees the same history as the reference's: only the
        // due time of a return differs.
        reference = fsrs::review(reference, fsrs::Grade(grades[i]), at);
        fsrs::Card card = item.card;
        QCOMPARE(item.returnsSameDay(), returns[i]);
        QCOMPARE(card.due, returns[i] ? at + kAgainDelay : reference.due);
        card.due = reference.due;
        QCOMPARE(card, reference);
        QCOMPARE(store.find(QStringLiteral("学"))->card, item.card);
        // Due again ten minutes on: asked then, or at once when nothing
        // else is due and it is that close; counted as again.
        const StudyCounts c = store.counts(at, at - 3600);
        QCOMPARE(c.again, returns[i] ? 1 : 0);
        QCOMPARE(store.next(at, at - 3600).has_value(), returns[i]);
        QCOMPARE(store.next(at + kAgainDelay, at - 3600).has_value(), returns[i]);
    }
}

void TestStudyStore::reviewOrderAndLimits()
{
    const std::int64_t t0 = 1767254400;
    const std::int64_t day = 86400;
    StudyStore store(path());
    store.add(itemsOf({"甲", "乙", "丙", "丁", "戊", "己"}), 100);
    for (const char *t : {"甲", "乙", "丙"})
        store.grade(QString::fromUtf8(t), fsrs::Grade::Good, t0 - 4 * day); // due t0 - day
    const std::int64_t now = t0 + 60;
    store.grade(QStringLiteral("甲"), fsrs::Grade::Again, t0);
    StudyCounts c = store.counts(now, t0 - 3600);
    QCOMPARE(c.again, 1);
    QCOMPARE(c.dueReviews, 2);
    QCOMPARE(c.newNow(), 3);
    QCOMPARE(c.due(), 6);
    QCOMPARE(dueLine(c), QStringLiteral("6 items, 6 due now (1 again, 2 reviews, 3 new of 20 a day)"));
    // Due reviews first, then new items; the item failed at t0 after them.
    QStringList order;
    for (std::int64_t at = now; auto next = store.next(at, t0 - 3600); at += 30) {
        order.append(next->text);
        store.grade(next->text, fsrs::Grade::Good, at);
    }
    QCOMPARE(order, (QStringList{"乙", "丙", "丁", "戊", "己", "甲"}));

    // The limits: out of range refused, nothing saved; then kept in the file.
    QCOMPARE(errorOf([&] { store.saveSettings({kMaxNewPerDay + 1, 0}); }),
             QStringLiteral("new items a day must be from 0 to 1000, not 1001"));
    QVERIFY(errorOf([&] { store.saveSettings({5, -1}); }).startsWith(QStringLiteral("the review limit must be")));
    QCOMPARE(StudyStore(path()).settings().newPerDay, kNewPerDay);
    store.add(itemsOf({"庚", "辛", "壬"}), 100);
    store.saveSettings({4, 2});
    QCOMPARE(StudyStore(path()).settings().reviewLimit, 2);
    // Three new items were introduced today: one more of four.
    c = store.counts(t0 + 3600, t0 - 3600);
    QCOMPARE(c.newNow(), 1);
    // Weeks later: all six graded items due, two reviews allowed.
    const std::int64_t later = t0 + 40 * day;
    c = store.counts(later, later - 3600);
    QCOMPARE(c.dueReviews, 6);
    QCOMPARE(c.reviewsNow(), 2);
    QCOMPARE(c.newNow(), 3);
    QCOMPARE(dueLine(c), QStringLiteral("9 items, 5 due now (2 reviews of 2 a day, 3 new of 4 a day)"));
    // A failed review is asked again beyond the limit, not counted in it.
    store.grade(QStringLiteral("甲"), fsrs::Grade::Again, later);
    store.grade(QStringLiteral("乙"), fsrs::Grade::Good, later);
    c = store.counts(later + 60, later - 3600);
    QCOMPARE(c.reviewedToday, 2);
    QCOMPARE(c.reviewsNow(), 0);
    QCOMPARE(c.again, 1);
    QStringList rest;
    for (std::int64_t at = later + 60; auto next = store.next(at, later - 3600); at += 30) {
        rest.append(next->text);
        store.grade(next->text, fsrs::Grade::Good, at);
    }
    QCOMPARE(rest, (QStringList{"庚", "辛", "壬", "甲"}));
}

void TestStudyStore::undoSteps_data()
{
    QTest::addColumn<Step>("step");
    QTest::newRow("a grade") << Step::Grade;
    QTest::newRow("a grade that brings it back today") << Step::GradeAgain;
    QTest::newRow("a recall grade") << Step::GradeRecall;
    QTest::newRow("an add") << Step::Add;
    QTest::newRow("a remove of an item with reviews") << Step::Remove;
    QTest::newRow("an import in several transactions") << Step::Import;
}

void TestStudyStore::undoSteps()
{
    QFETCH(Step, step);
    const std::int64_t t0 = 1767254400;
    StudyStore store(path());
    // The sentence an item came from is restored with it.
    std::vector<StudyItem> first = itemsOf({"学", "中"});
    first[0].sentence = QStringLiteral("我们学中文。");
    store.add(first, 100);
    store.grade(QStringLiteral("学"), fsrs::Grade::Good, t0);
    store.grade(QStringLiteral("学"), fsrs::Grade::Again, t0 + 3 * 86400);
    const QStringList before = snapshot(path());
    QString described;
    switch (step) {
    case Step::Grade:
        store.grade(QStringLiteral("学"), fsrs::Grade::Good, t0 + 3 * 86400 + 600);
        described = QStringLiteral("the grade Good of 学");
        break;
    case Step::GradeAgain:
        store.grade(QStringLiteral("中"), fsrs::Grade::Again, t0);
        described = QStringLiteral("the grade Again of 中");
        break;
    case Step::GradeRecall:
        store.grade(QStringLiteral("学"), fsrs::Grade::Hard, t0 + 3 * 86400 + 600, ReviewMode::Recall);
        described = QStringLiteral("the recall grade Hard of 学");
        break;
    case Step::Add: {
        std::vector<StudyItem> added = itemsOf({"人", "学", "大"});
        added[0].sentence = QStringLiteral("有人吗？");
        store.add(added, 200);
        described = QStringLiteral("adding 人, 大");
        QCOMPARE(store.find(QStringLiteral("人"))->sentence, QStringLiteral("有人吗？"));
        QCOMPARE(store.find(QStringLiteral("学"))->sentence, QStringLiteral("我们学中文。")); // kept, not replaced
        break;
    }
    case Step::Remove:
        store.remove({"学", "猫"});
        described = QStringLiteral("removing 学");
        break;
    case Step::Import: {
        const StudyStore::StepGroup group(store, QStringLiteral("import"), QStringLiteral("words.txt"));
        addToStudy(store, numbered(QStringLiteral("w"), 25) + QStringList{"学"}, known, 200, 0, {}, 10);
        described = QStringLiteral("the import of words.txt (25 items)");
        break;
    }
    }
    QVERIFY(snapshot(path()) != before);
    // Taken back by another process, as `tavrel --study undo` does.
    const std::optional<UndoneStep> undone = StudyStore(path()).undo();
    QVERIFY(undone);
    QCOMPARE(undone->description(), described);
    QCOMPARE(snapshot(path()), before);
    QCOMPARE(integrity(path()), QStringLiteral("ok"));
    // Then the steps before it, one by one, back to an empty list; then
    // nothing more.
    QCOMPARE(store.undo(true)->description(), QStringLiteral("the grade Again of 学"));
    QCOMPARE(store.find(QStringLiteral("学"))->card.reps, 1);
    QCOMPARE(store.undo(true)->description(), QStringLiteral("the grade Good of 学"));
    QVERIFY(store.find(QStringLiteral("学"))->isNew());
    QCOMPARE(store.undo(true)->description(), QStringLiteral("adding 学, 中"));
    QVERIFY(store.items().empty());
    QVERIFY(!store.undo(true));
    QVERIFY(!store.undo());
    // A later change can be taken back as well.
    store.add(itemsOf({"猫"}), 300);
    QCOMPARE(store.undo()->texts, QStringList{"猫"});
}

void TestStudyStore::undoRefusedAfterAnOutsideChange()
{
    const std::int64_t t0 = 1767254400;
    StudyStore window(path());
    window.add(itemsOf({"学", "中"}), 100);
    window.grade(QStringLiteral("学"), fsrs::Grade::Good, t0);
    // Another process's step after it: this store's own undo is refused,
    // the last step's undo is not.
    StudyStore terminal(path());
    terminal.grade(QStringLiteral("中"), fsrs::Grade::Good, t0);
    QStringList before = snapshot(path());
    QVERIFY(errorOf([&] { window.undo(true); }).contains(QStringLiteral("the study list has changed since the grade Good of 学")));
    QCOMPARE(snapshot(path()), before);
    QCOMPARE(terminal.undo(true)->texts, QStringList{"中"});
    QCOMPARE(window.undo(true)->texts, QStringList{"学"});
    // A change by hand, outside Tavrel: no undo applies any more.
    window.grade(QStringLiteral("学"), fsrs::Grade::Hard, t0);
    runSql(path(), {"UPDATE items SET english = 'changed' WHERE text = '中'"});
    before = snapshot(path());
    for (bool own : {true, false}) {
        const QString message = errorOf([&] { window.undo(own); });
        QVERIFY2(message.startsWith(path()) && message.contains(QStringLiteral("nothing was undone")), qPrintable(message));
    }
    QCOMPARE(snapshot(path()), before);
}

void TestStudyStore::migratesAVersion1List()
{
    QDir().mkpath(QFileInfo(path()).absolutePath());
    runSql(path(), {"PRAGMA application_id = 1415673427",
                    "CREATE TABLE items (id INTEGER PRIMARY KEY, text TEXT NOT NULL UNIQUE, pinyin TEXT NOT NULL,"
                    " english TEXT NOT NULL, hsk INTEGER NOT NULL DEFAULT 0, added INTEGER NOT NULL, first_review INTEGER,"
                    " state INTEGER NOT NULL DEFAULT 0, due INTEGER, stability REAL, difficulty REAL,"
                    " scheduled_days INTEGER NOT NULL DEFAULT 0, reps INTEGER NOT NULL DEFAULT 0,"
                    " lapses INTEGER NOT NULL DEFAULT 0, last_review INTEGER)",
                    "CREATE INDEX items_due ON items (state, due)",
                    "CREATE INDEX items_first_review ON items (first_review)",
                    "INSERT INTO items VALUES (1, '学', 'xue2', 'to study', 1, 100, 1767254400, 1, 1767513600, 2.3065,"
                    " 2.11810397, 3, 1, 0, 1767254400)",
                    "INSERT INTO items (text, pinyin, english, added) VALUES ('中', 'zhong1', 'middle', 100)",
                    "PRAGMA user_version = 1"});
    const QStringList before = asMigrated(snapshot(path()), false);
    StudyStore store(path());
    QCOMPARE(textsOf(store.items()), (QStringList{"学", "中"}));
    QCOMPARE(snapshot(path()), before); // the items as they were
    QCOMPARE(store.settings().newPerDay, kNewPerDay);
    QVERIFY(!store.undo());
    const StudyItem graded = store.grade(QStringLiteral("学"), fsrs::Grade::Good, 1767513600);
    QCOMPARE(graded.card.reps, 2);
    QCOMPARE(store.undo()->texts, QStringList{"学"});
    QCOMPARE(snapshot(path()), before);
    QCOMPARE(userVersion(path()), StudyStore::schemaVersion());
}

void TestStudyStore::migratesAVersion2List()
{
    QDir().mkpath(QFileInfo(path()).absolutePath());
    makeVersion2List(path());
    const QStringList before = asMigrated(snapshot(path()), false);
    StudyStore store(path());
    QCOMPARE(textsOf(store.items()), (QStringList{"学", "中"}));
    QCOMPARE(snapshot(path()), before); // everything kept, the sentence empty
    QCOMPARE(store.find(QStringLiteral("学"))->card.reps, 1);
    QVERIFY(store.find(QStringLiteral("学"))->sentence.isEmpty());
    // The journal of version 2 still takes its steps back.
    QCOMPARE(store.undo()->description(), QStringLiteral("the grade Good of 学"));
    QVERIFY(store.find(QStringLiteral("学"))->isNew());
    std::vector<StudyItem> added = itemsOf({"人"});
    added[0].sentence = QStringLiteral("人山人海。");
    store.add(added, 200);
    QCOMPARE(StudyStore(path()).find(QStringLiteral("人"))->sentence, QStringLiteral("人山人海。"));
    QCOMPARE(integrity(path()), QStringLiteral("ok"));
}

// A list as version 3 wrote it (before the kinds of review): opened
// unchanged, its journal still taken back, and then reviewed in every kind.
void TestStudyStore::migratesAVersion3List()
{
    QDir().mkpath(QFileInfo(path()).absolutePath());
    QVERIFY(copyData(QStringLiteral("version3.sqlite"), path()));
    const QStringList before = asMigrated(snapshot(path()), true);
    StudyStore store(path());
    QCOMPARE(textsOf(store.items()), (QStringList{"学", "中"}));
    QCOMPARE(snapshot(path()), before);
    const StudySettings settings = store.settings();
    QCOMPARE(settings.newPerDay, 15);
    QCOMPARE(settings.modes, kRecognitionOnly);
    const StudyItem learned = *store.find(QStringLiteral("学"));
    QCOMPARE(learned.sentence, QStringLiteral("学而时习之。"));
    QCOMPARE(learned.card.reps, 1);
    QVERIFY(store.find(QStringLiteral("学"), ReviewMode::Recall)->isNew());
    QCOMPARE(store.history(QStringLiteral("学")).size(), size_t(1));
    QCOMPARE(store.history(QStringLiteral("学"))[0].mode, ReviewMode::Recognition);
    QCOMPARE(userVersion(path()), StudyStore::schemaVersion());
    // Its journal's grade (a review row without a kind) is taken back.
    QCOMPARE(store.undo()->description(), QStringLiteral("the grade Good of 学"));
    QVERIFY(store.find(QStringLiteral("学"))->isNew());
    store.grade(QStringLiteral("学"), fsrs::Grade::Good, 1767254400);
    store.grade(QStringLiteral("学"), fsrs::Grade::Good, 1767254400 + 86400, ReviewMode::Listening);
    QCOMPARE(store.undo()->description(), QStringLiteral("the listening grade Good of 学"));
    QCOMPARE(store.undo()->description(), QStringLiteral("the grade Good of 学"));
    QCOMPARE(integrity(path()), QStringLiteral("ok"));
}

// Each kind of review has its own schedule; the queue mixes the kinds the
// list reviews; their journal steps are taken back like recognition's.
void TestStudyStore::kindsOfReview()
{
    const std::int64_t t0 = 1767254400; // 2026-01-01T08:00:00Z
    const std::int64_t day = 86400;
    StudyStore store(path());
    store.add(itemsOf({"学", "中", "人"}), 100);
    store.saveSettings({20, 0, kAllModes});
    QCOMPARE(StudyStore(path()).settings().modes, kAllModes);
    QVERIFY(errorOf([&] { store.saveSettings({20, 0, 0}); }).contains(QStringLiteral("at least one kind of review")));

    // New: recognition first; an item's other kinds from the next day on.
    const std::int64_t today = t0 - 3600;
    auto next = store.next(t0, today);
    QVERIFY(next);
    QCOMPARE(next->text, QStringLiteral("学"));
    QCOMPARE(next->mode, ReviewMode::Recognition);
    const StudyItem seen = store.grade(QStringLiteral("学"), fsrs::Grade::Good, t0);
    next = store.next(t0 + 60, today);
    QCOMPARE(next->text, QStringLiteral("中"));
    QCOMPARE(next->mode, ReviewMode::Recognition);
    QCOMPARE(store.counts(t0 + 60, today).newItems, 2);

    // The next day, 学 is new in recall and listening; a recall grade
    // leaves recognition's schedule as it was.
    const std::int64_t t1 = t0 + day, today1 = today + day;
    StudyCounts c = store.counts(t1, today1);
    QCOMPARE(c.newItems, 4); // 中 and 人 in recognition, 学 in recall and listening
    next = store.next(t1, today1);
    QCOMPARE(next->text, QStringLiteral("学"));
    QCOMPARE(next->mode, ReviewMode::Recall);
    QVERIFY(next->isNew());
    QCOMPARE(next->pinyin, QStringLiteral("pin1"));
    const QStringList beforeRecall = snapshot(path());
    const StudyItem failed = store.grade(QStringLiteral("学"), fsrs::Grade::Again, t1, ReviewMode::Recall);
    QCOMPARE(failed.mode, ReviewMode::Recall);
    QCOMPARE(failed.card.reps, 1);
    QVERIFY(failed.returnsSameDay());
    QCOMPARE(store.find(QStringLiteral("学"))->card, seen.card);
    QCOMPARE(store.find(QStringLiteral("学"), ReviewMode::Recall)->card, failed.card);
    QVERIFY(store.find(QStringLiteral("学"), ReviewMode::Listening)->isNew());
    const std::vector<ReviewRecord> history = store.history(QStringLiteral("学"));
    QCOMPARE(history.size(), size_t(2));
    QCOMPARE(history[1].mode, ReviewMode::Recall);
    QCOMPARE(history[1].kind, 0);
    c = store.counts(t1 + 60, today1);
    QCOMPARE(c.introducedToday, 1);
    QCOMPARE(c.again, 1);
    // Taken back: the recall schedule is gone, recognition's untouched.
    const std::optional<UndoneStep> undone = StudyStore(path()).undo();
    QCOMPARE(undone->mode, ReviewMode::Recall);
    QCOMPARE(undone->description(), QStringLiteral("the recall grade Again of 学"));
    QCOMPARE(snapshot(path()), beforeRecall);
    QVERIFY(store.find(QStringLiteral("学"), ReviewMode::Recall)->isNew());

    // Due ones of every kind come by due time: 学 failed in recall before
    // 中 failed in recognition.
    store.grade(QStringLiteral("学"), fsrs::Grade::Again, t1, ReviewMode::Recall);
    store.grade(QStringLiteral("中"), fsrs::Grade::Again, t1 + 60);
    QCOMPARE(store.counts(t1 + 700, today1).again, 2);
    next = store.next(t1 + 700, today1);
    QCOMPARE(next->text, QStringLiteral("学"));
    QCOMPARE(next->mode, ReviewMode::Recall);
    // A list of recognition alone asks none of the others, nor counts them.
    store.saveSettings({20, 0, kRecognitionOnly});
    QCOMPARE(store.counts(t1 + 700, today1).again, 1);
    QCOMPARE(store.next(t1 + 700, today1)->text, QStringLiteral("中"));
    // Listening and recall alone: new ones at once, in the order added.
    store.saveSettings({20, 0, modeBit(ReviewMode::Listening) | modeBit(ReviewMode::Recall)});
    store.grade(QStringLiteral("学"), fsrs::Grade::Good, t1 + 700, ReviewMode::Recall);
    next = store.next(t1 + 720, today1);
    QCOMPARE(next->text, QStringLiteral("学"));
    QCOMPARE(next->mode, ReviewMode::Listening);
    // The new ones of a day count every kind together.
    store.saveSettings({2, 0, modeBit(ReviewMode::Listening) | modeBit(ReviewMode::Recall)});
    c = store.counts(t1 + 720, today1);
    QCOMPARE(c.introducedToday, 2); // 中 in recognition, 学 in recall
    QCOMPARE(c.newNow(), 0);
    QVERIFY(!store.next(t1 + 720, today1));

    // Removing an item takes its schedules of every kind; undone, all back.
    const QStringList beforeRemove = snapshot(path());
    store.remove({"学"});
    QVERIFY(!store.find(QStringLiteral("学"), ReviewMode::Recall));
    QCOMPARE(store.undo()->description(), QStringLiteral("removing 学"));
    QCOMPARE(snapshot(path()), beforeRemove);
    QCOMPARE(integrity(path()), QStringLiteral("ok"));

    // The export for Anki carries recognition's reviews only.
    QCOMPARE(store.ankiSource().reviews.size(), size_t(2));
}

void TestStudyStore::nothingCreatedByReading()
{
    StudyStore store(path());
    QVERIFY(store.items().empty());
    QCOMPARE(store.counts(0, 0).items, 0);
    QVERIFY(!store.find(QStringLiteral("学")));
    QVERIFY(!store.next(0, 0));
    QCOMPARE(store.remove({"学"}), std::vector<bool>{false});
    QVERIFY(!QFileInfo::exists(path()));
    QVERIFY(!QFileInfo::exists(QFileInfo(path()).absolutePath()));
}

void TestStudyStore::refusedFiles_data()
{
    QTest::addColumn<Bad>("bad");
    QTest::addColumn<QString>("message");
    QTest::newRow("a text file") << Bad::Text << "is not a Tavrel study list (it is not an SQLite database)";
    QTest::newRow("a cut-off SQLite header") << Bad::Short << "is not a Tavrel study list (it is not an SQLite database)";
    QTest::newRow("another program's database") << Bad::OtherProgram << "an SQLite database of another program";
    QTest::newRow("another program's database with its log") << Bad::OtherProgramWithLog
                                                              << "an SQLite database of another program";
    QTest::newRow("another program's database with our id") << Bad::OtherProgramWithOurId
                                                            << "an SQLite database of another program";
    QTest::newRow("our id and version, tables of its own") << Bad::TablesOfItsOwn
                                                           << "its tables are not those of a study list of version 1";
    QTest::newRow("a newer Tavrel's list") << Bad::Newer << "was written by a newer Tavrel";
    QTest::newRow("a version below 0") << Bad::NegativeVersion << "is damaged (its version number is -3)";
    QTest::newRow("a damaged page") << Bad::DamagedPage << "is damaged";
    QTest::newRow("cut short") << Bad::CutShort << "is damaged";
    QTest::newRow("damaged, not yet in WAL") << Bad::DamagedBeforeWal << "is damaged";
    QTest::newRow("a read version of 0, not in WAL") << Bad::BadReadVersion << "is damaged";
    QTest::newRow("a folder") << Bad::Folder << "is not a Tavrel study list (it is a folder)";
}

void TestStudyStore::refusedFiles()
{
    QFETCH(Bad, bad);
    QFETCH(QString, message);
    QDir().mkpath(QFileInfo(path()).absolutePath());
    auto ourList = [this] {
        StudyStore store(path());
        store.add(itemsOf(numbered(QStringLiteral("word"), 2000)), 100);
    };
    auto patch = [this](qint64 at, const QByteArray &bytes, qint64 size = -1) {
        QFile f(path());
        QVERIFY(f.open(QIODevice::ReadWrite));
        QVERIFY(f.seek(at));
        QCOMPARE(f.write(bytes), bytes.size());
        if (size >= 0)
            QVERIFY(f.resize(size));
    };
    switch (bad) {
    case Bad::Text:
        patch(0, "学\txue2\tto study\n中\tzhong1\tmiddle\n");
        break;
    case Bad::Short:
        patch(0, QByteArray("SQLite format 3\0", 16));
        break;
    case Bad::OtherProgram:
        runSql(path(), {"CREATE TABLE notes (id INTEGER PRIMARY KEY, body TEXT)", "INSERT INTO notes (body) VALUES ('x')"});
        break;
    case Bad::OtherProgramWithLog: {
        // Copied while its program had changes in the log only: opening it
        // with SQLite would fold the log into it.
        const QString elsewhere = m_dir->filePath(QStringLiteral("other.db"));
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("other"));
        db.setDatabaseName(elsewhere);
        QVERIFY(db.open());
        for (const char *s : {"PRAGMA journal_mode = WAL", "PRAGMA wal_autocheckpoint = 0", "CREATE TABLE t (x)",
                              "INSERT INTO t VALUES (1)"})
            QVERIFY(QSqlQuery(db).exec(QString::fromLatin1(s)));
        QVERIFY(QFile::copy(elsewhere, path()));
        QVERIFY(QFile::copy(elsewhere + QStringLiteral("-wal"), path() + QStringLiteral("-wal")));
        db.close();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("other"));
        QFile::remove(elsewhere);
        break;
    }
    case Bad::OtherProgramWithOurId:
        runSql(path(), {"PRAGMA application_id = 1415673427", "CREATE TABLE notes (id INTEGER PRIMARY KEY, body TEXT)"});
        break;
    case Bad::TablesOfItsOwn:
        runSql(path(), {"PRAGMA application_id = 1415673427", "PRAGMA user_version = 1",
                        "CREATE TABLE items (id INTEGER PRIMARY KEY, text TEXT)", "CREATE TABLE notes (body TEXT)"});
        break;
    case Bad::Newer:
        ourList();
        runSql(path(), {"PRAGMA user_version = 99"});
        break;
    case Bad::NegativeVersion:
        ourList();
        runSql(path(), {"PRAGMA user_version = -3"});
        break;
    case Bad::DamagedPage:
        ourList();
        patch(4096 * 3, QByteArray(200, '\xA5'));
        break;
    case Bad::CutShort:
        ourList();
        patch(0, {}, QFileInfo(path()).size() / 2);
        break;
    case Bad::DamagedBeforeWal:
        QVERIFY(copyData(QStringLiteral("rollback-journal-damaged.sqlite"), path()));
        break;
    case Bad::BadReadVersion:
        QVERIFY(copyData(QStringLiteral("bad-read-version.sqlite"), path()));
        break;
    case Bad::Folder:
        QVERIFY(QDir().mkpath(path()));
        break;
    }
    const QMap<QString, QByteArray> before = filesUnder(m_dir->path());

    StudyStore store(path());
    const QString added = errorOf([&] { store.add(itemsOf({"学"}), 100); });
    QVERIFY2(added.startsWith(path()) && added.contains(message), qPrintable(added));
    // Refused for good: nothing later reads or writes through it.
    QCOMPARE(errorOf([&] { store.items(); }), added);
    QCOMPARE(errorOf([&] { store.remove({"word1"}); }), added);
    QCOMPARE(filesUnder(m_dir->path()), before);
    // A fresh look refuses it too, for reading as well (a damaged page may
    // lie where a read does not go).
    if (bad != Bad::DamagedPage)
        QVERIFY(errorOf([&] { StudyStore(path()).items(); }).contains(message));
    QCOMPARE(filesUnder(m_dir->path()), before);
}

void TestStudyStore::emptyFileIsTaken()
{
    // A file another process has just created and not yet written.
    QDir().mkpath(QFileInfo(path()).absolutePath());
    QFile f(path());
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.close();
    StudyStore store(path());
    QVERIFY(store.items().empty());
    QCOMPARE(store.add(itemsOf({"学"}), 100), std::vector<bool>{true});
    QCOMPARE(textsOf(StudyStore(path()).items()), QStringList{"学"});
}

void TestStudyStore::twoProcessesAdding()
{
    // Both start on a list that does not exist yet, each adding its items in
    // transactions of their own: 300 each, then 30 each on five more fresh
    // lists, as the two openings racing (one creating the tables while the
    // other switches the file to WAL) is where a process was once turned
    // away.
    int round = 0;
    for (const int count : {300, 30, 30, 30, 30, 30}) {
        const QString file = m_dir->filePath(QStringLiteral("round%1/study.sqlite").arg(round++));
        const QString n = QString::number(count);
        QProcess a, b;
        a.start(QStringLiteral(STUDY_HELPER), {"add", file, "a", n});
        b.start(QStringLiteral(STUDY_HELPER), {"add", file, "b", n});
        for (QProcess *p : {&a, &b}) {
            QVERIFY(p->waitForFinished(120000));
            QVERIFY2(p->exitStatus() == QProcess::NormalExit && p->exitCode() == 0,
                     p->readAllStandardError().constData());
        }
        QStringList texts = textsOf(StudyStore(file).items());
        texts.sort();
        QStringList expected = numbered(QStringLiteral("a"), count) + numbered(QStringLiteral("b"), count);
        expected.sort();
        QCOMPARE(texts, expected);
        QCOMPARE(integrity(file), QStringLiteral("ok"));
    }
}

void TestStudyStore::killedDuringImport()
{
    QProcess p;
    p.start(QStringLiteral(STUDY_HELPER), {"import", path(), "1000000"});
    QVERIFY(p.waitForStarted());
    int reported = 0;
    while (reported < 500 && p.waitForReadyRead(30000))
        while (p.canReadLine())
            reported = QString::fromLatin1(p.readLine()).section(u' ', 1).toInt();
    QVERIFY(reported >= 500);
    ::kill(pid_t(p.processId()), SIGKILL);
    QVERIFY(p.waitForFinished());
    QCOMPARE(p.exitStatus(), QProcess::CrashExit);
    // What it said before it died is committed, whatever it was doing then.
    for (const QByteArray &line : p.readAllStandardOutput().split('\n'))
        if (line.startsWith("committed "))
            reported = line.mid(10).toInt();

    QCOMPARE(integrity(path()), QStringLiteral("ok"));
    StudyStore store(path());
    const QStringList texts = textsOf(store.items());
    QVERIFY2(texts.size() >= reported && texts.size() < 1000000, qPrintable(QString::number(texts.size())));
    // Whole transactions only, in order: the first N items, nothing else.
    QCOMPARE(texts.size() % 10, 0);
    QCOMPARE(texts, numbered(QStringLiteral("item"), int(texts.size())));
    QCOMPARE(store.add(itemsOf({"学"}), 100), std::vector<bool>{true});
}

void TestStudyStore::lockedPastTheTimeout()
{
    StudyStore store(path());
    store.add(itemsOf({"学"}), 100);
    QSqlDatabase other = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("holder"));
    other.setDatabaseName(path());
    QVERIFY(other.open());
    QVERIFY(QSqlQuery(other).exec(QStringLiteral("BEGIN IMMEDIATE")));
    setStudyBusyTimeout(200);
    StudyStore waiting(path());
    const QString message = errorOf([&] { waiting.add(itemsOf({"中"}), 100); });
    QVERIFY2(message.startsWith(path()) && message.contains("in use by another program") &&
                 message.contains("nothing was changed"),
             qPrintable(message));
    // Reading goes on meanwhile; once the other lets go, the change goes in.
    QCOMPARE(textsOf(waiting.items()), QStringList{"学"});
    QVERIFY(QSqlQuery(other).exec(QStringLiteral("ROLLBACK")));
    QCOMPARE(waiting.add(itemsOf({"中"}), 100), std::vector<bool>{true});
    other.close();
    other = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("holder"));
    QCOMPARE(textsOf(store.items()), (QStringList{"学", "中"}));
}

void TestStudyStore::placeList(Held held)
{
    const QString folder = QFileInfo(path()).absolutePath();
    switch (held) {
    case Held::Closed:
        StudyStore(path()).add(itemsOf({"学", "中"}), 100);
        break;
    case Held::InLogOnly: // its program killed, its index gone
        for (const QString &name : {QStringLiteral("study.sqlite"), QStringLiteral("study.sqlite-wal")})
            QVERIFY(copyData(QStringLiteral("readonly-folder-wal/") + name, QDir(folder).filePath(name)));
        break;
    case Held::Version2: // read from a copy brought up to date
        makeVersion2List(path());
        break;
    case Held::InLogWithIndex: {
        // Copied while its program had 中 in the log only.
        const QString elsewhere = m_dir->filePath(QStringLiteral("elsewhere/study.sqlite"));
        StudyStore(elsewhere).add(itemsOf({"学"}), 100);
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("writer"));
        db.setDatabaseName(elsewhere);
        QVERIFY(db.open());
        for (const char *s : {"PRAGMA wal_autocheckpoint = 0",
                              "INSERT INTO items (text, pinyin, english, added) VALUES ('中', 'pin1', 'x', 100)"})
            QVERIFY(QSqlQuery(db).exec(QString::fromUtf8(s)));
        for (const QString &log : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm")})
            QVERIFY(QFile::copy(elsewhere + log, path() + log));
        db.close();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("writer"));
        break;
    }
    }
}

// The lists a folder may hold, with the texts read from each. (On a full
// disk a list with its index is opened as usual, and its log may be folded
// into it on closing: no byte-for-byte comparison there.)
static void addListRows(bool withIndex)
{
    QTest::addColumn<Held>("held");
    QTest::addColumn<QStringList>("texts");
    QTest::newRow("all in the file") << Held::Closed << QStringList{"学", "中"};
    QTest::newRow("changes in the log only") << Held::InLogOnly << QStringList{"学", "学习", "学生"};
    QTest::newRow("an older list (version 2)") << Held::Version2 << QStringList{"学", "中"};
    if (withIndex)
        QTest::newRow("changes in the log, with its index") << Held::InLogWithIndex << QStringList{"学", "中"};
}

void TestStudyStore::readOnlyFolder_data()
{
    addListRows(true);
}

void TestStudyStore::readOnlyFolder()
{
    QFETCH(Held, held);
    QFETCH(QStringList, texts);
    const QString folder = QFileInfo(path()).absolutePath();
    QVERIFY(QDir().mkpath(folder));
    SmallDisk disk(folder, "size=1m");
    if (::geteuid() == 0 && !disk.mounted())
        QSKIP("running as root without the right to mount: no folder can be made read-only here");
    placeList(held);
    QVERIFY(QDir().mkpath(folder + QStringLiteral("/empty")));
    if (disk.mounted())
        QVERIFY(disk.makeReadOnly());
    else
        for (const QString &d : {folder, folder + QStringLiteral("/empty")})
            QVERIFY(QFile::setPermissions(d, QFile::ReadOwner | QFile::ExeOwner));
    const QMap<QString, QByteArray> before = filesUnder(folder);

    // The list there is still read, to its latest change; a change says why
    // it cannot be made.
    StudyStore store(path());
    QCOMPARE(textsOf(store.items()), texts);
    QCOMPARE(store.counts(0, 0).items, int(texts.size()));
    const QString message = errorOf([&] { store.add(itemsOf({"人"}), 100); });
    QVERIFY2(message.startsWith(path()) && message.contains("its folder cannot be written; nothing was changed"),
             qPrintable(message));
    QCOMPARE(textsOf(StudyStore(path()).items()), texts);
    // A list that does not exist yet cannot be created there.
    const QString nested = folder + QStringLiteral("/empty/tavrel/study.sqlite");
    const QString created = errorOf([&] { StudyStore(nested).add(itemsOf({"人"}), 100); });
    QVERIFY2(created.startsWith(nested) && created.contains("cannot create its folder"), qPrintable(created));
    QCOMPARE(filesUnder(folder), before);
    if (!disk.mounted())
        for (const QString &d : {folder, folder + QStringLiteral("/empty")})
            QFile::setPermissions(d, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

void TestStudyStore::noRoomLeft_data()
{
    addListRows(false);
}

void TestStudyStore::noRoomLeft()
{
    // Not a byte free: SQLite cannot even make the log's index for a read.
    QFETCH(Held, held);
    QFETCH(QStringList, texts);
    const QString folder = QFileInfo(path()).absolutePath();
    QVERIFY(QDir().mkpath(folder));
    SmallDisk disk(folder, "size=1m");
    if (!disk.mounted())
        QSKIP("no small disk can be mounted here");
    placeList(held);
    QVERIFY(disk.fill(QStringLiteral("filler")));
    const QMap<QString, QByteArray> before = filesUnder(folder);

    StudyStore store(path());
    QCOMPARE(textsOf(store.items()), texts);
    QVERIFY(store.find(texts.last()).has_value());
    const QString message = errorOf([&] { store.add(itemsOf({"人"}), 100); });
    QVERIFY2(message.startsWith(path()) && message.contains("the disk is full; nothing was changed"),
             qPrintable(message));
    QCOMPARE(errorOf([&] { StudyStore(path()).remove({"学"}); }), message);
    // Nothing is left beside it.
    QCOMPARE(filesUnder(folder), before);
    // With room again, the change goes in.
    QVERIFY(QFile::remove(QDir(folder).filePath(QStringLiteral("filler"))));
    QCOMPARE(store.add(itemsOf({"人"}), 100), std::vector<bool>{true});
    QCOMPARE(textsOf(store.items()), texts + QStringList{"人"});
}

void TestStudyStore::fullDisk()
{
    const QString folder = QFileInfo(path()).absolutePath();
    QVERIFY(QDir().mkpath(folder));
    SmallDisk disk(folder, "size=256k");
    StudyStore store(path());
    store.add(itemsOf({"学"}), 100);
    std::optional<FileSizeLimit> limit;
    if (!disk.mounted())
        QVERIFY(limit.emplace(256 * 1024).set());
    int committed = 1;
    const QString message = errorOf([&] {
        addToStudy(store, numbered(QStringLiteral("word"), 100000), known, 100, 0,
                   [&](const QStringList &done) { committed += int(done.size()); });
    });
    QVERIFY2(message.startsWith(path()) && message.contains("nothing was changed"), qPrintable(message));
    QVERIFY(committed > 1);
    if (disk.mounted())
        QVERIFY2(message.contains("the disk is full"), qPrintable(message));
    // Everything that was said to be done is there, and nothing else.
    QCOMPARE(store.counts(0, 0).items, committed);
    QCOMPARE(int(StudyStore(path()).items().size()), committed);
    QCOMPARE(integrity(path()), QStringLiteral("ok"));
}

QTEST_GUILESS_MAIN(TestStudyStore)
#include "test_studystore.moc"
