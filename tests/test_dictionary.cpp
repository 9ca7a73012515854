// The dictionary: filing lines under their first character, the lists on
// the card, paging the memo, reloads, and the enlarged view.
#include "cedict.h"
#include "codepage.h"
#include "enlarge.h"
#include "fixtures.h"
#include "form1.h"
#include "memoview.h"
#include "paths.h"
#include "preload.h"
#include "tables.h"

#include <QtTest>
#include <memory>

namespace {

// Characters of the fixture database, in GB order: B0A1 .. B0A6.
const QString A = QStringLiteral("啊"), B = QStringLiteral("阿"), C = QStringLiteral("埃"),
              D = QStringLiteral("挨"), E = QStringLiteral("哎"), F = QStringLiteral("唉");

QString entry(const QString &head, const QString &gloss)
{
    return head + u' ' + head + QStringLiteral(" [x1] /") + gloss + u'/';
}

} // namespace

class TestDictionary : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void filing();
    void cardLists();
    void evenPositionIsFound();
    void paging31();
    void paging16();
    void noOwnEntries();
    void loadTwiceSameAsOnce();
    void shorterReloadLeavesNothingBehind();
    void failedLoadKeepsDictionary_data();
    void failedLoadKeepsDictionary();
    void tooManyLines();
    void enlargedViewFollows();
    void startUpWithEarlyRead_data();
    void startUpWithEarlyRead();
    void reloadBeforeStartUpDump();

private:
    void start(const QStringList &lines);
    void showChar(const QString &code);
    QStringList memo() const { return m_form->memoLines(); }
    std::unique_ptr<Workdir> m_dir;
    std::unique_ptr<TForm1> m_form;
    std::unique_ptr<MessageBoxCatcher> m_boxes;
};

void TestDictionary::init()
{
    resetTables();
    m_dir.reset();
    m_dir = std::make_unique<Workdir>();
    m_dir->writeDatabase(syntheticRows(200));
    m_boxes = std::make_unique<MessageBoxCatcher>();
}

void TestDictionary::cleanup()
{
    m_form.reset();
    m_boxes.reset();
}

void TestDictionary::start(const QStringList &lines)
{
    m_dir->writeDictionary(lines);
    m_form = std::make_unique<TForm1>();
    QCOMPARE(m_boxes->texts, QStringList());
}

void TestDictionary::showChar(const QString &code)
{
    for (int k = 1; k <= kGbChars; ++k)
        if (gbSortTable[k].gbcode == code)
            gbIdx = k;
    m_form->ShowProps();
    QCOMPARE(m_form->TntLabel1->text(), code);
}

void TestDictionary::filing()
{
    const QStringList lines{
        entry(A, "one"),
        entry(B, "other"),
        entry(A + B, "two"), // same first character, later in the file
        QStringLiteral("AB AB [a] /no hanzi/"),
        QStringLiteral("中国 中國 [zhong1 guo2] /China/"), // 中 is not in this database
        QStringLiteral("no key at all"),
    };
    start(lines);
    const int rowA = gbSortTable[1].posGBDB, rowB = gbSortTable[2].posGBDB;
    QCOMPARE(gbCedictTable[rowA].gbcode, QStringLiteral("B0A1"));
    QCOMPARE(gbCedictTable[rowA].explainWS, lines[0] + QStringLiteral("<<<<") + lines[2]);
    QCOMPARE(gbCedictTable[rowA].explain, codepage::toBytes(lines[0]) + "<<<<" + codepage::toBytes(lines[2]));
    QCOMPARE(gbCedictTable[rowB].explainWS, lines[1]);
    // Every line is kept as an entry, filed or not.
    for (int n = 1; n <= lines.size(); ++n)
        QCOMPARE(cedictEntries[n].entryWS, lines[n - 1]);
    QCOMPARE(cedictEntries[lines.size() + 1].entryWS, QString());
    int filed = 0;
    for (int r = 1; r <= kGbChars; ++r)
        filed += !gbCedictTable[r].explain.isEmpty();
    QCOMPARE(filed, 2);
    QCOMPARE(m_form->btDule->text(), A); // the glyph of the last line that was filed

    // The dump holds every slot: the lines, then empty ones.
    QFile dump(paths::cedictDump);
    QVERIFY(dump.open(QIODevice::ReadOnly));
    const QList<QByteArray> dumped = dump.readAll().split('\n');
    QCOMPARE(dumped.size(), kCedictCapacity + 1);
    QCOMPARE(dumped[4], codepage::toBytes(lines[4]) + '\r');
    QCOMPARE(dumped[10], QByteArray("\r"));
}

void TestDictionary::cardLists()
{
    // Own lines first, in file order; then lines holding the character later
    // on; a line beginning with it again later is not listed twice.
    const QStringList lines{
        entry(A, "one"), entry(B + A, "contains A"), entry(A + A, "begins and holds A"),
        entry(C, "has no A"), entry(D + C + A, "contains A too"),
    };
    start(lines);
    showChar(QStringLiteral("B0A1"));
    QCOMPARE(memo(), (QStringList{lines[0], lines[2], lines[1], lines[4]}));
    QCOMPARE(m_form->StatusMsg->text(), QStringLiteral("This Chinese Char has 2 TO 4 entries"));
    QCOMPARE(entryList[0], QByteArray("4"));
    QCOMPARE(entryCount, 4);
    QVERIFY(!m_form->btMemoDown->isVisibleTo(m_form.get()));
    QVERIFY(!m_form->btMemoUp->isVisibleTo(m_form.get()));
    QCOMPARE(m_form->Memo1->font().pointSize(), 12);
}

void TestDictionary::evenPositionIsFound()
{
    // 阿啊 puts 啊 at the second position: the count and the memo agree.
    const QStringList lines{entry(A, "own"), QStringLiteral("阿啊 阿啊 [a1 a1] /x/"), QStringLiteral("哎阿啊 哎阿啊 [a a a] /y/")};
    start(lines);
    showChar(QStringLiteral("B0A1"));
    QCOMPARE(m_form->StatusMsg->text(), QStringLiteral("This Chinese Char has 1 TO 3 entries"));
    QCOMPARE(memo(), lines);
}

void TestDictionary::paging31()
{
    QStringList lines;
    for (int i = 1; i <= 31; ++i)
        lines.append(entry(A, QStringLiteral("sense %1").arg(i)));
    start(lines);
    TForm1 &f = *m_form;
    auto visible = [&f](QWidget *w) { return w->isVisibleTo(&f); };
    showChar(QStringLiteral("B0A1"));
    QCOMPARE(f.StatusMsg->text(), QStringLiteral("This Chinese Char has 31 TO 31 entries"));
    QCOMPARE(memo(), lines.mid(0, 15));
    QVERIFY(!visible(f.btMemoUp) && visible(f.btMemoDown));

    f.btMemoDown->click();
    QCOMPARE(memo(), lines.mid(15, 15));
    QVERIFY(visible(f.btMemoUp) && visible(f.btMemoDown));
    f.btMemoDown->click();
    QCOMPARE(memo(), lines.mid(30, 1));
    QVERIFY(visible(f.btMemoUp) && !visible(f.btMemoDown));
    f.btMemoUp->click();
    QCOMPARE(memo(), lines.mid(15, 15));
    QVERIFY(visible(f.btMemoUp) && visible(f.btMemoDown));
    f.btMemoUp->click();
    QCOMPARE(memo(), lines.mid(0, 15));
    QVERIFY(!visible(f.btMemoUp) && visible(f.btMemoDown));
}

void TestDictionary::paging16()
{
    QStringList lines;
    for (int i = 1; i <= 16; ++i)
        lines.append(entry(A, QStringLiteral("sense %1").arg(i)));
    start(lines);
    TForm1 &f = *m_form;
    showChar(QStringLiteral("B0A1"));
    f.btMemoDownClick();
    QCOMPARE(memo(), lines.mid(15));
    QVERIFY(!f.btMemoDown->isVisibleTo(&f));
    f.btMemoDownClick(); // DN on the last page shows it again
    QCOMPARE(memo(), lines.mid(15));
    QCOMPARE(memoPage, 1);
}

void TestDictionary::noOwnEntries()
{
    const QStringList lines{entry(A, "own"), entry(A + B, "holds B")};
    start(lines);
    showChar(QStringLiteral("B0A2")); // 阿
    QCOMPARE(memo(), QStringList());
    QCOMPARE(m_form->StatusMsg->text(), QStringLiteral("This Chinese Char has 0 TO 0 entries"));
    QVERIFY(!m_form->btMemoDown->isVisibleTo(m_form.get()));
    m_form->btMemoDownClick();
    m_form->btMemoUpClick();
    QCOMPARE(memo(), QStringList());
}

void TestDictionary::loadTwiceSameAsOnce()
{
    const QStringList lines{entry(A, "one"), entry(A + B, "two"), entry(B, "three")};
    start(lines);
    const int rowA = gbSortTable[1].posGBDB;
    const gbCedictRec once = gbCedictTable[rowA];
    m_form->ReadCedicFile();
    m_form->ReadCedicFile();
    QCOMPARE(gbCedictTable[rowA].explain, once.explain);
    QCOMPARE(gbCedictTable[rowA].explainWS, once.explainWS);
    QCOMPARE(m_form->StatusMsg->text(), QStringLiteral("Cedict Read, Done!"));

    // A database reload empties the GB text; the next dictionary load refills it.
    m_form->btInitDataClick();
    QCOMPARE(gbCedictTable[rowA].explain, QByteArray());
    m_form->ReadCedicFile();
    QCOMPARE(gbCedictTable[rowA].explainWS, once.explainWS);
    QCOMPARE(m_boxes->texts, QStringList());
}

void TestDictionary::shorterReloadLeavesNothingBehind()
{
    const QStringList lines{entry(A, "one"), entry(A + B, "two"), entry(B, "three"), entry(C, "four")};
    start(lines);
    m_form->ReadCedicFile();
    const QStringList shorter{entry(B, "only")};
    m_dir->writeDictionary(shorter);
    for (int load = 0; load < 3; ++load) { // every load reuses the room of an earlier one
        m_form->ReadCedicFile();
        QCOMPARE(cedictEntries[1].entryWS, shorter[0]);
        QCOMPARE(cedictEntries[2].entrystr, QByteArray());
        QCOMPARE(cedictEntries[4].entryWS, QString());
        QCOMPARE(gbCedictTable[gbSortTable[1].posGBDB].explainWS, QString());
        QCOMPARE(gbCedictTable[gbSortTable[1].posGBDB].gbcode, QString());
        QCOMPARE(gbCedictTable[gbSortTable[2].posGBDB].explain, codepage::toBytes(shorter[0]));
        QCOMPARE(gbCedictTable[gbSortTable[3].posGBDB].explain, QByteArray());
        QFile dump(paths::cedictDump);
        QVERIFY(dump.open(QIODevice::ReadOnly));
        QCOMPARE(dump.readAll(), codepage::toBytes(shorter[0]) + QByteArray("\r\n").repeated(kCedictCapacity));
    }
    QCOMPARE(m_boxes->texts, QStringList());
}

// A load that fails names the file and keeps the dictionary, the card, the
// status line and the dump as they were.
void TestDictionary::failedLoadKeepsDictionary_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("cut");
    QTest::addColumn<QString>("message");
    QTest::newRow("UCS file cut inside a line") << paths::cedictUcs << 3 << "table/cedictenc.ucs line 4: Read beyond end of file";
    QTest::newRow("UCS file a line short") << paths::cedictUcs << int(entry(E, "new").size() + 2) * 2 << "table/cedictenc.ucs has fewer lines than table/cedict.gb";
    QTest::newRow("no GB file") << paths::cedictGb << -1 << "table/cedict.gb: cannot open the file";
    QTest::newRow("no UCS file") << paths::cedictUcs << -1 << "table/cedictenc.ucs: cannot open the file";
}

void TestDictionary::failedLoadKeepsDictionary()
{
    QFETCH(QString, file);
    QFETCH(int, cut);
    QFETCH(QString, message);
    const QStringList lines{entry(A, "one"), entry(A + B, "two"), entry(B, "three")};
    start(lines);
    showChar(QStringLiteral("B0A1"));
    const QStringList shown = memo();
    const QString status = m_form->StatusMsg->text();
    QFile dumpFile(paths::cedictDump);
    QVERIFY(dumpFile.open(QIODevice::ReadOnly));
    const QByteArray dump = dumpFile.readAll();
    dumpFile.close();

    m_dir->writeDictionary({entry(C, "new"), entry(D, "new"), entry(E, "new")});
    if (cut < 0) {
        QFile::remove(m_dir->path(file));
    } else {
        QFile f(m_dir->path(file));
        QVERIFY(f.open(QIODevice::ReadWrite));
        f.resize(f.size() - cut);
    }
    m_form->ReadCedicFile();
    QCOMPARE(m_boxes->texts.size(), 1);
    QVERIFY2(m_boxes->texts[0].startsWith(message), qPrintable(m_boxes->texts[0]));
    QCOMPARE(cedictEntries[1].entryWS, lines[0]);
    QCOMPARE(gbCedictTable[gbSortTable[1].posGBDB].explainWS, lines[0] + QStringLiteral("<<<<") + lines[1]);
    QCOMPARE(gbCedictTable[gbSortTable[3].posGBDB].explain, QByteArray());
    QCOMPARE(memo(), shown);
    QVERIFY(dumpFile.open(QIODevice::ReadOnly));
    QCOMPARE(dumpFile.readAll(), dump);
    m_form->ShowProps();
    QCOMPARE(memo(), shown);
    QCOMPARE(m_form->StatusMsg->text(), status);
}

void TestDictionary::tooManyLines()
{
    QStringList lines;
    for (int i = 1; i <= kCedictCapacity + 2; ++i)
        lines.append(entry(i % 2 ? A : B, QString::number(i)));
    m_dir->writeDictionary(lines);
    m_form = std::make_unique<TForm1>();
    QCOMPARE(m_boxes->texts.size(), 1);
    QVERIFY2(m_boxes->texts[0].contains(QStringLiteral("the last 2 were left out")), qPrintable(m_boxes->texts[0]));
    QCOMPARE(cedictEntries[kCedictCapacity].entryWS, lines[kCedictCapacity - 1]);
    QVERIFY(!gbCedictTable[gbSortTable[1].posGBDB].explainWS.contains(lines.last()));
}

void TestDictionary::enlargedViewFollows()
{
    QStringList lines;
    for (int i = 1; i <= 20; ++i)
        lines.append(entry(A, QStringLiteral("sense %1").arg(i)));
    lines.append(entry(B, "b"));
    start(lines);
    TformEnlarge *big = m_form->enlargeForm();
    m_form->show();
    showChar(QStringLiteral("B0A1"));
    m_form->btEnlarge->click();
    QVERIFY(big->isVisible());
    QCOMPARE(big->EnlargeMemopad->toPlainText(), m_form->Memo1->toPlainText());
    QVERIFY(big->btMemoDown2->isVisible());

    // Its own DOWN pages the main memo and copies it.
    big->btMemoDown2->click();
    QCOMPARE(big->EnlargeMemopad->toPlainText(), lines.mid(15, 5).join(u'\n'));
    // Paging in the main window reaches it at a click on its surface.
    m_form->btMemoUpClick();
    QVERIFY(big->EnlargeMemopad->toPlainText() != m_form->Memo1->toPlainText());
    QTest::mouseClick(big, Qt::LeftButton, {}, QPoint(500, 490));
    QCOMPARE(big->EnlargeMemopad->toPlainText(), m_form->Memo1->toPlainText());

    // A change of character reaches it by the timer, within a second.
    m_form->btNextClick();
    QTRY_COMPARE_WITH_TIMEOUT(big->EnlargeMemopad->toPlainText(), lines.last(), 1000);
    QTRY_VERIFY_WITH_TIMEOUT(!big->btMemoDown2->isVisible(), 1000);

    big->Button1->click();
    QVERIFY(!big->isVisible());
    m_form->btEnlargeClick();
    QVERIFY(big->isVisible());
}


// A start-up that had the files read on other threads while the window was
// built ends exactly as one that reads them itself, failures included, once
// the dump written behind the window is done; a later load reads the files
// afresh.
void TestDictionary::startUpWithEarlyRead_data()
{
    QTest::addColumn<QString>("removed");
    QTest::addColumn<QString>("dumpBefore"); // "stale" bytes, a "folder" in its place, or nothing
    QTest::addColumn<QString>("message");
    QTest::newRow("both files read") << QString() << QString() << QString();
    QTest::newRow("stale dump rewritten") << QString() << "stale" << QString();
    QTest::newRow("dump cannot be written") << QString() << "folder" << "table/gbcedict.err is a folder";
    QTest::newRow("no UCS file") << paths::cedictUcs << QString() << "table/cedictenc.ucs: cannot open the file";
    QTest::newRow("no database") << paths::gbData << QString() << "table/gbdataenc.txt: cannot open the file";
    QTest::newRow("no index") << paths::gbSort << QString() << "table/gbsort.gdx: cannot open the file";
}

void TestDictionary::startUpWithEarlyRead()
{
    QFETCH(QString, removed);
    QFETCH(QString, dumpBefore);
    QFETCH(QString, message);
    const QStringList lines{entry(A, "one"), entry(A + B, "two"), entry(B, "three")};
    m_dir->writeDictionary(lines);
    if (!removed.isEmpty())
        QVERIFY(QFile::remove(m_dir->path(removed)));
    auto startUp = [&](bool early) {
        m_form.reset();
        resetTables();
        m_boxes->texts.clear();
        QFile::remove(m_dir->path(paths::cedictDump));
        if (dumpBefore == u"stale")
            m_dir->write(paths::cedictDump, codepage::toBytes(lines[1]));
        else if (dumpBefore == u"folder")
            QDir().mkpath(m_dir->path(paths::cedictDump));
        if (early)
            preload::start();
        m_form = std::make_unique<TForm1>();
        // The dump is written behind the window, once it is drawn, and
        // said once done.
        m_form->show();
        for (int waited = 0; early && preload::dumpPending() && waited < 5000; waited += 10)
            QTest::qWait(10);
        QFile dump(m_dir->path(paths::cedictDump));
        return std::tuple{tablesDigest(), m_boxes->texts, dump.open(QIODevice::ReadOnly) ? dump.readAll() : "none"};
    };
    const auto itself = startUp(false);
    const auto early = startUp(true);
    QCOMPARE(std::get<1>(early), std::get<1>(itself));
    QCOMPARE(std::get<0>(early), std::get<0>(itself));
    QCOMPARE(std::get<2>(early), std::get<2>(itself));
    if (message.isEmpty()) {
        QCOMPARE(std::get<1>(itself), QStringList());
        QCOMPARE(gbCedictTable[gbSortTable[1].posGBDB].explainWS, lines[0] + QStringLiteral("<<<<") + lines[1]);
        QVERIFY(std::get<2>(itself).startsWith(codepage::toBytes(lines[0]) + "\r\n"));
        QCOMPARE(std::get<2>(itself).size(), codepage::toBytes(lines.join(u' ')).size() + 2 * kCedictCapacity - 2);
    } else {
        QCOMPARE(std::get<1>(itself).size(), 1);
        QVERIFY2(std::get<1>(itself)[0].contains(message), qPrintable(std::get<1>(itself)[0]));
    }

    const QStringList changed{entry(C, "new")};
    m_dir->writeDictionary(changed);
    m_form->ReadCedicFile();
    QCOMPARE(cedictEntries[1].entryWS, changed[0]);
    QCOMPARE(cedictEntries[2].entryWS, QString());
}

// The start-up dump is written behind the window; a reload that comes
// first writes its own, which the start-up one must not overwrite later.
void TestDictionary::reloadBeforeStartUpDump()
{
    m_dir->writeDictionary({entry(A, "one")});
    m_form.reset();
    resetTables();
    preload::start();
    m_form = std::make_unique<TForm1>();
    const QStringList changed{entry(C, "new")};
    m_dir->writeDictionary(changed);
    m_form->ReadCedicFile();
    QVERIFY(!preload::dumpPending());
    QTest::qWait(300); // past the moment the start-up dump was due
    QFile dump(m_dir->path(paths::cedictDump));
    QVERIFY(dump.open(QIODevice::ReadOnly));
    QVERIFY(dump.readAll().startsWith(codepage::toBytes(changed[0]) + "\r\n"));
}

QTEST_MAIN(TestDictionary)
#include "test_dictionary.moc"
