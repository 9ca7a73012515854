#include "display.h"

#include <cstdio>

QString noDisplayMessage(const QProcessEnvironment &env)
{
    for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        if (!env.value(QLatin1String(name)).isEmpty())
            return {};
    return QStringLiteral("tavrel: no display found: start it in a desktop session (DISPLAY or WAYLAND_DISPLAY "
                          "set), or set QT_QPA_PLATFORM=offscreen to run without one");
}

bool checkDisplay()
{
    const QString message = noDisplayMessage(QProcessEnvironment::systemEnvironment());
    if (message.isEmpty())
        return true;
    std::fprintf(stderr, "%s\n", qPrintable(message));
    return false;
}
