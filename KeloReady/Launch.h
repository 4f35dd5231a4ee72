#pragma once

#include "KeloReady/Timing.h"

// The whole run of the readiness helper, from the first instruction to the
// end of the process: main() is this with the program's own timing, tests
// call it with shorter ones. Never returns in practice: every way of
// ending goes through platform::terminate().
int launch(int argc, char **argv, Timing timing);
