/*
 * Speaks the i3 and sway IPC: frames and parses messages, searches the JSON layout tree, builds
 * command strings and runs a non-blocking socket. Outgoing messages are appended to m_out and
 * written as far as the socket takes them, the write notifier draining the rest. Incoming bytes
 * gather in m_in, from which whole messages are cut and handed to the received callback. A read or
 * write that fails for good, or bytes that cannot be this protocol, ends in close(). The free
 * functions keep no state; a container id found in a tree or event is what the command builders
 * take.
 */
#include "platform/linux/I3Ipc.h"

#include <QFile>
#include <QJsonArray>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/un.h>

namespace platform::i3ipc {

namespace {

constexpr char Magic[] = "i3-ipc";
// The array's terminating zero is not part of the protocol, so the magic counts 6 bytes and the
// whole header 6 + 2 * 4 = 14.
constexpr qsizetype MagicLength = sizeof Magic - 1;
constexpr qsizetype HeaderLength = MagicLength + 2 * sizeof(std::uint32_t);
// Far above any tree of a real session; a length beyond it is a broken
// stream, not a message to wait for.
constexpr std::uint32_t LargestPayload = 64u << 20;

QRect rectOf(const QJsonValue &value)
{
    const QJsonObject rect = value.toObject();
    return QRect(rect.value(u"x").toInt(), rect.value(u"y").toInt(), rect.value(u"width").toInt(),
                 rect.value(u"height").toInt());
}

// An X11 id decides alone when given. Otherwise a node with a numeric window is ruled out, and pid
// and title must both match, since one process can own several views.
bool holdsWindow(const QJsonObject &node, quint64 x11Window, qint64 pid, const QString &title)
{
    const QJsonValue window = node.value(u"window");
    if (x11Window != 0)
        return window.isDouble() && quint64(window.toDouble()) == x11Window;
    return !window.isDouble() && node.value(u"pid").toInteger() == pid && node.value(u"name").toString() == title;
}

// The frame of a window's container: i3 puts a floating window's container
// in a floating container the size of the frame; sway's rect leaves the
// title bar (deco_rect, above it) out.
QRect frameOf(const QJsonObject &node, const QJsonObject &parent)
{
    if (parent.value(u"type").toString() == u"floating_con")
        return rectOf(parent.value(u"rect"));
    QRect frame = rectOf(node.value(u"rect"));
    const int titleBar = rectOf(node.value(u"deco_rect")).height();
    // setTop() keeps the bottom edge, so the height grows too: a rect at y 130, 600 high, under a
    // 24 pixel title bar becomes y 106, 624 high.
    if (node.value(u"type").toString() == u"floating_con" && titleBar > 0)
        frame.setTop(frame.top() - titleBar);
    return frame;
}

struct Search {
    quint64 x11Window;
    qint64 pid;
    QString title;
};

// Depth-first, with the parent handed down because a JSON node has no link back to it, and i3
// marks floating on the parent.
std::optional<Container> find(const QJsonObject &node, const QJsonObject &parent, const QRect &workspace,
                              const Search &search)
{
    // Below a workspace node, its rect replaces the area inherited from above, so a match reports
    // the nearest enclosing workspace.
    const QRect area = node.value(u"type").toString() == u"workspace" ? rectOf(node.value(u"rect")) : workspace;
    if (holdsWindow(node, search.x11Window, search.pid, search.title)) {
        const QString type = node.value(u"type").toString();
        const bool floating = type == u"floating_con" || parent.value(u"type").toString() == u"floating_con";
        return Container{qint64(node.value(u"id").toDouble()), frameOf(node, parent), area, floating};
    }
    for (const char16_t *list : {u"nodes", u"floating_nodes"}) {
        const QJsonArray children = node.value(list).toArray();
        for (const QJsonValue &child : children) {
            if (auto found = find(child.toObject(), node, area, search))
                return found;
        }
    }
    return std::nullopt;
}

std::optional<qint64> findFocused(const QJsonObject &node)
{
    // A workspace can itself hold the focus, for instance when it is empty; it is no window, so
    // the search goes on past it.
    if (node.value(u"focused").toBool() && node.value(u"type").toString() != u"workspace")
        return qint64(node.value(u"id").toDouble());
    for (const char16_t *list : {u"nodes", u"floating_nodes"}) {
        const QJsonArray children = node.value(list).toArray();
        for (const QJsonValue &child : children) {
            if (auto found = findFocused(child.toObject()))
                return found;
        }
    }
    return std::nullopt;
}

} // namespace

QByteArray frame(Type type, const QByteArray &payload)
{
    QByteArray message(Magic, MagicLength);
    const auto length = static_cast<std::uint32_t>(payload.size());
    const auto code = static_cast<std::uint32_t>(type);
    message.append(reinterpret_cast<const char *>(&length), sizeof length);
    message.append(reinterpret_cast<const char *>(&code), sizeof code);
    return message + payload;
}

std::optional<Message> takeMessage(QByteArray &buffer, bool &broken)
{
    broken = false;
    if (buffer.size() < HeaderLength) {
        // Too short for a header, but a wrong start already shows: "i3-" could still become the
        // magic and is waited for, "abc" never can. An empty buffer counts as a good start.
        broken = !QByteArray(Magic, MagicLength).startsWith(buffer.left(MagicLength));
        return std::nullopt;
    }
    if (!buffer.startsWith(Magic)) {
        broken = true;
        return std::nullopt;
    }
    std::uint32_t length = 0;
    Message message;
    std::memcpy(&length, buffer.constData() + MagicLength, sizeof length);
    std::memcpy(&message.type, buffer.constData() + MagicLength + sizeof length, sizeof message.type);
    if (length > LargestPayload) {
        broken = true;
        return std::nullopt;
    }
    // The header stays in the buffer until its payload is complete, so the next call reads the
    // length afresh.
    if (buffer.size() - HeaderLength < qsizetype(length))
        return std::nullopt;
    message.payload = buffer.mid(HeaderLength, length);
    buffer.remove(0, HeaderLength + length);
    return message;
}

QString socketPath()
{
    for (const char *variable : {"SWAYSOCK", "I3SOCK"}) {
        const QString path = qEnvironmentVariable(variable);
        if (!path.isEmpty())
            return path;
    }
    return {};
}

std::optional<Container> findWindow(const QJsonObject &tree, quint64 x11Window, qint64 pid, const QString &title)
{
    return find(tree, QJsonObject(), rectOf(tree.value(u"rect")), Search{x11Window, pid, title});
}

std::optional<qint64> focusedWindow(const QJsonObject &tree)
{
    return findFocused(tree);
}

// With an area at x 0, y 30, width 1920, a frame 400 wide and inset 16, the corner lands at x 1920
// - 16 - 400 = 1504, y 46.
QPoint topRightPosition(const QRect &area, const QSize &frameSize, int inset)
{
    // QRect::right() is one short of x + width.
    return QPoint(area.x() + area.width() - inset - frameSize.width(), area.y() + inset);
}

QByteArray windowCommand(qint64 id, std::optional<QPoint> topLeft, bool front, std::optional<qint64> refocus)
{
    const QByteArray self = "[con_id=" + QByteArray::number(id) + "] ";
    QByteArrayList commands;
    // Commas keep the con_id criteria for the whole chain, while the "; " that joins commands ends
    // them, which is why each command starts with its own. Floating comes first because an
    // absolute position applies to floating containers.
    if (topLeft)
        commands << self + "floating enable, sticky enable, move absolute position " + QByteArray::number(topLeft->x())
                + " px " + QByteArray::number(topLeft->y()) + " px";
    if (front) {
        commands << self + "focus";
        // Refocusing the same container would only repeat the command before it.
        if (refocus && *refocus != id)
            commands << "[con_id=" + QByteArray::number(*refocus) + "] focus";
    }
    return commands.join("; ");
}

WindowChange windowChange(const QJsonObject &event)
{
    const QJsonObject container = event.value(u"container").toObject();
    QString application = container.value(u"app_id").toString();
    if (application.isEmpty())
        application = container.value(u"window_properties").toObject().value(u"class").toString();
    // sway: a floating view's type; i3: "auto_on" or "user_on".
    const bool floating = container.value(u"type").toString() == u"floating_con"
        || container.value(u"floating").toString().endsWith(u"_on");
    return {event.value(u"change").toString(), qint64(container.value(u"id").toDouble()), application, floating};
}

std::optional<QString> focusedApplication(const QJsonObject &event)
{
    const WindowChange change = windowChange(event);
    if (change.change != u"focus")
        return std::nullopt;
    return change.application;
}

QByteArray floatCommand(qint64 id)
{
    return "[con_id=" + QByteArray::number(id) + "] floating enable";
}

QByteArray floatInMiddleCommand(qint64 id)
{
    // Order matters: the container must float before it takes a size of its own, and centring
    // depends on the final size.
    return floatCommand(id) + ", resize set width 60 ppt height 80 ppt, move position center";
}

// Failure leaves m_socket closed and does not run the closed callback, which cannot be set yet;
// the caller learns of it from isOpen() or from send() returning false.
Connection::Connection(const QString &path, QObject *parent) : QObject(parent)
{
    const QByteArray name = QFile::encodeName(path);
    sockaddr_un address{};
    // A path as long as sun_path is refused too, as it would leave no room for the terminating
    // zero that the zeroed struct supplies.
    if (name.isEmpty() || name.size() >= qsizetype(sizeof address.sun_path))
        return;
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, name.constData(), name.size());
    Descriptor socket(::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
    // A local connection is made or refused at once; one that would have
    // to wait (the window manager's backlog full) is given up.
    if (!socket.isOpen() || ::connect(socket.get(), reinterpret_cast<const sockaddr *>(&address), sizeof address) != 0)
        return;
    m_socket = std::move(socket);
    m_reads = std::make_unique<QSocketNotifier>(m_socket.get(), QSocketNotifier::Read);
    QObject::connect(m_reads.get(), &QSocketNotifier::activated, this, [this] { readable(); });
    m_writes = std::make_unique<QSocketNotifier>(m_socket.get(), QSocketNotifier::Write);
    // A socket is writable nearly all the time, so an enabled notifier with nothing to send would
    // wake the event loop without end.
    m_writes->setEnabled(false);
    QObject::connect(m_writes.get(), &QSocketNotifier::activated, this, [this] { writable(); });
}

bool Connection::send(Type type, const QByteArray &payload)
{
    if (!isOpen())
        return false;
    // Appending behind any unsent rest keeps messages whole and in order, even when an earlier one
    // was only partly written.
    m_out += frame(type, payload);
    writable();
    return isOpen();
}

void Connection::writable()
{
    while (!m_out.isEmpty()) {
        // MSG_NOSIGNAL turns a write to a vanished peer into an error here; otherwise SIGPIPE
        // could end the process.
        const ssize_t written = ::send(m_socket.get(), m_out.constData(), size_t(m_out.size()), MSG_NOSIGNAL);
        if (written < 0 && errno == EINTR)
            continue;
        if (written < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            break;
        if (written <= 0) {
            close();
            return;
        }
        // A short write drops just the bytes taken; the loop then offers the remainder until the
        // socket is full.
        m_out.remove(0, written);
    }
    if (m_writes)
        m_writes->setEnabled(!m_out.isEmpty());
}

void Connection::readable()
{
    char chunk[16384];
    for (;;) {
        const ssize_t got = ::recv(m_socket.get(), chunk, sizeof chunk, 0);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            break;
        // Zero means the peer closed its end; negative values reaching here are errors that
        // retrying would not cure.
        if (got <= 0) {
            close();
            return;
        }
        m_in.append(chunk, got);
    }
    bool broken = false;
    // One read may bring several messages or part of one: whole ones are delivered in turn, and a
    // partial tail stays in m_in for the next read.
    while (auto message = takeMessage(m_in, broken)) {
        if (received)
            received(*message);
        // The handler may have closed it.
        if (!isOpen())
            return;
    }
    // Checked after the loop, so messages ahead of the bad bytes have already been delivered.
    if (broken)
        close();
}

// The callback runs last, once the socket and both buffers are cleared, so a handler that asks
// isOpen() gets false.
void Connection::close()
{
    m_reads.reset();
    m_writes.reset();
    m_socket = Descriptor();
    m_in.clear();
    m_out.clear();
    if (closed)
        closed();
}

} // namespace platform::i3ipc
