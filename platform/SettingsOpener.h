#pragma once

#include <functional>

class QUrl;

namespace platform {

// Opens a system settings page. The macOS privacy-settings address
// ("x-apple.systempreferences:...") has no meaning on Linux; where the
// desktop is known it opens that desktop's privacy settings instead (GNOME:
// gnome-control-center's Privacy panel; KDE Plasma: System Settings), and
// otherwise the address goes to the desktop's URL handler. Any other URL
// goes to the URL handler directly. The result is never reported.
void openSettingsPage(const QUrl &url);

// Replaces what openSettingsPage does, so that tests can watch it instead
// of starting a settings program. An empty function restores the real one.
void setSettingsPageOpener(std::function<void(const QUrl &)> opener);

} // namespace platform
