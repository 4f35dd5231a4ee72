#pragma once

#include <QObject>
#include <QString>

#include <functional>
#include <optional>

namespace platform {

// The identifier of the application that has just become active, or none
// when it has no identifier the desktop could tell. The desktop's settings
// program is reported as SYSTEM_SETTINGS_IDENTIFIER (SettingsApplication.h),
// every other application under its own name.
using Activation = std::optional<QString>;

// Calls `handler` on the main thread each time another application (or
// this one) becomes active, for as long as `context` exists. Where the
// activations come from is decided once per session:
// - X11 (and XWayland outside a Wayland session): _NET_ACTIVE_WINDOW on
//   the root window, the application named by the class part of the
//   window's WM_CLASS. Sees every client of the X server.
// - a Wayland session: the accessibility bus (AT-SPI), which hears window
//   activations of native Wayland and X11 clients alike, but only of
//   applications that speak to it (GTK always; Qt while accessibility is
//   on). Leaving one of those for an application that does not is
//   reported as an activation without identifier. Without an
//   accessibility bus, the X11 watcher on XWayland, which sees XWayland
//   clients only.
// - neither: no activation is ever reported.
void onApplicationActivated(QObject &context, std::function<void(const Activation &)> handler);

// Reports that the application calling itself `name` became active (none:
// an application that gave no name), to every handler at once. The
// watchers report through this, and so do tests: the name goes through
// applicationIdentifier() on its way to the handlers.
void postApplicationActivation(const std::optional<QString> &name);

} // namespace platform
