#include "KeloDrop/App.h"
#include "KeloDrop/Snapshot.h"
#include "platform/Application.h"
#include "platform/Display.h"
#include "platform/Silence.h"

int main(int argc, char **argv)
{
    platform::prepareProcess();
    // A snapshot is rendered off screen: it needs no display and never
    // shows anything on one.
    const bool snapshot = snapshotPath().has_value();
    // Without a display there is nothing to choose from: end as a cancel.
    if (!snapshot && !platform::displayAvailable())
        platform::terminate();
    platform::createApplication(argc, argv, snapshot ? platform::Screen::Offscreen : platform::Screen::Display);
    static App delegate;
    return platform::run([] { delegate.applicationDidFinishLaunching(); });
}
