// Esc for a window that never takes the keyboard focus (the selection
// pop-up): while grabbed, Esc pressed in any program is Tavrel's, and says
// so. Under X11 a passive grab of the key on the root window; elsewhere
// nothing (the window then goes when the mouse leaves it).
#pragma once

#include <QAbstractNativeEventFilter>
#include <QObject>
#include <cstdint>

class EscapeGrab : public QObject, public QAbstractNativeEventFilter {
    Q_OBJECT
public:
    explicit EscapeGrab(QObject *parent = nullptr);
    ~EscapeGrab() override;

    // Takes Esc; false where the platform has no such grab or another
    // program holds it.
    bool grab();
    void release();
    bool grabbed() const { return m_grabbed; }

    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *result) override;

signals:
    void pressed();

private:
    std::uint8_t m_keycode = 0; // Esc's, found on the first grab
    bool m_grabbed = false;
};
