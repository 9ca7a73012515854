// Where the data is looked for and where written files go: the working
// folder's table/ first, the other folders only when it is missing, and the
// user's data folder when the data's folder is not to be written.
#include "paths.h"

#include <QtTest>

class TestPaths : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void workingFolderFirst();
    void otherFolders_data();
    void otherFolders();
    void noData();
    void namedFolder_data();
    void namedFolder();

private:
    // A data root holding a table/ folder, with the database or without it.
    QString makeRoot(const QString &name, bool withDatabase);
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_previous;
};

void TestPaths::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    m_previous = QDir::currentPath();
    QDir(m_dir->path()).mkpath(QStringLiteral("work"));
    QDir(m_dir->path()).mkpath(QStringLiteral("home"));
    QDir::setCurrent(m_dir->filePath(QStringLiteral("work")));
    qputenv("XDG_DATA_HOME", m_dir->filePath(QStringLiteral("home")).toLocal8Bit());
    qputenv("XDG_DATA_DIRS", QByteArray());
}

void TestPaths::cleanup()
{
    paths::setDataFolder(QString());
    qunsetenv("TAVREL_DATA_DIR");
    QDir::setCurrent(m_previous);
    qunsetenv("XDG_DATA_DIRS");
    qunsetenv("XDG_DATA_HOME");
    m_dir.reset();
}

QString TestPaths::makeRoot(const QString &name, bool withDatabase)
{
    const QString root = m_dir->filePath(name);
    QDir(root).mkpath(QStringLiteral("tavrel/table"));
    if (withDatabase) {
        QFile f(root + QStringLiteral("/tavrel/") + paths::gbData);
        if (!f.open(QIODevice::WriteOnly))
            qFatal("cannot write the fixture");
    }
    return root;
}

void TestPaths::workingFolderFirst()
{
    // An empty table/ below the working folder wins over complete data
    // elsewhere: its own files are then named in the messages.
    qputenv("XDG_DATA_DIRS", makeRoot(QStringLiteral("share"), true).toLocal8Bit());
    QDir().mkdir(QStringLiteral("table"));
    QVERIFY(paths::dataFound());
    QCOMPARE(paths::dataRoot(), QString());
    QCOMPARE(paths::dataFile(paths::gbData), paths::gbData);
    QCOMPARE(paths::writeFile(paths::cedictDump), paths::cedictDump);
    QCOMPARE(paths::writeFile(paths::memoDir), paths::memoDir);
    QVERIFY(paths::writesBesideData());
    QVERIFY(paths::foldersInUse().contains(QDir::current().absoluteFilePath(QStringLiteral("table"))));
    QVERIFY(!QFileInfo::exists(m_dir->filePath(QStringLiteral("home/tavrel"))));
}

void TestPaths::otherFolders_data()
{
    QTest::addColumn<QStringList>("roots"); // "name" or "name+" (with the database)
    QTest::addColumn<QString>("used");
    QTest::newRow("the only one") << QStringList{QStringLiteral("a+")} << "a";
    QTest::newRow("first with the database") << QStringList{QStringLiteral("a"), QStringLiteral("b+"), QStringLiteral("c+")} << "b";
    QTest::newRow("later one") << QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c+")} << "c";
}

void TestPaths::otherFolders()
{
    QFETCH(QStringList, roots);
    QFETCH(QString, used);
    qputenv("XDG_DATA_DIRS", m_dir->filePath(QStringLiteral("none")).toLocal8Bit());
    if (paths::dataFound())
        QSKIP("Tavrel's data is installed on this machine, so it is found first");
    QStringList dirs;
    for (const QString &r : roots)
        dirs.append(makeRoot(QString(r).remove(u'+'), r.endsWith(u'+')));
    qputenv("XDG_DATA_DIRS", dirs.join(u':').toLocal8Bit());
    if (!paths::tableFoldersTried().startsWith(QDir::current().absoluteFilePath(QStringLiteral("table"))))
        QFAIL("the working folder is not tried first");

    const QString root = m_dir->filePath(used + QStringLiteral("/tavrel"));
    QCOMPARE(paths::dataRoot(), root);
    QCOMPARE(paths::dataFile(paths::cedictGb), root + u'/' + paths::cedictGb);
    // An installed data folder is not written to, even where it could be.
    QVERIFY(!paths::writesBesideData());
    const QString home = m_dir->filePath(QStringLiteral("home/tavrel"));
    QCOMPARE(paths::writeFile(paths::errorLog), home + QStringLiteral("/dberror.txt"));
    QCOMPARE(paths::writeFile(paths::cedictDump), home + QStringLiteral("/gbcedict.err"));
    QCOMPARE(paths::writeFile(paths::memoDir), home + QStringLiteral("/chid"));
    QVERIFY(QFileInfo(home + QStringLiteral("/chid")).isDir()); // made on first use
    QCOMPARE(paths::foldersInUse(), QStringLiteral("Data: %1/table\nWritten files: %2").arg(root, home));
}

void TestPaths::noData()
{
    const QString empty = makeRoot(QStringLiteral("a"), false);
    qputenv("XDG_DATA_DIRS", empty.toLocal8Bit());
    if (paths::dataFound())
        QSKIP("Tavrel's data is installed on this machine, so it is found");
    const QString message = paths::noDataMessage();
    QVERIFY2(message.contains(QDir::current().absoluteFilePath(QStringLiteral("table"))), qPrintable(message));
    QVERIFY2(message.contains(empty + QStringLiteral("/tavrel/table")), qPrintable(message));
    QVERIFY(paths::foldersInUse().startsWith(QStringLiteral("Data: none found")));
}

// A folder named by --data-dir (the option) or TAVREL_DATA_DIR: the one that
// holds the files, or the one that holds them in table/. It wins over the
// working folder's table/, and without the data no other folder is tried.
void TestPaths::namedFolder_data()
{
    QTest::addColumn<bool>("byOption");
    QTest::addColumn<QString>("named");   // below the temporary folder
    QTest::addColumn<QString>("table");   // the table folder used, "" for none found
    QTest::addColumn<QString>("written"); // where the memos go
    QTest::newRow("option, table folder") << true << "mine/tavrel/table" << "mine/tavrel/table" << "mine/tavrel/table/chid";
    QTest::newRow("variable, its parent") << false << "mine/tavrel" << "mine/tavrel/table" << "mine/tavrel/chid";
    QTest::newRow("variable without data") << false << "empty" << "" << "";
}

void TestPaths::namedFolder()
{
    QFETCH(bool, byOption);
    QFETCH(QString, named);
    QFETCH(QString, table);
    QFETCH(QString, written);
    makeRoot(QStringLiteral("mine"), true);
    QDir(m_dir->path()).mkpath(QStringLiteral("empty"));
    QDir().mkdir(QStringLiteral("table")); // the working folder's, passed over
    const QString folder = m_dir->filePath(named);
    if (byOption)
        paths::setDataFolder(folder);
    else
        qputenv("TAVREL_DATA_DIR", folder.toLocal8Bit());
    QCOMPARE(paths::namedDataFolder(), folder);
    QCOMPARE(paths::tableFoldersTried(), (QStringList{folder, folder + QStringLiteral("/table")}));
    if (table.isEmpty()) {
        QVERIFY(!paths::dataFound());
        const QString message = paths::noDataMessage();
        QVERIFY2(message.contains(QStringLiteral("TAVREL_DATA_DIR")) && message.contains(folder + QStringLiteral("/table")),
                 qPrintable(message));
        return;
    }
    QVERIFY(paths::dataFound());
    QCOMPARE(paths::dataFile(paths::gbData), m_dir->filePath(table) + QStringLiteral("/gbdataenc.txt"));
    QCOMPARE(paths::writeFile(paths::cedictDump), m_dir->filePath(table) + QStringLiteral("/gbcedict.err"));
    QCOMPARE(paths::writeFile(paths::memoDir), m_dir->filePath(written));
    QVERIFY(paths::foldersInUse().startsWith(QStringLiteral("Data: ") + m_dir->filePath(table) + u'\n'));
}

QTEST_GUILESS_MAIN(TestPaths)
#include "test_paths.moc"
