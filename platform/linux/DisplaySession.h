#pragma once

#include "platform/desktop/Display.h"

#include <QByteArray>

// How selectDisplay() decides on Linux, between X11 and Wayland.
namespace platform {

// What the session offers, as read from the environment and the display
// servers themselves.
struct DisplaySession {
    QByteArray requestedPlatform; // QT_QPA_PLATFORM; may be a list such as "wayland;xcb"
    QByteArray sessionType;       // XDG_SESSION_TYPE
    bool xServerAnswers = false;
    bool waylandReachable = false; // a compositor socket and Qt's Wayland plugin
};

DisplaySession currentDisplaySession();

// The Qt platform plugin to start on ("xcb", "wayland", or an off-screen
// plugin named explicitly), or empty when there is no display to reach.
// Qt itself aborts the process when it cannot reach the one it starts on.
// A window that places itself (WindowSystemNeed::OwnPlacement) needs X11:
// an X server (XWayland in a Wayland session) is taken whenever one
// answers. Other applications' activations come from X11 too, or in a
// Wayland session from the accessibility bus (see ActivationSources.cpp).
QByteArray choosePlatform(const DisplaySession &session, WindowSystemNeed need);

} // namespace platform
