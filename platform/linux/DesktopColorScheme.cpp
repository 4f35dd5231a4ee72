// The colour scheme from both places a desktop tells it: xdg-desktop-
// portal's Settings, which every desktop's portal back end answers from
// the desktop's own setting (GNOME's color-scheme key, KDE's colour
// scheme), and on X11 the GTK settings that the settings daemon publishes
// over XSETTINGS, where Xfce, Cinnamon and MATE switch their GTK theme
// between light and dark while the portal tells no preference.
#include "platform/linux/ColorSchemeDecision.h"
#include "platform/linux/DBusAnswer.h"
#include "platform/linux/DesktopPortal.h"
#include "platform/linux/LinuxDesktop.h"
#include "platform/linux/PortalAnswers.h"
#include "platform/linux/SessionBusConnection.h"
#include "platform/linux/XSettingsWatcher.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>

namespace platform {

namespace {

const QString SettingsInterface = QStringLiteral("org.freedesktop.portal.Settings");
const QString AppearanceNamespace = QStringLiteral("org.freedesktop.appearance");
const QString SchemeKey = QStringLiteral("color-scheme");

class ColorSchemeFollower : public QObject {
    Q_OBJECT

public:
    explicit ColorSchemeFollower(QObject *parent)
        : QObject(parent)
        , m_desktop(QApplication::palette())
    {
        // Read at once, so that the first frame already has the scheme.
        m_gtkSettings = XSettingsWatcher::onQtScreen([this](const std::optional<XSettings> &settings) {
            m_gtkScheme = settings ? colorSchemeFromXSettings(*settings) : ColorScheme::NoPreference;
            apply();
        });
        if (sessionBusConnection().isConnected())
            askPortal();
    }

private slots:
    // The whole message: its arguments are read here rather than matched
    // against a signature by QtDBus.
    void onSettingChanged(const QDBusMessage &message)
    {
        const QList<QVariant> arguments = message.arguments();
        if (arguments.size() < 3 || arguments[0].toString() != AppearanceNamespace
            || arguments[1].toString() != SchemeKey)
            return;
        m_portalChanged = true;
        m_portalScheme = colorSchemeFromValue(arguments[2]);
        apply();
    }

private:
    void askPortal()
    {
        QDBusConnection bus = sessionBusConnection();
        // Listening before reading: a change between the two is not lost.
        bus.connect(PortalService, PortalPath, SettingsInterface, QStringLiteral("SettingChanged"), this,
                    SLOT(onSettingChanged(QDBusMessage)));
        QDBusMessage read = QDBusMessage::createMethodCall(PortalService, PortalPath, SettingsInterface,
                                                           QStringLiteral("Read"));
        read << AppearanceNamespace << SchemeKey;
        whenAnswered(bus.asyncCall(read), this, [this](QDBusPendingCallWatcher &answer) {
            const QDBusMessage reply = answer.reply();
            // A change heard meanwhile is newer than this answer.
            if (m_portalChanged || reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
                return;
            m_portalScheme = colorSchemeFromValue(reply.arguments().constFirst());
            apply();
        });
    }

    void apply()
    {
        const QPalette palette = paletteForScheme(followedColorScheme(m_portalScheme, m_gtkScheme), m_desktop);
        if (palette != QApplication::palette())
            QApplication::setPalette(palette);
    }

    QPalette m_desktop;
    ColorScheme m_portalScheme = ColorScheme::NoPreference;
    ColorScheme m_gtkScheme = ColorScheme::NoPreference;
    bool m_portalChanged = false;
    std::unique_ptr<XSettingsWatcher> m_gtkSettings;
};

} // namespace

void LinuxDesktop::followColorScheme()
{
    new ColorSchemeFollower(qApp);
}

} // namespace platform

#include "DesktopColorScheme.moc"
