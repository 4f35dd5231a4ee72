#include "platform/Quiet.h"

#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace platform {

void quietProcess()
{
    std::signal(SIGPIPE, SIG_IGN);
#ifndef KELO_KEEP_STDERR
    // Sanitizer builds keep stderr so that their reports stay visible.
    const int devNull = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (devNull >= 0) {
        ::dup2(devNull, STDERR_FILENO);
        ::close(devNull);
    }
#endif
}

} // namespace platform
