#pragma once

// The loadable module that holds the readiness window and everything Qt,
// as the launcher finds it: its file name (READY_WINDOW_MODULE, given by the
// build) next to the executable, and its entry.
#define READY_WINDOW_ENTRY "keloReadyWindow"

// The entry runs the whole readiness helper as launch() does, except that
// the limit is already armed. Returns only if the event loop does.
using ReadyWindowEntry = int (*)(int argc, char **argv);
extern "C" int keloReadyWindow(int argc, char **argv);
