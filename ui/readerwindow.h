// The reader: paste, type or open a Chinese text and read it word by word,
// each word with its pinyin above it and a quiet mark of what the learner
// knows of it (in the study list, learned, above the chosen HSK level, new);
// hovering shows a word's gloss, clicking shows its card in the main window
// (showTextRequested) and its full entry here. Each text is kept on the
// shelf of texts in the study list's file, with the place reached in it
// (readershelf.h); without a study list the one text in the box is kept
// for the next run in reader.txt beside the settings file. Its settings are
// kept too. Its messages go to its own status line.
#pragma once

#include "studystate.h"

#include <QTimer>
#include <QWidget>
#include <cstdint>
#include <memory>

class Annotator;
class QCheckBox;
class QComboBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QStatusBar;
class QTextBrowser;
class ReaderImage;
class ReaderShelf;
class ReaderView;
class SpeechPlayer;
class StudyList;

class ReaderWindow : public QWidget {
    Q_OBJECT
public:
    explicit ReaderWindow(QWidget *parent = nullptr);
    ~ReaderWindow() override;

    // The study list the marks are read from and words are added to (the
    // main window's); read when a text is read, when the window is shown
    // and when the list changes, never word by word. None: no marks of it.
    void setStudyList(StudyList *list);
    // The player that speaks a word (S, the menu); none: nothing is spoken.
    void setSpeechPlayer(SpeechPlayer *player) { m_speech = player; }

    // Puts a text into the box and reads it at once: a new text on the
    // shelf, the one before kept there.
    void setText(const QString &text);
    // Shows a text of the shelf, `label` naming it in the header.
    void showText(const QString &text, const QString &label);
    QString text() const;
    // Reads a text file into the box: a new text on the shelf (the same
    // file's text again: where it was left), or without a shelf an edit of
    // the box that Ctrl+Z takes back; false, with the reason in the status
    // line, when it cannot be read or does not look like text.
    bool openFile(const QString &path);
    // Puts a text into the box and reads it: a new text on the shelf
    // (`path` the file it came from, if any), or without a shelf one edit
    // that Ctrl+Z in the box takes back; `source` heads the counts.
    void putText(const QString &text, const QString &source, const QString &path = {});
    // Reads the box now rather than after the pause that typing waits for.
    void readNow();
    // Writes the text for the next run; the reason when that failed.
    QString saveText() const;
    // Where the text is kept between runs.
    static QString savedTextPath();
    // Says something on the window's own status line.
    void showMessage(const QString &text);

    ReaderView *view() const { return m_view; }
    ReaderShelf *shelf() const { return m_shelf; }

signals:
    // A word (simplified) for the main window's card: as the reader is
    // used (a click), and asked for from the menu, the main window raised.
    void showTextRequested(const QString &text);
    void cardRequested(const QString &text);

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void chooseFile();
    void showWord(int segment);
    void wordMenu(int segment, const QPoint &globalPos);
    void showEntry(int segment);
    void addWord(int segment);
    void addUnknownWords();
    void speakWord(int segment);
    QString wordAt(int segment) const;
    void read(bool keepPlace);
    // The box's text replaced as one edit (no shelf).
    void replaceText(const QString &text, const QString &source);
    void readStates();
    void showMarks();
    void buildLegend();
    void restoreSettings();

    QPlainTextEdit *m_input;
    ReaderView *m_view;
    QTextBrowser *m_entry;
    QLabel *m_status;
    QStatusBar *m_messages;
    QCheckBox *m_pinyin, *m_tones, *m_marks;
    QComboBox *m_level;
    QWidget *m_legend;
    QLabel *m_aboveLabel = nullptr;
    QPushButton *m_open, *m_addUnknown;
    ReaderImage *m_image; // pictures read into the box
    QTimer m_pause;
    std::shared_ptr<Annotator> m_annotator;
    std::uint64_t m_wordSerial = 0;
    QString m_readText; // the text the view shows
    QString m_readStatus; // what the header says of it besides the counts
    QString m_source;     // the file it came from, if any
    StudyList *m_study = nullptr;
    StudyStates m_states;
    QString m_statesError;
    SpeechPlayer *m_speech = nullptr;
    ReaderShelf *m_shelf;
};
