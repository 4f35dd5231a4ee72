/*
 * Runs display servers as child processes and drives them and their clients with outside tools,
 * all through QProcess. Each start() launches its server and then polls until it proves ready: the
 * X server by reporting its number, the compositor by accepting a connection on its socket. What
 * start() learns, a display number or a process id, is what the matching kill() later acts on, so
 * start() has to come first. The free functions at the end need only a display name or process id,
 * and they look at state from outside by running a tool or reading /proc.
 */
#include "PrivateDisplays.h"

#include <chrono>

#include <QProcess>

#include "platform/process/Descriptor.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QProcessEnvironment>

#include <csignal>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

namespace {

// Whether a stream socket at `path` takes a connection.
bool listening(const QByteArray &path)
{
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The strict bound keeps one byte for the terminating zero, which the zeroed structure already
    // supplies: with the 108 bytes Linux gives sun_path, a path of 107 bytes passes and one of 108
    // is refused.
    if (size_t(path.size()) >= sizeof address.sun_path)
        return false;
    std::copy(path.cbegin(), path.cend(), address.sun_path);
    const platform::Descriptor client(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    return client.isOpen() && ::connect(client.get(), reinterpret_cast<sockaddr *>(&address), sizeof address) == 0;
}

// Gives an empty array when the file can't be opened, for example because the process has ended.
// Callers then simply find no match.
QByteArray readProc(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

PrivateXServer::~PrivateXServer()
{
    // QProcess would end the server by itself, but only kill() also removes the socket and lock
    // file.
    kill();
}

bool PrivateXServer::start()
{
    // Far from the low numbers that other sessions on the machine take
    // first, some of them without a lock file that would keep us off.
    const int first = 300 + int(::getpid() % 500);
    // Process 1234 begins at 300 + 234 = 534 and tries up to 553. Taking the start from the
    // process id keeps tests that run side by side mostly apart.
    for (int display = first; display < first + 20; ++display) {
        // A socket nobody listens on is what a server killed outright left;
        // the new server takes its place.
        if (QFile::exists(QStringLiteral("/tmp/.X%1-lock").arg(display))
            || listening(QFile::encodeName(QStringLiteral("/tmp/.X11-unix/X%1").arg(display))))
            continue;
        // The server writes its display number to stdout once it is ready.
        m_server.setStandardErrorFile(QProcess::nullDevice());
        m_server.start(QStringLiteral("Xvfb"),
                       {QStringLiteral(":%1").arg(display), QStringLiteral("-displayfd"), QStringLiteral("1"),
                        // No reset when the last client leaves (the program's
                        // display probe, say), which refuses the next one.
                        QStringLiteral("-noreset"), QStringLiteral("-nolisten"), QStringLiteral("tcp"),
                        QStringLiteral("-screen"), QStringLiteral("0"),
                        QStringLiteral("1024x768x24")});
        // A program that can't be launched won't launch for another number either, so this gives
        // up instead of trying the next one.
        if (!m_server.waitForStarted(10000))
            return false;
        const QDeadlineTimer deadline(20000);
        // Waits for a whole line, so that half a number is never compared, and stops early if the
        // server exits, as it does when the display was taken in the meantime.
        while (!m_server.canReadLine() && !deadline.hasExpired() && m_server.state() == QProcess::Running)
            m_server.waitForReadyRead(100);
        const QByteArray number = m_server.readLine().trimmed();
        if (number == QByteArray::number(display)) {
            m_display = ':' + number;
            m_number = display;
            return true;
        }
        // On a fresh object m_number is still -1 here, so kill() stops the process but leaves the
        // files of this display alone; they may belong to another server.
        kill();
    }
    return false;
}

bool PrivateXServer::startWindowManager()
{
    // Needs a successful start() first, since m_display is empty until then.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), QString::fromLatin1(m_display));
    m_windowManager.setProcessEnvironment(environment);
    m_windowManager.setStandardOutputFile(QProcess::nullDevice());
    m_windowManager.setStandardErrorFile(QProcess::nullDevice());
    m_windowManager.start(QStringLiteral("openbox"), {});
    if (!m_windowManager.waitForStarted(10000))
        return false;
    // It manages once it names itself on the root window.
    const QDeadlineTimer deadline(20000);
    while (!deadline.hasExpired()) {
        QProcess property;
        property.setProcessEnvironment(environment);
        property.start(QStringLiteral("xprop"), {QStringLiteral("-root"), QStringLiteral("_NET_SUPPORTING_WM_CHECK")});
        // xprop prints "window id" only when the property is set; before that it reports it as
        // missing, and the loop asks again with a new process.
        if (property.waitForFinished(5000) && property.readAllStandardOutput().contains("window id"))
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

void PrivateXServer::kill()
{
    // Comes before the check on the server, because that check returns early and would leave the
    // window manager running if the server had already ended.
    if (m_windowManager.state() != QProcess::NotRunning) {
        m_windowManager.kill();
        m_windowManager.waitForFinished(10000);
    }
    if (m_server.state() == QProcess::NotRunning)
        return;
    m_server.kill();
    // The files go only once the server is known to be gone and start() had confirmed the number
    // as its own.
    if (m_server.waitForFinished(10000) && m_number >= 0) {
        QFile::remove(QStringLiteral("/tmp/.X11-unix/X%1").arg(m_number));
        QFile::remove(QStringLiteral("/tmp/.X%1-lock").arg(m_number));
    }
    m_number = -1;
}

PrivateCompositor::~PrivateCompositor()
{
    // Killing the compositor normally ends the session too. The steps below matter when start()
    // failed before it found the compositor, or when the session lingers.
    kill();
    if (m_session.state() != QProcess::NotRunning) {
        m_session.terminate();
        if (!m_session.waitForFinished(10000)) {
            m_session.kill();
            m_session.waitForFinished();
        }
    }
}

QByteArray PrivateCompositor::runtimeDir() const
{
    return QFile::encodeName(m_runtime.path());
}

bool PrivateCompositor::start()
{
    if (!m_runtime.isValid())
        return false;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Without these the compositor can't pick up the display or bus of the session the test runs
    // in.
    for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "DBUS_SESSION_BUS_ADDRESS"})
        environment.remove(QLatin1String(name));
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_runtime.path());
    m_session.setProcessEnvironment(environment);
    m_session.setStandardOutputFile(QProcess::nullDevice());
    m_session.setStandardErrorFile(QProcess::nullDevice());
    m_session.start(QStringLiteral("dbus-run-session"),
                    {QStringLiteral("--"), QStringLiteral("mutter"), QStringLiteral("--headless"), QStringLiteral("--wayland"),
                     QStringLiteral("--no-x11"), QStringLiteral("--virtual-monitor"), QStringLiteral("1280x800"),
                     QStringLiteral("--wayland-display"), QString::fromLatin1(waylandDisplay())});
    if (!m_session.waitForStarted(10000))
        return false;
    const QByteArray socket = runtimeDir() + '/' + waylandDisplay();
    const QDeadlineTimer deadline(30000);
    // Also ends when the session process exits, so a failed launch doesn't cost the full 30
    // seconds.
    while (!listening(socket)) {
        if (deadline.hasExpired() || m_session.state() != QProcess::Running)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // The compositor is the session's child named mutter.
    const pid_t session = pid_t(m_session.processId());
    // The list ends in a space, so "4211 4215 " splits into two ids and an empty piece, which is
    // skipped. The session also has a bus daemon as a child, hence the check of the name, which
    // /proc ends with a newline.
    for (const QByteArray &child : readProc(QStringLiteral("/proc/%1/task/%1/children").arg(session)).split(' ')) {
        if (!child.isEmpty() && readProc(QStringLiteral("/proc/%1/comm").arg(child)).trimmed() == "mutter")
            m_compositor = pid_t(child.toInt());
    }
    return m_compositor > 0;
}

void PrivateCompositor::kill()
{
    // This guard is vital: kill() with process id 0 would signal the test's own process group.
    if (m_compositor <= 0)
        return;
    ::kill(m_compositor, SIGKILL);
    // Cleared so that a second call can't hit an unrelated process that was given the same id.
    m_compositor = 0;
    m_session.waitForFinished(10000);
}

bool waitingForEvents(pid_t pid)
{
    const QString path = QStringLiteral("/proc/%1/syscall").arg(pid);
    for (int look = 0; look < 5; ++look) {
        // The first field is the number of the system call the process is blocked in, such as 7
        // for poll on x86-64. A process that is executing shows "running" instead, and one that is
        // gone gives an empty field; both count as not waiting.
        const QByteArray number = readProc(path).split(' ').value(0);
        if (number != QByteArray::number(SYS_poll) && number != QByteArray::number(SYS_ppoll))
            return false;
        // Five looks 50 ms apart tell an idle loop from one that merely passes through poll
        // between pieces of work.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return true;
}

QByteArray xdotoolOn(const QByteArray &display, const QStringList &arguments)
{
    QProcess tool;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), QString::fromLatin1(display));
    tool.setProcessEnvironment(environment);
    tool.start(QStringLiteral("xdotool"), arguments);
    // Also false when the tool could not be started. The caller gets the same empty result as for
    // a run that printed nothing.
    if (!tool.waitForFinished(20000)) {
        tool.kill();
        tool.waitForFinished();
        return {};
    }
    return tool.exitCode() == 0 ? tool.readAllStandardOutput() : QByteArray();
}

bool closeThroughWindowManager(const QByteArray &display, const QByteArray &window)
{
    QProcess close;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), QString::fromLatin1(display));
    close.setProcessEnvironment(environment);
    close.start(QStringLiteral("wmctrl"), {QStringLiteral("-i"), QStringLiteral("-c"), QString::fromLatin1(window)});
    // The exit code means something only after a normal exit, so that is checked first. Success
    // doesn't mean the window has closed yet.
    return close.waitForFinished(10000) && close.exitStatus() == QProcess::NormalExit && close.exitCode() == 0;
}

QByteArrayList visibleWindowsOf(const QByteArray &display, qint64 pid, int count, int limitMs)
{
    const QDeadlineTimer deadline(limitMs);
    for (;;) {
        QByteArrayList found;
        for (const QByteArray &window : xdotoolOn(display, {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                                            QStringLiteral("--pid"), QString::number(pid)})
                                            .split('\n')) {
            // Output ends in a newline, and even empty output splits into one empty piece; neither
            // may count as a window.
            if (!window.trimmed().isEmpty())
                found << window.trimmed();
        }
        // Checked after the search, so there is at least one look even with a limit of 0, and the
        // last look may run past the limit.
        if (found.size() >= count || deadline.hasExpired())
            return found;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}
