#pragma once

#include "KeloReady/Endings.h"

#include <algorithm>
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
    // The re-check rests after a pass at least this many times as long as
    // the pass took, so that it works at most 1/(n+1) of the time however
    // many folders it probes (100,000 missing ones take a few tenths of a
    // second a pass): 4 % of a core, with what the window's tick and the
    // thread's own waking add kept under 5 %.
    int restPerWork = 24;
};

// How long the re-check rests after a pass that took `work`: `recheck`,
// or longer after a long pass.
inline std::chrono::milliseconds recheckRest(const Timing &timing, std::chrono::nanoseconds work)
{
    return std::max(timing.recheck, std::chrono::ceil<std::chrono::milliseconds>(work * timing.restPerWork));
}
