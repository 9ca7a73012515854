// The reader's pictures: "Open image…", a picture pasted from the clipboard
// (Ctrl+V) and "Capture screen region" read by OCR into the reader's text
// box as one edit, the characters the recogniser was unsure of marked
// there (a wavy underline, the confidence on hovering) until they are
// edited or another text comes. One picture is read at a time, off the
// window's thread; OCR without its model leaves the buttons off, saying
// which package to install.
#pragma once

#include "ocr.h"

#include <QFutureWatcher>
#include <QObject>
#include <QPixmap>
#include <QTextCursor>
#include <functional>
#include <vector>

class QPlainTextEdit;
class QPushButton;
class QScreen;
class QWidget;
class ReaderWindow;

class ReaderImage : public QObject {
    Q_OBJECT
public:
    using ScreenGrabber = std::function<QPixmap(QScreen *)>;

    ReaderImage(ReaderWindow *reader, QPlainTextEdit *input);
    ~ReaderImage() override;

    // Open image…, Paste image and Capture screen region, one above the
    // other, for beside the text box.
    QWidget *buttons() const { return m_buttons; }

    // Each starts reading a picture and says so in the reader's status
    // line; false, with the reason there, when nothing was started (a file
    // that is not a picture, an empty clipboard, OCR off or busy).
    bool openImage(const QString &path);
    bool pasteImage();
    // `source` names the picture in messages ("the pasted picture"), `file`
    // is the name of its file, if any.
    bool readImage(const QImage &image, const QString &source, const QString &file = {});
    // Hides the reader, grabs the screen the mouse is on and lets the
    // learner choose a region of it; the reader comes back either way.
    void captureRegion();
    // Instead of the real screen (a test).
    void setScreenGrabber(ScreenGrabber grab) { m_grab = std::move(grab); }

    bool busy() const { return m_busy; }
    // The text box gets the result's text and marks, the status line a
    // summary.
    void showResult(const OcrResult &result, const QString &source, const QSize &size, const QString &file = {});
    // What a doubtful character under a point of the box's viewport says
    // when hovered; empty elsewhere.
    QString markTip(const QPoint &viewportPos) const;

signals:
    // A reading is over, its result or its failure shown.
    void finished();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Mark {
        QTextCursor cursor; // selects the character; follows edits before it
        QString text;
        int confidence;
    };

    bool available();
    void enableButtons();
    void chooseImage();
    void grabScreen();
    void bringBack();
    void recognised();
    void showMarks();
    void followEdits();
    static bool clipboardHasPicture();

    ReaderWindow *m_reader;
    QPlainTextEdit *m_input;
    QWidget *m_buttons;
    QPushButton *m_openButton, *m_pasteButton, *m_captureButton;
    QFutureWatcher<OcrResult> m_watcher;
    QString m_source, m_file; // of the picture being read
    QSize m_size;
    bool m_busy = false;
    bool m_capturing = false; // the reader hidden, the screen being grabbed
    bool m_checked = false; // whether OCR can run, looked at once
    QString m_unavailable;
    ScreenGrabber m_grab;
    std::vector<Mark> m_marks;
};
