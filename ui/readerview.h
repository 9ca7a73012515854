// The reader's text: each word with its pinyin above it, lines wrapped to
// the width (closing punctuation never starting a line, opening never
// ending one), painted line by line as they come into view, so that a long
// text scrolls as smoothly as a short one. Each word can carry a quiet mark
// of what the learner knows of it (readingmarks.h). Hovering a word shows
// its gloss; a click or a right-click on a word is signalled. Keys: Left
// and Right move from word to word, Enter, A and S ask for its entry, its
// adding to the study list and its speaking. A new layout (text edited,
// pinyin switched, width changed) keeps the word at the top in place.
#pragma once

#include "annotate.h"
#include "readingmarks.h"

#include <QAbstractScrollArea>
#include <QHash>
#include <memory>
#include <vector>

class ReaderView : public QAbstractScrollArea {
    Q_OBJECT
public:
    explicit ReaderView(QWidget *parent = nullptr);

    // With keepPlace, the text read again after an edit: the view stays at
    // the word at the top, and keeps the selected word where it still is.
    void setReading(std::shared_ptr<const ReadText> text, std::shared_ptr<const Annotator> annotator,
                    bool keepPlace = false);
    const ReadText *reading() const { return m_text.get(); }
    void setPinyinShown(bool shown);
    void setToneColours(bool on);
    void setSelected(int segment);
    int selected() const { return m_selected; }
    // Marks by Annotator word index (TextMarks::byWord), drawn while shown.
    void setMarks(std::vector<WordMark> byWord);
    void setMarksShown(bool shown);
    bool marksShown() const { return m_marksShown; }
    // The mark a segment is drawn with (None while marks are off).
    WordMark markOf(int segment) const;

    // The first segment of the top line in view, -1 for none.
    int topSegment() const;
    // Scrolls so that a segment's line is at the top.
    void scrollToSegment(int segment);
    // The height of a line of words, pinyin included.
    int lineHeight() const;

    // The segment under a point of the viewport, -1 for none.
    int segmentAt(const QPoint &point) const;
    // Where a segment is drawn, in viewport coordinates (after scrolling).
    QRect segmentRect(int segment) const;
    // A segment's text as in the input.
    QString segmentText(int segment) const;
    // The gloss a word's tooltip shows: text, pinyin, meaning.
    QString glossOf(int segment) const;
    // A gloss as the tooltip shows it (rich text).
    static QString glossHtml(const QString &gloss);

signals:
    void wordClicked(int segment);
    void wordMenuRequested(int segment, const QPoint &globalPos);
    void entryRequested(int segment); // Enter
    void addRequested(int segment);   // A
    void speakRequested(int segment); // S

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool viewportEvent(QEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    void relayout();
    void layoutLines();
    // The next word from a segment, forwards or backwards; -1 for none.
    int nextWord(int from, int step) const;
    void ensureVisible(int segment);
    int widthOf(const QString &text, bool pinyin);
    QString shownReading(int word);
    int pinyinHeight() const;

    std::shared_ptr<const ReadText> m_text;
    std::shared_ptr<const Annotator> m_annotator;
    std::vector<QString> m_texts; // each segment's text
    std::vector<int> m_x, m_line, m_width; // each segment's place
    std::vector<QString> m_readings;       // each word's pinyin as shown, made when first drawn
    QHash<QString, int> m_widths, m_pinyinWidths;
    int m_lines = 0;
    int m_selected = -1;
    bool m_pinyin = true;
    bool m_toneColours = false;
    bool m_marksShown = true;
    std::vector<WordMark> m_marks;
    QFont m_hanziFont, m_pinyinFont;
};

// A mark as the view draws it, under or behind a word's hanzi in `word`.
void paintWordMark(QPainter &painter, const QRect &word, WordMark mark);

// One mark drawn on a sample word, for the legend.
class MarkSample : public QWidget {
public:
    MarkSample(WordMark mark, QWidget *parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    WordMark m_mark;
};
