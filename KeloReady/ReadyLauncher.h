#pragma once

#include <chrono>

// The first of the readiness helper's three stages (ReadyLauncher →
// ReadyModuleEntry → ReadyStart), free of Qt. It ends the process (status
// 0) when it can tell without Qt that there is nothing to show: no folder
// at all, or every folder readable. Otherwise it loads the readiness
// window's module from next to the executable and hands the whole run over
// to its entry (ReadyModuleEntry.h), in this same process. The limit holds
// from the first instruction on, through every stage. Folders are probed
// with platform::canRead, as the window module's re-check thread probes
// them. Never returns.
[[noreturn]] void runLauncher(int argc, char **argv, std::chrono::milliseconds limit);
