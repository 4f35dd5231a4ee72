#pragma once

#include <QString>

#include <optional>

// What an activation of another application is reported as
// (Desktop::onApplicationActivated).
namespace platform {

// The identifier under which activations of the desktop's settings program
// are reported: the one the system's own settings application carries on
// macOS, which is what the programs compare with. Defined here alone: the
// programs name this one. The name stays although, besides the settings
// program, the file managers that open a folder's access place are
// reported under it too (they are where the user grants access here).
inline const QString SETTINGS_ID = QStringLiteral("com.apple.systempreferences");

// The identifier of the application that has just become active, or none
// when it has no identifier the desktop could tell. The desktop's settings
// program is reported as SETTINGS_ID, every other application under its
// own name.
using Activation = std::optional<QString>;

} // namespace platform
