/*
 * Runs launch() with default timings, the limit being armed already.
 */
#include "KeloReady/Launch.h"
#include "KeloReady/WindowModule.h"

extern "C" __attribute__((visibility("default"))) int keloReadyWindow(int argc, char **argv)
{
    return launch(argc, argv, Timing{}, Limit::AlreadyArmed);
}
