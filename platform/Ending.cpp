/*
 * Ends the process with _exit, which would discard stdout's unflushed buffer.
 */
#include "platform/Ending.h"

#include <cstdio>
#include <unistd.h>

namespace platform {

void terminate()
{
    std::fflush(stdout);
    _exit(0);
}

} // namespace platform
