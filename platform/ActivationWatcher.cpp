#include "platform/ActivationWatcher.h"

#include "platform/AtSpiActivationWatcher.h"
#include "platform/SettingsApplication.h"
#include "platform/X11ActivationWatcher.h"

#include <QGuiApplication>

namespace platform {

namespace {

class ActivationCenter : public QObject {
    Q_OBJECT

public:
    static ActivationCenter &instance();

signals:
    void activated(const platform::Activation &activation);
};

bool waylandSession()
{
    return qEnvironmentVariable("XDG_SESSION_TYPE") == QLatin1String("wayland")
        || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}

// One source of activations for the session, so that no switch is
// reported twice or out of order. X11 sees every client of its server,
// which in an X11 session is every application. In a Wayland session
// native clients never show on XWayland, so the accessibility bus is
// heard instead, and XWayland only when there is no accessibility bus.
void watchDesktop()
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

ActivationCenter &ActivationCenter::instance()
{
    static ActivationCenter *center = [] {
        auto *made = new ActivationCenter;
        watchDesktop();
        return made;
    }();
    return *center;
}

} // namespace

void onApplicationActivated(QObject &context, std::function<void(const Activation &)> handler)
{
    QObject::connect(&ActivationCenter::instance(), &ActivationCenter::activated, &context, std::move(handler));
}

void postApplicationActivation(const std::optional<QString> &name)
{
    emit ActivationCenter::instance().activated(name ? applicationIdentifier(*name) : std::nullopt);
}

} // namespace platform

#include "ActivationWatcher.moc"
