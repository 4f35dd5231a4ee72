#include "platform/windows/FrameAhead.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QWidget>
#include <QWindow>

#include <array>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <thread>
#include "platform/linux/XcbReply.h"

#include <xcb/xcb.h>

namespace platform {

namespace {

xcb_atom_t atom(xcb_connection_t *connection, const char *name)
{
    return internAtom(connection, name, false);
}

// _NET_FRAME_EXTENTS of `window` (left, right, top, bottom), once set.
std::optional<QMargins> frameExtents(xcb_connection_t *connection, xcb_window_t window, xcb_atom_t extents)
{
    const XcbReply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, window, extents, XCB_ATOM_CARDINAL, 0, 4), nullptr));
    if (!reply || reply->format != 32 || xcb_get_property_value_length(reply.get()) != 16)
        return std::nullopt;
    std::array<uint32_t, 4> values{};
    std::memcpy(values.data(), xcb_get_property_value(reply.get()), sizeof values);
    return QMargins(int(values[0]), int(values[2]), int(values[1]), int(values[3]));
}

// Asks an X11 window manager for the frame it will give `window`
// (_NET_REQUEST_FRAME_EXTENTS), and waits a moment for its answer. It is
// asked about a stand-in of the same kind, flags and size limits, never
// shown: the window itself is not made yet, so that Qt still places it by
// its frame when it first shows it.
std::optional<QMargins> askX11WindowManager(const QWidget &window)
{
    auto *x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t *connection = x11 ? x11->connection() : nullptr;
    if (!connection)
        return std::nullopt;
    const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    const xcb_atom_t request = atom(connection, "_NET_REQUEST_FRAME_EXTENTS");
    const xcb_atom_t extents = atom(connection, "_NET_FRAME_EXTENTS");
    if (!screen || request == XCB_ATOM_NONE || extents == XCB_ATOM_NONE
        || !windowManagerSupports(connection, screen->root, request))
        return std::nullopt;
    QWidget standIn(nullptr, window.windowFlags());
    standIn.setWindowTitle(window.windowTitle());
    standIn.setMinimumSize(window.minimumSize());
    standIn.setMaximumSize(window.maximumSize());
    standIn.resize(window.size());
    const auto id = static_cast<xcb_window_t>(standIn.winId());

    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = id;
    message.type = request;
    xcb_send_event(connection, 0, screen->root,
                   XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                   reinterpret_cast<const char *>(&message));
    xcb_flush(connection);
    // The window manager answers at once; one that says it would but does
    // not is given a quarter of a second before the estimate takes over.
    QElapsedTimer waited;
    waited.start();
    for (;;) {
        if (auto answer = frameExtents(connection, id, extents))
            return answer;
        if (waited.elapsed() > 250)
            return std::nullopt;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

} // namespace

std::optional<QMargins> frameAhead(const QWidget &window)
{
    if (auto answer = askX11WindowManager(window))
        return answer;
    // Decorations drawn by Qt itself (Wayland) are known once a window is
    // made.
    if (window.windowHandle() && !window.windowHandle()->frameMargins().isNull())
        return window.windowHandle()->frameMargins();
    return std::nullopt;
}

} // namespace platform
