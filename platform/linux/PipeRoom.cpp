#include "platform/process/PipeRoom.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

std::size_t pagesFor(std::size_t bytes, std::size_t page)
{
    return (bytes + page - 1) / page;
}

} // namespace

bool makePipeRoomFor(int fd, std::size_t size)
{
    struct stat st{};
    if (::fstat(fd, &st) != 0 || !S_ISFIFO(st.st_mode))
        return false;
    const long pageSize = ::sysconf(_SC_PAGESIZE);
    const int capacity = ::fcntl(fd, F_GETPIPE_SZ);
    int queued = 0;
    if (pageSize <= 0 || capacity < 0 || ::ioctl(fd, FIONREAD, &queued) != 0 || queued < 0)
        return false;
    // A pipe holds its bytes in pages: what waits there takes at most one
    // page more than its size, and a write fills pages of its own.
    const auto page = static_cast<std::size_t>(pageSize);
    const std::size_t needed = (pagesFor(size, page) + pagesFor(std::size_t(queued), page) + 1) * page;
    if (std::size_t(capacity) >= needed)
        return true;
    // The system refuses a size above /proc/sys/fs/pipe-max-size, unless
    // this process may go beyond it, and above what the user's pipes may
    // take together.
    if (needed > std::size_t(0x7fffffff))
        return false;
    const int grown = ::fcntl(fd, F_SETPIPE_SZ, static_cast<int>(needed));
    return grown >= 0 && std::size_t(grown) >= needed;
}

} // namespace platform
