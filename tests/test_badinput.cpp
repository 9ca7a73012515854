// Damaged, missing and unwritable data files, met at start-up and on a
// reload from the command line: each is said in a message that names the
// file, the program goes on, what was loaded before stays, and no file
// changes but those the program writes.
#include "codepage.h"
#include "fixtures.h"
#include "form1.h"
#include "lookup_index.h"
#include "paths.h"
#include "tables.h"

#include <QCryptographicHash>
#include <QProcess>
#include <QRandomGenerator>
#include <QtTest>
#include <memory>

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

} // namespace

class TestBadInput : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void damagedFile_data();
    void damagedFile();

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
    QTest::addColumn<QString>("action"); // write, missing, read-only, read-only folder, no chid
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
    // Damage that still lets the load through.
    const bool loads = message.isEmpty() || action == "too many" || action == "read-only folder";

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

    MessageBoxCatcher boxes;
    if (startUp) {
        start();
    } else if (action == "read-only folder" || action == "no chid") {
        reload(paths::gbData);
        reload(paths::cedictGb);
    } else {
        reload(file);
    }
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
    if (startUp && (loads || dictionary)) {
        // The database came first and is whole.
        QCOMPARE(m_form->TntLabel1->text(), QStringLiteral("B0A1"));
        QCOMPARE(gbDatabase[300].gbcode, m_rows.back().gbcode);
    }
    if (startUp && !loads && !dictionary)
        QCOMPARE(gbDatabase[1].gbcode, QString());
    if (loads)
        QVERIFY(!gbCedictTable[lastRowWithGlyph(QStringLiteral("阿"))].explainWS.isEmpty());

    // Only the files the program writes have changed.
    QMap<QString, QByteArray> after = filesUnder(m_dir->path(QString()));
    QMap<QString, QByteArray> expected = files;
    if (action != "read-only folder") {
        // The log at start-up, empty; the dump after a dictionary load.
        if (startUp)
            expected.insert(paths::errorLog, QCryptographicHash::hash({}, QCryptographicHash::Sha1));
        if (loads && (startUp || dictionary))
            expected.insert(paths::cedictDump, after.value(paths::cedictDump));
    }
    QCOMPARE(after.keys(), expected.keys());
    QCOMPARE(after, expected);

    // And the program goes on.
    m_form->btNextClick();
    const int idx = gbIdx;
    m_form->btNextClick();
    m_form->btPrevClick();
    QCOMPARE(gbIdx, idx);
}

QTEST_MAIN(TestBadInput)
#include "test_badinput.moc"
