#pragma once

// Which of the session's display servers a program's windows go to.
namespace platform {

// What a program needs of the window system beyond showing a window.
enum class WindowSystemNeed {
    // Any display the session offers.
    Any,
    // Placing its own window on screen (centred, or in a corner), with a
    // title bar the desktop draws, and hearing other applications'
    // activations: a display that offers these is taken whenever there is
    // one. In a Wayland session that is XWayland: a native Wayland client
    // may not place itself, and GNOME's compositor draws no title bar for it.
    OwnPlacement,
    // A window centred on screen, whose dialogs shown by other programs
    // (the desktop's folder chooser) are attached to it: stacked above it,
    // modal, and given the keyboard. In a Wayland session that is native
    // Wayland, where the window can be named to those programs; the
    // compositor places it (KWin and sway centre it, mutter puts it where
    // it has room). Elsewhere, as OwnPlacement.
    AttachedDialogs,
};

// Chooses a display for the current session and makes Qt start on it.
// False when there is no display: Qt would abort the process on start.
bool selectDisplay(WindowSystemNeed need);

// Once the application object exists: a display that goes away under the
// program ends it as a close does (terminate(): status 0, nothing written),
// wherever the loss is noticed first. Without this, the X client library
// notices it in some states before Qt does, and writes its own message to
// standard error on the way out, and Qt's Wayland plugin ends the process
// with status 1.
void endQuietlyOnDisplayLoss();

} // namespace platform
