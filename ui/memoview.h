// A read-only, line-oriented text view for the dictionary memo. It keeps
// its lines and shapes only what it paints, so refilling it on every change
// of character costs next to nothing. Long lines wrap at the view's width;
// the vertical scroll bar counts lines. Whole lines are selected with the
// mouse or the keyboard, and Ctrl+C copies them.
#pragma once

#include <QAbstractScrollArea>
#include <QTextLayout>
#include <memory>
#include <QStringList>
#include <utility>
#include <vector>

class QMenu;

class MemoView : public QAbstractScrollArea {
    Q_OBJECT
public:
    explicit MemoView(QWidget *parent = nullptr);

    // The lines, and how each is shown when that differs (pinyin with tone
    // marks, say): shown.size() == lines.size(), or shown empty.
    void setLines(const QStringList &lines, const QStringList &shown = {});
    const QStringList &lines() const { return m_lines; }
    const QStringList &shownLines() const { return m_shown; }
    void clear() { setLines({}); }
    QString toPlainText() const { return m_shown.join(u'\n'); }

    // Selected lines, from the anchor to the current line.
    void selectLines(int anchor, int current);
    QStringList selectedLines() const;
    int currentLine() const { return m_current; }
    // The line at a point of the viewport, or -1.
    int lineAt(QPoint viewportPos) const;
    // A dictionary line's first headword; a result line's glyph.
    static QString headword(const QString &line);

    // The characters of a headword to look up one by one, each once, in its
    // order (not its Latin letters, digits or punctuation).
    static QStringList characters(const QString &headword);

signals:
    void doubleClicked();
    // A line was double-clicked, or Enter pressed on the current line.
    void activated(int line);
    // The user asked to look up a character or a word from a line.
    void lookUp(const QString &text);
    // The context menu is about to open over a line (empty when over none;
    // the line as set, not as shown); the window adds its own actions.
    void contextMenuOpening(QMenu *menu, const QString &line);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;
    bool event(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    // The lines on show from the scroll position, each with its wrapped
    // rectangle in viewport coordinates.
    std::vector<std::pair<int, QRect>> visibleLines() const;
    QRect textRect() const;
    // The scroll range costs shaping the last lines, so it is worked out
    // only when something needs it: a paint, a key, the mouse.
    void updateVerticalRange();
    void ensureVerticalRange();
    // A line shaped and wrapped at the present width and font, once: kept
    // until the lines, the width or the font change, and both measured and
    // drawn from.
    const QTextLayout &layout(int line) const;
    int lineHeight(int line) const;
    void moveCurrent(int line, bool extend);
    void copySelection() const;
    void fillMenu(QMenu &menu, int line);

    QStringList m_lines;
    QStringList m_shown; // as drawn and copied
    int m_anchor = -1;
    int m_current = -1;
    bool m_rangeStale = true;
    mutable std::vector<std::unique_ptr<QTextLayout>> m_layouts; // per line; null until shaped
    mutable int m_layoutWidth = -1; // the text width they were wrapped at
};
