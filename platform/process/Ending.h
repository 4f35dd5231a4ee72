#pragma once

#include <chrono>
#include <functional>

// How a program's process ends. Needs no Qt.
namespace platform {

// The one way a program ends: exit status 0, at once. No destructor and no
// atexit handler runs, so a background thread that still uses an object can
// never see it destroyed under it; only the last steps (atEnding) run.
[[noreturn]] void terminate();

// Runs `step` before the process ends, once, whichever way it ends of
// terminate(), a signal (endQuietlyOnSignals) or the time limit (endAfter),
// on whichever thread ends it; a signal's on a thread of its own, while the
// others go on. For what must not outlive the process outside it (a script
// loaded into another program); keep it short.
void atEnding(std::function<void()> step);

// Ends the process `limit` after this call, whatever the program is doing
// then: a thread of its own waits out the limit and calls `end`, so a main
// thread stuck in a system call (a folder on a hung network mount, say)
// cannot hold the process past it. Arm it first thing in main(). `end` is
// terminate() in the programs; tests hand in their own.
void endAfter(std::chrono::milliseconds limit, std::function<void()> end);

// From now on exit(), whoever calls it and with whatever status, ends the
// process at once with status 0: an atexit handler runs the last steps
// (atEnding) and ends the process there. Handlers run last registered
// first, so no destructor of a static object made before this call and no
// handler registered before it runs. Arm it in main(), after the program's
// static objects, just before the event loop: a library that ends a running
// program with exit() (Qt's X11 plugin, exit(1) when the display goes away)
// then ends it as the host expects.
void endEveryExitWithZero();

// From now on every signal that would end the process by default (SIGTERM,
// SIGINT and SIGHUP from the host or the session ending, SIGQUIT, SIGUSR1,
// SIGALRM, the real-time signals, ...) ends it as a close does: at once,
// status 0, nothing written. The signals of a fault in the program (SIGSEGV,
// SIGABRT, ...) keep their default action.
void endQuietlyOnSignals();

// Claims the end of the process for one last write, which terminate()
// follows: from here on no signal ends the process, so the write happens
// whole or, when this answers false, not at all (a signal is ending the
// process already, on another thread: write nothing and terminate()).
[[nodiscard]] bool claimEnding();

} // namespace platform
