// The readiness helper's whole run over a file system that stops answering:
// from the probe call named in KELO_TEST_HANG on ("1" is the launch probe,
// "2" the first re-check), the folder probe never returns. The limit is
// KELO_TEST_LIMIT_MS instead of ten minutes.
#include "KeloReady/ReadyStart.h"
#include "tests/support/FakeDesktop.h"

#include <QtGlobal>

#include <atomic>
#include <chrono>
#include <thread>

int main(int argc, char **argv)
{
    static std::atomic<int> calls = 0;
    static const int hangAt = qEnvironmentVariableIntValue("KELO_TEST_HANG");
    static FakeDesktop desktop;
    desktop.probe = [](const char *) {
        if (++calls >= hangAt) {
            for (;;)
                std::this_thread::sleep_for(std::chrono::hours(1));
        }
        return false;
    };
    Timing timing;
    timing.recheck = std::chrono::milliseconds(10);
    timing.tick = std::chrono::milliseconds(10);
    timing.limit = std::chrono::milliseconds(qEnvironmentVariableIntValue("KELO_TEST_LIMIT_MS"));
    return startReady(argc, argv, timing, desktop);
}
