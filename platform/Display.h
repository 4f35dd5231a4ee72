#pragma once

#include <QByteArray>

namespace platform {

// What a program needs of the window system beyond showing a window.
enum class WindowSystemNeed {
    // Native Wayland serves as well as X11.
    Any,
    // Placing its own window on screen: only X11 offers it, so an X server
    // (XWayland in a Wayland session) is taken whenever one answers. (Other
    // applications' activations come from X11 too, or in a Wayland session
    // from the accessibility bus; see ActivationWatcher.h.)
    X11Services,
};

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
QByteArray choosePlatform(const DisplaySession &session, WindowSystemNeed need);

// Chooses for the current session and makes Qt start on that plugin.
// False when there is no display.
bool selectDisplay(WindowSystemNeed need);

} // namespace platform
