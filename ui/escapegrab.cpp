/*
 * Under X11, takes a passive grab of Esc, with any modifiers, on the root window, so that Esc
 * presses reach this process wherever the focus is, and turns them into the pressed signal. grab
 * finds Esc's keycode once from the keyboard mapping and asks the server with a checked request.
 * Only once the grab succeeds does it install the object as the application's native event filter.
 * release undoes both steps, and the destructor calls it. While grabbed, the filter swallows both
 * the press and the release of that keycode.
 */
#include "escapegrab.h"

#include <QGuiApplication>
#include <xcb/xcb.h>

namespace {

constexpr std::uint32_t kEscapeKeysym = 0xff1b;

xcb_connection_t *x11Connection()
{
    // Returns null when there is no application object or the platform is not X11.
    auto *x11 = qApp ? qApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

xcb_window_t rootWindow(xcb_connection_t *connection)
{
    // Takes the root window of the first screen in the setup.
    return xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
}

// The keycode the keyboard map gives Esc; 0 for none.
std::uint8_t escapeKeycode(xcb_connection_t *connection)
{
    const xcb_setup_t *setup = xcb_get_setup(connection);
    // This counts the keycodes, both ends included. For example, min 8 and max 255 give 248.
    const int count = setup->max_keycode - setup->min_keycode + 1;
    xcb_get_keyboard_mapping_reply_t *map =
        xcb_get_keyboard_mapping_reply(connection, xcb_get_keyboard_mapping(connection, setup->min_keycode, count), nullptr);
    if (!map)
        return 0;
    std::uint8_t found = 0;
    const xcb_keysym_t *syms = xcb_get_keyboard_mapping_keysyms(map);
    const int perCode = map->keysyms_per_keycode;
    // The keysyms are laid out keysyms_per_keycode to a keycode, at index k*perCode+s. The first
    // keycode with Esc in any column wins: the break ends the inner loop, and !found ends the
    // outer one.
    for (int k = 0; k < count && !found; ++k)
        for (int s = 0; s < perCode; ++s)
            if (syms[k * perCode + s] == kEscapeKeysym) {
                found = std::uint8_t(setup->min_keycode + k);
                break;
            }
    // XCB replies are allocated with malloc and freed by the caller with free.
    free(map);
    return found;
}

} // namespace

EscapeGrab::EscapeGrab(QObject *parent)
    : QObject(parent)
{
}

EscapeGrab::~EscapeGrab()
{
    release();
}

bool EscapeGrab::grab()
{
    if (m_grabbed)
        return true;
    xcb_connection_t *connection = x11Connection();
    if (!connection)
        return false;
    if (!m_keycode)
        m_keycode = escapeKeycode(connection);
    if (!m_keycode)
        return false;
    // Checked: a program that holds Esc already makes this fail, quietly.
    xcb_generic_error_t *error = xcb_request_check(
        connection, xcb_grab_key_checked(connection, 1, rootWindow(connection), XCB_MOD_MASK_ANY, m_keycode,
                                         XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC));
    if (error) {
        free(error);
        return false;
    }
    m_grabbed = true;
    qApp->installNativeEventFilter(this);
    return true;
}

void EscapeGrab::release()
{
    if (!m_grabbed)
        return;
    // Clearing the flag first makes the filter let Esc events through from here on.
    m_grabbed = false;
    if (qApp)
        qApp->removeNativeEventFilter(this);
    if (xcb_connection_t *connection = x11Connection()) {
        xcb_ungrab_key(connection, m_keycode, rootWindow(connection), XCB_MOD_MASK_ANY);
        // Flushing sends the ungrab now, since no reply is waited for.
        xcb_flush(connection);
    }
}

bool EscapeGrab::nativeEventFilter(const QByteArray &eventType, void *message, qintptr *)
{
    if (!m_grabbed || eventType != "xcb_generic_event_t")
        return false;
    const auto *event = static_cast<const xcb_generic_event_t *>(message);
    // The top bit only marks an event sent by another client, so it is masked off before the type
    // is compared.
    const std::uint8_t type = event->response_type & 0x7f;
    if (type != XCB_KEY_PRESS && type != XCB_KEY_RELEASE)
        return false;
    const auto *key = static_cast<const xcb_key_press_event_t *>(message);
    if (key->detail != m_keycode)
        return false;
    // Handled once the event is over: the handler may release the grab.
    if (type == XCB_KEY_PRESS)
        QMetaObject::invokeMethod(this, &EscapeGrab::pressed, Qt::QueuedConnection);
    // Returns true for both the press and the release, so no Qt window also acts on this Esc.
    return true;
}
