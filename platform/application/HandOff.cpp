#include "platform/application/HandOff.h"

#include "platform/application/Application.h"

#include <cerrno>
#include <poll.h>
#include <unistd.h>

namespace platform {

bool writeAll(int fd, const QByteArray &bytes)
{
    const char *next = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t written = ::write(fd, next, static_cast<size_t>(left));
        if (written > 0) {
            next += written;
            left -= written;
            continue;
        }
        if (written < 0 && errno == EINTR)
            continue;
        if (written < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            pollfd wait{fd, POLLOUT, 0};
            if (::poll(&wait, 1, -1) < 0 && errno != EINTR)
                return false;
            continue;
        }
        return false;
    }
    return true;
}

void handOffAndExit(const QByteArray &bytes)
{
    // One write or none: a signal that ends the process first leaves stdout
    // empty, and none cuts the write short.
    if (claimEnding())
        writeAll(STDOUT_FILENO, bytes);
    terminate();
}

} // namespace platform
