/*
 * Paints the bars inside a plot rectangle. Its left margin fits the scale numbers, and one text
 * line is kept above it for the legend and one below it for the labels. scaleTop rounds the
 * tallest stacked bar up to 1, 2 or 5 times a power of ten. plot's width is split into equal
 * slots, one per bar; paintEvent and barAt both use those slots, so tooltip hit-testing matches
 * what is drawn. The setters only store their values and call update.
 */
#include "barchart.h"

#include <QHelpEvent>
#include <QPainter>
#include <QToolTip>
#include <algorithm>
#include <limits>

namespace {

// The smallest of 1, 2, 5, 10, 20, 50... at least n.
int roundScale(int n)
{
    // Tries 1, 2, 5, 10, 20, 50 and so on in order and returns the first that is not below n: n =
    // 37 gives 50, n = 100 gives 100. The step is 64-bit, so multiplying near INT_MAX cannot
    // overflow, and the result is capped at INT_MAX.
    for (qint64 step = 1; step < qint64(n) * 10; step *= 10)
        for (qint64 m : {1, 2, 5})
            if (m * step >= n)
                return int(std::min<qint64>(m * step, std::numeric_limits<int>::max()));
    // Reached only for n of 0 or less, where the loop makes no pass.
    return n;
}

// Spacing in pixels between the plot, the scale numbers, the labels and the legend items.
constexpr int kGap = 4;

} // namespace

BarChart::BarChart(QWidget *parent)
    : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

void BarChart::setLegend(const QString &lower, const QString &upper)
{
    m_lowerName = lower;
    m_upperName = upper;
    update();
}

void BarChart::setBars(std::vector<Bar> bars)
{
    m_bars = std::move(bars);
    update();
}

QSize BarChart::sizeHint() const
{
    return {480, 8 * fontMetrics().height()};
}

QSize BarChart::minimumSizeHint() const
{
    return {160, 5 * fontMetrics().height()};
}

int BarChart::scaleTop() const
{
    int most = 0;
    for (const Bar &b : m_bars)
        most = std::max(most, b.lower + b.upper);
    // At least 1, so an empty or all-zero chart still has a 0 to 1 scale and paintEvent never
    // divides by zero.
    return roundScale(std::max(most, 1));
}

QRect BarChart::plot() const
{
    const QFontMetrics fm = fontMetrics();
    // The margin fits the top value, the largest number drawn on the scale, plus a gap on each
    // side.
    const int left = fm.horizontalAdvance(QString::number(scaleTop())) + 2 * kGap;
    return QRect(left, fm.height() + kGap, width() - left - kGap, height() - 2 * (fm.height() + kGap));
}

QRectF BarChart::slot(int bar) const
{
    const QRect p = plot();
    // Slots are equal double-width shares of the plot: 7 bars over 350 pixels are 50 pixels each.
    // With no bars the width is 0 rather than a division by zero.
    const double w = m_bars.empty() ? 0.0 : double(p.width()) / double(m_bars.size());
    return QRectF(p.left() + bar * w, p.top(), w, p.height());
}

int BarChart::barAt(QPoint point) const
{
    // The tested area reaches one text line below the plot, so hovering over a label also finds
    // its bar.
    if (!plot().adjusted(0, 0, 0, fontMetrics().height()).contains(point))
        return -1;
    for (int i = 0; i < int(m_bars.size()); ++i)
        if (point.x() >= slot(i).left() && point.x() < slot(i).right())
            return i;
    return -1;
}

void BarChart::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QFontMetrics fm = fontMetrics();
    const QRect p = plot();
    const int top = scaleTop();
    const QColor lower = palette().color(QPalette::Highlight);
    const QColor upper = lower.lighter(165);
    const QColor lines = palette().color(QPalette::Mid);
    const QColor text = palette().color(QPalette::WindowText);

    // The scale: 0, the top, and the half when it is whole.
    for (int value : {0, top % 2 == 0 ? top / 2 : -1, top}) {
        // -1 stands in for the half of an odd top and is skipped.
        if (value < 0)
            continue;
        // Values map linearly up from the plot's bottom: with top 50 on a 200-pixel plot, 25 is
        // drawn 100 pixels up.
        const int y = p.bottom() - int(double(value) / top * p.height());
        painter.setPen(lines);
        painter.drawLine(p.left(), y, p.right(), y);
        painter.setPen(text);
        painter.drawText(QRect(0, y - fm.height() / 2, p.left() - kGap, fm.height()), Qt::AlignRight | Qt::AlignVCenter,
                         QString::number(value));
    }
    const double scale = p.height() / double(top);
    for (int i = 0; i < int(m_bars.size()); ++i) {
        const Bar &b = m_bars[size_t(i)];
        const QRectF s = slot(i);
        // A bar takes 70% of its slot, at least one pixel, centred in the slot.
        const double w = std::max(1.0, s.width() * 0.7);
        const double x = s.center().x() - w / 2;
        const double lowerHeight = b.lower * scale, upperHeight = b.upper * scale;
        painter.fillRect(QRectF(x, p.bottom() + 1 - lowerHeight, w, lowerHeight), lower);
        // The upper part starts where the lower part ends, so the two stack into one bar whose
        // height is lower plus upper.
        painter.fillRect(QRectF(x, p.bottom() + 1 - lowerHeight - upperHeight, w, upperHeight), upper);
        if (!b.label.isEmpty()) {
            painter.setPen(text);
            const int labelWidth = fm.horizontalAdvance(b.label) + kGap;
            // Centred under its bar, but within the plot's width.
            const double left = std::clamp(s.center().x() - labelWidth / 2.0, double(p.left()),
                                           std::max(double(p.left()), double(width() - labelWidth)));
            painter.drawText(QRectF(left, p.bottom() + kGap / 2, labelWidth, fm.height()), Qt::AlignCenter, b.label);
        }
    }
    // The legend, top right.
    int x = width() - kGap;
    // The swatch side is a little under the font's ascent, so it sits within the height of the
    // name beside it.
    const int h = fm.ascent() - 2;
    // Items are placed right to left, upper first, so the lower part's name reads first. An empty
    // name, such as the upper one of a one-part chart, takes no space.
    for (const auto &[name, colour] : {std::pair(m_upperName, upper), std::pair(m_lowerName, lower)}) {
        if (name.isEmpty())
            continue;
        x -= fm.horizontalAdvance(name);
        painter.setPen(text);
        painter.drawText(QPoint(x, fm.ascent()), name);
        x -= h + kGap;
        painter.fillRect(QRect(x, fm.ascent() - h, h, h), colour);
        x -= 3 * kGap;
    }
}

bool BarChart::event(QEvent *event)
{
    if (event->type() == QEvent::ToolTip) {
        auto *help = static_cast<QHelpEvent *>(event);
        const int bar = barAt(help->pos());
        if (bar >= 0)
            QToolTip::showText(help->globalPos(), m_bars[size_t(bar)].tip, this);
        else
            QToolTip::hideText();
        // The tooltip event is always reported as handled; away from any bar the previous tip is
        // hidden.
        return true;
    }
    return QWidget::event(event);
}
