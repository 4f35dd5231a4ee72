#pragma once

#include <chrono>

// Every way the readiness helper ends. Each ends the process through
// platform::terminate(): nothing written, exit status 0.
//
// In startReady (ReadyStart.cpp), before any Qt object is made:
//  1. no argument names a folder;
//  2. every folder can be listed;
// and before the event loop:
//  3. no display to show the window on.
// In the running program (App::applicationDidFinishLaunching):
//  4. every folder can be listed at a refresh tick (the window's onAllDone);
//  5. the user closes the window before ever opening the settings;
//  6. TIME_LIMIT after start, below.
// At any time:
//  7. any signal that would end a process (SIGTERM, SIGINT, SIGHUP,
//     SIGQUIT, SIGUSR1, the real-time signals, ...), but those of a crash
//     (platform::endQuietlyOnSignals, armed by prepareProcess's
//     quietProcess);
//  8. the display goes away under the running program: status 0 whoever
//     notices it (platform::endQuietlyOnDisplayLoss for Xlib's handler and
//     Qt's Wayland plugin, platform::endEveryExitWithZero for Qt's X11
//     plugin's exit(1); both armed in startReady).
// A display that lacks the screen asked for, or does not answer within a
// few seconds, counts as none (3).

// The time limit of a run, counted from the process's start. Two clocks
// hold it: the watchdog thread armed before the first folder probe
// (platform::endAfter), which ends a process whose main thread is stuck,
// and the event loop's quit timer in App. Tests shorten it through Timing.
inline constexpr std::chrono::milliseconds TIME_LIMIT = std::chrono::seconds(600);
