#pragma once

// The second stage: the entry of the loadable module that holds the
// readiness window and everything Qt, as the launcher (ReadyLauncher.h)
// finds it: its file name (READY_MODULE_FILE, given by the build) next to
// the executable, and this symbol.
#define READY_MODULE_ENTRY "keloReadyModuleEntry"

// The entry runs the rest of the readiness helper (ReadyStart.h) with the
// program's own timing; the limit is already armed. Returns only if the
// event loop does.
using ReadyModuleEntry = int (*)(int argc, char **argv);
extern "C" int keloReadyModuleEntry(int argc, char **argv);
