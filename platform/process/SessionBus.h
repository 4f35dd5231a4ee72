#pragma once

// The desktop's session bus, as far as a process may use it without
// starting one. Needs no Qt.
namespace platform {

// Whether this process was given a session bus: one that
// DBUS_SESSION_BUS_ADDRESS names, or the user's bus in the runtime folder
// ($XDG_RUNTIME_DIR/bus). Without one, nothing may connect to "the session
// bus": the D-Bus library would start a bus of its own (autolaunch), which
// outlives the process. Ask it before any connection to the session bus.
bool sessionBusGiven();

// Where no session bus was given, names one in DBUS_SESSION_BUS_ADDRESS
// that cannot exist (goWithoutSessionBus), so that nothing in this process
// (Qt's accessibility bridge among others), nor anything it starts, starts
// a bus. quietProcess() (Quiet.h) does it; sessionBusGiven() still answers
// false afterwards.
void keepFromStartingSessionBus();

// From here on this process, and whatever it starts, has no session bus:
// DBUS_SESSION_BUS_ADDRESS names one that cannot exist, on which every
// connection fails at once, and sessionBusGiven() answers false.
void goWithoutSessionBus();

} // namespace platform
