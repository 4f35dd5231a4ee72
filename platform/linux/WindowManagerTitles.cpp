/*
 * Finds out the running window manager's name from the X server, and judges from such a name and a
 * title's first character whether that title gets drawn. The name takes two reads: a property of
 * the root window gives another window, and that window's own property holds the name. No state is
 * kept between calls. A step that fails gives an empty name, which the title check treats like a
 * window manager that draws every title.
 */
#include "platform/linux/WindowManagerTitles.h"

#include "platform/linux/XcbReply.h"

#include <QGuiApplication>

#include <cstring>
#include <xcb/xcb.h>

namespace platform {

namespace {

// The property of `window` as bytes; empty when absent or unreadable.
QByteArray property(xcb_connection_t *connection, xcb_window_t window, xcb_atom_t name, xcb_atom_t type)
{
    // The length counts four-byte units, so at most 1024 bytes are read and a longer value is cut
    // there. A property of another type than asked for comes back without bytes, hence as empty.
    const XcbReply<xcb_get_property_reply_t> reply(
        xcb_get_property_reply(connection, xcb_get_property(connection, 0, window, name, type, 0, 256), nullptr));
    if (!reply)
        return {};
    return QByteArray(static_cast<const char *>(xcb_get_property_value(reply.get())),
                      xcb_get_property_value_length(reply.get()));
}

} // namespace

bool windowManagerDrawsTitle(const QString &windowManager, const QString &title)
{
    // Marco names itself so; Metacity proper ("Metacity") draws every title.
    if (windowManager != QLatin1String("Metacity (Marco)") || title.isEmpty())
        return true;
    const QByteArray bytes = title.toUtf8();
    // A first character of one or two bytes: ASCII up to U+07FF.
    const auto lead = static_cast<unsigned char>(bytes.front());
    // Lead bytes from 0xE0 up begin characters of three or four bytes: "é" starts with 0xC3 and
    // passes, "日" with 0xE6 and does not.
    return lead < 0xE0;
}

QString x11WindowManagerName()
{
    auto *x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!x11 || !x11->connection())
        return {};
    xcb_connection_t *connection = x11->connection();
    const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    if (!screen)
        return {};
    const xcb_atom_t check = internAtom(connection, "_NET_SUPPORTING_WM_CHECK", true);
    const xcb_atom_t name = internAtom(connection, "_NET_WM_NAME", true);
    const xcb_atom_t utf8 = internAtom(connection, "UTF8_STRING", true);
    if (check == XCB_ATOM_NONE || name == XCB_ATOM_NONE || utf8 == XCB_ATOM_NONE)
        return {};
    const QByteArray value = property(connection, screen->root, check, XCB_ATOM_WINDOW);
    if (value.size() < static_cast<qsizetype>(sizeof(xcb_window_t)))
        return {};
    xcb_window_t window = 0;
    std::memcpy(&window, value.constData(), sizeof window);
    return QString::fromUtf8(property(connection, window, name, utf8));
}

} // namespace platform
