// Qt's raster painter hands a blend of many rows (48 for images, 96 for
// fills) to the global thread pool in pieces and waits for them. For a
// control a few hundred pixels tall the thread wake-ups cost more than the
// drawing, on every repaint. This style draws such controls in bands short
// enough to stay on the painting thread; the pixels are the same.
#pragma once

#include <QProxyStyle>

class BandedStyle : public QProxyStyle {
public:
    using QProxyStyle::QProxyStyle;
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex *option, QPainter *painter,
                            const QWidget *widget = nullptr) const override;
    void drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
                     const QWidget *widget = nullptr) const override;
};

// The style for controls tall enough to need it: one for the program, on the
// application's style.
QStyle *bandedStyle();
