#pragma once

#include "platform/Ending.h"

#include <functional>

class QApplication;

namespace platform {

// How the application object is to be made.
enum class Screen {
    Display,   // the session's display server (X11 / Wayland)
    Offscreen, // no screen: windows are only ever rendered into images
};

// Creates the shared application object as an accessory application: no
// taskbar/dock presence of its own, and no quitting when the last window
// closes (each program decides itself when to end). Qt's own dialogs speak
// Japanese like the rest of the programs.
// Call prepareProcess() and selectDisplay() first: Qt aborts the process when
// it cannot reach a display.
QApplication &createApplication(int &argc, char **argv, Screen screen);

// Runs the event loop. `didFinishLaunching` runs once, on the loop's first
// turn. Returns only if the loop ever returns.
int run(std::function<void()> didFinishLaunching);

} // namespace platform
