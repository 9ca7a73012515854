// A long session over the real tables: every character stepped through
// both ways, every cell of every grid page clicked, each search run a
// hundred times, both files reloaded twenty times; rounds after the first
// must not take more memory.
#include "fixtures.h"
#include "fonts.h"
#include "form1.h"
#include "lookup_index.h"
#include "pagegrid.h"
#include "paths.h"
#include "tables.h"

#include <QtTest>
#include <malloc.h>
#include <memory>

namespace {

// Resident memory in kB, after handing freed heap back to the system so
// that only memory still in use counts.
long residentKb()
{
    malloc_trim(0);
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    return -1;
}

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true; // freed memory is held in quarantine
#else
constexpr bool kSanitized = false;
#endif

} // namespace

class TestSoak : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void longSession();

private:
    void round();
    void stepAll();
    void clickAllCells();
    void searches();
    void reloads();
    void run(const QString &command);

    std::unique_ptr<Workdir> m_dir;
    std::unique_ptr<TForm1> m_form;
};

void TestSoak::initTestCase()
{
    installFontSubstitutes();
    TForm1::setMessageSink([](const QString &text) { QFAIL(qPrintable(QStringLiteral("message: ") + text)); });
    m_dir = std::make_unique<Workdir>();
    const QString table = QStringLiteral(TAVREL_SOURCE_DIR "/table/");
    for (const QString &name : {paths::gbData, paths::gbSort, paths::cedictGb, paths::cedictUcs})
        QVERIFY(QFile::copy(table + QFileInfo(name).fileName(), m_dir->path(name)));
    m_form = std::make_unique<TForm1>();
    m_form->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
    QCOMPARE(m_form->TntLabel1->text(), QStringLiteral("B0A1"));
}

void TestSoak::cleanupTestCase()
{
    m_form.reset();
    TForm1::setMessageSink({});
}

void TestSoak::run(const QString &command)
{
    m_form->edCommand->setText(command);
    m_form->btRunClick();
}

void TestSoak::stepAll()
{
    const int start = gbIdx;
    for (int k = 0; k < kGbChars; ++k) {
        m_form->btNextClick();
        if (m_form->TntLabel1->text() != gbSortTable[gbIdx].gbcode)
            QFAIL(qPrintable(QStringLiteral("card of position %1 shows %2").arg(gbIdx).arg(m_form->TntLabel1->text())));
    }
    QCOMPARE(gbIdx, start);
    for (int k = 0; k < kGbChars; ++k)
        m_form->btPrevClick();
    QCOMPARE(gbIdx, start);
    QCoreApplication::processEvents();
}

void TestSoak::clickAllCells()
{
    static const char16_t hex[] = u"0123456789ABCDEF";
    GbPageGrid *grid = m_form->CharsGrid;
    int shown = 0;
    for (int hi = 0xB0; hi <= 0xF7; ++hi) {
        const QString page = QString(QChar(hex[hi >> 4])) + QChar(hex[hi & 15]);
        gbIdx = lastPositionWithCode(page + QStringLiteral("A1"));
        m_form->ShowProps();
        for (int r = 1; r <= 6; ++r) {
            for (int c = 1; c <= 16; ++c) {
                {
                    const QSignalBlocker quiet(grid);
                    grid->setCurrentCell(r, c);
                }
                emit grid->cellClicked(r, c);
                const QString code = page + QChar(hex[r + 9]) + QChar(hex[c - 1]);
                if (lastPositionWithCode(code) == 0)
                    continue;
                ++shown;
                if (m_form->TntLabel1->text() != code)
                    QFAIL(qPrintable(QStringLiteral("cell %1 shows %2").arg(code, m_form->TntLabel1->text())));
            }
        }
        QCoreApplication::processEvents();
    }
    QCOMPARE(shown, kGbChars);
}

void TestSoak::searches()
{
    for (int k = 0; k < 100; ++k) {
        run(QStringLiteral("pinyin"));
        run(QStringLiteral("ma"));
        QCOMPARE(int(searchMode), 11);
        run(QStringLiteral("2"));
        run(QStringLiteral("wubi"));
        run(QStringLiteral("g"));
        QCOMPARE(int(searchMode), 22);
        run(QStringLiteral("3"));
        run(QStringLiteral("fourc"));
        run(QStringLiteral("1*2*"));
        QCOMPARE(int(searchMode), 33);
        run(QStringLiteral("4"));
        m_form->Myglyph->setText(QStringLiteral("阿"));
        m_form->TntButton7Click();
        QCOMPARE(m_form->btGB->text(), QStringLiteral("阿"));
    }
    QCoreApplication::processEvents();
}

void TestSoak::reloads()
{
    for (int k = 0; k < 20; ++k) {
        run(QStringLiteral("loaddb"));
        run(QStringLiteral("loadcedic"));
        QCOMPARE(m_form->StatusMsg->text(), QStringLiteral("Cedict Read, Done!"));
    }
    m_form->ShowProps();
    QCOMPARE(m_form->TntLabel1->text(), QStringLiteral("B0A1"));
    QCoreApplication::processEvents();
}

void TestSoak::round()
{
    stepAll();
    clickAllCells();
    searches();
    reloads();
}

void TestSoak::longSession()
{
    const long atStart = residentKb();
    round(); // fills what is filled once: fonts, glyph caches, spare tables
    const long afterFirst = residentKb();
    round();
    const long afterSecond = residentKb();
    round();
    const long afterThird = residentKb();
    qInfo("resident memory: %ld kB at start, %ld / %ld / %ld kB after rounds 1 / 2 / 3", atStart, afterFirst,
          afterSecond, afterThird);
    if (kSanitized)
        QSKIP("memory is not compared under AddressSanitizer, which holds freed blocks back");
    // A round takes some 13500 steps, 6800 clicks, 400 searches and 40
    // loads: a leak of a few hundred bytes in any of them, or of one table
    // per load, would add more than this over two rounds.
    QVERIFY2(afterThird - afterFirst < 3072, qPrintable(QStringLiteral("grew by %1 kB").arg(afterThird - afterFirst)));
}

QTEST_MAIN(TestSoak)
#include "test_soak.moc"
