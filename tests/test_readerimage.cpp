// The reader's pictures: an image file, a pasted picture and a region of
// the screen read into the text box; the doubtful characters marked there;
// bad pictures, OCR without its model, and a reader closed while it reads.
#include "fixtures.h"
#include "ocrtext.h"
#include "readerimage.h"
#include "readerwindow.h"
#include "regiongrab.h"
#include "textpicture.h"

#include <QClipboard>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTextDocumentFragment>
#include <QThreadPool>
#include <QToolTip>
#include <QtTest>
#include <sys/stat.h>

namespace {

// Directory of the source tree's tables; initTestCase copies five of its files into the work
// directory's table/ folder.
const QString kTable = QStringLiteral(TAVREL_SOURCE_DIR "/table/");
// The two sample lines are rendered into pictures by the tests, and the reading must return them
// unchanged.
const QString kFirst = QStringLiteral("打开文件时出现错误");
const QString kSecond = QStringLiteral("请检查网络连接设置");
const QString kFont = QStringLiteral("WenQuanYi Micro Hei");
// Bounds each wait on ReaderImage::finished; a reading that takes longer fails the test instead of
// hanging it.
constexpr int kWaitMs = 20000; // a reading, on a busy machine

// Builds an OcrChar from text and confidence only; the middle member stays value-initialized
// because nothing here looks at it.
OcrChar ch(const QString &text, int confidence)
{
    return {text, {}, confidence};
}

OcrLine line(const QString &text, std::vector<OcrChar> chars)
{
    // Each line gets a fixed line confidence of 90; only the per-character confidences decide what
    // is marked.
    return {text, {}, 90, std::move(chars)};
}

// Each character of `text` (blanks aside) read with a confidence above
// doubt, but those in `doubtful`.
OcrLine line(const QString &text, const QMap<int, int> &doubtful = {})
{
    // Indexes in `doubtful` count blanks, though blanks get no OcrChar. For "使用 GPU 加速", index 3
    // is G and index 8 is 速. Every unlisted character gets kDoubtfulConfidence + 2, which is never
    // marked.
    std::vector<OcrChar> chars;
    for (int i = 0; i < text.size(); ++i)
        if (text[i] != u' ')
            chars.push_back(ch(text.mid(i, 1), doubtful.value(i, kDoubtfulConfidence + 2)));
    return line(text, std::move(chars));
}

// Mirrors the three fields of DoubtfulChar so that lists can be compared with the defaulted == and
// printed on failure.
struct Doubt {
    qsizetype position, length;
    int confidence;
    bool operator==(const Doubt &) const = default;
};

} // namespace

// These registrations let OcrResult and QList<Doubt> be columns of a data-driven test and be read
// with QFETCH.
Q_DECLARE_METATYPE(OcrResult)
Q_DECLARE_METATYPE(QList<Doubt>)

namespace QTest {
// QCOMPARE prints a mismatch through this. It shows each doubt as "position+length (confidence)".
// The string comes from qstrdup, which uses new[], so QTest can delete[] it.
template <> char *toString(const QList<Doubt> &list)
{
    QStringList parts;
    for (const Doubt &d : list)
        parts << QStringLiteral("%1+%2 (%3)").arg(d.position).arg(d.length).arg(d.confidence);
    return qstrdup(qPrintable(parts.join(QStringLiteral(", "))));
}
} // namespace QTest

class TestReaderImage : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void doubtfulText_data();
    void doubtfulText();
    void marksInTheBox();
    void openImage_data();
    void openImage();
    void paste();
    void capture();
    void withoutModel();
    void closedWhileReading();

private:
    // These lookups find children by object name and return null if the window has no child of
    // that name and type.
    QPlainTextEdit *input() const { return m_reader->findChild<QPlainTextEdit *>(QStringLiteral("teReaderInput")); }
    ReaderImage *image() const { return m_reader->findChild<ReaderImage *>(QStringLiteral("readerImage")); }
    QString message() const { return m_reader->findChild<QStatusBar *>(QStringLiteral("sbReader"))->currentMessage(); }
    QString path(const QString &name) const { return m_work->path(name); }
    bool write(const QString &name, const QByteArray &bytes) const;

    // The work directory lives for the whole run. A fresh window replaces m_reader before each
    // test.
    std::unique_ptr<Workdir> m_work;
    std::unique_ptr<ReaderWindow> m_reader;
};

bool TestReaderImage::write(const QString &name, const QByteArray &bytes) const
{
    QFile f(path(name));
    // Succeeds only if the file opens and every byte is written and flushed. A short write counts
    // as failure.
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size() && f.flush();
}

void TestReaderImage::initTestCase()
{
    // Fails the whole suite at once when OCR cannot run, using the reason ocrUnavailable gives as
    // the message.
    QVERIFY2(ocrUnavailable().isEmpty(), qPrintable(ocrUnavailable()));
    m_work = std::make_unique<Workdir>();
    // QFile::copy refuses to overwrite, so this relies on the new Workdir starting without these
    // files.
    for (const char *name : {"segwords.dat", "seghmm.txt", "tsmap.txt", "readingrules.txt", "words.dat"})
        QVERIFY(QFile::copy(kTable + QLatin1String(name), path(QStringLiteral("table/")) + QLatin1String(name)));
}

void TestReaderImage::init()
{
    // Each test starts from a new shown window holding the same text, so it can check that a
    // failed read leaves "我去银行" in place.
    m_reader = std::make_unique<ReaderWindow>();
    m_reader->show();
    m_reader->activateWindow();
    m_reader->setText(QStringLiteral("我去银行"));
}

void TestReaderImage::cleanup()
{
    // The window goes first, and then the test waits for every task in the global pool, so a
    // reading started in one test cannot finish during the next.
    m_reader.reset();
    QThreadPool::globalInstance()->waitForDone();
}

void TestReaderImage::doubtfulText_data()
{
    QTest::addColumn<OcrResult>("result");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QList<Doubt>>("doubtful");
    // In the joined text, the second line starts after the first line's four characters and the
    // newline. So 请 sits at 4 + 1 = 5. 查, at exactly kDoubtfulConfidence, is not marked, because
    // only confidences below it are.
    QTest::newRow("none") << OcrResult{{line(kFirst)}, {}} << kFirst << QList<Doubt>{};
    QTest::newRow("lines joined, places in the whole text")
        << OcrResult{{line(QStringLiteral("打开文件"), {{1, 41}}),
                      line(QStringLiteral("请检查"), {{0, kDoubtfulConfidence - 1}, {2, kDoubtfulConfidence}})},
                     {}}
        << QStringLiteral("打开文件\n请检查") << QList<Doubt>{{1, 1, 41}, {5, 1, kDoubtfulConfidence - 1}};
    // G and 速 are at 3 and 8 in the line as it stands. The blanks stay in the text, so the
    // positions carry over unshifted.
    QTest::newRow("Latin words keep their blanks")
        << OcrResult{{line(QStringLiteral("使用 GPU 加速"), {{3, 30}, {8, 60}})}, {}} << QStringLiteral("使用 GPU 加速")
        << QList<Doubt>{{3, 1, 30}, {8, 1, 60}};
    // A character outside the BMP counts two units; one the line's text
    // lacks is passed over without shifting the rest.
    QTest::newRow("surrogates, a character not in the line")
        << OcrResult{{line(QStringLiteral("𠀋去了"),
                           {ch(QStringLiteral("𠀋"), 50), ch(QStringLiteral("x"), 10), ch(QStringLiteral("去"), 99),
                            ch(QStringLiteral("了"), 20)})},
                     {}}
        << QStringLiteral("𠀋去了") << QList<Doubt>{{0, 2, 50}, {3, 1, 20}};
    // An empty result gives empty text, no doubts, and a line count of zero.
    QTest::newRow("no lines") << OcrResult{} << QString() << QList<Doubt>{};
}

void TestReaderImage::doubtfulText()
{
    QFETCH(OcrResult, result);
    QFETCH(QString, text);
    QFETCH(QList<Doubt>, doubtful);
    // Checks the pure conversion on its own, with no window or OCR involved.
    const OcrText read = ocrText(result);
    QCOMPARE(read.text, text);
    QCOMPARE(read.lines, int(result.lines.size()));
    QList<Doubt> got;
    // Copies each DoubtfulChar into a Doubt so that the whole list compares in one QCOMPARE.
    for (const DoubtfulChar &d : read.doubtful)
        got.append({d.position, d.length, d.confidence});
    QCOMPARE(got, doubtful);
}

void TestReaderImage::marksInTheBox()
{
    QPlainTextEdit *box = input();
    // Lists every extra selection as "text@start", for example "开@1", so the marks can be compared
    // as strings.
    const auto marked = [box] {
        QStringList out;
        for (const QTextEdit::ExtraSelection &s : box->extraSelections())
            out << QStringLiteral("%1@%2").arg(s.cursor.selectedText()).arg(s.cursor.selectionStart());
        return out;
    };
    // 70 is also below the threshold, so both 开 and 查 are marked. 查 lands at 5 + 2 = 7 in
    // "打开文件\n请检查".
    const OcrResult result{{line(QStringLiteral("打开文件"), {{1, 41}}), line(QStringLiteral("请检查"), {{2, 70}})}, {}};
    // Feeds a ready-made result straight into the window, which skips OCR and makes the marks
    // exact.
    image()->showResult(result, QStringLiteral("the pasted picture"), QSize(200, 80));
    QCOMPARE(box->toPlainText(), QStringLiteral("打开文件\n请检查"));
    QCOMPARE(marked(), (QStringList{"开@1", "查@7"}));
    QVERIFY2(message().startsWith(QStringLiteral("The pasted picture: 2 lines read; 2 characters marked as doubtful")),
             qPrintable(message()));
    QCOMPARE(box->extraSelections()[0].format.underlineStyle(), QTextCharFormat::WaveUnderline);

    // Hovering a marked character tells its confidence; elsewhere nothing.
    const QPoint unmarked = box->cursorRect(QTextCursor(box->document())).center();
    QTextCursor onMark(box->document());
    onMark.setPosition(1);
    // Half a character's advance to the right of the cursor before 开 lands inside 开 itself.
    const QPoint mark = box->cursorRect(onMark).center() + QPoint(box->fontMetrics().horizontalAdvance(u'开') / 2, 0);
    // sendEvent delivers the help event synchronously, so the tooltip text is set before the next
    // line reads it.
    QHelpEvent help(QEvent::ToolTip, mark, box->viewport()->mapToGlobal(mark));
    QApplication::sendEvent(box->viewport(), &help);
    // The tooltip may be rich text, so it is reduced to plain text before the prefix check.
    const QString tip = QTextDocumentFragment::fromHtml(QToolTip::text()).toPlainText();
    QVERIFY2(tip.startsWith(QStringLiteral("Read as 开 with 41% confidence")), qPrintable(QToolTip::text()));
    QVERIFY(image()->markTip(unmarked).isEmpty());

    // The marks follow edits: typing before or right after one moves or
    // keeps it; replacing the character takes its mark away.
    box->setFocus();
    // Typing x at 0 shifts every mark by one. Typing y at 3, just after 开, leaves 开 at 2 and
    // pushes 查 from 8 to 9.
    QTextCursor c(box->document());
    c.setPosition(0);
    box->setTextCursor(c);
    QTest::keyClicks(box, QStringLiteral("x"));
    c.setPosition(3);
    box->setTextCursor(c);
    QTest::keyClicks(box, QStringLiteral("y"));
    QCOMPARE(box->toPlainText(), QStringLiteral("x打开y文件\n请检查"));
    QCOMPARE(marked(), (QStringList{"开@2", "查@9"}));
    // This selects 查 at 9..10 and replaces it, the way a committed input-method string would.
    c.setPosition(9);
    c.setPosition(10, QTextCursor::KeepAnchor);
    box->setTextCursor(c);
    box->insertPlainText(QStringLiteral("察")); // as an input method would
    QCOMPARE(marked(), (QStringList{"开@2"}));
    // Ctrl+Z brings the text before the picture back, without marks.
    while (box->document()->isUndoAvailable())
        box->undo();
    QCOMPARE(box->toPlainText(), QStringLiteral("我去银行"));
    QVERIFY(marked().isEmpty());

    image()->showResult(OcrResult{{line(kFirst, {{0, 10}})}, {}}, QStringLiteral("the screen region"), QSize(200, 40));
    QCOMPARE(marked().size(), 1);
    // Setting the text through the window clears the marks left by the second result.
    m_reader->setText(QStringLiteral("我去银行"));
    QVERIFY(marked().isEmpty());
}

void TestReaderImage::openImage_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");
    // A blank tells the two kinds of row apart: the read text kFirst\nkSecond has none, while
    // every message has some.
    QTest::addColumn<QString>("expected"); // the text read, or the message's end
    const QImage lines = rendered({kFirst, kSecond}, kFont, 15, false);
    const QByteArray png = encoded(lines, "PNG");
    // The content is JPEG under a .png name, and it is still read. The decoder follows the bytes,
    // not the extension.
    QTest::newRow("JPEG named .png") << "jpeg-really.png" << encoded(lines, "JPEG") << kFirst + u'\n' + kSecond;
    // Half of a valid PNG must fail to decode, and the decoder's own reason appears in
    // parentheses.
    QTest::newRow("truncated PNG") << "cut.png" << png.left(png.size() / 2)
                                   << "could not be decoded as PNG (Unable to read image data)";
    // The folder and FIFO rows carry no bytes, because openImage() creates those paths itself
    // instead of writing a file.
    QTest::newRow("folder") << "folder" << QByteArray() << "is a folder, not an image";
    QTest::newRow("FIFO") << "fifo" << QByteArray() << "is not a regular file";
    QTest::newRow("empty file") << "empty.png" << QByteArray() << "is empty, not an image";
    QTest::newRow("1 x 1 pixel") << "dot.png" << encoded(QImage(1, 1, QImage::Format_RGB32), "PNG")
                                 << "No text found in dot.png (1 x 1 pixels); the text box is unchanged";
}

void TestReaderImage::openImage()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, expected);
    if (name == u"folder")
        QVERIFY(QDir().mkpath(path(name)));
    else if (name == u"fifo")
        QVERIFY(QFileInfo::exists(path(name)) || ::mkfifo(QFile::encodeName(path(name)).constData(), 0600) == 0);
    else
        QVERIFY(write(name, bytes));
    auto *open = m_reader->findChild<QPushButton *>(QStringLiteral("btReaderOpenImage"));
    auto *capture = m_reader->findChild<QPushButton *>(QStringLiteral("btReaderCapture"));
    QVERIFY(open->isEnabled() && capture->isEnabled());

    QSignalSpy done(image(), &ReaderImage::finished);
    const bool started = image()->openImage(path(name));
    // A refusal before reading starts returns false. The message is then the path, ": " and the
    // reason, and the text is untouched.
    if (!started) {
        QVERIFY2(message() == path(name) + QStringLiteral(": ") + expected, qPrintable(message()));
        QCOMPARE(m_reader->text(), QStringLiteral("我去银行"));
        return;
    }
    // One reading at a time, the window free meanwhile.
    QVERIFY(!open->isEnabled() && !capture->isEnabled());
    QVERIFY2(message().startsWith(QStringLiteral("Reading the text in ") + name), qPrintable(message()));
    QVERIFY(done.wait(kWaitMs));
    QVERIFY(open->isEnabled() && capture->isEnabled());
    if (expected.contains(u' ')) { // a message: nothing read
        QCOMPARE(message(), expected);
        QCOMPARE(m_reader->text(), QStringLiteral("我去银行"));
        return;
    }
    QCOMPARE(m_reader->text(), expected);
    QVERIFY2(message().startsWith(name + QStringLiteral(": 2 lines read; ")), qPrintable(message()));
    // The header names the file, as for a text file.
    QVERIFY(m_reader->findChild<QLabel *>(QStringLiteral("lbReaderStatus"))->text().startsWith(name + u':'));
    // The read text went in as a single undo step, so one undo restores the previous text.
    input()->undo();
    QCOMPARE(m_reader->text(), QStringLiteral("我去银行"));
}

void TestReaderImage::paste()
{
    QPlainTextEdit *box = input();
    box->setFocus();
    box->moveCursor(QTextCursor::End);
    auto *button = m_reader->findChild<QPushButton *>(QStringLiteral("btReaderPasteImage"));
    QClipboard *clipboard = QGuiApplication::clipboard();
    // With only text on the clipboard, the paste-picture button stays disabled. An image turns it
    // on.
    clipboard->setText(QStringLiteral("银行"));
    QVERIFY(!button->isEnabled());
    clipboard->setImage(rendered({kSecond}, kFont, 13, true));
    QVERIFY(button->isEnabled());
    QSignalSpy done(image(), &ReaderImage::finished);
    // Ctrl+V with a picture on the clipboard starts a reading instead of a text paste. The result
    // replaces the whole box, even though the cursor was at its end.
    QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
    QVERIFY(!button->isEnabled());
    QVERIFY(done.wait(kWaitMs));
    QCOMPARE(m_reader->text(), kSecond);
    QVERIFY2(message().startsWith(QStringLiteral("The pasted picture: 1 line read;")), qPrintable(message()));

    // Text pastes as text, where the cursor is.
    clipboard->setText(QStringLiteral("银行"));
    QVERIFY(!button->isEnabled());
    QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(m_reader->text(), kSecond + QStringLiteral("银行"));
    // The text paste started no second reading, so finished was emitted just once.
    QCOMPARE(done.size(), 1);

    // A picture beyond the limits is refused before it is read.
    QImage wide(20000, 4, QImage::Format_Mono);
    wide.fill(0);
    clipboard->setImage(wide);
    QTest::mouseClick(button, Qt::LeftButton);
    QVERIFY2(message().startsWith(QStringLiteral("The pasted picture is too large (20000 x 4 pixels")),
             qPrintable(message()));
    QVERIFY(!image()->busy());
    QCOMPARE(m_reader->text(), kSecond + QStringLiteral("银行"));
}

void TestReaderImage::capture()
{
    // A screen with a line of text on it, instead of the real one.
    QImage screen(800, 600, QImage::Format_RGB32);
    screen.fill(QColor(0xf6, 0xf5, 0xf4));
    const QImage text = rendered({kFirst}, kFont, 14, false);
    QPainter(&screen).drawImage(120, 300, text);
    QPixmap shot = QPixmap::fromImage(screen);
    // The grabber captures `shot` by reference. Assigning to shot later therefore changes what the
    // next capture returns.
    image()->setScreenGrabber([&shot](QScreen *) { return shot; });
    auto *button = m_reader->findChild<QPushButton *>(QStringLiteral("btReaderCapture"));
    const auto overlay = [this] { return m_reader->findChild<RegionGrab *>(QStringLiteral("regionGrab")); };
    // A point of the screen's picture on the overlay.
    const auto on = [&](RegionGrab *g, int x, int y) {
        // Maps a point of the 800 x 600 screen picture into overlay coordinates by proportion,
        // with integer division. This holds whatever size the overlay gets.
        return QPoint(x * g->width() / screen.width(), y * g->height() / screen.height());
    };

    // Esc gives up: the reader comes back as it was.
    QTest::mouseClick(button, Qt::LeftButton);
    QVERIFY(!m_reader->isVisible());
    QTRY_VERIFY(overlay() && overlay()->isVisible());
    QTest::keyClick(overlay(), Qt::Key_Escape);
    QTRY_VERIFY(m_reader->isVisible() && !overlay());
    QCOMPARE(message(), QStringLiteral("Capture cancelled"));
    QCOMPARE(m_reader->text(), QStringLiteral("我去银行"));

    QTest::mouseClick(button, Qt::LeftButton);
    QTRY_VERIFY(overlay() && overlay()->isVisible());
    RegionGrab *grab = overlay();
    // A click is too small a region: said, and the overlay stays.
    QTest::mouseClick(grab, Qt::LeftButton, {}, on(grab, 50, 50));
    auto *hint = grab->findChild<QLabel *>(QStringLiteral("lbRegionHint"));
    QVERIFY2(hint->text().contains(QStringLiteral("too small")), qPrintable(hint->text()));
    QVERIFY(grab->isVisible() && !m_reader->isVisible());
    // The region dragged over the line is read.
    QSignalSpy done(image(), &ReaderImage::finished);
    // The drag starts above and left of the text drawn at (120, 300). It ends 10 pixels right of
    // the text and 15 below it, so the whole line lies inside the region.
    QTest::mousePress(grab, Qt::LeftButton, {}, on(grab, 100, 285));
    QTest::mouseMove(grab, on(grab, 300, 320));
    QTest::mouseMove(grab, on(grab, 130 + text.width(), 300 + text.height() + 15));
    QTest::mouseRelease(grab, Qt::LeftButton, {}, on(grab, 130 + text.width(), 300 + text.height() + 15));
    // The reader returns as soon as the mouse is released, before the reading finishes.
    QVERIFY(m_reader->isVisible());
    QVERIFY(done.wait(kWaitMs));
    QCOMPARE(m_reader->text(), kFirst);
    QVERIFY2(message().startsWith(QStringLiteral("The screen region: 1 line read;")), qPrintable(message()));

    // Where the desktop refuses to be grabbed, the reader says so.
    shot = QPixmap();
    QTest::mouseClick(button, Qt::LeftButton);
    QTRY_VERIFY(m_reader->isVisible());
    QVERIFY2(message().contains(QStringLiteral("cannot be grabbed")), qPrintable(message()));
    QVERIFY(!overlay());
    QVERIFY(button->isEnabled());
}

void TestReaderImage::withoutModel()
{
    QTemporaryDir empty;
    // Pointing TESSDATA_PREFIX at an empty directory leaves OCR without a model for this window
    // only. The variable is unset again after show(), where the check happens.
    qputenv("TESSDATA_PREFIX", QFile::encodeName(empty.path()));
    // Replacing m_reader destroys the window made by init().
    m_reader = std::make_unique<ReaderWindow>();
    // Looked at when the reader first shows.
    m_reader->show();
    qunsetenv("TESSDATA_PREFIX");
    for (const char *name : {"btReaderOpenImage", "btReaderPasteImage", "btReaderCapture"}) {
        auto *button = m_reader->findChild<QPushButton *>(QLatin1String(name));
        QVERIFY(!button->isEnabled());
        QVERIFY2(button->toolTip().contains(QLatin1String(kOcrModelPackage)), qPrintable(button->toolTip()));
    }
    QVERIFY2(message().contains(QLatin1String(kOcrModelPackage)), qPrintable(message()));
    QVERIFY(write(QStringLiteral("line.png"), encoded(rendered({kFirst}, kFont, 14, false), "PNG")));
    // Even when called directly, openImage refuses without starting any work.
    QVERIFY(!image()->openImage(path(QStringLiteral("line.png"))));
    QVERIFY(!image()->busy());
}

void TestReaderImage::closedWhileReading()
{
    QVERIFY(write(QStringLiteral("lines.png"), encoded(rendered({kFirst, kSecond}, kFont, 14, false), "PNG")));
    QVERIFY(image()->openImage(path(QStringLiteral("lines.png"))));
    // A second picture waits for the first.
    QVERIFY(!image()->readImage(rendered({kSecond}, kFont, 14, false), QStringLiteral("the pasted picture")));
    QVERIFY2(message().startsWith(QStringLiteral("Still reading lines.png")), qPrintable(message()));
    // Closed meanwhile: the text read is kept for the next time all the same.
    QSignalSpy done(image(), &ReaderImage::finished);
    // Closing hides the window but does not destroy it. The reading still completes, and its text
    // reaches the saved-text file.
    m_reader->close();
    QVERIFY(done.wait(kWaitMs));
    QFile kept(ReaderWindow::savedTextPath());
    QVERIFY(kept.open(QIODevice::ReadOnly));
    QCOMPARE(QString::fromUtf8(kept.readAll()), kFirst + u'\n' + kSecond);

    // Gone before the reading ends: the result is dropped.
    m_reader->show();
    QVERIFY(image()->openImage(path(QStringLiteral("lines.png"))));
    // The window is destroyed while a reading runs. Waiting for the pool and then processing
    // events makes whatever that reading leaves behind happen within this test.
    m_reader.reset();
    QThreadPool::globalInstance()->waitForDone();
    QCoreApplication::processEvents();
}

// QTEST_MAIN creates the application and runs the private slots in order, calling init() before
// and cleanup() after each test.
QTEST_MAIN(TestReaderImage)
#include "test_readerimage.moc"
