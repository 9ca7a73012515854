// The reader's shelf of texts (study/textshelf.h) as the reader window uses
// it: every text read is kept there with the place reached in it (the first
// word in view), and a Texts list reopens any of them at that place. A text
// opened from a file, pasted over the whole box or typed into an empty one
// is a new entry, never a replacement of the one before; New text starts
// one. Delete in the list asks first, and Undo on the status line puts the
// text back. The shelf is read when the window is given its study list,
// never at program start-up. Without a study list, or once the list cannot
// be written, the window keeps its text in reader.txt as before.
#pragma once

#include "textshelf.h"

#include <QObject>
#include <QTimer>
#include <memory>
#include <optional>

class QPlainTextEdit;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;
class QWidget;
class ReaderWindow;
class StudyList;

class ReaderShelf : public QObject {
    Q_OBJECT
public:
    ReaderShelf(ReaderWindow *reader, QPlainTextEdit *input);
    ~ReaderShelf() override;

    // The window's controls: the Texts and New text buttons, the list (a
    // panel shown by Texts) and Undo for the status line.
    QPushButton *textsButton() const { return m_textsButton; }
    QPushButton *newButton() const { return m_newButton; }
    QWidget *panel() const { return m_panel; }
    QPushButton *undoButton() const { return m_undoButton; }

    // The study list whose file holds the shelf; none: no shelf. A list
    // given carries reader.txt onto the shelf (once: the file goes once its
    // text is there) and opens the text read last at its place.
    void setStudyList(StudyList *list);
    // Whether the shelf keeps the text in the box (else reader.txt does).
    bool keeping() const { return m_shelf && m_writable; }

    // A file's text, put on the shelf and shown at its place there (the
    // same text again: its entry, where it was left). False when the shelf
    // cannot keep it (said on the status line): the caller reads it as
    // before.
    bool openNew(const QString &text, const QString &path);
    // The box was read: a text with no entry gets one, an edited one is
    // kept as it is now.
    void textRead();
    // Keeps the text in the box and its place now (when the window hides).
    void keepNow();
    // Keeps the text in the box; what the box gets next is a new text.
    void leave();
    // The entry the box shows, 0 for none.
    std::int64_t current() const { return m_current; }

private:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void carryOldText();
    void open(std::int64_t id);
    void startNew();
    void goTo(std::int64_t position);
    void askDelete();
    void undoDelete();
    void refresh();
    void detach();
    std::int64_t place() const;
    // Runs a change of the shelf; a failure is said and the shelf keeps
    // nothing more in this run.
    template <class F>
    bool change(F &&f);

    ReaderWindow *m_reader;
    QPlainTextEdit *m_input;
    QPushButton *m_textsButton, *m_newButton, *m_undoButton;
    QWidget *m_panel;
    QTreeWidget *m_list;
    StudyList *m_study = nullptr;
    std::unique_ptr<TextShelf> m_shelf;
    bool m_writable = false;
    QString m_unavailable = QStringLiteral("No shelf of texts without a study list"); // why there is no shelf
    std::int64_t m_current = 0;
    QString m_kept; // the current text as the shelf holds it
    std::optional<ShelfText> m_deleted;
    bool m_deletedWasCurrent = false;
    QTimer m_placeTimer; // keeps the place a moment after scrolling stops
};
