/*
 * Shows a grabbed screen picture in a frameless, topmost window that deletes itself when closed,
 * and lets the learner drag a rubber band over it. A press starts the band, a move stretches it
 * and repaints the dimming around it. On release, a region smaller than kMinSide on either side is
 * rejected with a hint; a larger one is mapped into the picture's pixels, the window closes, and
 * chosen is emitted. m_done lets closeEvent emit cancelled only when nothing was chosen, so at
 * most one of the two signals is sent.
 */
#include "regiongrab.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QRubberBand>

namespace {

const QString kHint = QStringLiteral("Drag over the text to read; Esc cancels");

} // namespace

RegionGrab::RegionGrab(const QPixmap &screen, QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
    , m_screen(screen)
{
    setObjectName(QStringLiteral("regionGrab"));
    setWindowTitle(QStringLiteral("Capture screen region"));
    setAttribute(Qt::WA_DeleteOnClose);
    setCursor(Qt::CrossCursor);
    setFocusPolicy(Qt::StrongFocus);
    m_band = new QRubberBand(QRubberBand::Rectangle, this);
    m_band->setObjectName(QStringLiteral("regionBand"));
    m_hint = new QLabel(kHint, this);
    m_hint->setObjectName(QStringLiteral("lbRegionHint"));
    // Readable over any screen: dark on a light box.
    m_hint->setStyleSheet(QStringLiteral("QLabel { background: #fffbe6; color: #202020; border: 1px solid #a08000; "
                                         "padding: 6px 10px; font-size: 13pt; }"));
    m_hint->adjustSize();
    m_hint->move(24, 24);
}

QImage RegionGrab::regionOf(const QRect &rect) const
{
    // The grab may have more pixels than the widget (a scaled screen).
    const double sx = double(m_screen.width()) / std::max(1, width());
    // E.g. a 3840-pixel-wide grab on a 1920-wide widget gives sx 2, so a rect at x 100 of width 50
    // copies x 200 of width 100; max(1, …) avoids dividing by a zero size, and the intersection
    // keeps the copy inside the picture.
    const double sy = double(m_screen.height()) / std::max(1, height());
    const QRect pixels(int(rect.x() * sx), int(rect.y() * sy), int(rect.width() * sx), int(rect.height() * sy));
    return m_screen.copy(pixels & m_screen.rect()).toImage();
}

void RegionGrab::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.drawPixmap(rect(), m_screen);
    // The screen dimmed but for the chosen region.
    QRegion dim(rect());
    // Until a drag starts, the whole screen is dimmed.
    if (m_band->isVisible())
        dim -= QRegion(m_band->geometry());
    p.setClipRegion(dim);
    p.fillRect(rect(), QColor(0, 0, 0, 90));
}

void RegionGrab::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    m_dragging = true;
    m_origin = event->position().toPoint();
    m_band->setGeometry(QRect(m_origin, QSize()));
    m_band->show();
    update();
}

void RegionGrab::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_dragging)
        return;
    m_band->setGeometry(QRect(m_origin, event->position().toPoint()).normalized());
    update();
}

void RegionGrab::mouseReleaseEvent(QMouseEvent *event)
{
    if (!m_dragging || event->button() != Qt::LeftButton)
        return;
    m_dragging = false;
    // Clipped to the widget, so a drag ending outside counts only its visible part; kMinSide is
    // compared against this widget-coordinate region.
    const QRect region = QRect(m_origin, event->position().toPoint()).normalized() & rect();
    if (region.width() < kMinSide || region.height() < kMinSide) {
        // A click or a slip: say so and let the learner drag again.
        m_band->hide();
        m_hint->setText(QStringLiteral("That region is too small to hold text (%1 x %2 pixels): drag over the "
                                       "text to read; Esc cancels")
                            .arg(region.width())
                            .arg(region.height()));
        m_hint->adjustSize();
        update();
        return;
    }
    const QImage image = regionOf(region);
    // Set before close, so closeEvent does not also emit cancelled.
    m_done = true;
    close();
    // close with WA_DeleteOnClose only schedules deletion, and the image was already copied out,
    // so receivers get a whole picture.
    emit chosen(image);
}

void RegionGrab::keyPressEvent(QKeyEvent *event)
{
    if (event->key() != Qt::Key_Escape)
        return QWidget::keyPressEvent(event);
    close();
}

void RegionGrab::closeEvent(QCloseEvent *event)
{
    QWidget::closeEvent(event);
    // Esc, the window manager or any other close ends here; only a close without a choice emits
    // cancelled, and only once.
    if (!m_done) {
        m_done = true;
        emit cancelled();
    }
}
