#include "platform/windows/StepBehind.h"

#include <QGuiApplication>
#include <QWindow>

#include "platform/linux/XcbReply.h"

#include <xcb/xcb.h>

// Qt's lower() asks with a ConfigureRequest (stack mode Below), which
// xfwm4 and marco honour, but mutter and muffin (Cinnamon) only from the
// application the user worked in last: once the user has clicked the
// folder's properties, the readiness window's own lowering is ignored, and
// dropping its keep-above has just put it on top of the ordinary windows.
// The EWMH request _NET_RESTACK_WINDOW, with the source a pager gives
// (2: a request on the user's behalf), is honoured whoever was active.
// Each window manager that lists it in _NET_SUPPORTED (xfwm4, marco and
// muffin do) gets it as well as the ConfigureRequest.

namespace platform {

namespace {

constexpr uint32_t SourcePager = 2;

} // namespace

void stepBehindOthers(QWindow &window)
{
    auto *x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!x11 || !x11->connection() || !window.handle())
        return;
    xcb_connection_t *connection = x11->connection();
    const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    const xcb_atom_t restack = internAtom(connection, "_NET_RESTACK_WINDOW", false);
    if (!screen || restack == XCB_ATOM_NONE || !windowManagerSupports(connection, screen->root, restack))
        return;
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = static_cast<xcb_window_t>(window.winId());
    message.type = restack;
    message.data.data32[0] = SourcePager;
    message.data.data32[1] = XCB_NONE; // no sibling: behind every window of its layer
    message.data.data32[2] = XCB_STACK_MODE_BELOW;
    xcb_send_event(connection, 0, screen->root,
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char *>(&message));
    xcb_flush(connection);
}

} // namespace platform
