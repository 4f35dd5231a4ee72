#pragma once

#include "platform/process/Descriptor.h"

#include <QByteArray>
#include <QJsonObject>
#include <QObject>
#include <QRect>
#include <QSocketNotifier>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

// Within platform/linux: the IPC of i3 and sway (the same protocol on a
// Unix socket whose path the window manager gives its session as I3SOCK,
// and sway as SWAYSOCK too). The windows room floats and fronts through it
// (its implementation lives there), the desktop room hears focus changes.
namespace platform::i3ipc {

// The message types used here; an event carries its own type with the
// high bit set.
enum class Type : std::uint32_t { RunCommand = 0, Subscribe = 2, GetTree = 4 };
constexpr std::uint32_t EventBit = 0x80000000u;
constexpr std::uint32_t WindowEvent = EventBit | 3u;

struct Message {
    std::uint32_t type = 0;
    QByteArray payload;
};

// "i3-ipc", the payload's length and the type (both in the machine's byte
// order), then the payload.
QByteArray frame(Type type, const QByteArray &payload);

// The first whole message at the front of `buffer`, taken out of it; none
// while it is not all there. A buffer that does not start with the magic
// string is no conversation: `broken` is set and nothing is taken.
std::optional<Message> takeMessage(QByteArray &buffer, bool &broken);

// The socket of the session's window manager: $SWAYSOCK, else $I3SOCK;
// empty where neither is set. (The X root window's I3_SOCKET_PATH, which
// `i3 --get-socketpath` reads, is not asked: a program of the session has
// I3SOCK from i3 itself.)
QString socketPath();

// One of the window manager's containers, as GET_TREE describes it.
struct Container {
    qint64 id = 0;
    // The frame on screen, title bar and borders included.
    QRect frame;
    // The usable area of the workspace it is on (its output less bars).
    QRect workspaceArea;
    bool floating = false;
};

// The container in `tree` that holds X11 window `x11Window` (i3, and
// sway's XWayland views), or, for `x11Window` 0, the native view of process
// `pid` titled `title`; none where the window manager has none yet.
std::optional<Container> findWindow(const QJsonObject &tree, quint64 x11Window, qint64 pid, const QString &title);

// The id of the focused window's container in `tree`, if any.
std::optional<qint64> focusedWindow(const QJsonObject &tree);

// Where the top-left corner of a frame of `frameSize` goes for its
// top-right corner to sit `inset` pixels in from the top-right corner of
// `area`.
QPoint topRightPosition(const QRect &area, const QSize &frameSize, int inset);

// The command for container `id`: with `topLeft`, float it on every
// workspace with its frame's top-left corner there; with `front`, bring it
// above the other floating windows. Neither window manager raises without
// focusing, so it is focused and then, where another window had the focus
// (`refocus`), that one is focused again: the keyboard stays where the user
// had it. Empty where nothing is asked.
QByteArray windowCommand(qint64 id, std::optional<QPoint> topLeft, bool front, std::optional<qint64> refocus);

// What a window event tells: what changed ("new", "focus", "close", ...),
// about which container, the application it belongs to (sway's native
// views: the app_id; X11 windows: the class of WM_CLASS; empty for one that
// gives neither) and whether it floats.
struct WindowChange {
    QString change;
    qint64 id = 0;
    QString application;
    bool floating = false;
};
WindowChange windowChange(const QJsonObject &event);

// For a window event: the application of the window that has just been
// focused, an empty string for one that gives none; none for any other
// event.
std::optional<QString> focusedApplication(const QJsonObject &event);

// The command that floats container `id` (where it is tiled) as it is.
QByteArray floatCommand(qint64 id);

// The command that floats container `id` in the middle of its workspace,
// at a dialog's size there (it had a tile's).
QByteArray floatInMiddleCommand(qint64 id);

// One conversation with the window manager, never waited on: the socket is
// non-blocking, what it answers arrives through the event loop. Replies
// come in the order asked.
class Connection : public QObject {
public:
    // Connects to `path`; isOpen() is false where nothing listens there.
    explicit Connection(const QString &path, QObject *parent = nullptr);

    bool isOpen() const { return m_socket.isOpen(); }
    // Sends one message; false once the connection is closed.
    bool send(Type type, const QByteArray &payload);

    // Each reply and event, in order; `closed` once the window manager
    // goes away or speaks no IPC.
    std::function<void(const Message &)> received;
    std::function<void()> closed;

private:
    void readable();
    void writable();
    void close();

    // Declared first, closed last: the notifiers go before the descriptor
    // they watch.
    Descriptor m_socket;
    std::unique_ptr<QSocketNotifier> m_reads;
    std::unique_ptr<QSocketNotifier> m_writes;
    QByteArray m_in;
    QByteArray m_out;
};

} // namespace platform::i3ipc
