#pragma once

#include <chrono>
#include <functional>

// How a program's process ends. Needs no Qt.
namespace platform {

// The one way a program ends: exit status 0, at once. No destructor and no
// atexit handler runs, so a background thread that still uses an object can
// never see it destroyed under it.
[[noreturn]] void terminate();

// Ends the process `limit` after this call, whatever the program is doing
// then: a thread of its own waits out the limit and calls `end`, so a main
// thread stuck in a system call (a folder on a hung network mount, say)
// cannot hold the process past it. Arm it first thing in main(). `end` is
// terminate() in the programs; tests hand in their own.
void endAfter(std::chrono::milliseconds limit, std::function<void()> end);

} // namespace platform
