// Damaged, missing and unwritable data files, met at start-up and on a
// reload from the command line: each is said in a message that names the
// file, the program goes on, what was loaded before stays, and no file
// changes but those the program writes.
#include "cedict.h"
#include "codepage.h"
#include "display.h"
#include "errors.h"
#include "fixtures.h"
#include "form1.h"
#include "gbdatabase.h"
#include "lookup_index.h"
#include "memoview.h"
#include "paths.h"
#include "tables.h"
#include "wline.h"

#include <QCryptographicHash>
#include <QProcess>
#include <QRandomGenerator>
#include <QtTest>
#include <atomic>
#include <csignal>
#include <memory>
#include <sys/resource.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

const QStringList kDictionary{
    QStringLiteral("啊 啊 [a1] /ah/"),
    QStringLiteral("阿 阿 [a1] /prefix/"),
    QStringLiteral("阿姨 阿姨 [a1 yi2] /aunt/"),
    QStringLiteral("埃 埃 [ai1] /dust/"),
};

QByteArray gbBytes(const QStringList &lines)
{
    QByteArray out;
    for (const QString &l : lines)
        out += codepage::toBytes(l) + "\r\n";
    return out;
}

QStringList withTitle(const QStringList &lines)
{
    return QStringList{QStringLiteral("# test dictionary")} + lines;
}

QByteArray garbage(int size)
{
    QRandomGenerator rng(20261212);
    QByteArray out(size, Qt::Uninitialized);
    for (char &c : out)
        c = char(rng.bounded(256));
    return out;
}

// The offset just past the n-th line end.
qsizetype nthLineEnd(const QByteArray &bytes, int n)
{
    qsizetype at = -1;
    while (n-- > 0)
        at = bytes.indexOf('\n', at + 1);
    return at + 1;
}

bool canCreateIn(const QString &dir)
{
    QFile probe(dir + QStringLiteral("/.probe"));
    const bool ok = probe.open(QIODevice::WriteOnly);
    probe.remove();
    return ok;
}

// Takes away the right to create files in the folder; as root, where
// permissions do not hold, by marking it immutable.
bool makeReadOnly(const QString &dir)
{
    QFile::setPermissions(dir, QFileDevice::ReadOwner | QFileDevice::ExeOwner | QFileDevice::ReadGroup |
                                   QFileDevice::ExeGroup | QFileDevice::ReadOther | QFileDevice::ExeOther);
    if (canCreateIn(dir))
        QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("+i"), dir});
    return !canCreateIn(dir);
}

void makeWritable(const QString &dir)
{
    if (!canCreateIn(dir))
        QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("-i"), dir});
    QFile::setPermissions(dir, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

enum class Path { StartUp, Reload };

bool makeFifo(const QString &path)
{
    QFile::remove(path);
    return ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0;
}

// Another character's memo text, so that a save has something new to write.
const QStringList kMemo{QStringLiteral("啊 啊 [a1] /ah/ the new memo line, longer than the old one")};

} // namespace

class TestBadInput : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void damagedFile_data();
    void damagedFile();
    void fileCutWhileRead_data();
    void fileCutWhileRead();
    void memoSaveFails_data();
    void memoSaveFails();
    void reloadRedraws();
    void noDisplay_data();
    void noDisplay();

private:
    void start();
    void reload(const QString &file);
    std::unique_ptr<Workdir> m_dir;
    std::unique_ptr<TForm1> m_form;
    std::vector<gbDBrec> m_rows;
    QByteArray m_data, m_index, m_gb, m_ucs;
};

void TestBadInput::initTestCase()
{
    m_rows = syntheticRows(300);
    QStringList lines{QStringLiteral("gbcode##intuni##...")};
    for (const gbDBrec &r : m_rows)
        lines.append(databaseLine(r));
    m_data = dataFileBytes(lines);
    m_index = sortIndexFor(m_rows);
    m_gb = gbBytes(withTitle(kDictionary));
    m_ucs = dataFileBytes(withTitle(kDictionary));
}

void TestBadInput::init()
{
    resetTables();
    m_dir.reset();
    m_dir = std::make_unique<Workdir>();
    m_dir->write(paths::gbData, m_data);
    m_dir->write(paths::gbSort, m_index);
    m_dir->write(paths::cedictGb, m_gb);
    m_dir->write(paths::cedictUcs, m_ucs);
}

void TestBadInput::cleanup()
{
    m_form.reset();
    if (m_dir)
        makeWritable(m_dir->path(QStringLiteral("table")));
}

void TestBadInput::start()
{
    m_form = std::make_unique<TForm1>();
}

void TestBadInput::reload(const QString &file)
{
    const bool database = file == paths::gbData || file == paths::gbSort;
    m_form->edCommand->setText(database ? QStringLiteral("loaddb") : QStringLiteral("loadcedic"));
    m_form->btRunClick();
}

void TestBadInput::damagedFile_data()
{
    QTest::addColumn<int>("path");
    QTest::addColumn<QString>("file");
    // write, missing, read-only, read-only folder, no chid, too many, fifo,
    // link (to the path in bytes), link out (of table/), sparse, smaller,
    // size limit (writes refused past a few bytes)
    QTest::addColumn<QString>("action");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("message"); // what the box says; empty: no box

    struct Case {
        const char *name;
        QString file;
        QString action;
        QByteArray bytes;
        QString message;
    };
    const QString data = paths::gbData, index = paths::gbSort, gb = paths::cedictGb, ucs = paths::cedictUcs;
    const QString beyond = QStringLiteral("Read beyond end of file");
    const QByteArray bom("\xFF\xFE", 2);
    const QString longLine(1 << 20, u'x');

    QStringList tooManyRows{QStringLiteral("h")};
    for (int i = 0; i <= kGbChars; ++i)
        tooManyRows.append(QString(30, u'#'));
    QStringList shortRow{QStringLiteral("h"), databaseLine(m_rows[0]), databaseLine(m_rows[1]).section(QStringLiteral("##"), 0, 13)};
    QByteArray tooManyPositions;
    for (int k = 1; k <= kGbChars + 1; ++k)
        tooManyPositions += QByteArray::number(k) + ":B0A1:1:1\r\n";
    QByteArray badGb = m_gb;
    badGb.insert(badGb.indexOf("/ah/") + 1, "\x81\x30"); // an unfinished four-byte sequence

    const std::vector<Case> cases{
        {"data: missing", data, "missing", {}, data + QStringLiteral(": cannot open the file")},
        {"data: empty", data, "write", {}, data + QStringLiteral(" line 1: ") + beyond},
        {"data: leading bytes only", data, "write", bom, data + QStringLiteral(" holds no character lines")},
        {"data: odd number of bytes", data, "write", m_data + 'x', data + QStringLiteral(" line 302: ") + beyond},
        {"data: no line end", data, "write", m_data.chopped(4), data + QStringLiteral(" line 301: ") + beyond},
        {"data: 0D 00 last", data, "write", m_data.chopped(2), data + QStringLiteral(" line 301: ") + beyond},
        {"data: 1 MB line", data, "write", dataFileBytes({QStringLiteral("h"), longLine}),
         data + QStringLiteral(" line 2: the line is longer than 65536 characters")},
        {"data: garbage", data, "write", garbage(5000), data},
        {"data: too many lines", data, "write", dataFileBytes(tooManyRows),
         data + QStringLiteral(" holds more than 6763 data lines")},
        {"data: short line", data, "write", dataFileBytes(shortRow),
         data + QStringLiteral(" line 3: 14 fields where 16 separated by \"##\" are expected")},
        {"data: read-only", data, "read-only", {}, {}},

        {"index: missing", index, "missing", {}, index + QStringLiteral(": cannot open the file")},
        {"index: empty", index, "write", {}, index + QStringLiteral(" holds no positions")},
        {"index: leading bytes only", index, "write", bom, index + QStringLiteral(" line 1: \"ÿþ\" is not a valid integer")},
        {"index: no line end", index, "write", m_index.chopped(2), {}},
        {"index: 1 MB line", index, "write", QByteArray(1 << 20, '1'),
         index + QStringLiteral(" line 1: the line is longer than 65536 characters")},
        {"index: garbage", index, "write", garbage(5000), index + QStringLiteral(" line 1: ")},
        {"index: too many lines", index, "write", tooManyPositions, index + QStringLiteral(" holds more than 6763 positions")},
        {"index: not a number", index, "write", "1:B0A1:2:2\n2:B0A2:1a:1\n", index + QStringLiteral(" line 2: \"1a\" is not a valid integer")},
        {"index: negative row", index, "write", "1:B0A1:-2:2\n", index + QStringLiteral(" line 1: database row -2 is outside 1 to 6763")},
        {"index: row beyond the table", index, "write", "1:B0A1:6764:2\n",
         index + QStringLiteral(" line 1: database row 6764 is outside 1 to 6763")},
        {"index: empty line", index, "write", "1:B0A1:2:2\n\n2:B0A2:1:1\n", index + QStringLiteral(" line 2: \"\" is not a valid integer")},

        {"GB dictionary: missing", gb, "missing", {}, gb + QStringLiteral(": cannot open the file")},
        {"GB dictionary: empty", gb, "write", {}, gb + QStringLiteral(" holds no dictionary lines")},
        {"GB dictionary: leading bytes only", gb, "write", bom, gb + QStringLiteral(" holds no dictionary lines")},
        {"GB dictionary: no line end", gb, "write", m_gb.chopped(2), {}},
        {"GB dictionary: 1 MB line", gb, "write", m_gb + QByteArray(1 << 20, 'x'),
         gb + QStringLiteral(" line 6: the line is longer than 65536 characters")},
        {"GB dictionary: garbage", gb, "write", garbage(5000), gb},
        {"GB dictionary: more lines than the table", gb, "too many", {},
         gb + QStringLiteral(" holds more lines than the dictionary's 31993: the last 1 were left out.")},
        {"GB dictionary: more lines than the UCS file", gb, "write", m_gb + gbBytes({kDictionary[0]}),
         ucs + QStringLiteral(" has fewer lines than ") + gb + QStringLiteral(": line 6 of ") + gb + QStringLiteral(" has no partner")},
        {"GB dictionary: not GB18030", gb, "write", badGb, gb + QStringLiteral(" line 2: bytes that are not GB18030 text")},

        {"UCS dictionary: missing", ucs, "missing", {}, ucs + QStringLiteral(": cannot open the file")},
        {"UCS dictionary: empty", ucs, "write", {}, ucs + QStringLiteral(" line 1: ") + beyond},
        {"UCS dictionary: leading bytes only", ucs, "write", bom, ucs + QStringLiteral(" has fewer lines than ")},
        {"UCS dictionary: odd number of bytes", ucs, "write", m_ucs.chopped(1), ucs + QStringLiteral(" line 5: ") + beyond},
        {"UCS dictionary: no line end", ucs, "write", m_ucs.chopped(4), ucs + QStringLiteral(" line 5: ") + beyond},
        {"UCS dictionary: 0D 00 last", ucs, "write", m_ucs.chopped(2), ucs + QStringLiteral(" line 5: ") + beyond},
        {"UCS dictionary: 1 MB line", ucs, "write", dataFileBytes({QStringLiteral("t"), longLine}),
         ucs + QStringLiteral(" line 2: the line is longer than 65536 characters")},
        {"UCS dictionary: garbage", ucs, "write", garbage(5000), ucs},

        {"data: FIFO", data, "fifo", {}, data + QStringLiteral(" is a FIFO (named pipe), not a regular file")},
        {"data: link to /dev/zero", data, "link", "/dev/zero", data + QStringLiteral(" is a character device, not a regular file")},
        {"data: 64 GB sparse file", data, "sparse", {}, data + QStringLiteral(" is 68719476736 bytes, more than the 64 MB")},
        {"data: 300 rows, index of 6763", index, "write", sortIndexFor(syntheticRows()),
         index + QStringLiteral(" position 1: database row 836 is beyond the 300 rows of ") + data},
        {"data: a smaller database", data, "smaller", {}, {}},
        {"index: FIFO", index, "fifo", {}, index + QStringLiteral(" is a FIFO (named pipe), not a regular file")},
        {"index: link to /dev/urandom", index, "link", "/dev/urandom", index + QStringLiteral(" is a character device")},
        {"index: 64 GB sparse file", index, "sparse", {}, index + QStringLiteral(" is 68719476736 bytes, more than the 64 MB")},
        {"index: cut after 150 positions", index, "write", m_index.left(nthLineEnd(m_index, 150)),
         index + QStringLiteral(" holds 150 positions for the 300 rows of ") + data},
        {"index: a row twice", index, "write", m_index + "301:F7FE:5:5\r\n",
         index + QStringLiteral(" position 301: database row 5 is already at position ")},
        {"index: NUL in a number", index, "write", QByteArray("1:B0A1:\0\0:1\n", 12),
         index + QStringLiteral(" line 1: \"\\x00\\x00\" is not a valid integer")},
        {"GB dictionary: FIFO", gb, "fifo", {}, gb + QStringLiteral(" is a FIFO (named pipe), not a regular file")},
        {"GB dictionary: link to /dev/zero", gb, "link", "/dev/zero", gb + QStringLiteral(" is a character device")},
        {"GB dictionary: cut mid-line, UCS file whole", gb, "write", m_gb.left(nthLineEnd(m_gb, 3) - 5),
         ucs + QStringLiteral(" has more than 2 lines after its title where ") + gb + QStringLiteral(" has 2")},
        {"UCS dictionary: FIFO", ucs, "fifo", {}, ucs + QStringLiteral(" is a FIFO (named pipe), not a regular file")},
        {"UCS dictionary: 64 GB sparse file", ucs, "sparse", {}, ucs + QStringLiteral(" is 68719476736 bytes")},
        {"UCS dictionary: a line to spare", ucs, "write", dataFileBytes(withTitle(kDictionary + kDictionary.mid(0, 1))),
         ucs + QStringLiteral(" has more than 4 lines after its title where ") + gb + QStringLiteral(" has 4")},

        {"error log: FIFO", paths::errorLog, "fifo", {}, paths::errorLog + QStringLiteral(" is a FIFO (named pipe), not a regular file; nothing was written")},
        {"error log: link out of table", paths::errorLog, "link out", {}, paths::errorLog + QStringLiteral(" is a symbolic link")},
        {"dump: link out of table", paths::cedictDump, "link out", {}, paths::cedictDump + QStringLiteral(" is a symbolic link")},
        {"dump: writes past 8 bytes refused", paths::cedictDump, "size limit", {},
         paths::cedictDump + QStringLiteral(": cannot write the file (")},
        {"dump: FIFO", paths::cedictDump, "fifo", {}, paths::cedictDump + QStringLiteral(" is a FIFO (named pipe), not a regular file")},

        // The files written go to the user's data folder instead.
        {"read-only table folder", QStringLiteral("table"), "read-only folder", {}, {}},
        {"no chid folder", QStringLiteral("chid"), "no chid", {}, {}},
    };
    for (const Case &c : cases) {
        for (const Path p : {Path::StartUp, Path::Reload}) {
            const char *how = p == Path::StartUp ? "at start-up" : "on reload";
            QTest::addRow("%s, %s", c.name, how) << int(p) << c.file << c.action << c.bytes << c.message;
        }
    }
}

void TestBadInput::damagedFile()
{
    QFETCH(int, path);
    QFETCH(QString, file);
    QFETCH(QString, action);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, message);
    const bool startUp = Path(path) == Path::StartUp;
    const bool dictionary = file == paths::cedictGb || file == paths::cedictUcs;
    const QString table = m_dir->path(QStringLiteral("table"));
    QTemporaryDir home; // the user's data folder, where it is used
    const bool writtenFile = file == paths::errorLog || file == paths::cedictDump;
    // The error log is made at start-up only.
    if (file == paths::errorLog && !startUp)
        message.clear();
    // Damage that still lets the load through.
    const bool loads = message.isEmpty() || action == "too many" || action == "read-only folder" || writtenFile;

    QByteArray before;
    QString card;
    if (!startUp) {
        start();
        m_form->btNextClick();
        m_form->btNextClick();
        before = tablesDigest();
        card = m_form->btGB->text();
    }

    if (action == "missing") {
        QVERIFY(QFile::remove(m_dir->path(file)));
    } else if (action == "write") {
        m_dir->write(file, bytes);
    } else if (action == "too many") {
        QStringList lines = kDictionary;
        while (lines.size() <= kCedictCapacity)
            lines.append(kDictionary[0]);
        m_dir->writeDictionary(lines);
    } else if (action == "fifo") {
        QVERIFY(makeFifo(m_dir->path(file)));
    } else if (action == "link") {
        QFile::remove(m_dir->path(file));
        QVERIFY(QFile::link(QString::fromLatin1(bytes), m_dir->path(file)));
    } else if (action == "link out") {
        m_dir->write(QStringLiteral("outside.txt"), "a file outside table/ that must stay as it is\n");
        QFile::remove(m_dir->path(file));
        QVERIFY(QFile::link(m_dir->path(QStringLiteral("outside.txt")), m_dir->path(file)));
    } else if (action == "sparse") {
        QFile f(m_dir->path(file));
        if (!f.open(QIODevice::ReadWrite) || !f.resize(qint64(64) << 30))
            QSKIP("this file system takes no 64 GB sparse file");
    } else if (action == "size limit") {
        // A reload writes the dump only for a changed dictionary.
        if (!startUp)
            m_dir->writeDictionary(kDictionary.mid(1));
    } else if (action == "smaller") {
        m_dir->writeDatabase(std::vector<gbDBrec>(m_rows.begin(), m_rows.begin() + 100));
    } else if (action == "read-only") {
        QVERIFY(QFile::setPermissions(m_dir->path(file), QFileDevice::ReadOwner | QFileDevice::ReadGroup));
    } else if (action == "no chid") {
        QVERIFY(QDir(m_dir->path(file)).removeRecursively());
    } else if (action == "read-only folder") {
        // On a reload the dump holds what start-up wrote; a changed
        // dictionary needs a new one, which the folder will not take.
        if (!startUp) {
            m_dir->write(paths::cedictGb, gbBytes(withTitle(kDictionary.mid(1))));
            m_dir->write(paths::cedictUcs, dataFileBytes(withTitle(kDictionary.mid(1))));
        }
        if (!makeReadOnly(table))
            QSKIP("this folder cannot be made read-only here");
        qputenv("XDG_DATA_HOME", home.path().toLocal8Bit());
    }
    const QMap<QString, QByteArray> files = filesUnder(m_dir->path(QString()));

    // A file system that takes no more than a few bytes of any file: the
    // dump's writes fail, as on a full disk.
    struct rlimit limit {};
    ::getrlimit(RLIMIT_FSIZE, &limit);
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    if (action == "size limit") {
        struct rlimit small = limit;
        small.rlim_cur = 8;
        ::setrlimit(RLIMIT_FSIZE, &small);
    }
    auto restoreLimit = qScopeGuard([&] {
        ::setrlimit(RLIMIT_FSIZE, &limit);
        std::signal(SIGXFSZ, oldHandler);
    });
    MessageBoxCatcher boxes;
    if (startUp) {
        start();
    } else if (action == "read-only folder" || action == "no chid") {
        reload(paths::gbData);
        reload(paths::cedictGb);
    } else {
        reload(file);
    }
    restoreLimit.dismiss();
    ::setrlimit(RLIMIT_FSIZE, &limit);
    std::signal(SIGXFSZ, oldHandler);
    QCoreApplication::processEvents();

    // Said, naming the file, in one box.
    if (message.isEmpty()) {
        QCOMPARE(boxes.texts, QStringList());
    } else {
        QCOMPARE(boxes.texts.size(), 1);
        QVERIFY2(boxes.texts[0].contains(message), qPrintable(boxes.texts[0]));
    }
    if (action == "read-only folder") {
        qunsetenv("XDG_DATA_HOME");
        QCOMPARE(QFileInfo::exists(home.filePath(QStringLiteral("tavrel/dberror.txt"))), startUp);
        QVERIFY(QFileInfo(home.filePath(QStringLiteral("tavrel/gbcedict.err"))).size() > 0);
    }

    // What was there before is still there.
    if (!startUp && !loads) {
        QCOMPARE(tablesDigest(), before);
        QCOMPARE(m_form->btGB->text(), card);
    }
    if (!loads)
        QVERIFY2(m_form->StatusMsg->text().contains(QStringLiteral("failed")), qPrintable(m_form->StatusMsg->text()));
    if (action == "smaller") {
        // Nothing of the larger load stays behind.
        QCOMPARE(gbDatabase[100].gbcode, m_rows[99].gbcode);
        for (int k = 101; k <= kGbChars; ++k) {
            QCOMPARE(gbDatabase[k].gbcode, QString());
            QCOMPARE(gbSortTable[k].posGBDB, 0);
        }
    } else if (startUp && (loads || dictionary)) {
        // The database came first and is whole.
        QCOMPARE(m_form->TntLabel1->text(), QStringLiteral("B0A1"));
        QCOMPARE(gbDatabase[300].gbcode, m_rows.back().gbcode);
    }
    if (startUp && !loads && !dictionary)
        QCOMPARE(gbDatabase[1].gbcode, QString());
    if (loads && action != "smaller")
        QVERIFY(!gbCedictTable[lastRowWithGlyph(QStringLiteral("阿"))].explainWS.isEmpty());

    // Only the files the program writes have changed.
    QMap<QString, QByteArray> after = filesUnder(m_dir->path(QString()));
    QMap<QString, QByteArray> expected = files;
    if (action != "read-only folder") {
        // The log at start-up, empty; the dump after a dictionary load;
        // neither through a link or in place of a FIFO.
        if (startUp && file != paths::errorLog)
            expected.insert(paths::errorLog, QCryptographicHash::hash({}, QCryptographicHash::Sha1));
        if (loads && (startUp || dictionary) && file != paths::cedictDump)
            expected.insert(paths::cedictDump, after.value(paths::cedictDump));
    }
    QCOMPARE(after.keys(), expected.keys());
    QCOMPARE(after, expected);
    if (action == "link out")
        QVERIFY(QFileInfo(m_dir->path(file)).isSymLink());

    // A folder that takes no dump is said once a run, not at every reload.
    if (action == "read-only folder") {
        boxes.texts.clear();
        reload(paths::cedictGb);
        QCoreApplication::processEvents();
        QCOMPARE(boxes.texts, QStringList());
    }

    // And the program goes on.
    m_form->btNextClick();
    const int idx = gbIdx;
    m_form->btNextClick();
    m_form->btPrevClick();
    QCOMPARE(gbIdx, idx);
}

void TestBadInput::fileCutWhileRead_data()
{
    QTest::addColumn<QString>("file");
    for (const QString &f : {paths::gbData, paths::gbSort, paths::cedictGb, paths::cedictUcs})
        QTest::newRow(qPrintable(f)) << f;
}

// A data file cut short in place, again and again, while a loader reads it
// in another thread: every load either completes or says what happened to
// the file; none crashes.
void TestBadInput::fileCutWhileRead()
{
    QFETCH(QString, file);
    const bool database = file == paths::gbData || file == paths::gbSort;
    const std::vector<gbDBrec> rows = syntheticRows();
    m_dir->writeDatabase(rows);
    QStringList lines;
    for (const gbDBrec &r : rows)
        lines.append(QStringLiteral("%1 %1 [%2] /%3/").arg(r.gbUCGlyph, r.py, r.english));
    m_dir->writeDictionary(lines);
    QFile target(m_dir->path(file));
    QVERIFY(target.open(QIODevice::ReadWrite));
    const QByteArray whole = target.readAll();

    std::atomic<bool> done{false};
    QStringList failures;
    int loaded = 0;
    std::thread loader([&] {
        for (int i = 0; i < 40; ++i) {
            try {
                if (database) {
                    ByteFile f;
                    f.open(paths::gbData);
                    readGbDatabase(f, paths::gbSort, true);
                } else {
                    readCedict(paths::cedictGb, paths::cedictUcs);
                }
                ++loaded;
            } catch (const DataError &e) {
                failures.append(e.message());
            }
        }
        done = true;
    });
    while (!done) {
        target.resize(whole.size() / 3);
        target.seek(0);
        target.write(whole);
        target.flush();
    }
    loader.join();
    QCOMPARE(loaded + failures.size(), 40);
    for (const QString &f : failures)
        QVERIFY2(f.contains(file), qPrintable(f));
}

void TestBadInput::memoSaveFails_data()
{
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("message"); // after the memo's name, or the folder's
    QTest::newRow("memo: a link out of chid") << "link out" << " is a symbolic link";
    QTest::newRow("memo: a FIFO") << "fifo" << " is a FIFO (named pipe), not a regular file";
    QTest::newRow("memo: a folder") << "folder" << " is a folder, not a regular file";
    QTest::newRow("chid: a file") << "chid file" << " is a file, where the memo folder should be";
    // The small memo waits in the buffer until the final flush, which fails.
    QTest::newRow("writes past 8 bytes refused") << "size limit" << ": cannot write the memo file (";
    QTest::newRow("full file system (64 KB tmpfs)") << "tmpfs" << ": cannot write the memo file (";
    // A code from a damaged database: quoted short, the NUL escaped.
    QTest::newRow("a 5000-character code with a NUL") << "long code"
                                                       << "Cannot name the memo file: this character's GB code \"\\x00AAAAAAAAA"
                                                          "AAAAAAAAAAAAAAAAAAAAAAAAAAAAAA...\" (5000 characters) and Unicode value";
}

// Save Memo where the memo cannot be written: one message naming it, the
// earlier memo (or the file a link points to) byte for byte whole, no
// temporary file left behind, and no "Done" on the status line.
void TestBadInput::memoSaveFails()
{
    QFETCH(QString, fault);
    QFETCH(QString, message);
    start();
    const QString name = QStringLiteral("chid/gb%1uc%2GB.txt").arg(gbDatabase[dbIdx].gbcode, gbDatabase[dbIdx].intuni);
    const QString chid = m_dir->path(QStringLiteral("chid"));
    const QString earlier = m_dir->path(name);
    bool mounted = false;
    if (fault == "tmpfs") {
        if (::geteuid() != 0 ||
            QProcess::execute(QStringLiteral("mount"), {"-t", "tmpfs", "-o", "size=64k", "tmpfs", chid}) != 0)
            QSKIP("mounting a tmpfs needs root and a system that allows it");
        mounted = true;
    }
    auto unmount = qScopeGuard([&] {
        if (mounted)
            QProcess::execute(QStringLiteral("umount"), {chid});
    });
    if (fault != "chid file")
        m_dir->write(name, "the earlier memo\r\n");
    if (fault == "long code")
        gbDatabase[dbIdx].gbcode = QChar(0) + QString(4999, u'A');
    if (fault == "link out") {
        QFile::rename(earlier, m_dir->path(QStringLiteral("outside.txt")));
        QVERIFY(QFile::link(m_dir->path(QStringLiteral("outside.txt")), earlier));
    } else if (fault == "fifo") {
        QVERIFY(makeFifo(earlier));
    } else if (fault == "folder") {
        QFile::remove(earlier);
        QVERIFY(QDir().mkpath(earlier));
    } else if (fault == "chid file") {
        QVERIFY(QDir(chid).removeRecursively());
        m_dir->write(QStringLiteral("chid"), "not a folder\n");
    } else if (fault == "tmpfs") {
        QFile filler(chid + QStringLiteral("/filler"));
        QVERIFY(filler.open(QIODevice::WriteOnly));
        const QByteArray block(1024, 'x');
        while (filler.write(block) == block.size() && filler.flush()) {
        }
    }
    const QMap<QString, QByteArray> files = filesUnder(m_dir->path(QString()));
    const QString status = m_form->StatusMsg->text();

    // Another character's lines in the memo, so that there is something new to write.
    m_form->Memo1->setLines(kMemo);
    struct rlimit limit {};
    ::getrlimit(RLIMIT_FSIZE, &limit);
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    if (fault == "size limit") {
        struct rlimit small = limit;
        small.rlim_cur = 8;
        ::setrlimit(RLIMIT_FSIZE, &small);
    }
    MessageBoxCatcher boxes;
    m_form->findChild<QPushButton *>(QStringLiteral("btSaveMemo"))->click();
    ::setrlimit(RLIMIT_FSIZE, &limit);
    std::signal(SIGXFSZ, oldHandler);
    QCoreApplication::processEvents();

    const QString named = fault == "chid file" ? QStringLiteral("chid") : fault == "long code" ? QString() : name;
    QCOMPARE(boxes.texts.size(), 1);
    QVERIFY2(boxes.texts[0].startsWith(named + message), qPrintable(boxes.texts[0]));
    QCOMPARE(filesUnder(m_dir->path(QString())), files);
    QCOMPARE(m_form->StatusMsg->text(), status);
    if (fault == "link out")
        QVERIFY(QFileInfo(earlier).isSymLink());
}

// A reload or a GB sort shows its outcome at once: the card and the memo
// are drawn again, so that Save Memo saves what is shown.
void TestBadInput::reloadRedraws()
{
    start();
    QCOMPARE(m_form->memoLines(), QStringList{kDictionary[0]});
    const QString newLine = QStringLiteral("啊 啊 [a1] /ah/ (a new line)");
    m_dir->writeDictionary({newLine});
    reload(paths::cedictGb);
    QCOMPARE(m_form->memoLines(), QStringList{newLine});

    std::swap(gbSortTable[1], gbSortTable[2]);
    m_form->ShowProps();
    const QString second = m_form->btGB->text();
    m_form->btGBSortClick(); // its button stays disabled
    QVERIFY(m_form->btGB->text() != second);
    QCOMPARE(m_form->btGB->text(), QStringLiteral("啊"));
}

void TestBadInput::noDisplay_data()
{
    QTest::addColumn<QStringList>("set"); // NAME=value
    QTest::addColumn<bool>("display");
    QTest::newRow("none") << QStringList{} << false;
    QTest::newRow("all empty") << QStringList{"DISPLAY=", "WAYLAND_DISPLAY=", "QT_QPA_PLATFORM="} << false;
    QTest::newRow("X11") << QStringList{"DISPLAY=:0"} << true;
    QTest::newRow("Wayland") << QStringList{"WAYLAND_DISPLAY=wayland-0"} << true;
    QTest::newRow("offscreen") << QStringList{"QT_QPA_PLATFORM=offscreen"} << true;
}

void TestBadInput::noDisplay()
{
    QFETCH(QStringList, set);
    QFETCH(bool, display);
    QProcessEnvironment env;
    for (const QString &v : set)
        env.insert(v.section(u'=', 0, 0), v.section(u'=', 1));
    const QString message = noDisplayMessage(env);
    QCOMPARE(message.isEmpty(), display);
    if (!display) {
        QVERIFY(!message.contains(u'\n'));
        QVERIFY(message.contains(QStringLiteral("QT_QPA_PLATFORM=offscreen")));
    }
}

QTEST_MAIN(TestBadInput)
#include "test_badinput.moc"
