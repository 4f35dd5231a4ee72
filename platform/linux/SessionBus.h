#pragma once

namespace platform {

// Whether a session bus is there to connect to. Without an address libdbus
// would autolaunch one (dbus-launch), a daemon that outlives this process.
bool sessionBusThere();

} // namespace platform
