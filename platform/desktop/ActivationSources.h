#pragma once

#include <QString>

#include <optional>

// Within platform/desktop: what each system provides for the activation
// watcher (ActivationWatcher.h).
namespace platform {

// Starts hearing the desktop's application switches, once per process, and
// reports each to postApplicationActivation(). Called when the first
// handler is registered, with the application object made.
void watchDesktopActivations();

// The identifier to report for an application that calls itself `name`:
// SETTINGS_ID for the desktop's settings program, otherwise `name`, or none
// for an application that only passes itself off as the settings.
std::optional<QString> activationIdentifier(const QString &name);

} // namespace platform
