#include "platform/linux/DisplaySession.h"

#include "platform/process/Descriptor.h"

#include <QDir>
#include <QLibraryInfo>
#include <QList>
#include <QtGlobal>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <thread>
#include <xcb/xcb.h>

namespace platform {

namespace {

const QByteArray Xcb = QByteArrayLiteral("xcb");
const QByteArray Wayland = QByteArrayLiteral("wayland");

// Runs `question` on a thread of its own and waits at most `limit` for its
// answer; false when none came in time. The thread is then left to itself:
// it holds nothing of the caller's and ends, if ever, on its own.
bool answersWithin(std::chrono::milliseconds limit, std::function<bool()> question)
{
    struct Answer {
        std::mutex lock;
        std::condition_variable given;
        std::optional<bool> value;
    };
    const auto answer = std::make_shared<Answer>();
    std::thread([answer, question = std::move(question)] {
        const bool value = question();
        const std::lock_guard hold(answer->lock);
        answer->value = value;
        answer->given.notify_one();
    }).detach();
    std::unique_lock hold(answer->lock);
    return answer->given.wait_for(hold, limit, [&] { return answer->value.has_value(); }) && *answer->value;
}

struct XcbDisconnect {
    void operator()(xcb_connection_t *connection) const { xcb_disconnect(connection); }
};

// Sends `request` on the stream socket at `path` and waits for any reply,
// at most until `deadline`. True once a byte arrives.
bool socketAnswers(const QByteArray &path, const QByteArray &request, std::chrono::steady_clock::time_point deadline)
{
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (path.isEmpty() || size_t(path.size()) >= sizeof address.sun_path)
        return false;
    std::copy(path.cbegin(), path.cend(), address.sun_path);
    const Descriptor socket(::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
    if (!socket.isOpen())
        return false;
    const auto waitFor = [&](short events) {
        for (;;) {
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            pollfd wait{socket.get(), events, 0};
            const int ready = ::poll(&wait, 1, int(std::max<std::chrono::milliseconds::rep>(left.count(), 0)));
            if (ready < 0 && errno == EINTR)
                continue;
            return ready > 0 && (wait.revents & events) != 0;
        }
    };
    if (::connect(socket.get(), reinterpret_cast<const sockaddr *>(&address), sizeof address) != 0) {
        int error = 0;
        socklen_t size = sizeof error;
        if ((errno != EINPROGRESS && errno != EAGAIN) || !waitFor(POLLOUT)
            || ::getsockopt(socket.get(), SOL_SOCKET, SO_ERROR, &error, &size) != 0 || error != 0)
            return false;
    }
    if (::send(socket.get(), request.constData(), size_t(request.size()), MSG_NOSIGNAL) != request.size())
        return false;
    char byte = 0;
    return waitFor(POLLIN) && ::recv(socket.get(), &byte, 1, 0) == 1;
}

} // namespace

bool xServerAnswers(std::chrono::milliseconds limit)
{
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        return false;
    // xcb_connect waits for the server's greeting as long as it takes: a
    // server that took the connection and never answers would hold the
    // program there for good.
    return answersWithin(limit, [] {
        int screen = 0;
        const std::unique_ptr<xcb_connection_t, XcbDisconnect> connection(xcb_connect(nullptr, &screen));
        if (xcb_connection_has_error(connection.get()) != 0)
            return false;
        // A screen the display lacks (":0.1" on a server with one screen):
        // Qt would abort on it.
        return screen >= 0 && screen < xcb_setup_roots_length(xcb_get_setup(connection.get()));
    });
}

bool waylandReachable(std::chrono::milliseconds limit)
{
    const QByteArray name = qgetenv("WAYLAND_DISPLAY");
    if (name.isEmpty())
        return false;
    const QDir plugins(QLibraryInfo::path(QLibraryInfo::PluginsPath) + QStringLiteral("/platforms"));
    if (plugins.entryList({QStringLiteral("libqwayland*")}).isEmpty())
        return false;
    const QByteArray socket = name.startsWith('/') ? name : qgetenv("XDG_RUNTIME_DIR") + '/' + name;
    // wl_display.sync (object 1, request 0, 12 bytes long) for a new
    // callback object 2: a compositor answers it at once.
    const quint32 sync[] = {1, (12u << 16) | 0u, 2};
    return socketAnswers(socket, QByteArray(reinterpret_cast<const char *>(sync), sizeof sync),
                         std::chrono::steady_clock::now() + limit);
}

namespace {

// The plugin's name without its options ("wayland:foo=1" -> "wayland").
QByteArray pluginName(const QByteArray &entry)
{
    const qsizetype colon = entry.indexOf(':');
    return (colon < 0 ? entry : entry.left(colon)).trimmed();
}

bool reachable(const DisplaySession &session, const QByteArray &plugin)
{
    if (plugin.startsWith(Xcb))
        return session.xServerAnswers;
    if (plugin.startsWith(Wayland))
        return session.waylandReachable;
    return false;
}

} // namespace

DisplaySession currentDisplaySession()
{
    return {qgetenv("QT_QPA_PLATFORM"), qgetenv("XDG_SESSION_TYPE"), xServerAnswers(DisplayAnswerLimit),
            waylandReachable(DisplayAnswerLimit)};
}

QByteArray choosePlatform(const DisplaySession &session, WindowSystemNeed need)
{
    const QList<QByteArray> requested = session.requestedPlatform.split(';');
    const QByteArray first = pluginName(requested.first());
    // Off-screen rendering is asked for by name and always there.
    if (first == "offscreen" || first == "minimal")
        return session.requestedPlatform;

    const bool waylandSession = session.sessionType == Wayland;
    // A dialog of another program is attached to a window of ours only
    // through a handle the compositor exports for it, which a window on
    // XWayland has none of: there the chooser would come up apart, without
    // the keyboard.
    if (need == WindowSystemNeed::AttachedDialogs && waylandSession && session.waylandReachable)
        return Wayland;
    if (need != WindowSystemNeed::Any) {
        // Even a plugin requested by name gives way to X11 here: the
        // request is usually a desktop-wide default for Qt programs, and
        // native Wayland cannot place the window or report activations.
        if (session.xServerAnswers)
            return Xcb;
        return session.waylandReachable ? Wayland : QByteArray();
    }

    for (const QByteArray &entry : requested) {
        if (reachable(session, pluginName(entry)))
            return entry.trimmed();
    }
    if (waylandSession && session.waylandReachable)
        return Wayland;
    if (session.xServerAnswers)
        return Xcb;
    return session.waylandReachable ? Wayland : QByteArray();
}

bool selectDisplay(WindowSystemNeed need)
{
    const QByteArray platform = choosePlatform(currentDisplaySession(), need);
    if (platform.isEmpty())
        return false;
    qputenv("QT_QPA_PLATFORM", platform);
    return true;
}

} // namespace platform
