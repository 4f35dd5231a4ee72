#pragma once

#include <QByteArray>
#include <QProcess>
#include <QRect>
#include <QString>
#include <QStringList>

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

// Helpers for tests that drive the built programs on the private X server
// of the test session, as a user would.
namespace e2e {

// The session's display name (":N"), or an empty string when the session
// fixture did not start.
QString display();

// The environment a program on the test display runs with: the test's own,
// with DISPLAY pointing at the session and Qt's off-screen platform removed.
QProcessEnvironment displayEnvironment();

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

// xdotool with the given arguments; true when it succeeded.
bool xdotool(const QStringList &arguments);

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

} // namespace e2e
