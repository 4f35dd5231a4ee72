#include "KeloDrop/App.h"
#include "KeloDrop/Snapshot.h"
#include "platform/application/Application.h"
#include "platform/desktop/Desktop.h"
#include "platform/desktop/Display.h"

int main(int, char **argv)
{
    platform::prepareProcess();
    const bool snapshot = snapshotPath().has_value();
    const bool display = platform::selectDisplay(platform::WindowSystemNeed::AttachedDialogs);
    // Without a display there is nothing to choose from: end as a cancel.
    if (!snapshot && !display)
        platform::terminate();
    // A snapshot never shows its window. With a display it still takes the
    // screen's pixel ratio and look; without one it renders off screen.
    // The picker takes no arguments, and Qt's own options (-platform,
    // -reverse, -style, ...) are not the host's to give: Qt sees none.
    int toolkitArgc = 1;
    platform::createApplication(toolkitArgc, argv, display ? platform::Screen::Display : platform::Screen::Offscreen);
    platform::endQuietlyOnDisplayLoss();
    static App delegate(platform::systemDesktop());
    // Qt's X11 plugin ends a running program with exit(1) when the display
    // goes away: that too is an end with nothing chosen, status 0. Armed
    // after the last static object, whose destructor it then runs before.
    platform::endEveryExitWithZero();
    return platform::run([] { delegate.applicationDidFinishLaunching(); });
}
