/*
 * Reads pictures into the reader's text box by OCR. A chosen file, a clipboard picture or a region
 * dragged over a screen grab all end in readImage, which checks the picture and runs recognizeText
 * on the global thread pool through a QPromise that m_watcher follows. When the watcher finishes,
 * recognised clears m_busy and hands the result to showResult, which puts the text in the box and
 * turns each doubtful character into a Mark whose cursor follows later edits. m_busy, m_capturing
 * and the cached OCR check in m_unavailable decide through enableButtons which buttons work, while
 * event filters handle Ctrl+V, showing and tooltips.
 */
#include "readerimage.h"

#include "ocrimage.h"
#include "ocrtext.h"
#include "readerwindow.h"
#include "regiongrab.h"

#include <QClipboard>
#include <QCursor>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHelpEvent>
#include <QImageReader>
#include <QKeyEvent>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPromise>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QThreadPool>
#include <QTimer>
#include <QVBoxLayout>
#include <QToolTip>

namespace {

const QString kOpenTip = QStringLiteral("Read the Chinese text in a picture file (a screenshot, a photo of a page) "
                                        "into the text box");
const QString kPasteTip = QStringLiteral("Read the Chinese text in the picture on the clipboard into the text box "
                                         "(Ctrl+V in the reader does the same)");
const QString kCaptureTip = QStringLiteral("Hide the reader and drag over Chinese text anywhere on the screen to "
                                           "read it into the text box");
// The reader is hidden before the screen is grabbed: time for the desktop
// to take it away.
constexpr int kHideMs = 300;

// Joins a count with the right word: counted(1, "line", "lines") gives "1 line", a count of 3
// gives "3 lines", and 0 takes the plural.
QString counted(qsizetype n, const char *one, const char *many)
{
    return QStringLiteral("%1 %2").arg(n).arg(QLatin1String(n == 1 ? one : many));
}

// A source opening a sentence: "The pasted picture"; a file's name as it is.
QString atStart(QString source, const QString &file)
{
    // Only a source with no file is capitalised, so "the pasted picture" becomes "The pasted
    // picture" while a file name keeps its case; the emptiness test keeps source[0] from indexing
    // an empty string.
    if (file.isEmpty() && !source.isEmpty())
        source[0] = source[0].toUpper();
    return source;
}

QString sizeText(const QSize &size)
{
    // For example, QSize(800, 600) gives "800 x 600 pixels".
    return QStringLiteral("%1 x %2 pixels").arg(size.width()).arg(size.height());
}

} // namespace

ReaderImage::ReaderImage(ReaderWindow *reader, QPlainTextEdit *input)
    : QObject(reader)
    , m_reader(reader)
    , m_input(input)
{
    setObjectName(QStringLiteral("readerImage"));
    // The buttons' widget is parented to the reader, which places it through buttons().
    m_buttons = new QWidget(reader);
    m_buttons->setObjectName(QStringLiteral("readerPictureButtons"));
    m_openButton = new QPushButton(QStringLiteral("Open image…"), m_buttons);
    m_openButton->setObjectName(QStringLiteral("btReaderOpenImage"));
    m_openButton->setToolTip(kOpenTip);
    m_pasteButton = new QPushButton(QStringLiteral("Paste image"), m_buttons);
    m_pasteButton->setObjectName(QStringLiteral("btReaderPasteImage"));
    m_pasteButton->setToolTip(kPasteTip);
    m_captureButton = new QPushButton(QStringLiteral("Capture screen region"), m_buttons);
    m_captureButton->setObjectName(QStringLiteral("btReaderCapture"));
    m_captureButton->setToolTip(kCaptureTip);
    auto *column = new QVBoxLayout(m_buttons);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_openButton);
    column->addWidget(m_pasteButton);
    column->addWidget(m_captureButton);
    column->addStretch(1);
    // OCR has not been checked yet (m_checked is false), so Open and Capture start enabled; the
    // check runs on the reader's first showing or its first use.
    enableButtons();
    // Asking the clipboard what it holds may wait on another program: only
    // while the reader is there to show it.
    connect(QGuiApplication::clipboard(), &QClipboard::dataChanged, this, [this] {
        if (m_reader->isVisible())
            enableButtons();
    });
    connect(m_openButton, &QPushButton::clicked, this, &ReaderImage::chooseImage);
    connect(m_pasteButton, &QPushButton::clicked, this, &ReaderImage::pasteImage);
    connect(m_captureButton, &QPushButton::clicked, this, &ReaderImage::captureRegion);
    // recognised runs on the watcher's thread, the window's, once the pooled task calls finish.
    connect(&m_watcher, &QFutureWatcher<OcrResult>::finished, this, &ReaderImage::recognised);
    // Every edit of the box rechecks the marks; followEdits returns at once when there are none.
    connect(m_input, &QPlainTextEdit::textChanged, this, &ReaderImage::followEdits);

    // Ctrl+V with a picture on the clipboard: in the text box its own
    // paste is taken over; elsewhere in the reader a shortcut does it.
    m_input->installEventFilter(this);
    // The viewport, not the box itself, gets the ToolTip events that markTip answers.
    m_input->viewport()->installEventFilter(this);
    m_reader->installEventFilter(this);
    // Without a picture the shortcut falls back to the box's own paste, so Ctrl+V from elsewhere
    // in the reader still pastes text into the box.
    auto *paste = new QShortcut(QKeySequence::Paste, reader);
    paste->setObjectName(QStringLiteral("readerPasteShortcut"));
    paste->setContext(Qt::WidgetWithChildrenShortcut);
    connect(paste, &QShortcut::activated, this, [this] {
        if (clipboardHasPicture())
            pasteImage();
        else
            m_input->paste();
    });
}

ReaderImage::~ReaderImage() = default;

// Runs ocrUnavailable at most once and caches its reason in m_unavailable. A non-empty reason
// becomes each button's tooltip and is shown again in the status line on every call, so each entry
// point that calls this says why nothing happens. The result is true only when the reason is
// empty.
bool ReaderImage::available()
{
    // Looked at when first needed, not when the program starts.
    if (!m_checked) {
        m_checked = true;
        m_unavailable = ocrUnavailable();
        if (!m_unavailable.isEmpty())
            for (QPushButton *b : {m_openButton, m_pasteButton, m_captureButton})
                b->setToolTip(m_unavailable);
        enableButtons();
    }
    if (!m_unavailable.isEmpty())
        m_reader->showMessage(m_unavailable);
    return m_unavailable.isEmpty();
}

void ReaderImage::enableButtons()
{
    // One reading at a time; no OCR, no reading.
    const bool free = !m_busy && m_unavailable.isEmpty() && !m_capturing;
    m_openButton->setEnabled(free);
    // Paste also needs the reader shown and a picture on the clipboard; && stops at isVisible, so
    // the clipboard is never asked while the reader is hidden.
    m_pasteButton->setEnabled(free && m_reader->isVisible() && clipboardHasPicture());
    m_captureButton->setEnabled(free);
}

bool ReaderImage::clipboardHasPicture()
{
    // mimeData may be null, which counts as no picture.
    const QMimeData *data = QGuiApplication::clipboard()->mimeData();
    // Text pastes as text, even with a picture beside it.
    return data && data->hasImage() && !data->hasText();
}

void ReaderImage::chooseImage()
{
    QStringList patterns;
    // The dialog's filter is built from each format Qt's image reader supports, so formats png and
    // jpg give "*.png *.jpg".
    for (const QByteArray &format : QImageReader::supportedImageFormats())
        patterns << QStringLiteral("*.") + QString::fromLatin1(format);
    const QString path = QFileDialog::getOpenFileName(
        m_reader, QStringLiteral("Read the text in a picture"), QString(),
        QStringLiteral("Pictures (%1);;All files (*)").arg(patterns.join(u' ')));
    // An empty path means the dialog was cancelled; nothing is said.
    if (!path.isEmpty())
        openImage(path);
}

bool ReaderImage::openImage(const QString &path)
{
    if (!available())
        return false;
    // A failure comes back as a problem code with a reason, shown after the path in the platform's
    // separators.
    const LoadedImage loaded = readOcrImage(path);
    if (loaded.problem != LoadedImage::None) {
        m_reader->showMessage(QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(path), loaded.why));
        return false;
    }
    // The bare name names the picture in messages, while the full path goes on as file for
    // showResult.
    const QString name = QFileInfo(path).fileName();
    return readImage(loaded.image, name, path);
}

bool ReaderImage::pasteImage()
{
    // The clipboard may have changed since the button was enabled, so it is asked again.
    if (!clipboardHasPicture()) {
        m_reader->showMessage(QStringLiteral("The clipboard holds no picture"));
        return false;
    }
    return readImage(QGuiApplication::clipboard()->image(), QStringLiteral("the pasted picture"));
}

bool ReaderImage::readImage(const QImage &image, const QString &source, const QString &file)
{
    if (!available())
        return false;
    // m_source still names the picture being read, so the message says which one holds up this
    // one.
    if (m_busy) {
        m_reader->showMessage(QStringLiteral("Still reading %1: one picture at a time").arg(m_source));
        return false;
    }
    // A picture from the clipboard or the screen meets the limits a file does.
    if (image.isNull() || image.width() == 0 || image.height() == 0) {
        m_reader->showMessage(QStringLiteral("%1 is empty: no text to read").arg(atStart(source, file)));
        return false;
    }
    // The area is taken in qint64 because two int sides can multiply past int's range.
    if (image.width() > kMaxOcrSide || image.height() > kMaxOcrSide
        || qint64(image.width()) * image.height() > kMaxOcrPixels) {
        m_reader->showMessage(QStringLiteral("%1 is too large (%2; at most %3 million pixels, %4 on a side)")
                                  .arg(atStart(source, file), sizeText(image.size()))
                                  .arg(kMaxOcrPixels / 1'000'000)
                                  .arg(kMaxOcrSide));
        return false;
    }
    // Kept for recognised, which runs later with only the future's result; m_busy is set before
    // the task starts, so any call in the meantime is refused.
    m_source = source;
    m_file = file;
    m_size = image.size();
    m_busy = true;
    enableButtons();
    m_reader->showMessage(QStringLiteral("Reading the text in %1 (%2)…").arg(source, sizeText(image.size())));
    // The engine is the process's one; the window goes on meanwhile. A
    // reader closed or gone by the end drops the result with its watcher.
    auto promise = std::make_shared<QPromise<OcrResult>>();
    m_watcher.setFuture(promise->future());
    promise->start();
    QThreadPool::globalInstance()->start([promise, image] {
        promise->addResult(recognizeText(image));
        promise->finish();
    });
    return true;
}

void ReaderImage::recognised()
{
    m_busy = false;
    enableButtons();
    const QFuture<OcrResult> future = m_watcher.future();
    // A future with no result shows nothing, but finished is still emitted so anyone waiting
    // learns the reading is over.
    if (future.resultCount() > 0)
        showResult(future.result(), m_source, m_size, m_file);
    emit finished();
}

void ReaderImage::showResult(const OcrResult &result, const QString &source, const QSize &size, const QString &file)
{
    // An engine error or a result with no lines leaves the box as it was; only a result with lines
    // replaces the text.
    if (!result.error.isEmpty())
        return m_reader->showMessage(result.error);
    if (result.lines.empty())
        return m_reader->showMessage(
            QStringLiteral("No text found in %1 (%2); the text box is unchanged").arg(source, sizeText(size)));
    const OcrText read = ocrText(result);
    // Old marks are dropped before putText, so followEdits, run by the box's textChanged, has none
    // to test against the new text.
    m_marks.clear();
    m_reader->putText(read.text, QFileInfo(file).fileName(), file);
    // Each cursor is made after putText, so its positions count in the box's document: position 12
    // with length 1 selects the thirteenth character.
    for (const DoubtfulChar &d : read.doubtful) {
        QTextCursor c(m_input->document());
        c.setPosition(int(d.position));
        c.setPosition(int(d.position + d.length), QTextCursor::KeepAnchor);
        m_marks.push_back({c, c.selectedText(), d.confidence});
    }
    showMarks();
    // For example: "The pasted picture: 4 lines read; 2 characters marked as doubtful; …".
    m_reader->showMessage(QStringLiteral("%1: %2 read; %3 marked as doubtful; Ctrl+Z in the text box takes it back")
                              .arg(atStart(source, file), counted(read.lines, "line", "lines"),
                                   counted(qsizetype(read.doubtful.size()), "character", "characters")));
    // A reader closed while it read kept its text then: this one is kept now.
    if (!m_reader->isVisible())
        if (const QString why = m_reader->saveText(); !why.isEmpty()) {
            // The reader is hidden, so the failure also goes to the log.
            m_reader->showMessage(why);
            qWarning("%s", qUtf8Printable(why));
        }
}

void ReaderImage::showMarks()
{
    // The whole list is rebuilt from m_marks each time, because the box keeps only the last list
    // set; an empty m_marks clears every underline.
    QList<QTextEdit::ExtraSelection> selections;
    for (const Mark &m : m_marks) {
        QTextEdit::ExtraSelection s;
        s.cursor = m.cursor;
        s.format.setUnderlineStyle(QTextCharFormat::WaveUnderline);
        s.format.setUnderlineColor(QColor(0xd0, 0x40, 0x00));
        s.format.setBackground(QColor(0xff, 0xec, 0xb3));
        selections.append(s);
    }
    m_input->setExtraSelections(selections);
}

void ReaderImage::followEdits()
{
    if (m_marks.empty())
        return;
    // Typing right after a character widens its cursor: narrowed back. A
    // character replaced or deleted, or a new text, loses its mark.
    std::erase_if(m_marks, [](Mark &m) {
        // For example, a mark on 他 whose cursor now selects 他们 after 们 was typed right after it is
        // longer and starts with the mark, so it is narrowed back to 他; a selection of 她 or of
        // nothing drops the mark.
        const QString now = m.cursor.selectedText();
        if (now == m.text)
            return false;
        if (now.size() <= m.text.size() || !now.startsWith(m.text))
            return true;
        const int start = m.cursor.selectionStart();
        m.cursor.setPosition(start);
        m.cursor.setPosition(start + int(m.text.size()), QTextCursor::KeepAnchor);
        return false;
    });
    showMarks();
}

QString ReaderImage::markTip(const QPoint &viewportPos) const
{
    // The hit area is the union of the caret rectangles at the mark's start and end, which covers
    // the character on its line; a confidence of 62 reads "62% confidence".
    for (const Mark &m : m_marks) {
        QTextCursor start(m.cursor), end(m.cursor);
        start.setPosition(m.cursor.selectionStart());
        end.setPosition(m.cursor.selectionEnd());
        if (m_input->cursorRect(start).united(m_input->cursorRect(end)).contains(viewportPos))
            // The character large, in the box's face: it is what to check.
            return QStringLiteral("<p style=\"white-space:pre\">Read as <span style=\"font-family:'%1'; "
                                  "font-size:x-large\">%2</span> with %3% confidence: check it against the "
                                  "picture</p>")
                .arg(m_input->font().family(), m.text.toHtmlEscaped())
                .arg(m.confidence);
    }
    return {};
}

bool ReaderImage::eventFilter(QObject *watched, QEvent *event)
{
    // Each showing re-enables the buttons, because clipboard changes were not followed while the
    // reader was hidden.
    if (watched == m_reader && event->type() == QEvent::Show) {
        if (!m_checked)
            available();
        enableButtons();
    } else if (watched == m_input && event->type() == QEvent::KeyPress) {
        // A picture's paste is taken and the key consumed; otherwise the box pastes text as usual.
        if (static_cast<QKeyEvent *>(event)->matches(QKeySequence::Paste) && clipboardHasPicture()) {
            pasteImage();
            return true;
        }
    } else if (watched == m_input->viewport() && event->type() == QEvent::ToolTip) {
        auto *help = static_cast<QHelpEvent *>(event);
        const QString tip = markTip(help->pos());
        // Without a mark under the point the default tooltip handling goes on.
        if (!tip.isEmpty()) {
            QToolTip::showText(help->globalPos(), tip, m_input->viewport());
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

void ReaderImage::captureRegion()
{
    if (!available())
        return;
    if (m_busy) {
        m_reader->showMessage(QStringLiteral("Still reading %1: one picture at a time").arg(m_source));
        return;
    }
    // m_capturing keeps every button off until bringBack; the grab waits kHideMs on a timer so the
    // event loop can take the window away first.
    m_capturing = true;
    enableButtons();
    m_reader->hide();
    QTimer::singleShot(kHideMs, this, &ReaderImage::grabScreen);
}

void ReaderImage::grabScreen()
{
    // The screen under the mouse, or the primary one when no screen holds that point.
    QScreen *screen = QGuiApplication::screenAt(QCursor::pos());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    QPixmap shot;
    // A grabber set by setScreenGrabber replaces grabWindow, and can run even without a screen.
    if (m_grab)
        shot = m_grab(screen);
    else if (screen)
        shot = screen->grabWindow(0);
    // A null picture brings the reader back first, so the message is seen.
    if (shot.isNull()) {
        bringBack();
        m_reader->showMessage(QStringLiteral(
            "The screen cannot be grabbed here: this desktop does not let programs take pictures of it (Wayland "
            "does not). Take a screenshot with the desktop's own tool, then paste it here with Ctrl+V or open it "
            "with Open image…"));
        return;
    }
    auto *grab = new RegionGrab(shot, m_reader);
    // The selection overlay covers the screen that was grabbed.
    if (screen)
        grab->setGeometry(screen->geometry());
    // Both outcomes call bringBack first, so capturing ends and the reader returns whether or not
    // a region was chosen; readImage then runs with the reader shown.
    connect(grab, &RegionGrab::chosen, this, [this](const QImage &region) {
        bringBack();
        readImage(region, QStringLiteral("the screen region"));
    });
    connect(grab, &RegionGrab::cancelled, this, [this] {
        bringBack();
        m_reader->showMessage(QStringLiteral("Capture cancelled"));
    });
    grab->showFullScreen();
    grab->raise();
    grab->activateWindow();
    grab->setFocus();
}

// enableButtons runs here while the reader is still hidden, so Paste stays off until the Show
// event's filter enables the buttons again.
void ReaderImage::bringBack()
{
    m_capturing = false;
    enableButtons();
    m_reader->show();
    m_reader->raise();
    m_reader->activateWindow();
}
