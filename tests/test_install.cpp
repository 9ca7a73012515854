// The installed program: `cmake --install` into a temporary prefix, then
// the terminal lookup and the window started from an unrelated folder, with
// the installed data read-only and the user's data folder temporary.
#include <QtTest>

namespace {
// Removes the display variables so a started process has no display unless the caller adds one.
// XDG_DATA_HOME points at the temporary home, so the program's written files go there.
// XDG_DATA_DIRS points at a folder the test never creates, so no other installed data can be
// found.
QProcessEnvironment cleanEnvironment(const QString &home)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        env.remove(QString::fromLatin1(name));
    env.insert(QStringLiteral("XDG_DATA_HOME"), home);
    env.insert(QStringLiteral("XDG_DATA_DIRS"), home + QStringLiteral("/nothing"));
    return env;
}

// Every file below a folder with its size and time, to see what changed.
QStringList filesUnder(const QString &folder)
{
    QStringList all;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo f(it.next());
        // Path, size and modification time in milliseconds, so any file added, resized or
        // rewritten changes the list. Sorting makes the result independent of iteration order.
        all.append(QStringLiteral("%1 %2 %3").arg(f.filePath()).arg(f.size()).arg(f.lastModified().toMSecsSinceEpoch()));
    }
    all.sort();
    return all;
}
} // namespace

// initTestCase installs once and snapshots the prefix. The later tests run the installed program
// and compare the prefix and working folder with that snapshot to show nothing was written there.
class TestInstall : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void installedFiles_data();
    void installedFiles();
    void validators_data();
    void validators();
    void lookupFromElsewhere();
    void windowFromElsewhere();
    void modules_data();
    void modules();
    void builtInsideAnotherProject();

private:
    QString program() const { return m_prefix.filePath(QStringLiteral("bin/tavrel")); }
    // Each QTemporaryDir deletes its folder when the test object is destroyed, which is why
    // cleanupTestCase makes the prefix writable again.
    QTemporaryDir m_prefix, m_work, m_home;
    QStringList m_installed;
};

void TestInstall::initTestCase()
{
    QVERIFY(m_prefix.isValid() && m_work.isValid() && m_home.isValid());
    QProcess install;
    // TAVREL_CMAKE and TAVREL_BINARY_DIR are build-time macros naming the cmake program and the
    // build folder to install from.
    install.start(QStringLiteral(TAVREL_CMAKE), {QStringLiteral("--install"), QStringLiteral(TAVREL_BINARY_DIR),
                                                 QStringLiteral("--prefix"), m_prefix.path()});
    QVERIFY(install.waitForFinished(120000));
    QVERIFY2(install.exitCode() == 0, install.readAllStandardError().constData());
    // Read-only as a system folder is (root writes there all the same; the
    // program must not try).
    QDirIterator it(m_prefix.filePath(QStringLiteral("share/tavrel")), QDir::AllEntries | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    // Leaves read and execute bits only, with no write bits for anyone. Directories need the
    // execute bit to be entered.
    while (it.hasNext())
        QFile::setPermissions(it.next(), QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther
                                             | QFileDevice::ExeOwner | QFileDevice::ExeGroup | QFileDevice::ExeOther);
    // The snapshot is taken after the permission change, so later comparisons see only what the
    // program itself did.
    m_installed = filesUnder(m_prefix.path());
}

void TestInstall::cleanupTestCase()
{
    // The folders must be writable again to be removed.
    QDirIterator it(m_prefix.filePath(QStringLiteral("share/tavrel")), QDir::Dirs | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    // Only directories get owner write back. Removing a file needs write permission on its
    // directory, not on the file.
    while (it.hasNext())
        QFile::setPermissions(it.next(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

void TestInstall::installedFiles_data()
{
    QTest::addColumn<QString>("file");
    const QStringList files{
        "bin/tavrel",
        "share/tavrel/table/gbdataenc.txt", "share/tavrel/table/gbsort.gdx", "share/tavrel/table/cedict.gb",
        "share/tavrel/table/cedictenc.ucs", "share/tavrel/table/README.md", "share/tavrel/table/segwords.dat",
        "share/tavrel/table/seghmm.txt", "share/tavrel/table/tsmap.txt", "share/tavrel/table/readingrules.txt",
        "share/applications/org.tavrel.Tavrel.desktop", "share/metainfo/org.tavrel.Tavrel.metainfo.xml",
        "share/icons/hicolor/scalable/apps/tavrel.svg", "share/icons/hicolor/16x16/apps/tavrel.png",
        "share/icons/hicolor/48x48/apps/tavrel.png", "share/icons/hicolor/256x256/apps/tavrel.png",
        "share/man/man1/tavrel.1.gz"};
    for (const QString &f : files)
        QTest::newRow(qPrintable(f)) << f;
}

void TestInstall::installedFiles()
{
    QFETCH(QString, file);
    // A missing file also reports size 0, so one check covers both absent and empty files.
    QVERIFY(QFileInfo(m_prefix.filePath(file)).size() > 0);
}

void TestInstall::validators_data()
{
    QTest::addColumn<QString>("tool");
    QTest::addColumn<QStringList>("arguments");
    QTest::newRow("desktop entry") << "desktop-file-validate" << QStringList{"share/applications/org.tavrel.Tavrel.desktop"};
    QTest::newRow("AppStream data") << "appstreamcli" << QStringList{"validate", "--no-net", "share/metainfo/org.tavrel.Tavrel.metainfo.xml"};
}

void TestInstall::validators()
{
    QFETCH(QString, tool);
    QFETCH(QStringList, arguments);
    if (QStandardPaths::findExecutable(tool).isEmpty())
        QSKIP(qPrintable(tool + QStringLiteral(" is not installed (./test installs it)")));
    QProcess p;
    // The argument paths are relative to the prefix.
    p.setWorkingDirectory(m_prefix.path());
    // Merged so that both the exit check and the "error" search cover stderr as well as stdout.
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(tool, arguments);
    QVERIFY(p.waitForFinished(60000));
    const QByteArray said = p.readAll();
    QVERIFY2(p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0, said.constData());
    // Fails even on exit code 0 if the tool's output mentions an error.
    QVERIFY2(!said.contains("error"), said.constData());
}

void TestInstall::lookupFromElsewhere()
{
    QProcess p;
    p.setWorkingDirectory(m_work.path());
    p.setProcessEnvironment(cleanEnvironment(m_home.path())); // no display at all
    p.start(program(), {QStringLiteral("--lookup"), QStringLiteral("中")});
    QVERIFY(p.waitForFinished(60000));
    const QString out = QString::fromUtf8(p.readAllStandardOutput());
    QVERIFY2(p.exitCode() == 0, p.readAllStandardError().constData());
    // The lookup prints the character on its first line, with its GB code D6D0 and reading zhong1
    // somewhere after.
    QVERIFY2(out.startsWith(QStringLiteral("中\n")) && out.contains(QStringLiteral("D6D0")) && out.contains(QStringLiteral("zhong1")),
             qPrintable(out));

    // The same QProcess keeps its working folder and environment for this second run.
    p.start(program(), {QStringLiteral("--version")});
    QVERIFY(p.waitForFinished(60000));
    QCOMPARE(p.exitCode(), 0);
    const QString version = QString::fromUtf8(p.readAllStandardOutput());
    // The canonical path resolves any symlinks in the temporary prefix's path, so it can match the
    // program's report.
    QVERIFY2(version.contains(QStringLiteral("Data: ") + QDir(m_prefix.filePath(QStringLiteral("share/tavrel/table"))).canonicalPath())
                 && version.contains(QStringLiteral("Written files: ") + m_home.filePath(QStringLiteral("tavrel"))),
             qPrintable(version));
    QCOMPARE(filesUnder(m_prefix.path()), m_installed);
    // The working folder must stay empty: nothing is written relative to it.
    QCOMPARE(QDir(m_work.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
}

void TestInstall::windowFromElsewhere()
{
    QProcess p;
    p.setWorkingDirectory(m_work.path());
    QProcessEnvironment env = cleanEnvironment(m_home.path());
    // The offscreen platform lets the window start with no display.
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    p.setProcessEnvironment(env);
    p.start(program(), QStringList());
    QVERIFY(p.waitForStarted());
    // The dictionary's dump is written after both loads.
    const QString dump = m_home.filePath(QStringLiteral("tavrel/gbcedict.err"));
    // Waits up to two minutes for the dump or for the process to end. The next check fails if it
    // ended without writing the dump.
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(dump).size() > 0 || p.state() == QProcess::NotRunning, 120000);
    QTRY_VERIFY(QFileInfo(dump).size() > 0);
    // The program must still be running after writing the dump.
    QCOMPARE(p.state(), QProcess::Running);
    p.kill();
    p.waitForFinished();
    // Written into the user's data folder, not into the installed data.
    QVERIFY(QFileInfo::exists(m_home.filePath(QStringLiteral("tavrel/dberror.txt"))));
    QCOMPARE(filesUnder(m_prefix.path()), m_installed);
    QCOMPARE(QDir(m_work.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
    const QByteArray said = p.readAllStandardError();
    // The program's messages must not report any file it "cannot" use.
    QVERIFY2(!said.contains("cannot"), said.constData());
}

// The test itself needs no GUI. The window runs only in the child process.
QTEST_GUILESS_MAIN(TestInstall)
// The sound and OCR modules are loaded at run time, so nothing but this
// shows that they are installed where the program looks for them and load.
void TestInstall::modules_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("entry");
    // Each row pairs a module's file name with a symbol it must export.
    QTest::newRow("sound") << QStringLiteral("tavrel_sound") << QByteArray("tavrelMakeSoundOutput");
    QTest::newRow("ocr") << QStringLiteral("tavrel_ocr_engine") << QByteArray("tavrelRecognizeText");
}

void TestInstall::modules()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, entry);
    const QDir bin(m_prefix.filePath(QStringLiteral("bin")));
    // Given a name without a suffix, QLibrary also tries the platform's library prefix and suffix.
    QLibrary module(bin.filePath(QStringLiteral(TAVREL_MODULE_DIR "/") + name));
    // resolve() loads the library and looks up the symbol, giving null if either step fails.
    // errorString() then says which.
    QVERIFY2(module.resolve(entry.constData()), qPrintable(module.errorString()));
}

// Built as a part of another CMake project (add_subdirectory), the build
// names its files from its own folder: the usage page is README.md, and the
// sound module lies beside the program.
void TestInstall::builtInsideAnotherProject()
{
    QTemporaryDir outer, build;
    QFile lists(outer.filePath(QStringLiteral("CMakeLists.txt")));
    QVERIFY(lists.open(QIODevice::WriteOnly));
    // The inner project's build folder is "tavrel" under the outer one, so its generated files lie
    // under build/tavrel.
    lists.write("cmake_minimum_required(VERSION 3.20)\nproject(Outer LANGUAGES CXX)\n"
                "add_subdirectory(\"" TAVREL_SOURCE_DIR "\" tavrel)\n");
    lists.close();
    QProcess configure;
    configure.setProcessChannelMode(QProcess::MergedChannels);
    // Only configures, with no build, and allows five minutes.
    configure.start(QStringLiteral(TAVREL_CMAKE), {QStringLiteral("-S"), outer.path(), QStringLiteral("-B"), build.path()});
    QVERIFY(configure.waitForFinished(300000));
    QVERIFY2(configure.exitCode() == 0, configure.readAll().constData());

    QFile qrc(build.filePath(QStringLiteral("tavrel/.rcc/usage.qrc")));
    QVERIFY(qrc.open(QIODevice::ReadOnly));
    const QString resource = QString::fromUtf8(qrc.readAll());
    // The resource alias must point at the README.md in the source folder, named by its full path.
    QVERIFY2(resource.contains(QStringLiteral("<file alias=\"README.md\">") + QStringLiteral(TAVREL_SOURCE_DIR "/README.md")),
             qPrintable(resource));
    // The make rules name it relative to the outer build folder.
    QFile rules(build.filePath(QStringLiteral("tavrel/CMakeFiles/tavrel_sound.dir/build.make")));
    QVERIFY(rules.open(QIODevice::ReadOnly));
    // The target appears at the start of a line as tavrel/libtavrel_sound.so, so the module is
    // built in the inner project's folder.
    QVERIFY(rules.readAll().contains("\ntavrel/libtavrel_sound.so: "));
}

#include "test_install.moc"
