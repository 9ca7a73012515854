// Whether there is anywhere to show the windows, checked before Qt would
// abort with only its own text.
#pragma once

#include <QProcessEnvironment>
#include <QString>

// The one-line message for an environment with no display at all (no
// DISPLAY, no WAYLAND_DISPLAY, no QT_QPA_PLATFORM); empty when there is one.
QString noDisplayMessage(const QProcessEnvironment &env);

// Prints that message to standard error and returns false when there is no
// display; main() ends with a non-zero code then.
bool checkDisplay();
