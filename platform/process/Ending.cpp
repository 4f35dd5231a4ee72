#include "platform/process/Ending.h"

#include <cstdio>
#include <thread>
#include <unistd.h>

namespace platform {

void terminate()
{
    std::fflush(stdout);
    _exit(0);
}

void endAfter(std::chrono::milliseconds limit, std::function<void()> end)
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    std::thread([deadline, end = std::move(end)] {
        // sleep_until may wake early on a signal; wait out the rest.
        while (std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_until(deadline);
        end();
    }).detach();
}

} // namespace platform
