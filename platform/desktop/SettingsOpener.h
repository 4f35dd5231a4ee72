#pragma once

class QString;

// What the system's settings offer where the user grants access (they are
// opened by Desktop::openSettingsPage).
namespace platform {

// The instruction shown beside the settings button: what the page that
// Desktop::openSettingsPage opens for the privacy-settings address on this
// desktop offers `appName` and how to use it there, or, where no settings
// program can be opened, what is true without one.
QString settingsPageInstruction(const QString &appName);

} // namespace platform
