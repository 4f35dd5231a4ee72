#include "platform/process/SessionBus.h"

#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

// An address on which no bus can ever answer: a socket below a file.
constexpr char NoBus[] = "unix:path=/dev/null/no-session-bus";

bool standsIn()
{
    const char *address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    return address && std::string(address) == NoBus;
}

} // namespace

bool sessionBusGiven()
{
    if (standsIn())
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

void keepFromStartingSessionBus()
{
    if (!sessionBusGiven())
        goWithoutSessionBus();
}

void goWithoutSessionBus()
{
    ::setenv("DBUS_SESSION_BUS_ADDRESS", NoBus, 1);
}

} // namespace platform
