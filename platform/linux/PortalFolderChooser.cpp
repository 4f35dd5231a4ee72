// The desktop's folder chooser through xdg-desktop-portal's FileChooser:
// the portal hands the request to the desktop's back end (GNOME's, KDE's,
// GTK's), which shows the desktop's own chooser in its own process.
#include "platform/desktop/DesktopFolderChooser.h"
#include "platform/linux/DBusAnswer.h"
#include "platform/linux/DesktopPortal.h"
#include "platform/linux/LinuxDesktop.h"
#include "platform/linux/PortalAnswers.h"
#include "platform/linux/SessionBusConnection.h"
#include "platform/linux/WindowExport.h"
#include "platform/linux/WindowManagerTitles.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingReply>
#include <QDBusServiceWatcher>
#include <QFile>
#include <QGuiApplication>
#include <QSet>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <memory>

namespace platform {

namespace {

const QString RequestInterface = QStringLiteral("org.freedesktop.portal.Request");
// Long enough for a portal that answers at all.
constexpr int CloseTimeout = 1000;

class PortalFolderChooser : public DesktopFolderChooser {
    Q_OBJECT

public:
    PortalFolderChooser(QWidget &window, const FolderChooserRequest &request, QObject *parent)
        : DesktopFolderChooser(parent)
        , m_bus(QDBusConnection::sessionBus())
    {
        static int s_made = 0;
        const QString token = QStringLiteral("kelo_%1_%2").arg(QCoreApplication::applicationPid()).arg(++s_made);
        // The portal names the request after the caller's unique name and
        // the token. Listening there before the call means no Response can
        // come before the listener.
        QString sender = m_bus.baseService().mid(1);
        sender.replace(u'.', u'_');
        listenAt(PortalPath + QStringLiteral("/request/") + sender + u'/' + token);

        QVariantMap options;
        options.insert(QStringLiteral("handle_token"), token);
        options.insert(QStringLiteral("directory"), true);
        options.insert(QStringLiteral("multiple"), false);
        options.insert(QStringLiteral("modal"), true);
        options.insert(QStringLiteral("accept_label"), request.prompt);
        if (!request.startFolder.isEmpty())
            options.insert(QStringLiteral("current_folder"), request.startFolder + '\0');
        QDBusMessage call = QDBusMessage::createMethodCall(PortalService, PortalPath,
                                                           QStringLiteral("org.freedesktop.portal.FileChooser"),
                                                           QStringLiteral("OpenFile"));
        // Named for as long as the request lives: the back end makes its
        // chooser a child of the window, stacked above it and given the
        // keyboard.
        if (QWindow *shown = window.window()->windowHandle())
            m_parent = exportWindow(*shown);
        call << (m_parent ? m_parent->parentWindow() : QString()) << request.message << options;

        // Watched from before the call, so that no change of the portal's
        // owner goes unseen: one that dies after taking the request takes its
        // chooser with it, and no Response will come.
        m_portalOwner.setConnection(m_bus);
        m_portalOwner.setWatchMode(QDBusServiceWatcher::WatchForOwnerChange);
        m_portalOwner.addWatchedService(PortalService);
        connect(&m_portalOwner, &QDBusServiceWatcher::serviceOwnerChanged, this,
                [this](const QString &, const QString &oldOwner, const QString &) {
                    if (oldOwner.isEmpty())
                        return;
                    m_goneOwners.insert(oldOwner);
                    if (oldOwner == m_taker)
                        portalLost();
                });

        m_limit.setSingleShot(true);
        m_limit.callOnTimeout(this, [this] { giveUp(); });
        m_limit.start(request.answerLimit);

        whenAnswered(m_bus.asyncCall(call), this, [this](QDBusPendingCallWatcher &answer) {
            const QDBusPendingReply<QDBusObjectPath> reply = answer;
            if (m_done)
                return;
            if (reply.isError()) {
                giveUp();
                return;
            }
            m_limit.stop();
            // Who took the request, by its unique name: the owner of the
            // portal's name now, perhaps one the call itself started.
            m_taker = answer.reply().service();
            // Gone already, should its leaving have been read first.
            if (m_goneOwners.contains(m_taker)) {
                portalLost();
                return;
            }
            // An older portal may not follow the token: listen where it says.
            if (reply.value().path() != m_request)
                listenAt(reply.value().path());
        });
    }

    ~PortalFolderChooser() override { stopListening(); }

    void close() override
    {
        if (m_done)
            return;
        finishWithout();
        closeRequest(QDBus::Block);
    }

private:
    void listenAt(const QString &path)
    {
        stopListening();
        m_request = path;
        m_bus.connect(PortalService, m_request, RequestInterface, QStringLiteral("Response"), this,
                      SLOT(onResponse(QDBusMessage)));
    }

    void stopListening()
    {
        if (!m_request.isEmpty())
            m_bus.disconnect(PortalService, m_request, RequestInterface, QStringLiteral("Response"), this,
                             SLOT(onResponse(QDBusMessage)));
    }

    // No more signals from here on.
    void finishWithout()
    {
        m_done = true;
        m_limit.stop();
        stopListening();
    }

    void closeRequest(QDBus::CallMode mode)
    {
        const QDBusMessage close =
            QDBusMessage::createMethodCall(PortalService, m_request, RequestInterface, QStringLiteral("Close"));
        if (mode == QDBus::Block)
            m_bus.call(close, QDBus::Block, CloseTimeout);
        else
            m_bus.asyncCall(close);
    }

    void giveUp()
    {
        if (m_done)
            return;
        finishWithout();
        // A chooser that comes up late would stand beside Qt's.
        closeRequest(QDBus::NoBlock);
        emit unavailable();
    }

    // The portal's owner went away with the request: the choice ends as a
    // cancel does, so that the next press asks again.
    void portalLost()
    {
        if (m_done)
            return;
        finishWithout();
        emit cancelled();
    }

private slots:
    // The whole message: its arguments are read here rather than matched
    // against a signature by QtDBus.
    void onResponse(const QDBusMessage &message)
    {
        if (m_done)
            return;
        finishWithout();
        const QList<QVariant> arguments = message.arguments();
        const uint response = arguments.value(0).toUInt();
        const QVariantMap results = qdbus_cast<QVariantMap>(arguments.value(1));
        const ChooserResponse read = chooserResponse(arguments.size() < 2 ? 2 : response, results);
        if (read.kind == ChooserResponse::Kind::Chosen)
            emit chosen(read.folder);
        else
            emit cancelled();
    }

private:
    QDBusConnection m_bus;
    std::unique_ptr<WindowExport> m_parent;
    QString m_request;
    QTimer m_limit;
    QDBusServiceWatcher m_portalOwner;
    QString m_taker; // the unique name of the portal's owner that took the request
    QSet<QString> m_goneOwners; // owners of the portal's name that left it since the call
    bool m_done = false;
};

} // namespace

DesktopFolderChooser *LinuxDesktop::askFolderChooser(QWidget &window, const FolderChooserRequest &request,
                                                     QObject *parent)
{
    if (!sessionBusConnection().isConnected())
        return nullptr;
    // The message has no place in the desktop's chooser but its title: where
    // the window manager would leave that empty, Qt's dialog, which shows it
    // above its file view, is the chooser.
    if (!windowManagerDrawsTitle(x11WindowManagerName(), request.message))
        return nullptr;
    return new PortalFolderChooser(window, request, parent);
}

} // namespace platform

#include "PortalFolderChooser.moc"
