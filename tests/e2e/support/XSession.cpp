/*
 * Gives tests their hold on a running X or Wayland session: environments for programs, window
 * queries, input, screen pictures and process control. The session is found through files in the
 * directory KELO_E2E_STATE names, read anew on each call. Window functions run command line tools
 * through run() and parse their text, with 0 or an empty result standing for nothing found.
 * Program starts its child through QProcess, while HostRun spawns directly and reads the child's
 * pipes itself. Waiting is done by polling against a deadline.
 */
#include "XSession.h"

#include "platform/process/Pipe.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QImage>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace e2e {

// Empty when the state file can't be opened.
QString display()
{
    QFile file(qEnvironmentVariable("KELO_E2E_STATE") + QStringLiteral("/display"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll()).trimmed();
}

QString sessionBus()
{
    QFile file(qEnvironmentVariable("KELO_E2E_STATE") + QStringLiteral("/bus"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll()).trimmed();
}

namespace {

// What scripts/wsession wrote for programs inside its session; empty for an
// X session.
QStringList waylandSessionVariables()
{
    QFile file(qEnvironmentVariable("KELO_E2E_STATE") + QStringLiteral("/env"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
}

} // namespace

// A session with an env file takes its variables from there alone. Without one, the display and,
// where there is one, the session's own bus are set over the test's environment.
QProcessEnvironment displayEnvironment()
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Keeps the Qt platform the test itself runs on from being passed on to the programs it
    // starts.
    environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
    if (const QStringList variables = waylandSessionVariables(); !variables.isEmpty()) {
        for (const QString &variable : variables) {
            // Split at the first equals sign, so "A=b=c" sets A to "b=c". A line with nothing
            // after the sign, such as "A=", removes the variable instead.
            const qsizetype equals = variable.indexOf(u'=');
            const QString name = variable.left(equals);
            if (const QString value = variable.mid(equals + 1); value.isEmpty())
                environment.remove(name);
            else
                environment.insert(name, value);
        }
        return environment;
    }
    environment.insert(QStringLiteral("DISPLAY"), display());
    if (const QString bus = sessionBus(); !bus.isEmpty()) {
        environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus);
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), qEnvironmentVariable("KELO_E2E_STATE") + QStringLiteral("/runtime"));
    }
    // Left in place, it could send a toolkit to a Wayland compositor instead of the test's X
    // display.
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    return environment;
}

// Unlike displayEnvironment(), this ignores the env file and uses the X display of the display
// file, in a Wayland session too.
QProcessEnvironment inputEnvironment()
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), display());
    environment.remove(QStringLiteral("XAUTHORITY"));
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
    return environment;
}

QString standInDirectory()
{
    return QStringLiteral(KELO_SETTINGS_STANDIN_DIR);
}

QProcessEnvironment standInSettingsEnvironment()
{
    QProcessEnvironment environment = displayEnvironment();
    environment.remove(QStringLiteral("XDG_CURRENT_DESKTOP"));
    environment.insert(QStringLiteral("PATH"), standInDirectory() + u':' + environment.value(QStringLiteral("PATH")));
    return environment;
}

Program::Program(const QString &path, const QStringList &arguments, const QProcessEnvironment &environment,
                 const QString &workingDirectory)
{
    process.setProcessEnvironment(environment);
    process.setWorkingDirectory(workingDirectory);
    process.start(path, arguments);
    // Returns once the program has started or failed to start, so process.state() is meaningful
    // from here on.
    process.waitForStarted();
}

Program::~Program()
{
    if (process.state() != QProcess::NotRunning) {
        process.kill();
        // Waits for the killed process to be gone before the QProcess is destroyed.
        process.waitForFinished();
    }
}

bool Program::waitForExit(int timeoutMs)
{
    return process.waitForFinished(timeoutMs);
}

// Takes the bytes out of the buffer, so each call gives only what came since the last one.
QByteArray Program::stdoutBytes()
{
    return process.readAllStandardOutput();
}

QByteArray Program::stderrBytes()
{
    return process.readAllStandardError();
}

bool Program::exitedCleanly() const
{
    return process.state() == QProcess::NotRunning && process.exitStatus() == QProcess::NormalExit
        && process.exitCode() == 0;
}

namespace {

// Returns what was written to standard output even on failure or timeout, so callers that care
// must look at ok, which may be null. A program still running then is killed when the local
// QProcess goes.
QByteArray runIn(const QProcessEnvironment &environment, const QString &program, const QStringList &arguments,
                 bool *ok, int timeoutMs)
{
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(program, arguments);
    const bool finished = process.waitForFinished(timeoutMs);
    if (ok)
        *ok = finished && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    return process.readAllStandardOutput();
}

} // namespace

QByteArray run(const QString &program, const QStringList &arguments, bool *ok, int timeoutMs)
{
    return runIn(displayEnvironment(), program, arguments, ok, timeoutMs);
}

bool xdotool(const QStringList &arguments)
{
    bool ok = false;
    run(QStringLiteral("xdotool"), arguments, &ok);
    return ok;
}

// Same tool as xdotool(), but run in inputEnvironment() and so on the display file's X display
// whatever the env file says.
bool input(const QStringList &arguments)
{
    bool ok = false;
    runIn(inputEnvironment(), QStringLiteral("xdotool"), arguments, &ok, 10000);
    return ok;
}

namespace {

// 0, which is no valid window id, when none is visible.
quint64 firstWindowOfClass(const QString &className)
{
    return windowsOfClass(className).value(0);
}

// Reads the number after "label:" in xwininfo's text: "Width: 640" gives 640. The sign is allowed
// because a window can lie left of or above the screen. A missing label gives 0.
int field(const QByteArray &text, const char *label)
{
    const QRegularExpression pattern(QStringLiteral("%1:\\s+(-?\\d+)").arg(QLatin1String(label)));
    return pattern.match(QString::fromUtf8(text)).captured(1).toInt();
}

} // namespace

QList<quint64> windowsOfClass(const QString &className)
{
    // The name is anchored at both ends, so "kelo" doesn't match "kelo-settings". It goes in as a
    // regular expression, so special characters in it keep their meaning.
    const QByteArray found =
        run(QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                        QStringLiteral("--class"), QStringLiteral("^%1$").arg(className)});
    QList<quint64> windows;
    for (const QByteArray &line : found.split('\n')) {
        if (const quint64 window = line.trimmed().toULongLong())
            windows.append(window);
    }
    return windows;
}

// Searches at least once, even with a timeout of 0.
quint64 waitForWindow(const QString &className, int timeoutMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    do {
        if (const quint64 window = firstWindowOfClass(className))
            return window;
        QThread::msleep(50);
    } while (!deadline.hasExpired());
    return 0;
}

bool windowVisible(const QString &className)
{
    return firstWindowOfClass(className) != 0;
}

QRect clientGeometry(quint64 window)
{
    const QByteArray info = run(QStringLiteral("xwininfo"), {QStringLiteral("-id"), QString::number(window)});
    return QRect(field(info, "Absolute upper-left X"), field(info, "Absolute upper-left Y"), field(info, "Width"),
                 field(info, "Height"));
}

QRect frameGeometry(quint64 window)
{
    // _NET_FRAME_EXTENTS(CARDINAL) = left, right, top, bottom
    const QByteArray extents = run(QStringLiteral("xprop"), {QStringLiteral("-id"), QString::number(window),
                                                              QStringLiteral("_NET_FRAME_EXTENTS")});
    // Without the property xprop prints no equals sign; indexOf() then gives -1, the whole text
    // stays one piece, and the client's own rectangle is returned.
    const QStringList numbers = QString::fromUtf8(extents.mid(extents.indexOf('=') + 1)).split(QLatin1Char(','));
    const QRect client = clientGeometry(window);
    if (numbers.size() != 4)
        return client;
    // The property's order is left, right, top, bottom, but adjusted() takes left, top, right,
    // bottom. With extents 1, 1, 24, 1 a 300x200 client at 100,100 becomes 302x225 at 99,76.
    return client.adjusted(-numbers[0].trimmed().toInt(), -numbers[2].trimmed().toInt(), numbers[1].trimmed().toInt(),
                           numbers[3].trimmed().toInt());
}

// True means only that wmctrl ran without error. The program may still ask something or stay open,
// so callers have to wait for the window to go.
bool closeThroughWindowManager(quint64 window)
{
    bool ok = false;
    run(QStringLiteral("wmctrl"), {QStringLiteral("-i"), QStringLiteral("-c"), QString::number(window)}, &ok);
    return ok;
}

quint64 activeWindow()
{
    return run(QStringLiteral("xdotool"), {QStringLiteral("getactivewindow")}).trimmed().toULongLong();
}

QImage grabScreen()
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("screen.png"));
    runIn(inputEnvironment(), QStringLiteral(KELO_GRAB_SCREEN), {file}, nullptr, 10000);
    // The picture is loaded before the temporary directory is removed. It is a null image when no
    // file was written.
    return QImage(file);
}

qint64 windowPid(quint64 window)
{
    const QByteArray value =
        run(QStringLiteral("xprop"), {QStringLiteral("-id"), QString::number(window), QStringLiteral("_NET_WM_PID")});
    const qsizetype equals = value.indexOf('=');
    // "_NET_WM_PID(CARDINAL) = 1234" gives 1234; a window without the property has no equals sign
    // and gives 0.
    return equals < 0 ? 0 : value.mid(equals + 1).trimmed().toLongLong();
}

bool processRunning(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (pid <= 0 || !stat.open(QIODevice::ReadOnly))
        return false;
    // "pid (name) S ...": the state follows the name's closing parenthesis.
    const QByteArray line = stat.readAll();
    const qsizetype close = line.lastIndexOf(')');
    // The last parenthesis is taken because the name may contain some itself: in "42 (a) b) S 1"
    // the state is S. A zombie counts as not running, though its entry in /proc is still there.
    return close >= 0 && line.mid(close + 2, 1) != "Z";
}

// Asks the owners of all windows of the class to end, hidden windows included, then waits for the
// processes and after that for the windows. Both waits share one deadline. No SIGKILL follows:
// false means something was still there when the time ran out.
bool endProgramsOfClass(const QString &className, int timeoutMs)
{
    const QByteArray found =
        run(QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--class"), QStringLiteral("^%1$").arg(className)});
    QList<qint64> pids;
    for (const QByteArray &line : found.split('\n')) {
        if (const quint64 window = line.trimmed().toULongLong()) {
            // A program with several windows is signalled once; a window that names no pid is
            // passed over here but still counts in the final wait.
            if (const qint64 pid = windowPid(window); pid > 0 && !pids.contains(pid))
                pids.append(pid);
        }
    }
    for (const qint64 pid : pids)
        ::kill(static_cast<pid_t>(pid), SIGTERM);
    const QDeadlineTimer deadline(timeoutMs);
    for (const qint64 pid : pids) {
        while (processRunning(pid)) {
            if (deadline.hasExpired())
                return false;
            // Reaped here when it is a child of the test.
            ::waitpid(static_cast<pid_t>(pid), nullptr, WNOHANG);
            QThread::msleep(20);
        }
    }
    // The X server lets go of the windows a moment after their client.
    while (!run(QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--class"), QStringLiteral("^%1$").arg(className)})
                .trimmed()
                .isEmpty()) {
        if (deadline.hasExpired())
            return false;
        QThread::msleep(20);
    }
    return true;
}

HostRun::HostRun(const QString &path, const QStringList &arguments, const QProcessEnvironment &environment)
{
    // Close-on-exec keeps the pipes' own descriptors out of the child. The copies made by dup2
    // don't inherit the flag, so the child has just its standard output and error.
    platform::Pipe out(O_CLOEXEC);
    platform::Pipe err(O_CLOEXEC);
    if (!out.isOpen() || !err.isOpen())
        return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out.write.get(), STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, err.write.get(), STDERR_FILENO);

    const QByteArray program = path.toLocal8Bit();
    // Holds the program, the arguments and the variables in that order. It is filled completely
    // before any pointer into it is taken, and has to outlive the spawn call.
    std::vector<QByteArray> storage;
    storage.push_back(program);
    for (const QString &argument : arguments)
        storage.push_back(argument.toLocal8Bit());
    const QStringList variables = environment.toStringList();
    for (const QString &variable : variables)
        storage.push_back(variable.toLocal8Bit());
    std::vector<char *> argv;
    std::vector<char *> envp;
    // Index 0 is the program, so with two arguments the indexes 0 to 2 go to argv and those from 3
    // on to envp.
    for (size_t i = 0; i < storage.size(); ++i)
        (i <= static_cast<size_t>(arguments.size()) ? argv : envp).push_back(storage[i].data());
    argv.push_back(nullptr);
    envp.push_back(nullptr);

    pid_t pid = -1;
    // posix_spawn() doesn't search PATH, so the program has to be given as a path.
    if (posix_spawn(&pid, program.constData(), &actions, nullptr, argv.data(), envp.data()) == 0)
        m_pid = pid;
    posix_spawn_file_actions_destroy(&actions);
    // The parent's write ends have to go, or the reads in readToEnd() would never come to an end
    // of file.
    out.write.close();
    err.write.close();
    m_stdout = std::move(out.read);
    m_stderr = std::move(err.read);
}

HostRun::~HostRun()
{
    // A reaped pid may already belong to another process, so it is signalled only while its exit
    // hasn't been collected.
    if (m_pid > 0 && !m_exited) {
        ::kill(static_cast<pid_t>(m_pid), SIGKILL);
        ::waitpid(static_cast<pid_t>(m_pid), nullptr, 0);
    }
}

// True only for a normal exit with status 0. The status can be collected once: a call after the
// one that saw the exit skips the loop and gives false.
bool HostRun::waitForExit(int timeoutMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    while (m_pid > 0 && !m_exited) {
        int status = 0;
        const pid_t done = ::waitpid(static_cast<pid_t>(m_pid), &status, WNOHANG);
        if (done == m_pid) {
            m_exited = true;
            return WIFEXITED(status) && WEXITSTATUS(status) == 0;
        }
        if (deadline.hasExpired())
            return false;
        QThread::msleep(10);
    }
    return false;
}

// Reads both pipes in one loop, so the child can't block on a full one while the test waits on the
// other. True means both reached their end, which also needs every process that inherited a write
// end to have closed it. After a timeout, what was read so far stays in m_output and m_errors.
bool HostRun::readToEnd(int timeoutMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    platform::Descriptor *const pipes[] = {&m_stdout, &m_stderr};
    for (;;) {
        std::vector<pollfd> open;
        for (const platform::Descriptor *pipe : pipes) {
            if (pipe->isOpen())
                open.push_back({pipe->get(), POLLIN, 0});
        }
        if (open.empty())
            return true;
        // Kept from going below 0, because poll() takes a negative timeout as no limit.
        const int ready = ::poll(open.data(), open.size(), static_cast<int>(qMax<qint64>(0, deadline.remainingTime())));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0)
            return false;
        for (const pollfd &one : open) {
            // Anything reported is worth a read, not only POLLIN: a hang-up without data shows as
            // a read of 0 bytes.
            if (one.revents == 0)
                continue;
            char buffer[4096];
            const ssize_t got = ::read(one.fd, buffer, sizeof buffer);
            if (got < 0 && errno == EINTR)
                continue;
            if (got > 0) {
                (one.fd == m_stdout.get() ? m_output : m_errors).append(buffer, got);
                continue;
            }
            // End of file or a read error. Closing the pipe leaves it out of the next poll set,
            // and once both are closed the loop ends.
            for (platform::Descriptor *pipe : pipes) {
                if (pipe->get() == one.fd)
                    pipe->close();
            }
        }
    }
}

// The name is taken as raw bytes, so it needn't be valid UTF-8. A file already there keeps its
// contents, and the path is returned whether or not the file could be opened.
QByteArray makeFile(const QString &folder, const QByteArray &name)
{
    const QByteArray path = QFile::encodeName(folder) + '/' + name;
    const platform::Descriptor created(::open(path.constData(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644));
    return path;
}

// The condition is checked before the deadline, so it runs at least once. The sleep doesn't run
// the Qt event loop, so a condition that depends on events in the test has to process them itself.
bool waitUntil(const std::function<bool()> &condition, int timeoutMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QThread::msleep(50);
    }
    return true;
}

} // namespace e2e
