#pragma once

#include <functional>

namespace platform {

// Queues `task` to run on the main thread on a later turn of the event loop,
// after the caller has returned.
void postToMainLoop(std::function<void()> task);

} // namespace platform
