#pragma once

#include <chrono>
#include <functional>

class QUrl;

namespace platform {

// Opens a system settings page. The macOS privacy-settings address
// ("x-apple.systempreferences:...") has no meaning on Linux, and a web
// browser would be no answer to it: it opens this desktop's settings
// program (desktopSettingsProgram()) instead, at the page of it nearest to
// folder access that this version has, else at its main window; with no
// settings program installed it opens nothing. Any other URL goes to
// xdg-open. Whatever is started holds nothing of this process
// (startDetachedQuietly). The result is never reported. Returns at once:
// the settings program is asked for its pages in the background, once per
// run.
void openSettingsPage(const QUrl &url);

// How long the settings program may take to list its pages before its
// main window is opened instead.
inline constexpr std::chrono::milliseconds SETTINGS_LIST_LIMIT = std::chrono::seconds(5);

// Replaces what openSettingsPage does, so that tests can watch it instead
// of starting a settings program. An empty function restores the real one.
void setSettingsPageOpener(std::function<void(const QUrl &)> opener);

} // namespace platform
