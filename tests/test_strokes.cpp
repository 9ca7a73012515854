// Stroke order: the stroke file reader on small files made here, and the
// card's stroke view driven through its controls.
#include "fixtures.h"
#include "fonts.h"
#include "form1.h"
#include "paths.h"
#include "strokes.h"
#include "strokeview.h"
#include "tables.h"

#include <QLabel>
#include <QPushButton>
#include <QtEndian>
#include <QtTest>
#include <functional>
#include <memory>

namespace {

void varint(QByteArray &out, quint64 n)
{
    while (n >= 0x80) {
        out.append(char((n & 0x7F) | 0x80));
        n >>= 7;
    }
    out.append(char(n));
}

void zigzag(QByteArray &out, qint64 n)
{
    varint(out, n >= 0 ? quint64(n) << 1 : (quint64(-n) << 1) - 1);
}

void u32(QByteArray &out, quint32 v)
{
    char b[4];
    qToLittleEndian(v, b);
    out.append(b, 4);
}

struct FixStroke {
    QString path;         // SVG path data, whole numbers
    QList<QPointF> median; // quarter steps allowed
};

// One character's record, as the generator writes it.
QByteArray record(const QList<FixStroke> &strokes)
{
    QByteArray out;
    varint(out, quint64(strokes.size()));
    for (const FixStroke &s : strokes) {
        const QStringList tokens = s.path.split(u' ', Qt::SkipEmptyParts);
        QByteArray cmds;
        int count = 0;
        qint64 x = 0, y = 0;
        for (qsizetype i = 0; i < tokens.size();) {
            const char op = tokens[i++].at(0).toLatin1();
            cmds.append(op);
            ++count;
            const int n = QByteArrayView("ML").contains(op) ? 1 : op == 'Q' ? 2 : op == 'C' ? 3 : 0;
            for (int k = 0; k < n; ++k, i += 2) {
                const qint64 nx = tokens[i].toLongLong(), ny = tokens[i + 1].toLongLong();
                zigzag(cmds, nx - x);
                zigzag(cmds, ny - y);
                x = nx;
                y = ny;
            }
        }
        varint(out, quint64(count));
        out += cmds;
        varint(out, quint64(s.median.size()));
        x = y = 0;
        for (const QPointF &p : s.median) {
            const qint64 nx = qRound64(p.x() * 4), ny = qRound64(p.y() * 4);
            zigzag(out, nx - x);
            zigzag(out, ny - y);
            x = nx;
            y = ny;
        }
    }
    return out;
}

// A whole file: notice, index, records (in code point order).
QByteArray strokeFile(const QList<QPair<char32_t, QByteArray>> &records)
{
    QByteArray out("Tavrel strokes 1\nA test file.\n");
    out.append('\0');
    qint64 offset = out.size() + 8 + 8 * records.size();
    QByteArray index;
    u32(index, quint32(records.size()));
    for (const auto &[cp, rec] : records) {
        u32(index, quint32(cp));
        u32(index, quint32(offset));
        offset += rec.size();
    }
    u32(index, quint32(offset));
    out += index;
    for (const auto &r : records)
        out += r.second;
    return out;
}

// 一, 三 and 二 with made-up strokes: 一 high in the box, so that a view
// which forgot to turn y over would draw it low.
const QList<FixStroke> kYi = {{QStringLiteral("M 100 850 L 924 850 L 924 780 L 100 780 Z"),
                               {QPointF(110, 815), QPointF(914.25, 815.5)}}};
const QList<FixStroke> kSan = {
    {QStringLiteral("M 200 700 L 800 700 L 800 650 L 200 650 Z"), {QPointF(210, 675), QPointF(790, 675)}},
    {QStringLiteral("M 250 450 Q 500 470 750 450 L 750 400 L 250 400 Z"), {QPointF(260, 425), QPointF(740, 425)}},
    {QStringLiteral("M 100 100 C 300 120 700 120 900 100 L 900 40 L 100 40 Z"), {QPointF(110, 70), QPointF(890, 70)}},
};
const QList<FixStroke> kEr = {
    {QStringLiteral("M 300 600 L 700 600 L 700 550 L 300 550 Z"), {QPointF(310, 575), QPointF(690, 575)}},
    {QStringLiteral("M 100 200 L 900 200 L 900 140 L 100 140 Z"), {QPointF(110, 170), QPointF(890, 170)}},
};

QByteArray goodFile()
{
    return strokeFile({{0x4E00, record(kYi)}, {0x4E09, record(kSan)}, {0x4E8C, record(kEr)}});
}

qsizetype indexAt(const QByteArray &file)
{
    return file.indexOf('\0') + 1;
}

int redPixels(const QImage &img, QRect *box = nullptr)
{
    int n = 0;
    QRect r;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            const QColor c = img.pixelColor(x, y);
            if (c.red() > 150 && c.green() < 100 && c.blue() < 100) {
                ++n;
                r |= QRect(x, y, 1, 1);
            }
        }
    if (box)
        *box = r;
    return n;
}

} // namespace

class TestStrokes : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { installFontSubstitutes(); }
    void init();
    void cleanup();
    void readsGoodFile();
    void damagedFileIsRefused_data();
    void damagedFileIsRefused();
    void damagedRecordSparesTheRest_data();
    void damagedRecordSparesTheRest();
    void unusableFile_data();
    void unusableFile();
    void playStepsThroughStrokes();
    void pauseAndResume();
    void stepBackAndForward();
    void stepsAndCounter_data();
    void stepsAndCounter();
    void drawsCurrentStrokeRedAndUpright();
    void missingFileDisablesOnlyTheView();
    void cardCharacterChangesView();

private:
    void writeFile(const QByteArray &bytes) const { m_dir->write(paths::strokes, bytes); }
    QPushButton *button(const char *name) const { return m_panel->findChild<QPushButton *>(name); }
    QString countText() const { return m_panel->findChild<QLabel *>("lbStrokeCount")->text(); }
    // A panel on the fixture file, showing 三.
    void startPanel();

    std::unique_ptr<Workdir> m_dir;
    std::unique_ptr<StrokeData> m_data;
    std::unique_ptr<StrokePanel> m_panel;
};

void TestStrokes::init()
{
    resetTables();
    m_dir = std::make_unique<Workdir>();
}

void TestStrokes::cleanup()
{
    m_panel.reset();
    m_data.reset();
    m_dir.reset();
}

void TestStrokes::startPanel()
{
    writeFile(goodFile());
    m_data = std::make_unique<StrokeData>(paths::strokes);
    m_panel = std::make_unique<StrokePanel>(*m_data);
    m_panel->resize(160, 180);
    m_panel->show();
    m_panel->setCharacter(QStringLiteral("三"));
}

void TestStrokes::readsGoodFile()
{
    writeFile(goodFile());
    StrokeData data(paths::strokes);
    QVERIFY2(data.available(), qPrintable(data.error()));
    QVERIFY(data.notice().startsWith(QStringLiteral("Tavrel strokes 1\n")));
    QCOMPARE(data.strokeCount(0x4E00), 1);
    QCOMPARE(data.strokeCount(0x4E09), 3);
    QCOMPARE(data.strokeCount(0x4E8C), 2);
    QCOMPARE(data.strokeCount(0x4E01), 0); // not in the file
    QVERIFY(!data.glyph(0x4E01));
    QVERIFY(!data.glyph(0x10FFFF));
    QCOMPARE(data.error(), QString());

    const auto san = data.glyph(0x4E09);
    QVERIFY(san);
    QCOMPARE(san->strokes.size(), 3);
    for (int i = 0; i < 3; ++i) {
        QCOMPARE(svgPath(san->strokes[i]), kSan[i].path);
        QCOMPARE(san->strokes[i].median, kSan[i].median);
    }
    const auto yi = data.glyph(0x4E00);
    QVERIFY(yi);
    QCOMPARE(yi->strokes[0].median.last(), QPointF(914.25, 815.5));
}

void TestStrokes::damagedFileIsRefused_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("message");
    const QByteArray good = goodFile();
    const qsizetype at = indexAt(good);
    auto patched = [&](qsizetype pos, quint32 v) {
        QByteArray b = good;
        qToLittleEndian(v, b.data() + pos);
        return b;
    };
    QTest::newRow("empty") << QByteArray() << "not a stroke-order file";
    QTest::newRow("other file") << QByteArray("GIF89a....") << "not a stroke-order file";
    QTest::newRow("endless notice") << QByteArray("Tavrel strokes 1\n") + QByteArray(5000, 'x') << "no end";
    QTest::newRow("cut in the index") << good.left(at + 12) << "does not fit";
    QTest::newRow("cut in the records") << good.chopped(3) << "cut short";
    QTest::newRow("bytes added") << good + "xx" << "cut short";
    QTest::newRow("huge count") << patched(at, 0xFFFFFFFF) << "does not fit";
    // Entries 1 and 2 give 三 and 一's code points in the wrong order.
    QTest::newRow("out of order") << patched(at + 4, 0x4E09) << "out of code point order";
    QTest::newRow("offset into the index") << patched(at + 8, 0) << "points outside";
    QTest::newRow("offsets backwards") << patched(at + 16, quint32(good.size() - 1)) << "points outside";
}

// The whole file is refused, with a message naming it.
void TestStrokes::damagedFileIsRefused()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, message);
    writeFile(bytes);
    StrokeData data(paths::strokes);
    QVERIFY(!data.available());
    QVERIFY2(data.error().startsWith(paths::strokes + u':'), qPrintable(data.error()));
    QVERIFY2(data.error().contains(message), qPrintable(data.error()));
    QCOMPARE(data.strokeCount(0x4E00), -1);
    QVERIFY(!data.glyph(0x4E00));
    QVERIFY(!data.available()); // not tried again
}

void TestStrokes::damagedRecordSparesTheRest_data()
{
    QTest::addColumn<QByteArray>("record");
    QByteArray san = record(kSan);
    QByteArray badCommand = san;
    badCommand[2] = 'X'; // the first command of the first stroke
    QByteArray zero;
    varint(zero, 0);
    QByteArray hugeCount;
    varint(hugeCount, 1000000);
    QByteArray hugeOutline;
    varint(hugeOutline, 1);
    varint(hugeOutline, quint64(1) << 40);
    QByteArray farPoint;
    varint(farPoint, 1);
    varint(farPoint, 1);
    farPoint.append('M');
    zigzag(farPoint, qint64(1) << 40);
    zigzag(farPoint, 0);
    varint(farPoint, 0);
    QTest::newRow("unknown command") << badCommand;
    QTest::newRow("cut short") << san.left(san.size() - 2);
    QTest::newRow("bytes left over") << san + 'M';
    QTest::newRow("no strokes") << zero;
    QTest::newRow("stroke count too large") << hugeCount;
    QTest::newRow("outline too long") << hugeOutline;
    QTest::newRow("point far outside") << farPoint;
    QTest::newRow("endless number") << QByteArray(12, char(0xFF));
}

// One damaged character is refused with a message naming it; the others
// still draw.
void TestStrokes::damagedRecordSparesTheRest()
{
    QFETCH(QByteArray, record);
    writeFile(strokeFile({{0x4E00, ::record(kYi)}, {0x4E09, record}, {0x4E8C, ::record(kEr)}}));
    StrokeData data(paths::strokes);
    QVERIFY(data.available());
    QVERIFY(!data.glyph(0x4E09));
    QVERIFY2(data.error().startsWith(paths::strokes + u':'), qPrintable(data.error()));
    QVERIFY2(data.error().contains(QStringLiteral("三 (U+4E09)")), qPrintable(data.error()));
    QVERIFY(data.glyph(0x4E00));
    const auto er = data.glyph(0x4E8C);
    QVERIFY(er);
    QCOMPARE(svgPath(er->strokes[1]), kEr[1].path);
}

void TestStrokes::unusableFile_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("message");
    QTest::newRow("missing") << "missing" << "missing";
    QTest::newRow("folder") << "folder" << "not a regular file";
    QTest::newRow("too large") << "large" << "larger than 64 MB";
}

void TestStrokes::unusableFile()
{
    QFETCH(QString, kind);
    QFETCH(QString, message);
    const QString path = m_dir->path(paths::strokes);
    if (kind == QStringLiteral("folder")) {
        QVERIFY(QDir().mkpath(path));
    } else if (kind == QStringLiteral("large")) {
        writeFile(goodFile());
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadWrite));
        QVERIFY(f.resize((64 << 20) + 1)); // sparse: no real disk use
    }
    StrokeData data(paths::strokes);
    QVERIFY(!data.available());
    QVERIFY2(data.error().startsWith(paths::strokes + u':'), qPrintable(data.error()));
    QVERIFY2(data.error().contains(message), qPrintable(data.error()));
}

void TestStrokes::playStepsThroughStrokes()
{
    startPanel();
    StrokeView *view = m_panel->findChild<StrokeView *>("strokeView");
    QVERIFY(view);
    QCOMPARE(view->strokeCount(), 3);
    QCOMPARE(view->shown(), 3); // whole until played
    QCOMPARE(countText(), QStringLiteral("3 strokes"));

    view->setSpeed(20000);
    QList<int> seen;
    connect(view, &StrokeView::changed, this, [&] {
        if (seen.isEmpty() || seen.last() != view->shown())
            seen.append(view->shown());
    });
    QTest::mouseClick(button("btStrokePlay"), Qt::LeftButton);
    QVERIFY(view->playing());
    QCOMPARE(countText(), QStringLiteral("1/3"));
    QCOMPARE(button("btStrokePlay")->text(), QStringLiteral("❚❚"));
    QTRY_VERIFY(!view->playing());
    QCOMPARE(seen, (QList<int>{0, 1, 2, 3}));
    QCOMPARE(view->shown(), 3);
    QCOMPARE(countText(), QStringLiteral("3 strokes"));
    QCOMPARE(button("btStrokePlay")->text(), QStringLiteral("▶"));

    // Played again from the first stroke.
    seen.clear();
    QTest::mouseClick(button("btStrokePlay"), Qt::LeftButton);
    QTRY_VERIFY(!view->playing());
    QCOMPARE(seen, (QList<int>{0, 1, 2, 3}));
}

void TestStrokes::pauseAndResume()
{
    startPanel();
    StrokeView *view = m_panel->view();
    view->setSpeed(1); // slow enough to catch it in the middle
    QTest::mouseClick(button("btStrokePlay"), Qt::LeftButton);
    QTRY_VERIFY(view->progress() > 0);
    QTest::mouseClick(button("btStrokePlay"), Qt::LeftButton);
    QVERIFY(!view->playing());
    const double at = view->progress();
    QCOMPARE(view->shown(), 0);
    QCOMPARE(countText(), QStringLiteral("1/3")); // the stroke half written
    QTest::qWait(50);
    QCOMPARE(view->progress(), at); // stays put while paused
    view->setSpeed(20000);
    QTest::mouseClick(button("btStrokePlay"), Qt::LeftButton);
    QVERIFY(view->playing());
    QVERIFY(view->progress() >= at); // goes on, not from the start
    QTRY_COMPARE(view->shown(), 3);
}

void TestStrokes::stepBackAndForward()
{
    startPanel();
    StrokeView *view = m_panel->view();
    QPushButton *back = button("btStrokeBack");
    QPushButton *forward = button("btStrokeForward");
    QTest::mouseClick(back, Qt::LeftButton);
    QCOMPARE(view->shown(), 2);
    QCOMPARE(countText(), QStringLiteral("2/3"));
    for (int i = 0; i < 4; ++i) // not below none
        QTest::mouseClick(back, Qt::LeftButton);
    QCOMPARE(view->shown(), 0);
    QCOMPARE(countText(), QStringLiteral("0/3"));
    QTest::mouseClick(forward, Qt::LeftButton);
    QTest::mouseClick(forward, Qt::LeftButton);
    QTest::mouseClick(forward, Qt::LeftButton);
    QCOMPARE(view->shown(), 3);
    QCOMPARE(countText(), QStringLiteral("3/3"));

    // A stroke half written is undone by one step back; playing stops.
    view->setSpeed(1);
    QTest::mouseClick(back, Qt::LeftButton);
    QTest::mouseClick(button("btStrokePlay"), Qt::LeftButton);
    QTRY_VERIFY(view->progress() > 0);
    QTest::mouseClick(back, Qt::LeftButton);
    QVERIFY(!view->playing());
    QCOMPARE(view->shown(), 2);
    QCOMPARE(view->progress(), 0.0);
}

// Clicks on 三 (three strokes): f ▶|, b ◀, p ▶ or ❚❚; wN writes on until
// stroke N is half written. Then the strokes shown, whether it plays, and
// the counter.
void TestStrokes::stepsAndCounter_data()
{
    QTest::addColumn<QString>("moves");
    QTest::addColumn<int>("shown");
    QTest::addColumn<bool>("playing");
    QTest::addColumn<QString>("count");
    QTest::newRow("new character") << "" << 3 << false << "3 strokes";
    QTest::newRow("step from the whole character") << "f" << 1 << false << "1/3";
    QTest::newRow("step to the last") << "f f f" << 3 << false << "3/3";
    QTest::newRow("step on from the last") << "f f f f" << 1 << false << "1/3";
    QTest::newRow("back from the whole character") << "b" << 2 << false << "2/3";
    QTest::newRow("playing the first") << "p w1" << 0 << true << "1/3";
    QTest::newRow("playing the third") << "p w3" << 2 << true << "3/3";
    QTest::newRow("paused in the second") << "p w2 p" << 1 << false << "2/3";
    QTest::newRow("step while paused") << "p w2 p f" << 2 << false << "2/3";
    QTest::newRow("step while playing") << "p w2 f" << 2 << false << "2/3";
    QTest::newRow("step back while paused") << "p w3 p b" << 2 << false << "2/3";
    QTest::newRow("play after steps") << "f p w2" << 1 << true << "2/3";
}

void TestStrokes::stepsAndCounter()
{
    QFETCH(QString, moves);
    QFETCH(int, shown);
    QFETCH(bool, playing);
    QFETCH(QString, count);
    startPanel();
    StrokeView *view = m_panel->view();
    view->setSpeed(1); // the clock hardly moves it: advance() does
    for (const QString &m : moves.split(u' ', Qt::SkipEmptyParts)) {
        if (m == u"f" || m == u"b" || m == u"p") {
            QTest::mouseClick(button(m == u"f" ? "btStrokeForward" : m == u"b" ? "btStrokeBack" : "btStrokePlay"), Qt::LeftButton);
        } else {
            const int stroke = m.mid(1).toInt();
            for (int guard = 0; guard < 100000 && !(view->shown() == stroke - 1 && view->progress() > 0); ++guard)
                view->advance(10000);
        }
    }
    QCOMPARE(view->shown(), shown);
    QCOMPARE(view->playing(), playing);
    QCOMPARE(countText(), count);
}

// The stroke just added is red, and 一 (high in the font's y-up box) is drawn
// near the top of the widget, at any size.
void TestStrokes::drawsCurrentStrokeRedAndUpright()
{
    startPanel();
    m_panel->setCharacter(QStringLiteral("一"));
    StrokeView *view = m_panel->view();
    QCOMPARE(redPixels(view->grab().toImage()), 0); // whole, nothing current
    QTest::mouseClick(button("btStrokeBack"), Qt::LeftButton);
    QTest::mouseClick(button("btStrokeForward"), Qt::LeftButton);
    for (const QSize size : {QSize(160, 180), QSize(400, 440)}) {
        m_panel->resize(size);
        QCoreApplication::processEvents();
        QRect box;
        const QImage img = view->grab().toImage();
        QVERIFY(redPixels(img, &box) > 0);
        const int side = std::min(view->width(), view->height());
        QVERIFY2(box.center().y() < view->height() / 2 - side / 3, qPrintable(QString::number(box.center().y())));
        QVERIFY(box.width() > side * 3 / 4); // scales with the widget
    }
}

void TestStrokes::missingFileDisablesOnlyTheView()
{
    StrokeData data(QStringLiteral("nowhere/strokes.dat"));
    StrokePanel panel(data);
    panel.setCharacter(QStringLiteral("三"));
    for (const char *name : {"btStrokePlay", "btStrokeBack", "btStrokeForward"})
        QVERIFY(!panel.findChild<QPushButton *>(name)->isEnabled());
    QVERIFY(panel.view()->toolTip().startsWith(QStringLiteral("nowhere/strokes.dat:")));
    QCOMPARE(panel.view()->strokeCount(), 0);
}

// The card's view follows the character on the card, and stops playing when
// it changes.
void TestStrokes::cardCharacterChangesView()
{
    const QString table = QStringLiteral(TAVREL_SOURCE_DIR "/table/");
    for (const QString &name : {paths::gbData, paths::gbSort, paths::cedictGb, paths::cedictUcs, paths::strokes})
        QVERIFY(QFile::copy(table + QFileInfo(name).fileName(), m_dir->path(name)));
    TForm1 form;
    form.show();
    auto *view = form.findChild<StrokeView *>("strokeView");
    QVERIFY(view);
    QVERIFY(view->isVisible());
    QCOMPARE(form.btGB->text(), QStringLiteral("啊"));
    QCOMPARE(view->strokeCount(), 10);
    QTest::mouseClick(form.findChild<QPushButton *>("btStrokePlay"), Qt::LeftButton);
    QVERIFY(view->playing());
    QTest::mouseClick(form.btNext, Qt::LeftButton);
    QCOMPARE(form.btGB->text(), QStringLiteral("阿"));
    QVERIFY(!view->playing());
    QCOMPARE(view->strokeCount(), 7);
    QCOMPARE(view->shown(), 7);
    QCOMPARE(form.findChild<QLabel *>("lbStrokeCount")->text(), QStringLiteral("7 strokes"));
}

QTEST_MAIN(TestStrokes)
#include "test_strokes.moc"
