#pragma once

#include <functional>

class QString;
class QUrl;

// Opening the system's settings where the user grants access.
namespace platform {

// Opens a system settings page. The macOS privacy-settings address
// ("x-apple.systempreferences:...") opens this desktop's own settings
// program instead, at its page nearest to folder access, else at its main
// window; with no settings program installed it opens nothing, and never a
// web browser. Any other URL goes to the desktop's URL opener. Whatever is
// started holds nothing of this process (startDetachedQuietly). The result
// is never reported. Returns at once.
void openSettingsPage(const QUrl &url);

// The instruction shown beside the settings button: what the page that
// openSettingsPage opens for the privacy-settings address on this desktop
// offers `appName` and how to use it there, or, where no settings program
// can be opened, what is true without one.
QString settingsPageInstruction(const QString &appName);

// Replaces what openSettingsPage does, so that tests can watch it instead
// of starting a settings program. An empty function restores the real one.
void setSettingsPageOpener(std::function<void(const QUrl &)> opener);

} // namespace platform
