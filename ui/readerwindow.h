// The reader: paste, type or open a Chinese text and read it word by word,
// each word with its pinyin above it; hovering shows a word's gloss,
// clicking shows its card in the main window (showTextRequested) and its
// full entry here. The text is kept for the next time the window opens,
// in this run and the next (reader.txt beside the settings file).
#pragma once

#include <QTimer>
#include <QWidget>
#include <cstdint>
#include <memory>

class Annotator;
class QCheckBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTextBrowser;
class ReaderView;

class ReaderWindow : public QWidget {
    Q_OBJECT
public:
    explicit ReaderWindow(QWidget *parent = nullptr);
    ~ReaderWindow() override;

    // Puts a text into the box and reads it at once.
    void setText(const QString &text);
    QString text() const;
    // Reads a text file into the box; false, with the reason in the
    // status line, when it cannot be read.
    bool openFile(const QString &path);
    // Reads the box now rather than after the pause that typing waits for.
    void readNow();
    // Writes the text for the next run; the reason when that failed.
    QString saveText() const;
    // Where the text is kept between runs.
    static QString savedTextPath();

    ReaderView *view() const { return m_view; }

signals:
    // A word (simplified) for the main window's card.
    void showTextRequested(const QString &text);
    void addToStudyRequested(const QString &text);

protected:
    void hideEvent(QHideEvent *event) override;

private:
    void chooseFile();
    void showWord(int segment);
    void wordMenu(int segment, const QPoint &globalPos);
    void showEntry(int segment);

    QPlainTextEdit *m_input;
    ReaderView *m_view;
    QTextBrowser *m_entry;
    QLabel *m_status;
    QCheckBox *m_pinyin, *m_tones;
    QPushButton *m_open;
    QTimer m_pause;
    std::shared_ptr<Annotator> m_annotator;
    std::uint64_t m_wordSerial = 0;
    QString m_readText; // the text the view shows
};
