// A window's size and place remembered across runs in the settings, and
// put back on the screen even when that screen has become smaller.
#pragma once

#include <QRect>
#include <QString>

class QSettings;
class QWidget;

// A window's rectangle moved, and shrunk where it can be (never below
// `least`), to lie within the available area of a screen.
QRect fittedOnScreen(QRect window, const QRect &available, const QSize &least);

// Where a window of size `want` (its frame, never below `least`) goes
// beside `keepInView`, which it serves and so must not cover: on the side of
// it with room for the whole window, else on the side with more room,
// narrowed to that room; level with its top, within `available`. Only when
// neither side has room for `least` does it cover part of `keepInView`, as
// little as it can.
QRect placedBeside(const QRect &keepInView, const QRect &available, const QSize &want, const QSize &least);

// Puts the window where `key` says it was left, fitted on the screen it
// lands on, and from now on keeps its place there whenever it is hidden or
// closed. False when no place was kept (or it cannot be read): the window
// then keeps the place it has.
bool rememberWindowPlace(QWidget *window, QSettings *settings, const QString &key);
