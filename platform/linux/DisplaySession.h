#pragma once

#include "platform/desktop/Display.h"

#include <QByteArray>

#include <chrono>

// How selectDisplay() decides on Linux, between X11 and Wayland.
namespace platform {

// What the session offers, as read from the environment and the display
// servers themselves.
struct DisplaySession {
    QByteArray requestedPlatform; // QT_QPA_PLATFORM; may be a list such as "wayland;xcb"
    QByteArray sessionType;       // XDG_SESSION_TYPE
    bool xServerAnswers = false;
    bool waylandReachable = false; // a compositor that answers, and Qt's Wayland plugin
};

// How long a display server has to answer before it counts as not there.
inline constexpr std::chrono::milliseconds DisplayAnswerLimit{3000};

DisplaySession currentDisplaySession();

// Whether the X server that DISPLAY names answers within `limit`, and has
// the screen DISPLAY names. A server that takes the connection and never
// answers, or one without that screen, is not there for Qt.
bool xServerAnswers(std::chrono::milliseconds limit);

// Whether the compositor that WAYLAND_DISPLAY names answers a request
// within `limit`, and Qt has its Wayland plugin.
bool waylandReachable(std::chrono::milliseconds limit);

// The Qt platform plugin to start on ("xcb", "wayland", or an off-screen
// plugin named explicitly), or empty when there is no display to reach.
// Qt itself aborts the process when it cannot reach the one it starts on.
// A window that places itself (WindowSystemNeed::OwnPlacement) needs X11:
// an X server (XWayland in a Wayland session) is taken whenever one
// answers. Other applications' activations come from X11 too, or in a
// Wayland session from the accessibility bus (see ActivationSources.cpp).
QByteArray choosePlatform(const DisplaySession &session, WindowSystemNeed need);

} // namespace platform
