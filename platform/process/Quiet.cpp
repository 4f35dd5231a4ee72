#include "platform/process/Quiet.h"

#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace platform {

namespace {

void toDevNull(int fd)
{
    const int devNull = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (devNull >= 0) {
        ::dup2(devNull, fd);
        ::close(devNull);
    }
}

} // namespace

void quietProcess()
{
    std::signal(SIGPIPE, SIG_IGN);
#ifndef KELO_KEEP_STDERR
    // Sanitizer builds keep stderr so that their reports stay visible.
    toDevNull(STDERR_FILENO);
#endif
}

void releaseStandardOutput()
{
    toDevNull(STDOUT_FILENO);
}

} // namespace platform
