#pragma once

#include <QObject>
#include <QString>

#include <functional>
#include <optional>

namespace platform {

// The identifier of the application that has just become active, or none
// when it has no identifier the desktop could tell.
using Activation = std::optional<QString>;

// Calls `handler` on the main thread each time another application (or
// this one) becomes active, for as long as `context` exists. On X11 an
// application is told apart by the class part of its windows' WM_CLASS;
// elsewhere no activation is ever reported.
void onApplicationActivated(QObject &context, std::function<void(const Activation &)> handler);

// Reports an activation to every handler at once, as if the desktop had
// reported it. The X11 watcher reports through this; tests call it by hand.
void postApplicationActivation(const Activation &activation);

} // namespace platform
