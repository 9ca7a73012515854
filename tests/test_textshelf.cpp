// The reader's shelf of texts in the study list's file: its entries, the
// same text added twice, taking one off and back, a list of the version
// before the shelf, and a list that cannot be written.
#include "errors.h"
#include "fixtures.h"
#include "studyitem.h"
#include "studystore.h"
#include "textshelf.h"

#include <QtTest>
#include <unistd.h>

namespace {

int userVersion(const QString &path)
{
    return sqlValue(path, QStringLiteral("PRAGMA user_version")).toInt();
}

// A study list of version 3, the last before the shelf, holding 学.
// A list as version 3 wrote it (学 graded, 中 new), kept in tests/data/study/.
void makeVersion3List(const QString &path)
{
    QFile::remove(path);
    QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
    QVERIFY(QFile::copy(QStringLiteral(TAVREL_SOURCE_DIR "/tests/data/study/version3.sqlite"), path));
    QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner));
}

QStringList titlesOf(const std::vector<ShelfEntry> &entries)
{
    QStringList titles;
    for (const ShelfEntry &e : entries)
        titles.append(e.title);
    return titles;
}

} // namespace

class TestTextShelf : public QObject {
    Q_OBJECT
private slots:
    void init();
    void titles_data();
    void titles();
    void entries();
    void removeAndRestore();
    void migratesAVersion3List();
    void readOnlyFolder_data();
    void readOnlyFolder();
    void refusedList();

private:
    QString path() const { return m_dir->filePath(QStringLiteral("tavrel/study.sqlite")); }
    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestTextShelf::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

void TestTextShelf::titles_data()
{
    QTest::addColumn<QString>("body");
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("title");
    QTest::newRow("a file: its name") << "第一章\n我去银行" << "/home/me/texts/故事.txt" << "故事.txt";
    QTest::newRow("pasted: the first line with more than blanks")
        << " \n\n  春晓 \t 孟浩然\n春眠不觉晓" << "" << "春晓 孟浩然";
    const QString long50 = QString::fromUtf8("我去银行").repeated(12) + QStringLiteral("ab");
    QTest::newRow("a long line cut") << long50 << "" << long50.left(39) + QChar(0x2026);
    // 𠀀 (U+20000) is two UTF-16 units: never cut in half.
    const QString wide = QStringLiteral("我").repeated(38) + QString::fromUtf8("𠀀𠀀𠀀");
    QTest::newRow("a character beyond the BMP at the cut") << wide << "" << QStringLiteral("我").repeated(38) + QChar(0x2026);
    QTest::newRow("nothing but blanks") << " \n\t\n" << "" << "Untitled";
}

void TestTextShelf::titles()
{
    QFETCH(QString, body);
    QFETCH(QString, source);
    QFETCH(QString, title);
    QCOMPARE(TextShelf::titleOf(body, source), title);
}

void TestTextShelf::entries()
{
    StudyStore store(path());
    TextShelf shelf(store);
    QVERIFY(shelf.list().empty());
    QVERIFY(!QFileInfo::exists(path())); // a look creates nothing

    const QString poem = QString::fromUtf8("春晓\n春眠不觉晓，处处闻啼鸟。");
    const QString story = QString::fromUtf8("我去银行。\n").repeated(100);
    bool added = false;
    const std::int64_t a = shelf.add(poem, QString(), 1000, &added);
    QVERIFY(added && a > 0);
    const std::int64_t b = shelf.add(story, QStringLiteral("/texts/story.txt"), 1001, &added);
    QVERIFY(added && b != a);
    QCOMPARE(shelf.add(QString(), QString(), 1002), 0); // nothing to keep

    std::vector<ShelfEntry> list = shelf.list();
    QCOMPARE(titlesOf(list), (QStringList{"story.txt", "春晓"}));
    QCOMPARE(list[0].source, QStringLiteral("/texts/story.txt"));
    QCOMPARE(list[0].length, 600);
    QCOMPARE(list[1].source, QString());
    QCOMPARE(list[1].lastRead, 1000);
    QCOMPARE(list[1].length, 15);

    // The place read and when: the poem comes first again.
    QVERIFY(shelf.setPlace(a, 5, 1010));
    list = shelf.list();
    QCOMPARE(titlesOf(list), (QStringList{"春晓", "story.txt"}));
    QCOMPARE(list[0].position, 5);
    const std::optional<ShelfText> opened = shelf.open(a);
    QVERIFY(opened);
    QCOMPARE(opened->body, poem);
    QCOMPARE(opened->position, 5);
    QCOMPARE(opened->added, 1000);
    QVERIFY(!shelf.open(a + b + 1));

    // The same text again, from a file now: the same entry, its place
    // kept, its source the file; pasted again, the file stays its source.
    QCOMPARE(shelf.add(poem, QStringLiteral("/texts/poem.txt"), 1020, &added), a);
    QVERIFY(!added);
    QCOMPARE(shelf.open(a)->position, 5);
    QCOMPARE(shelf.add(poem, QString(), 1030, &added), a);
    QCOMPARE(shelf.open(a)->source, QStringLiteral("/texts/poem.txt"));
    QCOMPARE(shelf.open(a)->title, QStringLiteral("春晓"));
    QCOMPARE(shelf.list().size(), size_t(2));

    // Edited in the reader: the new body is that text now, found as such.
    const QString edited = poem + QString::fromUtf8("\n夜来风雨声");
    QVERIFY(shelf.setBody(a, edited, 7, 1040));
    QCOMPARE(shelf.open(a)->body, edited);
    QCOMPARE(shelf.list()[0].length, 21);
    QCOMPARE(shelf.add(edited, QString(), 1050), a);
    const std::int64_t again = shelf.add(poem, QString(), 1060, &added); // the old body is a text of its own now
    QVERIFY(added && again != a && again != b);
    // Typed: named by its first line as it grows; a file keeps its name.
    const std::int64_t typed = shelf.add(QStringLiteral("我"), QString(), 1070);
    QVERIFY(shelf.setBody(typed, QString::fromUtf8("我去银行\n学习"), 0, 1080));
    QCOMPARE(shelf.open(typed)->title, QStringLiteral("我去银行"));
    QVERIFY(shelf.setBody(b, QString::fromUtf8("新的故事"), 0, 1090));
    QCOMPARE(shelf.open(b)->title, QStringLiteral("story.txt"));

    // Another process sees it all.
    StudyStore other(path());
    QCOMPARE(titlesOf(TextShelf(other).list()), (QStringList{"story.txt", "我去银行", "春晓", "春晓"}));
    QCOMPARE(userVersion(path()), StudyStore::schemaVersion());
}

void TestTextShelf::removeAndRestore()
{
    StudyStore store(path());
    TextShelf shelf(store);
    const std::int64_t a = shelf.add(QStringLiteral("一"), QString(), 100);
    const std::int64_t b = shelf.add(QStringLiteral("二"), QStringLiteral("/t/2.txt"), 200);
    QVERIFY(shelf.setPlace(b, 1, 300));
    std::optional<ShelfText> removed = shelf.remove(b);
    QVERIFY(removed);
    QCOMPARE(removed->body, QStringLiteral("二"));
    QCOMPARE(titlesOf(shelf.list()), QStringList{"一"});
    QVERIFY(!shelf.remove(b));
    QVERIFY(!shelf.setPlace(b, 0, 400)); // no longer there
    QVERIFY(!shelf.setBody(b, QStringLiteral("x"), 0, 400));

    // Back as it was: its id, place, source and time of reading.
    QCOMPARE(shelf.restore(*removed), b);
    const std::vector<ShelfEntry> list = shelf.list();
    QCOMPARE(titlesOf(list), (QStringList{"2.txt", "一"}));
    QCOMPARE(list[0].id, b);
    QCOMPARE(list[0].position, 1);
    QCOMPARE(list[0].lastRead, 300);
    QCOMPARE(shelf.open(b)->added, 200);

    // Its id taken meanwhile (another text added with it): a new one.
    removed = shelf.remove(b);
    QVERIFY(shelf.remove(a));
    const std::int64_t c = shelf.add(QStringLiteral("三"), QString(), 500);
    const std::int64_t back = shelf.restore(*removed);
    QCOMPARE(shelf.open(back)->body, QStringLiteral("二"));
    QCOMPARE(shelf.open(c)->body, QStringLiteral("三"));
    QCOMPARE(shelf.list().size(), size_t(2));
}

void TestTextShelf::migratesAVersion3List()
{
    makeVersion3List(path());
    QCOMPARE(userVersion(path()), 3);
    StudyStore store(path());
    TextShelf shelf(store);
    QVERIFY(shelf.list().empty());
    QCOMPARE(store.items().size(), size_t(2));
    QVERIFY(shelf.add(QStringLiteral("我去银行"), QString(), 100) > 0);
    QCOMPARE(userVersion(path()), StudyStore::schemaVersion());
    QCOMPARE(store.find(QStringLiteral("学"))->english, QStringLiteral("to study"));
    StudyStore other(path());
    QCOMPARE(titlesOf(TextShelf(other).list()), QStringList{"我去银行"});
}

void TestTextShelf::readOnlyFolder_data()
{
    QTest::addColumn<bool>("older");
    QTest::newRow("a list with a text") << false;
    QTest::newRow("a list of version 3, read from a copy brought up to date") << true;
}

void TestTextShelf::readOnlyFolder()
{
    QFETCH(bool, older);
    const QString folder = QFileInfo(path()).absolutePath();
    QVERIFY(QDir().mkpath(folder));
    SmallDisk disk(folder, "size=1m");
    if (::geteuid() == 0 && !disk.mounted())
        QSKIP("running as root without the right to mount: no folder can be made read-only here");
    std::int64_t id = 0;
    if (older) {
        makeVersion3List(path());
    } else {
        StudyStore store(path());
        id = TextShelf(store).add(QStringLiteral("我去银行"), QString(), 100);
        QVERIFY(TextShelf(store).setPlace(id, 2, 200));
    }
    if (disk.mounted())
        QVERIFY(disk.makeReadOnly());
    else
        QVERIFY(QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner));
    const QMap<QString, QByteArray> before = filesUnder(folder);

    // The shelf is still read; a change says why it cannot be made.
    StudyStore store(path());
    TextShelf shelf(store);
    const std::vector<ShelfEntry> list = shelf.list();
    QCOMPARE(list.size(), size_t(older ? 0 : 1));
    if (!older) {
        QCOMPARE(shelf.open(id)->body, QStringLiteral("我去银行"));
        QCOMPARE(shelf.open(id)->position, 2);
    }
    for (const auto &change : std::vector<std::function<void()>>{
             [&] { shelf.add(QStringLiteral("新"), QString(), 300); },
             [&] { shelf.setPlace(id, 3, 300); },
             [&] { shelf.remove(id); }}) {
        const QString message = errorOf(change);
        QVERIFY2(message.startsWith(path()) && message.contains("its folder cannot be written; nothing was changed"),
                 qPrintable(message));
    }
    QCOMPARE(store.items().size(), size_t(older ? 2 : 0));
    QCOMPARE(filesUnder(folder), before);
    if (!disk.mounted())
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

// A file that is not a study list is refused and left as it is, the shelf
// as the rest.
void TestTextShelf::refusedList()
{
    QVERIFY(QDir().mkpath(QFileInfo(path()).absolutePath()));
    QFile f(path());
    QVERIFY(f.open(QIODevice::WriteOnly) && f.write("not a database at all, just some text\n") > 0);
    f.close();
    StudyStore store(path());
    TextShelf shelf(store);
    for (const auto &call : std::vector<std::function<void()>>{[&] { shelf.list(); },
                                                               [&] { shelf.add(QStringLiteral("我"), QString(), 1); }}) {
        const QString message = errorOf(call);
        QVERIFY2(message.startsWith(path()) && message.contains("is not a Tavrel study list"), qPrintable(message));
    }
    QCOMPARE(QFileInfo(path()).size(), qint64(38));
}

QTEST_GUILESS_MAIN(TestTextShelf)
#include "test_textshelf.moc"
