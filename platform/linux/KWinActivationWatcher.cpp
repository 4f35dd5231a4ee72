#include "platform/linux/KWinActivationWatcher.h"

#include "platform/linux/DBusAnswer.h"
#include "platform/linux/LinuxDesktop.h"
#include "platform/linux/SessionBusConnection.h"
#include "platform/process/Ending.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingReply>
#include <QFile>
#include <QTemporaryFile>

#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

const QString KWinService = QStringLiteral("org.kde.KWin");
const QString ScriptingPath = QStringLiteral("/Scripting");
const QString ScriptingInterface = QStringLiteral("org.kde.kwin.Scripting");
// Each watcher's object is at a path of its own below this one.
const QString ObjectPath = QStringLiteral("/org/kelo/WindowActivations");
const QString ObjectInterface = QStringLiteral("org.kelo.WindowActivations");
// Long enough for a KWin that answers at all.
constexpr int UnloadTimeout = 1000;

// Runs in KWin. %1: this process's unique name on the session bus, %2 the
// object's path, %3 its interface, %4 the name the script is loaded under.
// A window that goes inactive with none after it (the desktop clicked)
// makes no application active: no activation then.
const char Script[] = R"js((function () {
    var service = "%1", path = "%2", iface = "%3", script = "%4";
    var unloading = false;
    function report(window) {
        if (!window || unloading)
            return;
        var resourceClass = String(window.resourceClass || "");
        var desktopFileName = String(window.desktopFileName || "");
        callDBus("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "NameHasOwner", service,
                 function (present) {
                     if (present) {
                         callDBus(service, path, iface, "activated", resourceClass, desktopFileName);
                     } else if (!unloading) {
                         unloading = true;
                         callDBus("org.kde.KWin", "/Scripting", "org.kde.kwin.Scripting", "unloadScript", script);
                     }
                 });
    }
    (workspace.windowActivated || workspace.clientActivated).connect(report);
    callDBus(service, path, iface, "running");
})();
)js";

QDBusMessage scripting(const QString &method)
{
    return QDBusMessage::createMethodCall(KWinService, ScriptingPath, ScriptingInterface, method);
}

// The user's runtime folder, where it is there and is the user's own (not
// a link, owned by this user, open to no one else); else none.
QString scriptFolder()
{
    const QByteArray folder = qgetenv("XDG_RUNTIME_DIR");
    struct stat st{};
    if (!folder.startsWith('/') || ::lstat(folder.constData(), &st) != 0 || !S_ISDIR(st.st_mode)
        || st.st_uid != ::geteuid() || (st.st_mode & 077) != 0)
        return {};
    return QFile::decodeName(folder);
}

} // namespace

struct KWinActivationWatcher::Leftovers {
    std::mutex lock;
    QString scriptFile;
    // The script's name once KWin was asked to load it, until unloaded.
    QString loadedScript;

    // Removes both, once; safe on any thread.
    void remove()
    {
        QString file, script;
        {
            const std::lock_guard guard(lock);
            file = std::exchange(scriptFile, QString());
            script = std::exchange(loadedScript, QString());
        }
        if (!file.isEmpty())
            QFile::remove(file);
        if (!script.isEmpty()) {
            QDBusMessage unload = scripting(QStringLiteral("unloadScript"));
            unload << script;
            QDBusConnection::sessionBus().call(unload, QDBus::Block, UnloadTimeout);
        }
    }
};

int KWinActivationWatcher::s_made = 0;

std::optional<QString> kwinApplicationName(const QString &resourceClass, const QString &desktopFileName,
                                           const std::optional<SettingsProgram> &settings)
{
    for (const QString &name : {resourceClass, desktopFileName}) {
        if (!name.isEmpty() && isAccessPlaceName(name, settings))
            return name;
    }
    if (!resourceClass.isEmpty())
        return resourceClass;
    if (!desktopFileName.isEmpty())
        return desktopFileName;
    return std::nullopt;
}

KWinActivationWatcher::KWinActivationWatcher(std::function<void()> unavailable, QObject *parent)
    : QObject(parent)
    , m_unavailable(std::move(unavailable))
    , m_scriptName(QStringLiteral("kelo-activations-%1-%2").arg(QCoreApplication::applicationPid()).arg(++s_made))
    , m_objectPath(ObjectPath + QStringLiteral("/%1").arg(s_made))
    , m_leftovers(std::make_shared<Leftovers>())
{
    QDBusConnection session = sessionBusConnection();
    if (!session.isConnected() || !session.registerObject(m_objectPath, this, QDBusConnection::ExportScriptableSlots)) {
        // Reported on the next turn, as it would be after an answer.
        QMetaObject::invokeMethod(this, &KWinActivationWatcher::giveUp, Qt::QueuedConnection);
        return;
    }
    m_registered = true;
    // Asked before anything is called on it: a call would have the bus
    // start a KWin where one is installed but not running.
    QDBusMessage hasOwner = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("NameHasOwner"));
    hasOwner << KWinService;
    whenAnswered(session.asyncCall(hasOwner), this, [this](QDBusPendingCallWatcher &answer) {
        const QDBusPendingReply<bool> present = answer;
        if (present.isError() || !present.value())
            giveUp();
        else
            load();
    });
}

KWinActivationWatcher::~KWinActivationWatcher()
{
    m_leftovers->remove();
    if (m_registered)
        QDBusConnection::sessionBus().unregisterObject(m_objectPath);
}

void KWinActivationWatcher::removeScriptFile()
{
    QString file;
    {
        const std::lock_guard guard(m_leftovers->lock);
        file = std::exchange(m_leftovers->scriptFile, QString());
    }
    if (!file.isEmpty())
        QFile::remove(file);
}

void KWinActivationWatcher::load()
{
    // KWin reads the script from a file: one of this user's own, made anew
    // (never an existing one followed), removed once the script runs.
    const QString folder = scriptFolder();
    if (folder.isEmpty()) {
        giveUp();
        return;
    }
    QTemporaryFile file(folder + QStringLiteral("/kelo-activations-XXXXXX.js"));
    file.setAutoRemove(false);
    const QString text = QString::fromUtf8(Script).arg(QDBusConnection::sessionBus().baseService(), m_objectPath,
                                                       ObjectInterface, m_scriptName);
    // Whatever ends the process from here on removes what it leaves.
    atEnding([leftovers = std::weak_ptr(m_leftovers)] {
        if (const auto alive = leftovers.lock())
            alive->remove();
    });
    if (!file.open()) {
        giveUp();
        return;
    }
    {
        const std::lock_guard guard(m_leftovers->lock);
        m_leftovers->scriptFile = file.fileName();
    }
    if (file.write(text.toUtf8()) < 0 || !file.flush()) {
        giveUp();
        return;
    }
    file.close();

    QDBusMessage loadScript = scripting(QStringLiteral("loadScript"));
    loadScript << file.fileName() << m_scriptName;
    {
        // KWin may load it even where this process ends before the answer.
        const std::lock_guard guard(m_leftovers->lock);
        m_leftovers->loadedScript = m_scriptName;
    }
    whenAnswered(QDBusConnection::sessionBus().asyncCall(loadScript), this, [this](QDBusPendingCallWatcher &answer) {
        const QDBusPendingReply<int> id = answer;
        if (id.isError() || id.value() < 0) {
            {
                const std::lock_guard guard(m_leftovers->lock);
                m_leftovers->loadedScript.clear();
            }
            giveUp();
            return;
        }
        m_kwin = answer.reply().service();
        run(id.value(), false);
    });
}

// Plasma 5 puts a loaded script at /ID, Plasma 6 at /Scripting/ScriptID.
void KWinActivationWatcher::run(int id, bool plasma6Path)
{
    const QString path = plasma6Path ? QStringLiteral("/Scripting/Script%1").arg(id) : QStringLiteral("/%1").arg(id);
    const QDBusMessage start =
        QDBusMessage::createMethodCall(KWinService, path, QStringLiteral("org.kde.kwin.Script"), QStringLiteral("run"));
    whenAnswered(QDBusConnection::sessionBus().asyncCall(start), this, [this, id, plasma6Path](QDBusPendingCallWatcher &answer) {
        if (!answer.isError())
            return;
        if (!plasma6Path) {
            run(id, true);
            return;
        }
        QString script;
        {
            const std::lock_guard guard(m_leftovers->lock);
            script = std::exchange(m_leftovers->loadedScript, QString());
        }
        QDBusMessage unload = scripting(QStringLiteral("unloadScript"));
        unload << script;
        QDBusConnection::sessionBus().asyncCall(unload);
        giveUp();
    });
}

bool KWinActivationWatcher::fromKWin() const
{
    return calledFromDBus() && !m_kwin.isEmpty() && message().service() == m_kwin;
}

void KWinActivationWatcher::running()
{
    if (!fromKWin())
        return;
    removeScriptFile();
    emit listening();
}

void KWinActivationWatcher::activated(const QString &resourceClass, const QString &desktopFileName)
{
    if (!fromKWin())
        return;
    postApplicationActivation(kwinApplicationName(resourceClass, desktopFileName, desktopSettingsProgram()));
}

void KWinActivationWatcher::giveUp()
{
    removeScriptFile();
    if (m_unavailable)
        std::exchange(m_unavailable, nullptr)();
}

} // namespace platform
