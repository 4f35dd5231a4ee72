// The readiness helper's launcher over a file system that never answers:
// its own folder probe, before any module is loaded, never returns. The
// limit is KELO_TEST_LIMIT_MS instead of ten minutes.
#include "KeloReady/ReadyLauncher.h"
#include "platform/files/FolderAccess.h"

#include <chrono>
#include <cstdlib>
#include <thread>

int main(int argc, char **argv)
{
    platform::setFolderProbe([](const char *) {
        for (;;)
            std::this_thread::sleep_for(std::chrono::hours(1));
        return false;
    });
    const char *limit = std::getenv("KELO_TEST_LIMIT_MS");
    runLauncher(argc, argv, std::chrono::milliseconds(limit ? std::atoi(limit) : 0));
}
