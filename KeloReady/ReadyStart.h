#pragma once

#include "KeloReady/Timing.h"

// Who arms the watchdog that holds the time limit.
enum class Watchdog {
    ArmHere,         // startReady() arms it
    ArmedByLauncher, // the launcher armed it at process start
};

// The third stage, inside the window module: the readiness helper's run
// from the parsed arguments to the end of the process. The module's entry
// calls it with the program's own timing, tests call it with shorter ones.
// Never returns in practice: every way of ending (Endings.h) goes through
// platform::terminate().
int startReady(int argc, char **argv, Timing timing, Watchdog watchdog = Watchdog::ArmHere);
