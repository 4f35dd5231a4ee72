/*
 * Repeats write() on what remains of the buffer, sleeping in poll() while the descriptor is full.
 */
#include "platform/process/WriteAll.h"

#include <cerrno>
#include <poll.h>
#include <unistd.h>

namespace platform {

bool writeAll(int fd, const char *bytes, std::size_t size)
{
    while (size > 0) {
        const ssize_t written = ::write(fd, bytes, size);
        if (written > 0) {
            bytes += written;
            size -= static_cast<std::size_t>(written);
            continue;
        }
        if (written < 0 && errno == EINTR)
            continue;
        if (written < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            pollfd wait{fd, POLLOUT, 0};
            // No timeout: a reader that goes away also wakes poll, and the next write then fails.
            if (::poll(&wait, 1, -1) < 0 && errno != EINTR)
                return false;
            continue;
        }
        // A write that returns 0 ends here too, rather than looping forever.
        return false;
    }
    return true;
}

} // namespace platform
