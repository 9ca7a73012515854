// A read-only, line-oriented text view for the dictionary memo. It keeps
// its lines and shapes only what it paints, so refilling it on every change
// of character costs next to nothing; the widest line sets the horizontal
// range when the view is next painted.
#pragma once

#include <QAbstractScrollArea>
#include <QStringList>

class QMenu;

class MemoView : public QAbstractScrollArea {
    Q_OBJECT
public:
    explicit MemoView(QWidget *parent = nullptr);

    void setLines(const QStringList &lines);
    const QStringList &lines() const { return m_lines; }
    void clear() { setLines({}); }
    QString toPlainText() const { return m_lines.join(u'\n'); }

    // The line at a point of the viewport; empty below the last line.
    QString lineAt(const QPoint &viewportPos) const;

signals:
    void doubleClicked();
    // The context menu is about to open over a line (empty when over none);
    // the window adds its own actions for that line.
    void contextMenuOpening(QMenu *menu, const QString &line);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    void updateVerticalRange();
    void updateHorizontalRange();
    void copyAll() const;

    QStringList m_lines;
    int m_widest = -1; // widest line in pixels; -1 until measured
};
