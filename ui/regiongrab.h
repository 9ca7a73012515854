// Choosing a region of a grabbed screen: the picture of the screen shown
// full-screen and dimmed, a rubber band dragged over the text to read.
// Releasing the mouse over a large enough region hands over that part of
// the picture, in its own pixels; Esc, or closing it otherwise, gives up.
#pragma once

#include <QPixmap>
#include <QPoint>
#include <QWidget>

class QLabel;
class QRubberBand;

class RegionGrab : public QWidget {
    Q_OBJECT
public:
    // A smaller region, in the screen's pixels either way, holds no line of text.
    static constexpr int kMinSide = 8;

    RegionGrab(const QPixmap &screen, QWidget *parent = nullptr);

    // The part of the picture under a rectangle of this widget.
    QImage regionOf(const QRect &rect) const;

signals:
    void chosen(const QImage &region);
    void cancelled();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    QPixmap m_screen;
    QRubberBand *m_band;
    QLabel *m_hint;
    QPoint m_origin;
    bool m_dragging = false;
    bool m_done = false; // chosen or cancelled: said once
};
