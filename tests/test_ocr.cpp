// Text in pictures: lines rendered here in a light and a dark theme, small
// and scaled, read back by the OCR module and by tavrel --ocr; the pictures
// --ocr refuses, and OCR without its model.
#include "commandrun.h"
#include "ocr.h"
#include "ocrimage.h"
#include "textpicture.h"

#include <QBuffer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QTemporaryDir>
#include <QtTest>
#include <sys/stat.h>

namespace {

const QString kFirst = QStringLiteral("打开文件时出现错误");
const QString kSecond = QStringLiteral("请检查网络连接设置");

bool write(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size() && f.flush();
}

// A PNG whose header says 20,000 x 20,000 pixels: refused on the header,
// before anything is decoded.
QByteArray hugePngHeader()
{
    QByteArray png = encoded(QImage(8, 8, QImage::Format_Grayscale8), "PNG");
    // IHDR's width and height follow the signature, the length and the type.
    const quint32 side = 20000;
    for (int at : {16, 20})
        for (int i = 0; i < 4; ++i)
            png[at + i] = char((side >> (24 - 8 * i)) & 0xff);
    // The chunk's CRC covers its type and data.
    quint32 c = 0xffffffff;
    for (char ch : png.mid(12, 17)) {
        c ^= uchar(ch);
        for (int k = 0; k < 8; ++k)
            c = (c >> 1) ^ (0xedb88320 & (0 - (c & 1)));
    }
    c ^= 0xffffffff;
    for (int i = 0; i < 4; ++i)
        png[29 + i] = char((c >> (24 - 8 * i)) & 0xff);
    return png;
}

} // namespace

class TestOcr : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void readsRenderedLines_data();
    void readsRenderedLines();
    void hanziSpaces_data();
    void hanziSpaces();
    void command();
    void badFiles_data();
    void badFiles();
    void withoutModel();

private:
    QTemporaryDir m_dir;
};

void TestOcr::initTestCase()
{
    QVERIFY(m_dir.isValid());
    QVERIFY2(ocrUnavailable().isEmpty(), qPrintable(ocrUnavailable()));
}

void TestOcr::readsRenderedLines_data()
{
    QTest::addColumn<QString>("family");
    QTest::addColumn<int>("pixels");
    QTest::addColumn<bool>("dark");
    QTest::addColumn<QByteArray>("format"); // empty: the picture as drawn
    QTest::newRow("Hei 14 px") << "WenQuanYi Micro Hei" << 14 << false << QByteArray();
    QTest::newRow("Ming 12 px") << "AR PL UMing CN" << 12 << false << QByteArray();
    QTest::newRow("dark theme, Hei 13 px") << "WenQuanYi Micro Hei" << 13 << true << QByteArray();
    QTest::newRow("Kai 40 px, as JPEG") << "AR PL KaitiM GB" << 40 << false << QByteArray("JPEG");
}

void TestOcr::readsRenderedLines()
{
    QFETCH(QString, family);
    QFETCH(int, pixels);
    QFETCH(bool, dark);
    QFETCH(QByteArray, format);
    QImage image = rendered({kFirst, kSecond}, family, pixels, dark);
    if (!format.isEmpty())
        image = QImage::fromData(encoded(image, format.constData()));
    const PreparedImage prepared = prepareForOcr(image);
    QCOMPARE(prepared.inverted, dark);
    // Scaled so that a line of hanzi is some 30-40 px high.
    QVERIFY2(prepared.textHeight * prepared.scale >= 28 && prepared.textHeight * prepared.scale <= 42,
             qPrintable(QStringLiteral("%1 px x %2").arg(prepared.textHeight).arg(prepared.scale)));

    const OcrResult result = recognizeText(image);
    QVERIFY(result.error.isEmpty());
    QCOMPARE(result.lines.size(), size_t(2));
    QCOMPARE(result.lines[0].text, kFirst);
    QCOMPARE(result.lines[1].text, kSecond);
    for (const OcrLine &line : result.lines) {
        // Boxes in the picture's own pixels, the second line below the first.
        QVERIFY(image.rect().contains(line.box));
        QCOMPARE(line.chars.size(), size_t(line.text.size()));
        for (size_t i = 0; i < line.chars.size(); ++i) {
            QCOMPARE(line.chars[i].text, line.text.mid(qsizetype(i), 1));
            QVERIFY(line.chars[i].confidence > 50 && line.chars[i].confidence <= 100);
        }
    }
    QVERIFY(result.lines[1].box.top() > result.lines[0].box.bottom());
    QVERIFY(result.lines[0].box.height() <= pixels * 3 / 2);
}

void TestOcr::hanziSpaces_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    QTest::newRow("between hanzi") << "打 开  文件" << "打开文件";
    QTest::newRow("around punctuation") << "错误 ， 请" << "错误，请";
    QTest::newRow("Latin words keep theirs") << "使用 GPU 加速 on Linux" << "使用 GPU 加速 on Linux";
}

void TestOcr::hanziSpaces()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(withoutSpacesBetweenHanzi(text), expected);
}

void TestOcr::command()
{
    // A JPEG named .png is read by its content.
    const QString path = m_dir.filePath(QStringLiteral("jpeg-really.png"));
    QVERIFY(write(path, encoded(rendered({kSecond}, QStringLiteral("WenQuanYi Micro Hei"), 16, true), "JPEG")));
    Run r = runTavrel({QStringLiteral("--ocr"), path});
    QCOMPARE(r.code, 0);
    QCOMPARE(r.out, kSecond + u'\n');

    r = runTavrel({QStringLiteral("--ocr"), path, QStringLiteral("--json")});
    QCOMPARE(r.code, 0);
    QJsonParseError error{};
    const QJsonObject o = QJsonDocument::fromJson(r.out.toUtf8(), &error).object();
    QCOMPARE(error.error, QJsonParseError::NoError);
    const QJsonArray lines = o.value(u"lines").toArray();
    QCOMPARE(lines.size(), 1);
    const QJsonObject line = lines[0].toObject();
    QCOMPARE(line.value(u"text").toString(), kSecond);
    QCOMPARE(line.value(u"box").toArray().size(), 4);
    QVERIFY(line.value(u"confidence").toInt() > 50);
    QCOMPARE(line.value(u"chars").toArray().size(), kSecond.size());
    QCOMPARE(line.value(u"chars").toArray()[0].toObject().value(u"text").toString(), kSecond.left(1));

    // A blank picture holds no text.
    QImage blank(300, 80, QImage::Format_RGB32);
    blank.fill(Qt::white);
    const QString blankPath = m_dir.filePath(QStringLiteral("blank.png"));
    QVERIFY(write(blankPath, encoded(blank, "PNG")));
    r = runTavrel({QStringLiteral("--ocr"), blankPath});
    QCOMPARE(r.code, 1);
    QVERIFY(r.out.isEmpty());
    QVERIFY2(r.err.contains(blankPath), qPrintable(r.err));
}

void TestOcr::badFiles_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("why");
    const QByteArray png = encoded(rendered({kFirst}, QStringLiteral("WenQuanYi Micro Hei"), 14, false), "PNG");
    QTest::newRow("20,000 x 20,000 pixels") << "huge.png" << hugePngHeader() << 2 << "too large (20000 x 20000";
    QTest::newRow("empty file") << "empty.png" << QByteArray() << 2 << "is empty";
    QTest::newRow("1 x 1 pixel") << "dot.png" << encoded(QImage(1, 1, QImage::Format_RGB32), "PNG") << 1
                                 << "no text found";
    QTest::newRow("truncated PNG") << "cut.png" << png.left(png.size() / 2) << 2 << "could not be decoded";
    QTest::newRow("text") << "notes.jpg" << QByteArray("打开文件\n") << 2 << "not an image";
    QTest::newRow("folder") << "folder" << QByteArray() << 2 << "is a folder";
    QTest::newRow("FIFO") << "fifo" << QByteArray() << 2 << "not a regular file";
    QTest::newRow("missing") << "missing.png" << QByteArray() << 2 << "no such file";
}

void TestOcr::badFiles()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    QFETCH(int, code);
    QFETCH(QString, why);
    const QString path = m_dir.filePath(name);
    if (name == u"folder")
        QVERIFY(QDir().mkpath(path));
    else if (name == u"fifo")
        QVERIFY(QFileInfo::exists(path) || ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0);
    else if (name != u"missing.png")
        QVERIFY(write(path, bytes));
    const Run r = runTavrel({QStringLiteral("--ocr"), path});
    QCOMPARE(r.code, code);
    QVERIFY(r.out.isEmpty());
    QVERIFY2(r.err.contains(path) && r.err.contains(why), qPrintable(r.err));
}

void TestOcr::withoutModel()
{
    QTemporaryDir empty;
    const QString path = m_dir.filePath(QStringLiteral("line.png"));
    QVERIFY(write(path, encoded(rendered({kFirst}, QStringLiteral("WenQuanYi Micro Hei"), 14, false), "PNG")));
    qputenv("TESSDATA_PREFIX", QFile::encodeName(empty.path()));
    const QString off = ocrUnavailable();
    const Run r = runTavrel({QStringLiteral("--ocr"), path});
    qunsetenv("TESSDATA_PREFIX");
    QVERIFY2(off.contains(QLatin1String("tesseract-ocr-chi-sim")) && off.contains(empty.path()), qPrintable(off));
    QCOMPARE(r.code, 2);
    QVERIFY(r.out.isEmpty());
    QVERIFY2(r.err.contains(QLatin1String("tesseract-ocr-chi-sim")), qPrintable(r.err));
    // With the model back, OCR works again in the same process.
    QCOMPARE(runTavrel({QStringLiteral("--ocr"), path}).out, kFirst + u'\n');
}

QTEST_MAIN(TestOcr)
#include "test_ocr.moc"
