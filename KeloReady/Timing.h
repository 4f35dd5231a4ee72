#pragma once

#include "KeloReady/Endings.h"

#include <chrono>

// How often things happen in the readiness helper. The program runs with
// the defaults; tests hand in shorter ones.
struct Timing {
    // Pause of the background re-check between passes over the folders.
    std::chrono::milliseconds recheck{1000};
    // Period of the window's refresh tick.
    std::chrono::milliseconds tick{1000};
    // The program ends this long after launch, whatever the state.
    std::chrono::milliseconds limit{TIME_LIMIT};
};
