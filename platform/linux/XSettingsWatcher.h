#pragma once

#include "platform/linux/XSettingsParser.h"

#include <functional>
#include <memory>
#include <optional>

namespace platform {

// Follows the XSETTINGS of the X screen Qt runs on, as GTK programs do:
// the owner of the screen's _XSETTINGS_S<n> selection (the desktop's
// settings daemon) publishes them in its window's _XSETTINGS_SETTINGS
// property; a change shows as that property changing, a new daemon as a
// MANAGER message on the root window, one that ends as its window going.
// Reads on Qt's own connection and hears its events, on the main thread;
// each read is one quick request to the X server.
class XSettingsWatcher {
public:
    // Called with the settings whenever they may have changed; none while
    // no daemon publishes any, or what it publishes cannot be read.
    using Changed = std::function<void(const std::optional<XSettings> &)>;

    // Reads the settings at once (calling `changed` before it returns) and
    // follows them until the watcher is destroyed. Null when Qt does not
    // run on X11 (a Wayland session has no XSETTINGS).
    static std::unique_ptr<XSettingsWatcher> onQtScreen(Changed changed);

    virtual ~XSettingsWatcher() = default;

protected:
    XSettingsWatcher() = default;
};

} // namespace platform
