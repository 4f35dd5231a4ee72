// The colour scheme through xdg-desktop-portal's Settings, which every
// desktop's portal back end answers from the desktop's own setting
// (GNOME's color-scheme key, KDE's colour scheme).
#include "platform/desktop/ColorScheme.h"
#include "platform/linux/DBusAnswer.h"
#include "platform/linux/DesktopPortal.h"
#include "platform/linux/PortalAnswers.h"
#include "platform/linux/SessionBusConnection.h"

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
        , m_bus(QDBusConnection::sessionBus())
    {
        // Listening before reading: a change between the two is not lost.
        m_bus.connect(PortalService, PortalPath, SettingsInterface, QStringLiteral("SettingChanged"), this,
                      SLOT(onSettingChanged(QDBusMessage)));
        QDBusMessage read = QDBusMessage::createMethodCall(PortalService, PortalPath, SettingsInterface,
                                                           QStringLiteral("Read"));
        read << AppearanceNamespace << SchemeKey;
        whenAnswered(m_bus.asyncCall(read), this, [this](QDBusPendingCallWatcher &answer) {
            const QDBusMessage reply = answer.reply();
            // A change heard meanwhile is newer than this answer.
            if (m_changed || reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
                return;
            apply(colorSchemeFromValue(reply.arguments().constFirst()));
        });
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
        m_changed = true;
        apply(colorSchemeFromValue(arguments[2]));
    }

private:
    void apply(ColorScheme scheme)
    {
        const QPalette palette = paletteForScheme(scheme, m_desktop);
        if (palette != QApplication::palette())
            QApplication::setPalette(palette);
    }

    QPalette m_desktop;
    QDBusConnection m_bus;
    bool m_changed = false;
};

} // namespace

void followDesktopColorScheme()
{
    if (!sessionBusConnection().isConnected())
        return;
    new ColorSchemeFollower(qApp);
}

} // namespace platform

#include "PortalColorScheme.moc"
