#pragma once

// The desktop's session bus, as far as a process may use it without
// starting one. Needs no Qt.
namespace platform {

// Whether this process was given a session bus, and has not gone on
// without it (goWithoutSessionBus): one that DBUS_SESSION_BUS_ADDRESS
// names, or the user's bus in the runtime folder ($XDG_RUNTIME_DIR/bus).
// Without one, nothing may connect to "the session bus": the D-Bus library
// would start a bus of its own (autolaunch), which outlives the process.
// Ask it before any connection to the session bus.
bool sessionBusGiven();

// From here on this process has no session bus: sessionBusGiven() answers
// false. Qt's own connections and the programs started from here know only
// the environment, so they are told there: DBUS_SESSION_BUS_ADDRESS names
// an address where no bus can be, on which every connection fails at once
// and nothing starts a bus.
void goWithoutSessionBus();

} // namespace platform
