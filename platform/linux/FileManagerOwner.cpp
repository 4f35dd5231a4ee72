/*
 * Finds out which program owns the file manager name on the session bus and turns it into a
 * FileManager with its window names. followFileManagerOwner creates one OwnerFollower, which
 * learns of an owner by signal or by query, asks the bus for its process ID, finds the executable
 * through /proc and stores the identified result in the slot behind owner(). answeringFileManager
 * reads that slot first and falls back to the desktop's usual file manager, then to installed
 * service files. Replies arrive through the event loop, so the slot is normally still empty right
 * after following starts.
 */
#include "platform/linux/FileManagerOwner.h"

#include "platform/linux/SessionBusConnection.h"
#include "platform/linux/SettingsPrograms.h"

#include <QCoreApplication>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusServiceWatcher>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QStandardPaths>

namespace platform {

namespace {

const QString FileManagerService = QStringLiteral("org.freedesktop.FileManager1");

// The bus daemon answers these at once; one that doesn't is given up on.
constexpr int DaemonTimeout = 500;

// The one result the whole process shares: written when a process ID reply has been resolved, read
// by fileManagerOwner and answeringFileManager. It has no lock, so it relies on both happening on
// the same thread.
std::optional<FileManager> &owner()
{
    static std::optional<FileManager> known;
    return known;
}

// Gives fileManagerFor one comparable form for each program: a bare name is searched for in PATH,
// a path is taken as it is, and symbolic links are then followed, so a link and its target compare
// equal. Empty when the program does not exist.
QString canonicalProgram(const QString &program)
{
    if (program.isEmpty())
        return {};
    const QString path = program.contains(u'/') ? program : QStandardPaths::findExecutable(program);
    return path.isEmpty() ? QString() : QFileInfo(path).canonicalFilePath();
}

// The executable of process `pid`: what /proc links to, or where that is
// not readable, the first word of its command line.
QString executableOf(uint pid)
{
    const QString proc = QStringLiteral("/proc/%1/").arg(pid);
    if (const QString exe = QFileInfo(proc + QStringLiteral("exe")).symLinkTarget(); !exe.isEmpty())
        return exe;
    QFile cmdline(proc + QStringLiteral("cmdline"));
    if (!cmdline.open(QIODevice::ReadOnly))
        return {};
    // Arguments in cmdline are separated by NUL bytes. The first may be a bare name instead of a
    // path, which canonicalProgram later looks up in PATH.
    return QFile::decodeName(cmdline.readAll().split('\0').value(0));
}

// Every desktop file installed for this user and system, the user's first;
// a file id found twice is the first one's.
QList<DesktopEntry> installedDesktopEntries()
{
    QList<DesktopEntry> entries;
    QStringList seen;
    for (const QString &folder : QStandardPaths::standardLocations(QStandardPaths::ApplicationsLocation)) {
        const QDir root(folder);
        QDirIterator files(folder, {QStringLiteral("*.desktop")}, QDir::Files, QDirIterator::Subdirectories);
        while (files.hasNext()) {
            const QString path = files.next();
            // The file id: its path below the folder, '/' made '-'.
            QString id = root.relativeFilePath(path).replace(u'/', u'-');
            // sizeof counts the terminating NUL, so this removes 9 - 1 = 8 characters:
            // "kde/foo.desktop" has become "kde-foo.desktop" and ends as "kde-foo".
            id.chop(int(sizeof ".desktop") - 1);
            if (seen.contains(id))
                continue;
            // Recorded before the file is opened or parsed, so a user's entry that is hidden or
            // unreadable still masks the system's entry with the same id.
            seen.append(id);
            QFile file(path);
            if (!file.open(QIODevice::ReadOnly))
                continue;
            if (std::optional<DesktopEntry> entry = parseDesktopEntry(id, file.readAll()))
                entries.append(*entry);
        }
    }
    return entries;
}

// Follows the name's owner on the session bus; one per process, kept by
// the application.
class OwnerFollower : public QObject {
public:
    explicit OwnerFollower(QDBusConnection bus)
        : QObject(QCoreApplication::instance())
        , m_bus(std::move(bus))
        , m_watcher(FileManagerService, m_bus, QDBusServiceWatcher::WatchForOwnerChange)
    {
        // The signal is connected before the current owner is asked for, so a change in between is
        // not missed. An empty new owner means the name was released; it is ignored, which keeps
        // the last known file manager.
        connect(&m_watcher, &QDBusServiceWatcher::serviceOwnerChanged, this,
                [this](const QString &, const QString &, const QString &newOwner) {
                    if (!newOwner.isEmpty())
                        identify(newOwner);
                });
        ask(QStringLiteral("GetNameOwner"), FileManagerService, [this](const QDBusMessage &reply) {
            if (const QString name = reply.arguments().value(0).toString(); !name.isEmpty())
                identify(name);
        });
    }

private:
    // Calls `answer` later, and only for a proper reply: an error, including a timeout or a name
    // without an owner, is dropped and leaves the known state as it was.
    template<typename Answer>
    void ask(const QString &method, const QString &name, Answer answer)
    {
        QDBusMessage message = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.DBus"),
                                                              QStringLiteral("/org/freedesktop/DBus"),
                                                              QStringLiteral("org.freedesktop.DBus"), method);
        message << name;
        auto *pending = new QDBusPendingCallWatcher(m_bus.asyncCall(message, DaemonTimeout), this);
        connect(pending, &QDBusPendingCallWatcher::finished, this, [answer](QDBusPendingCallWatcher *call) {
            call->deleteLater();
            const QDBusMessage reply = call->reply();
            if (reply.type() == QDBusMessage::ReplyMessage)
                answer(reply);
        });
    }

    void identify(const QString &connection)
    {
        ask(QStringLiteral("GetConnectionUnixProcessID"), connection, [](const QDBusMessage &reply) {
            // A missing or unconvertible argument gives 0, which is treated as no process.
            const uint pid = reply.arguments().value(0).toUInt();
            if (const QString executable = pid ? executableOf(pid) : QString(); !executable.isEmpty())
                owner() = identifyFileManager(executable);
        });
    }

    // Must stay declared before m_watcher, whose initialiser uses it.
    QDBusConnection m_bus;
    QDBusServiceWatcher m_watcher;
};

} // namespace

void followFileManagerOwner()
{
    static bool started = false;
    // Off screen there is no desktop whose file manager could be meant.
    const QString platformName = qGuiApp ? QGuiApplication::platformName() : QString();
    // Returning here leaves `started` unset, so a call made too early, before the application
    // exists, can be repeated later. Once past this check, a missing session bus is not tried
    // again.
    if (started || (platformName != u"xcb" && platformName != u"wayland"))
        return;
    started = true;
    QDBusConnection bus = sessionBusConnection();
    if (bus.isConnected())
        new OwnerFollower(bus);
}

// The reference is to the live slot: its content can change whenever a later reply is handled, so
// copy it to keep a value.
const std::optional<FileManager> &fileManagerOwner()
{
    return owner();
}

// Reads and parses the installed desktop files anew on each call, blocking the caller meanwhile.
FileManager identifyFileManager(const QString &executable)
{
    return fileManagerFor(executable, installedDesktopEntries(), canonicalProgram);
}

QStringList fileManagerServicePrograms(const QStringList &folders)
{
    QStringList programs;
    for (const QString &folder : folders) {
        const QStringList files = QDir(folder).entryList({QStringLiteral("*.service")}, QDir::Files);
        for (const QString &name : files) {
            QFile file(folder + u'/' + name);
            if (!file.open(QIODevice::ReadOnly))
                continue;
            QString exec;
            bool ours = false;
            for (const QByteArray &line : file.readAll().split('\n')) {
                const QByteArray trimmed = line.trimmed();
                if (trimmed == "Name=" + FileManagerService.toLatin1())
                    ours = true;
                else if (trimmed.startsWith("Exec="))
                    exec = QString::fromUtf8(trimmed.mid(5));
            }
            // Judged only after the whole file is read, since Name and Exec may come in either
            // order.
            if (const QString program = execProgram(exec); ours && !program.isEmpty() && !programs.contains(program))
                programs.append(program);
        }
    }
    return programs;
}

std::optional<FileManager> answeringFileManager()
{
    followFileManagerOwner();
    if (owner())
        return owner();
    if (std::optional<FileManager> desktops = desktopFileManager(currentDesktops()))
        return desktops;
    // The one installed, where only one is: asked once, as files do not
    // change under a running session.
    static const std::optional<FileManager> only = [] () -> std::optional<FileManager> {
        QStringList folders;
        for (const QString &data : QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation))
            folders.append(data + QStringLiteral("/dbus-1/services"));
        const QStringList programs = fileManagerServicePrograms(folders);
        // With several candidates nothing tells which the bus would start, so none is chosen. That
        // empty result is kept for the process's lifetime too.
        if (programs.size() != 1)
            return std::nullopt;
        return identifyFileManager(programs.first());
    }();
    return only;
}

} // namespace platform
