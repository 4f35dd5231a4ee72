#pragma once

#include "KeloReady/Timing.h"

// Who keeps the time limit of the run.
enum class Limit {
    ArmHere,      // launch() arms it
    AlreadyArmed, // the launcher armed it at process start
};

// The whole run of the readiness helper, from the first instruction to the
// end of the process: the window module's entry is this with the program's
// own timing, tests call it with shorter ones. Never returns in practice:
// every way of ending goes through platform::terminate().
int launch(int argc, char **argv, Timing timing, Limit limit = Limit::ArmHere);
