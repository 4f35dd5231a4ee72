#pragma once

#include <QByteArrayList>
#include <QStringList>

// Display servers of a test's own, which the test may kill under a running
// program without disturbing any other test: an X server (Xvfb) and a
// Wayland compositor (mutter, headless, in a D-Bus session of its own).
#include <QByteArray>
#include <QProcess>
#include <QTemporaryDir>

#include <sys/types.h>

class PrivateXServer {
public:
    PrivateXServer() = default;
    ~PrivateXServer();
    PrivateXServer(const PrivateXServer &) = delete;
    PrivateXServer &operator=(const PrivateXServer &) = delete;

    // Starts the server on a free display; true once it takes connections.
    bool start();
    // Its display name, ":N".
    QByteArray display() const { return m_display; }
    // Starts a window manager on it (openbox); true once it manages.
    bool startWindowManager();
    // Kills it at once (SIGKILL), as a crash would, then takes away the
    // socket and lock file it had no time to remove.
    void kill();

private:
    QProcess m_server;
    QProcess m_windowManager;
    QByteArray m_display;
    int m_number = -1;
};

class PrivateCompositor {
public:
    PrivateCompositor() = default;
    ~PrivateCompositor();
    PrivateCompositor(const PrivateCompositor &) = delete;
    PrivateCompositor &operator=(const PrivateCompositor &) = delete;

    // Starts the compositor; true once it answers on its socket.
    bool start();
    // What a client sets: XDG_RUNTIME_DIR (a folder of mode 700 of its own)
    // and WAYLAND_DISPLAY.
    QByteArray runtimeDir() const;
    QByteArray waylandDisplay() const { return "kelo-wayland"; }
    // Kills the compositor itself at once (SIGKILL).
    void kill();

private:
    QTemporaryDir m_runtime;
    QProcess m_session; // dbus-run-session, whose child is the compositor
    pid_t m_compositor = 0;
};

// Runs xdotool on `display`; its output, or nothing when it failed or did
// not end within 20 s.
QByteArray xdotoolOn(const QByteArray &display, const QStringList &arguments);

// Asks the window manager on `display` to close `window` (its id, as
// visibleWindowsOf gives it), as its title bar's close button does; true
// when the request went out.
bool closeThroughWindowManager(const QByteArray &display, const QByteArray &window);

// The visible windows of `pid` on `display`, once it has at least `count`
// (what it has after `limitMs` otherwise).
QByteArrayList visibleWindowsOf(const QByteArray &display, qint64 pid, int count = 1, int limitMs = 20000);

// Whether the process `pid` runs an event loop that waits for events: its
// main thread sits in poll(), and has sat there on several looks in a row.
bool waitingForEvents(pid_t pid);
