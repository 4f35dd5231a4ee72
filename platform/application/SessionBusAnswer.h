#pragma once

#include <chrono>

namespace platform {

// Whether the session bus this process was given (sessionBusGiven(),
// process/SessionBus.h) answers within `limit`: takes a connection,
// authenticates it and answers its Hello, the bus's first reply to every
// client. Asked on a thread of its own, so that a bus that took the
// connection and never answers (a dbus-daemon that was stopped, a socket
// whose listener never reads) holds that thread alone, and only until the
// limit.
bool sessionBusAnswers(std::chrono::milliseconds limit);

} // namespace platform
