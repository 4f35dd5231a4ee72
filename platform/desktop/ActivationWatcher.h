#pragma once

#include <QObject>
#include <QString>

#include <functional>
#include <optional>

// Hearing which application the user has just switched to.
namespace platform {

// The identifier under which activations of the desktop's settings program
// are reported: the one the system's own settings application carries on
// macOS, which is what the programs compare with. Defined here alone: the
// programs name this one.
inline const QString SETTINGS_ID = QStringLiteral("com.apple.systempreferences");

// The identifier of the application that has just become active, or none
// when it has no identifier the desktop could tell. The desktop's settings
// program is reported as SETTINGS_ID, every other application under its
// own name.
using Activation = std::optional<QString>;

// Calls `handler` on the main thread each time another application (or
// this one) becomes active, for as long as `context` exists. Where the
// activations come from is the system's affair (ActivationSources.h); on a
// display where none can be heard, and off screen, no activation is ever
// reported.
void onApplicationActivated(QObject &context, std::function<void(const Activation &)> handler);

// Reports that the application calling itself `name` became active (none:
// an application that gave no name), to every handler at once. The
// system's watchers report through this, and so do tests: the name is
// turned into the identifier to report on its way to the handlers.
void postApplicationActivation(const std::optional<QString> &name);

} // namespace platform
