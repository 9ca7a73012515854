// The small window that shows what text selected in another program says:
// the first word large with its tone-coloured reading and its meaning, the
// other words below, and buttons for the card, the reader, the study list
// and the voice. It never takes the focus from the program the user is in,
// and goes when Esc is pressed or the mouse leaves it (or moves well away
// without coming in).
#pragma once

#include "selectionlookup.h"

#include <QFrame>
#include <QTimer>

class EscapeGrab;

class QLabel;
class QPushButton;

class SelectionPopup : public QFrame {
    Q_OBJECT
public:
    explicit SelectionPopup(QWidget *parent = nullptr);

    // Fills the window with the words of a lookup (Outcome::Words) and
    // shows it near `near` (the mouse), within that screen.
    void showLookup(const SelectionLookup &lookup, const QPoint &near);
    // A line under the buttons: what a button did.
    void say(const QString &text);

    // What is on show: the first word (simplified) and the whole text.
    QString word() const { return m_word; }
    QString text() const { return m_text; }

    // Reading, meaning lines as shown, for the other words.
    static constexpr int kOtherWords = 8;

signals:
    void cardRequested(const QString &word);
    void readerRequested(const QString &text);
    void addToStudyRequested(const QString &word);
    // Tone-numbered syllables.
    void speakRequested(const QString &pinyin);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void place(const QPoint &near);
    void watchMouse();

    QLabel *m_head, *m_meaning, *m_others, *m_note;
    QPushButton *m_card, *m_reader, *m_study, *m_speak;
    QString m_word, m_text, m_pinyin;
    QTimer m_mouse; // the mouse moving away without coming in
    bool m_entered = false;
    EscapeGrab *m_escape;
};

// Tone-numbered pinyin as rich text, each syllable in its tone's colour and
// shown as the pinyin setting says.
QString tonedPinyinHtml(const QString &numbered);
