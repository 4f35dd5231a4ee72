#include "platform/linux/X11ActivationWatcher.h"

#include "platform/linux/LinuxDesktop.h"
#include "platform/linux/XcbReply.h"

#include <QAbstractNativeEventFilter>
#include <QGuiApplication>

#include <cstring>
#include <xcb/xcb.h>

namespace platform {

namespace {

class X11ActivationWatcher : public QAbstractNativeEventFilter {
public:
    X11ActivationWatcher(xcb_connection_t *connection, xcb_window_t root)
        : m_connection(connection), m_root(root), m_activeWindowAtom(internAtom(connection, "_NET_ACTIVE_WINDOW", false))
    {
        // Qt already listens on the root window; keep its events and add
        // property changes.
        uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
        const XcbReply<xcb_get_window_attributes_reply_t> attributes(
            xcb_get_window_attributes_reply(m_connection, xcb_get_window_attributes(m_connection, m_root), nullptr));
        if (attributes)
            mask |= attributes->your_event_mask;
        xcb_change_window_attributes(m_connection, m_root, XCB_CW_EVENT_MASK, &mask);
        xcb_flush(m_connection);
    }

    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *) override
    {
        if (eventType != "xcb_generic_event_t" || m_activeWindowAtom == XCB_ATOM_NONE)
            return false;
        const auto *event = static_cast<const xcb_generic_event_t *>(message);
        // The top bit only marks an event sent by another client, so it is masked off: 156 (28 +
        // 128) still compares equal to PropertyNotify, 28.
        if ((event->response_type & ~0x80) != XCB_PROPERTY_NOTIFY)
            return false;
        const auto *change = static_cast<const xcb_property_notify_event_t *>(message);
        if (change->window == m_root && change->atom == m_activeWindowAtom)
            activeWindowChanged();
        // False passes the event on to Qt even after it was used here.
        return false;
    }

private:
    // The value of a property as bytes; empty when absent or unreadable.
    QByteArray property(xcb_window_t window, xcb_atom_t name, xcb_atom_t type) const
    {
        const XcbReply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
            m_connection, xcb_get_property(m_connection, 0, window, name, type, 0, 1024), nullptr));
        if (!reply)
            return {};
        return QByteArray(static_cast<const char *>(xcb_get_property_value(reply.get())),
                          xcb_get_property_value_length(reply.get()));
    }

    void activeWindowChanged()
    {
        const QByteArray value = property(m_root, m_activeWindowAtom, XCB_ATOM_WINDOW);
        if (value.size() < static_cast<qsizetype>(sizeof(xcb_window_t)))
            return;
        xcb_window_t window = 0;
        std::memcpy(&window, value.constData(), sizeof window);
        // The window manager clears the property for a moment between two
        // windows; that is no activation. Nor is the same window set again.
        if (window == 0 || window == m_lastWindow)
            return;
        // Remembered before the class is read, so a window without a usable class is reported once
        // too, as nullopt. The zero between two windows is not stored: A, 0, A reports A once.
        m_lastWindow = window;
        postApplicationActivation(applicationOf(window));
    }

    // WM_CLASS holds two NUL-terminated strings, instance then class; the
    // class names the application.
    std::optional<QString> applicationOf(xcb_window_t window) const
    {
        const QByteArray value = property(window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING);
        // "dolphin\0dolphin\0" splits into "dolphin", "dolphin" and an empty part, with the class
        // at index 1. A window that is gone gives an empty value, which splits into one part.
        const QList<QByteArray> parts = value.split('\0');
        if (parts.size() < 2 || parts.at(1).isEmpty())
            return std::nullopt;
        return QString::fromUtf8(parts.at(1));
    }

    xcb_connection_t *m_connection;
    xcb_window_t m_root;
    xcb_atom_t m_activeWindowAtom;
    xcb_window_t m_lastWindow = 0;
};

} // namespace

bool watchX11Activations()
{
    auto *x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!x11 || !x11->connection())
        return false;
    xcb_connection_t *connection = x11->connection();
    const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    if (!screen)
        return false;
    // Lives as long as the application: the filter is never removed.
    qGuiApp->installNativeEventFilter(new X11ActivationWatcher(connection, screen->root));
    return true;
}

} // namespace platform
