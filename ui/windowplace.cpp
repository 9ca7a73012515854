#include "windowplace.h"

#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QSettings>
#include <QWidget>
#include <algorithm>

namespace {

// Qt puts a restored window back on a screen, but not one whose least size
// or saved size is larger than the screen: that is done here, once the
// window's frame is known, as it is first shown.
void fitOnItsScreen(QWidget *window)
{
    if (window->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen))
        return; // the window system sizes it to the screen
    QScreen *screen = QGuiApplication::screenAt(window->geometry().center());
    if (!screen)
        screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect frame = window->frameGeometry(), inner = window->geometry();
    const QMargins margins(inner.left() - frame.left(), inner.top() - frame.top(), frame.right() - inner.right(),
                           frame.bottom() - inner.bottom());
    const QSize least = window->minimumSize().expandedTo(window->minimumSizeHint());
    const QRect fitted = fittedOnScreen(inner, screen->availableGeometry() - margins, least);
    if (fitted != inner)
        window->setGeometry(fitted);
}

class PlaceKeeper : public QObject {
public:
    PlaceKeeper(QWidget *window, QSettings *settings, const QString &key)
        : QObject(window), m_window(window), m_settings(settings), m_key(key)
    {
        window->installEventFilter(this);
    }
    bool fitWhenShown = false;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched != m_window)
            return false;
        if (event->type() == QEvent::Show && fitWhenShown) {
            fitWhenShown = false;
            fitOnItsScreen(m_window);
        }
        // A window that was never shown has no place of its own to keep.
        if ((event->type() == QEvent::Hide || event->type() == QEvent::Close) &&
            m_window->testAttribute(Qt::WA_WState_Created) && m_settings)
            m_settings->setValue(m_key, m_window->saveGeometry());
        return false;
    }

private:
    QWidget *m_window;
    QPointer<QSettings> m_settings; // gone first when the windows go with the program
    QString m_key;
};

} // namespace

QRect fittedOnScreen(QRect window, const QRect &available, const QSize &least)
{
    window.setWidth(std::max(std::min(window.width(), available.width()), least.width()));
    window.setHeight(std::max(std::min(window.height(), available.height()), least.height()));
    // A window larger than the screen keeps its top left corner on it.
    window.moveLeft(std::clamp(window.left(), available.left(), std::max(available.left(), available.right() + 1 - window.width())));
    window.moveTop(std::clamp(window.top(), available.top(), std::max(available.top(), available.bottom() + 1 - window.height())));
    return window;
}

QRect placedBeside(const QRect &keepInView, const QRect &available, const QSize &want, const QSize &least)
{
    constexpr int gap = 8;
    const int height = std::max(least.height(), std::min(want.height(), available.height()));
    const int rightRoom = available.right() - keepInView.right() - gap;
    const int leftRoom = keepInView.left() - gap - available.left();
    const bool right = rightRoom >= want.width() || (leftRoom < want.width() && rightRoom >= leftRoom);
    const int room = right ? rightRoom : leftRoom;
    // Where there is not room for the least width it goes to the screen's
    // edge on that side, over as little of `keepInView` as it can.
    const int width = std::max(least.width(), std::min({want.width(), room, available.width()}));
    const int left = room >= width ? (right ? keepInView.right() + 1 + gap : keepInView.left() - gap - width)
                                   : (right ? std::max(available.left(), available.right() + 1 - width) : available.left());
    const int top = std::clamp(keepInView.top(), available.top(), std::max(available.top(), available.bottom() + 1 - height));
    return {left, top, width, height};
}

bool rememberWindowPlace(QWidget *window, QSettings *settings, const QString &key)
{
    auto *keeper = new PlaceKeeper(window, settings, key);
    const QByteArray kept = settings->value(key).toByteArray();
    keeper->fitWhenShown = !kept.isEmpty() && window->restoreGeometry(kept);
    return keeper->fitWhenShown;
}
