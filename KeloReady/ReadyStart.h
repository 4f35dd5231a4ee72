#pragma once

#include "KeloReady/Timing.h"

namespace platform {
class Desktop;
}

// The readiness helper's run from its arguments to the end of the process.
// It parses the arguments and probes every folder before it makes any Qt
// object, and ends there (status 0, nothing written) when none is missing,
// without ever needing a display. main() calls it with the program's own
// timing and the system's desktop, tests with shorter timings or a desktop
// of their own (whose probe, for one, may never answer). The limit holds
// from before the first probe. Never returns in practice: every way of ending (Endings.h) goes
// through platform::terminate().
int startReady(int argc, char **argv, Timing timing, platform::Desktop &desktop);
