/*
 * Moves and resizes anchored controls by their shares of how far the panel exceeds its least size.
 * anchor records each control's position and size at the time of the call as its least-size place.
 * resizeEvent then re-applies follow to every item.
 */
#include "cardpanel.h"

#include <cmath>

CardPanel::CardPanel(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("cardPanel"));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
}

void CardPanel::anchor(QWidget *control, Anchor a)
{
    m_items.push_back({control, control->pos(), control->size(), a});
    follow(m_items.back());
}

QPoint CardPanel::leastPlace(const QWidget *control) const
{
    for (const Item &item : m_items)
        if (item.control == control)
            return item.place;
    return control->pos();
}

void CardPanel::setGrowth(int growth)
{
    // Negative growth counts as 0, and updateGeometry runs only on a real change so the layout
    // re-reads sizeHint.
    growth = std::max(0, growth);
    if (growth == m_growth)
        return;
    m_growth = growth;
    updateGeometry();
}

QSize CardPanel::sizeHint() const
{
    return {kLeastWidth + m_growth, kLeastHeight + m_growth};
}

QSize CardPanel::minimumSizeHint() const
{
    return {kLeastWidth, kLeastHeight};
}

void CardPanel::follow(const Item &item) const
{
    // A control deleted since it was anchored reads as null through QPointer and is skipped.
    if (!item.control)
        return;
    // A panel below its least size counts as no growth, so controls stay at their recorded places.
    // With right = 0.5 and 100 extra pixels of width, a control moves 50 pixels right.
    const int dw = std::max(0, width() - kLeastWidth), dh = std::max(0, height() - kLeastHeight);
    const Anchor &a = item.anchor;
    item.control->move(item.place + QPoint(int(std::lround(a.right * dw)), int(std::lround(a.down * dh))));
    // Only a growing control is sized here: a label keeps the size its text gives it.
    if (a.wider > 0 || a.taller > 0)
        item.control->resize(item.size + QSize(int(std::lround(a.wider * dw)), int(std::lround(a.taller * dh))));
}

void CardPanel::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    for (const Item &item : m_items)
        follow(item);
}
