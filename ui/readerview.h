// The reader's text: each word with its pinyin above it, lines wrapped to
// the width, painted line by line as they come into view, so that a long
// text scrolls as smoothly as a short one. Hovering a word shows its
// gloss; a click or a right-click on a word is signalled.
#pragma once

#include "annotate.h"

#include <QAbstractScrollArea>
#include <QHash>
#include <memory>
#include <vector>

class ReaderView : public QAbstractScrollArea {
    Q_OBJECT
public:
    explicit ReaderView(QWidget *parent = nullptr);

    void setReading(std::shared_ptr<const ReadText> text, std::shared_ptr<const Annotator> annotator);
    const ReadText *reading() const { return m_text.get(); }
    void setPinyinShown(bool shown);
    void setToneColours(bool on);
    void setSelected(int segment);
    int selected() const { return m_selected; }

    // The segment under a point of the viewport, -1 for none.
    int segmentAt(const QPoint &point) const;
    // Where a segment is drawn, in viewport coordinates (after scrolling).
    QRect segmentRect(int segment) const;
    // A segment's text as in the input.
    QString segmentText(int segment) const;
    // The gloss a word's tooltip shows: text, pinyin, meaning.
    QString glossOf(int segment) const;

signals:
    void wordClicked(int segment);
    void wordMenuRequested(int segment, const QPoint &globalPos);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    bool viewportEvent(QEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    void relayout();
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
    QFont m_hanziFont, m_pinyinFont;
};
