#pragma once

#include <chrono>
#include <functional>

namespace platform {

// Ends the process `limit` after this call, whatever the program is doing
// then: a thread of its own waits out the limit and calls `end`, so a main
// thread stuck in a system call (a folder on a hung network mount, say)
// cannot hold the process past it. Arm it first thing in main(). `end` is
// terminate() in the programs; tests hand in their own.
void endAfter(std::chrono::milliseconds limit, std::function<void()> end);

} // namespace platform
