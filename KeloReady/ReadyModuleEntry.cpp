/*
 * Starts the third stage with default timing under the limit armed earlier.
 */
#include "KeloReady/ReadyModuleEntry.h"

#include "KeloReady/ReadyStart.h"

extern "C" __attribute__((visibility("default"))) int keloReadyModuleEntry(int argc, char **argv)
{
    return startReady(argc, argv, Timing{}, Watchdog::ArmedByLauncher);
}
