#pragma once

#include "platform/process/Descriptor.h"

#include <QByteArray>
#include <QProcess>
#include <QRect>
#include <QString>
#include <QStringList>

#include <functional>

// Fails the running test unless `program` ends by itself within
// `timeoutMs`, with status 0, exactly `expected` on stdout and nothing on
// stderr.
#define E2E_VERIFY_ENDED(program, timeoutMs, expected)                                                          \
    do {                                                                                                       \
        QVERIFY((program).waitForExit(timeoutMs));                                                             \
        QVERIFY((program).exitedCleanly());                                                                    \
        QCOMPARE((program).stdoutBytes(), QByteArray(expected));                                               \
        QCOMPARE((program).stderrBytes(), QByteArray());                                                       \
    } while (false)

// The same for a QProcess the test started and has seen end: status 0,
// exactly `expected` on stdout and nothing on stderr.
#define E2E_VERIFY_EXITED(process, expected)                                                                    \
    do {                                                                                                       \
        QCOMPARE((process).exitStatus(), QProcess::NormalExit);                                                \
        QCOMPARE((process).exitCode(), 0);                                                                     \
        QCOMPARE((process).readAllStandardOutput(), QByteArray(expected));                                     \
        QCOMPARE((process).readAllStandardError(), QByteArray());                                              \
    } while (false)

// Helpers for tests that drive the built programs on the private X server
// of the test session, as a user would.
namespace e2e {

// The test session is the one whose state directory $KELO_E2E_STATE names:
// an X session (scripts/xsession), or a Wayland session under a desktop's
// compositor nested on an X server (scripts/wsession), where programs run
// on the compositor and its XWayland, and the pointer and keys are sent to
// the X server it is nested on.

// The session's display name (":N"): the one that takes the pointer and
// keys, and shows the whole screen. An empty string when the session
// fixture did not start.
QString display();

// The session's D-Bus session bus address, or an empty string.
QString sessionBus();

// The environment a program on the test display runs with: the test's own,
// with DISPLAY pointing at the session, the session's bus and runtime
// directory, and Qt's off-screen platform removed. In a Wayland session:
// the compositor's WAYLAND_DISPLAY, its XWayland as DISPLAY, and the
// session's own bus, type and desktop.
QProcessEnvironment displayEnvironment();

// The environment for the display of display(): where input goes in.
QProcessEnvironment inputEnvironment();

// The environment for a program whose settings button must not start the
// desktop's real settings program: no desktop named, and a stand-in
// "gnome-control-center" (tests/e2e/settings_standin.cpp) first in PATH.
QProcessEnvironment standInSettingsEnvironment();

// The directory that holds the stand-in settings program.
QString standInDirectory();

// A program started on the test display, with stdout and stderr captured;
// in `workingDirectory` when one is given, else in the test's own.
struct Program {
    explicit Program(const QString &path, const QStringList &arguments = {},
                     const QProcessEnvironment &environment = displayEnvironment(),
                     const QString &workingDirectory = QString());
    ~Program();
    QProcess process;
    // Waits for the end; true when it ended by itself within `timeoutMs`.
    bool waitForExit(int timeoutMs = 10000);
    QByteArray stdoutBytes();
    QByteArray stderrBytes();
    bool exitedCleanly() const; // normal exit with status 0
};

// Runs a command on the test display and returns its stdout; `ok` tells
// whether it ended with status 0.
QByteArray run(const QString &program, const QStringList &arguments, bool *ok = nullptr, int timeoutMs = 10000);

// Polls `condition` every 50 ms until it holds (true) or `timeoutMs` has
// passed (false): what a test waits for on another program.
bool waitUntil(const std::function<bool()> &condition, int timeoutMs = 20000);

// xdotool with the given arguments, on the programs' display (windows are
// found and activated there); true when it succeeded.
bool xdotool(const QStringList &arguments);

// xdotool on display(), for the pointer and keys: the same as xdotool() in
// an X session; in a Wayland session the compositor hands them on to its
// clients, native or on XWayland.
bool input(const QStringList &arguments);

// The first mapped top-level window whose WM_CLASS matches `className`,
// polled until `timeoutMs` passes; 0 when none shows up.
quint64 waitForWindow(const QString &className, int timeoutMs = 10000);

// Whether a window of `className` is mapped now.
bool windowVisible(const QString &className);

// Every mapped top-level window whose WM_CLASS matches `className`.
QList<quint64> windowsOfClass(const QString &className);

// The window's client area on screen (without the frame).
QRect clientGeometry(quint64 window);

// The window's outer frame on screen, title bar and borders included.
QRect frameGeometry(quint64 window);

// Closes the window through the window manager, as its close button does.
bool closeThroughWindowManager(quint64 window);

// The window manager's active window (0 when none).
quint64 activeWindow();

// A picture of the whole screen.
QImage grabScreen();

// The process that owns the window (its _NET_WM_PID), 0 when unknown.
qint64 windowPid(quint64 window);

// Whether process `pid` is running (a zombie counts as ended).
bool processRunning(qint64 pid);

// Ends every process that has a window of `className`, mapped or not, and
// waits until they are gone. True when none is left.
bool endProgramsOfClass(const QString &className, int timeoutMs = 10000);

// A program started the way a host starts one: its stdout and stderr on
// pipes of the host's own, which the host reads until end of file.
class HostRun {
public:
    HostRun(const QString &path, const QStringList &arguments, const QProcessEnvironment &environment);
    ~HostRun();
    bool started() const { return m_pid > 0; }
    qint64 pid() const { return m_pid; }
    // Waits for the process to end; true when it ended within `timeoutMs`
    // with status 0.
    bool waitForExit(int timeoutMs);
    // Reads stdout and stderr until end of file on both; true when it came
    // within `timeoutMs`. What was read is in output() and errors().
    bool readToEnd(int timeoutMs);
    const QByteArray &output() const { return m_output; }
    const QByteArray &errors() const { return m_errors; }

private:
    qint64 m_pid = -1;
    platform::Descriptor m_stdout;
    platform::Descriptor m_stderr;
    bool m_exited = false;
    QByteArray m_output;
    QByteArray m_errors;
};

// Creates an empty file `name` (bytes, as the file system takes them) in
// `folder` and returns its path.
QByteArray makeFile(const QString &folder, const QByteArray &name);

} // namespace e2e
