#pragma once

#include <chrono>

// Every way the readiness helper ends. Each ends the process through
// platform::terminate(): nothing written, exit status 0.
//
// In the launcher (ReadyLauncher.cpp), before any of Qt is loaded:
//  1. no argument names a folder;
//  2. every folder can be listed;
//  3. the window module cannot be loaded, or its entry returns.
// In the window module (ReadyStart.cpp), before the event loop:
//  4. the same two as 1 and 2, where only the full parser could split an
//     argument;
//  5. no display to show the window on.
// In the running program (App::applicationDidFinishLaunching):
//  6. every folder can be listed at a refresh tick (the window's onAllDone);
//  7. the user closes the window before ever opening the settings;
//  8. TIME_LIMIT after start, below.
// At any time:
//  9. any signal that would end a process (SIGTERM, SIGINT, SIGHUP,
//     SIGQUIT, SIGUSR1, the real-time signals, ...), but those of a crash
//     (platform::endQuietlyOnSignals, armed by the launcher's quietProcess);
// 10. the display goes away under the running program: Qt's own ending
//     gives status 0 (platform::endEveryExitWithZero, and the launcher's
//     own _exit, ZeroStatus.cpp).
// A display that lacks the screen asked for, or does not answer within a
// few seconds, counts as none (5).

// The time limit of a run, counted from the process's start. Two clocks
// hold it: the watchdog thread armed first thing in the launcher
// (platform::endAfter), which ends a process whose main thread is stuck,
// and the event loop's quit timer in App. Tests shorten it through Timing.
inline constexpr std::chrono::milliseconds TIME_LIMIT = std::chrono::seconds(600);
