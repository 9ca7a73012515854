#include "bandedstyle.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QPointer>
#include <QStyleOption>

#include <algorithm>

namespace {

// Device rows per band, below the 48 at which an image blend is split.
constexpr int kBandRows = 40;

// A control's drawing calls the style again for its parts; those are
// already inside a band.
bool banding = false;

// Each band is drawn on an image of its own rather than under a clip: the
// style sets clips of its own, which would replace the band's.
template <typename Draw>
void inBands(const QRect &rect, QPainter *painter, Draw draw)
{
    const qreal ratio = painter && painter->device() ? painter->device()->devicePixelRatioF() : 1;
    const int bandHeight = std::max(1, int(kBandRows / ratio));
    // Only plain drawing is banded: an image drawn scaled or translucent
    // would not give the same pixels.
    if (banding || !painter || !painter->device() || rect.height() <= bandHeight || rect.width() <= 0
        || painter->transform().type() > QTransform::TxTranslate || painter->opacity() < 1
        || painter->compositionMode() != QPainter::CompositionMode_SourceOver) {
        draw(painter);
        return;
    }
    banding = true;
    for (int y = rect.top(); y <= rect.bottom(); y += bandHeight) {
        const int rows = std::min(bandHeight, rect.bottom() + 1 - y);
        QImage band(QSize(rect.width(), rows) * ratio, QImage::Format_ARGB32_Premultiplied);
        band.setDevicePixelRatio(ratio);
        band.fill(Qt::transparent);
        QPainter p(&band);
        p.setRenderHints(painter->renderHints());
        p.setFont(painter->font());
        p.translate(-rect.left(), -y);
        draw(&p);
        p.end();
        painter->drawImage(QPoint(rect.left(), y), band);
    }
    banding = false;
}

} // namespace

void BandedStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex *option, QPainter *painter,
                                     const QWidget *widget) const
{
    inBands(option->rect, painter,
            [&](QPainter *p) { QProxyStyle::drawComplexControl(control, option, p, widget); });
}

void BandedStyle::drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
                              const QWidget *widget) const
{
    inBands(option->rect, painter, [&](QPainter *p) { QProxyStyle::drawControl(element, option, p, widget); });
}

QStyle *bandedStyle()
{
    // Deleted with the application, after every widget.
    static QPointer<QStyle> style;
    if (!style) {
        style = new BandedStyle(QApplication::style()->name());
        style->setParent(QCoreApplication::instance());
    }
    return style;
}
