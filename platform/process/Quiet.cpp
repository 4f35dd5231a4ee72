#include "platform/process/Quiet.h"

#include "platform/process/Descriptor.h"
#include "platform/process/Ending.h"

#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace platform {

namespace {

void toDevNull(int fd)
{
    const Descriptor devNull(::open("/dev/null", O_WRONLY | O_CLOEXEC));
    if (devNull.isOpen())
        ::dup2(devNull.get(), fd);
}

} // namespace

void openStandardDescriptors()
{
    // The lowest free descriptor is taken first: each /dev/null opened
    // here fills the lowest closed one of 0, 1 and 2, until one lands above
    // them and is not needed.
    for (;;) {
        Descriptor devNull(::open("/dev/null", O_RDWR));
        if (!devNull.isOpen() || devNull.get() > STDERR_FILENO)
            return;
        devNull.release(); // one of the standard three now
    }
}

void quietProcess()
{
    // First of all: any file or connection opened from here on (the one to
    // /dev/null below, the display's) must not become stdout.
    openStandardDescriptors();
    std::signal(SIGPIPE, SIG_IGN);
    // A write beyond the file-size limit (ulimit -f) then fails with EFBIG
    // instead of killing the process.
    std::signal(SIGXFSZ, SIG_IGN);
    endQuietlyOnSignals();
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
