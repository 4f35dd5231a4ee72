#include "platform/process/SessionBus.h"

#include <atomic>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

std::atomic<bool> wentWithoutSessionBus{false};

} // namespace

bool sessionBusGiven()
{
    if (wentWithoutSessionBus.load())
        return false;
    const char *address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    if (address && *address)
        return true;
    // Where the address is not set, the D-Bus library takes the user's bus
    // at this socket, where it is one of this user's own.
    const char *runtime = std::getenv("XDG_RUNTIME_DIR");
    if (!runtime || *runtime != '/')
        return false;
    struct stat st{};
    const std::string socket = std::string(runtime) + "/bus";
    return ::stat(socket.c_str(), &st) == 0 && S_ISSOCK(st.st_mode) && st.st_uid == ::geteuid();
}

void goWithoutSessionBus()
{
    wentWithoutSessionBus.store(true);
    // A socket below a file: no bus can ever listen there.
    ::setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/dev/null/no-session-bus", 1);
}

} // namespace platform
