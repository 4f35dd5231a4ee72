#include "platform/desktop/ActivationSources.h"

#include "platform/desktop/ActivationWatcher.h"
#include "platform/linux/AtSpiActivationWatcher.h"
#include "platform/linux/SettingsPrograms.h"
#include "platform/linux/X11ActivationWatcher.h"

#include <QGuiApplication>

namespace platform {

namespace {

bool waylandSession()
{
    return qEnvironmentVariable("XDG_SESSION_TYPE") == QLatin1String("wayland")
        || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}

} // namespace

// One source of activations for the session, so that no switch is
// reported twice or out of order. Where the activations come from:
// - X11 (and XWayland outside a Wayland session): _NET_ACTIVE_WINDOW on
//   the root window, the application named by the class part of the
//   window's WM_CLASS. Sees every client of the X server, which in an X11
//   session is every application.
// - a Wayland session: native clients never show on XWayland, so the
//   accessibility bus (AT-SPI) is heard instead, which hears window
//   activations of native Wayland and X11 clients alike, but only of
//   applications that speak to it (GTK always; Qt while accessibility is
//   on). Leaving one of those for an application that does not is
//   reported as an activation without identifier. Without an
//   accessibility bus, the X11 watcher on XWayland, which sees XWayland
//   clients only.
// - neither: no activation is ever reported.
void watchDesktopActivations()
{
    if (!qGuiApp)
        return;
    // Off-screen there is no desktop whose switches could concern us.
    const QString platformName = QGuiApplication::platformName();
    if (platformName != QLatin1String("xcb") && platformName != QLatin1String("wayland"))
        return;
    if (waylandSession())
        new AtSpiActivationWatcher([] { watchX11Activations(); }, ActivationSequence::DefaultGrace, qGuiApp);
    else
        watchX11Activations();
}

std::optional<QString> activationIdentifier(const QString &name)
{
    return applicationIdentifier(name);
}

} // namespace platform
