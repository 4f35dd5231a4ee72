#include "platform/linux/LinuxDesktop.h"

#include "platform/linux/AtSpiActivationWatcher.h"
#include "platform/linux/FileManagerOwner.h"
#include "platform/linux/I3ActivationWatcher.h"
#include "platform/linux/KWinActivationWatcher.h"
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

// One source of activations for the session, so that no switch is
// reported twice or out of order, chosen in this order:
// - i3 or sway (I3SOCK, SWAYSOCK): their IPC's window events, which name
//   every window focused, native Wayland and X11 clients alike.
// - KWin on the session bus (KDE Plasma, X11 or Wayland): a script in KWin
//   reports every window's activation, native Wayland and XWayland
//   clients alike, under its resource class or desktop file name, whether
//   or not the application speaks to the accessibility bus (KDE's own Qt 5
//   programs, System Settings among them, do not while accessibility is
//   off).
// - another Wayland session (GNOME): native clients never show on
//   XWayland, so the accessibility bus (AT-SPI) is heard instead, which
//   hears window activations of native Wayland and X11 clients alike, but
//   only of applications that speak to it (GTK always; Qt while
//   accessibility is on). Leaving one of those for an application that
//   does not is reported as an activation without identifier. Without an
//   accessibility bus, the X11 watcher on XWayland, which sees XWayland
//   clients only.
// - another X11 session: _NET_ACTIVE_WINDOW on the root window, the
//   application named by the class part of the window's WM_CLASS. Sees
//   every client of the X server, which in an X11 session is every
//   application.
// - none of these: no activation is ever reported.
void watchDesktopActivations()
{
    // A program (or test) with no GUI application has no windows to watch.
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return;
    // Off-screen there is no desktop whose switches could concern us.
    const QString platformName = QGuiApplication::platformName();
    if (platformName != QLatin1String("xcb") && platformName != QLatin1String("wayland"))
        return;
    // The file manager that answers on the bus is one of the places
    // activations are told apart for.
    followFileManagerOwner();
    const auto others = [] {
        new KWinActivationWatcher(
            [] {
                if (waylandSession())
                    new AtSpiActivationWatcher([] { watchX11Activations(); }, ActivationSequence::DefaultGrace,
                                               qGuiApp);
                else
                    watchX11Activations();
            },
            qGuiApp);
    };
    if (i3ipc::socketPath().isEmpty())
        others();
    else
        new I3ActivationWatcher(others, qGuiApp);
}

// Where the watchers' reports meet the handlers: made, and the desktop's
// watching started, when the first handler is registered.
class ActivationCenter : public QObject {
    Q_OBJECT

public:
    static ActivationCenter &instance();

signals:
    void activated(const platform::Activation &activation);
};

ActivationCenter &ActivationCenter::instance()
{
    static ActivationCenter *center = [] {
        auto *made = new ActivationCenter;
        watchDesktopActivations();
        return made;
    }();
    return *center;
}

} // namespace

void LinuxDesktop::onApplicationActivated(QObject &context, std::function<void(const Activation &)> handler)
{
    QObject::connect(&ActivationCenter::instance(), &ActivationCenter::activated, &context, std::move(handler));
}

void postApplicationActivation(const std::optional<QString> &name)
{
    emit ActivationCenter::instance().activated(name ? activationIdentifier(*name) : std::nullopt);
}

std::optional<QString> activationIdentifier(const QString &name)
{
    return activationIdentifier(name, desktopSettingsProgram());
}

} // namespace platform

#include "ActivationSources.moc"
