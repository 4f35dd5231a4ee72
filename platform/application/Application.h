#pragma once

#include "platform/process/Ending.h"

#include <functional>

class QApplication;

namespace platform {

// Makes sure the process never writes to stderr and survives a closed
// stdout pipe: Qt's messages are dropped, and quietProcess() (process/Quiet.h)
// sends anything a library prints to stderr to /dev/null and ignores
// SIGPIPE. A fatal message of Qt's, after which Qt would abort, ends the
// process with status 0 instead. Call first thing in main(), before any Qt
// object exists.
void prepareProcess();

// How the application object is to be made.
enum class Screen {
    Display,   // the session's display server
    Offscreen, // no screen: windows are only ever rendered into images
};

// Creates the shared application object as an accessory application: no
// taskbar/dock presence of its own, and no quitting when the last window
// closes (each program decides itself when to end). Qt's own dialogs speak
// Japanese like the rest of the programs. Before it, the session bus is
// looked at once: without one given, or one that answers within a second,
// the process goes on without a bus (goWithoutSessionBus,
// process/SessionBus.h). Qt makes no runtime folder while it is made.
// Call prepareProcess() and selectDisplay() first: Qt aborts the process when
// it cannot reach a display.
QApplication &createApplication(int &argc, char **argv, Screen screen);

// Runs the event loop. `didFinishLaunching` runs once, on the loop's first
// turn. Returns only if the loop ever returns.
int run(std::function<void()> didFinishLaunching);

// Queues `task` to run on the main thread on a later turn of the event loop,
// after the caller has returned.
void postToMainLoop(std::function<void()> task);

} // namespace platform
