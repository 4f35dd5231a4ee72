#include "KeloDrop/App.h"
#include "platform/Application.h"
#include "platform/Display.h"
#include "platform/Silence.h"

int main(int argc, char **argv)
{
    platform::prepareProcess();
    // Without a display there is nothing to choose from: end as a cancel.
    if (!platform::displayAvailable())
        platform::terminate();
    platform::createApplication(argc, argv, platform::Screen::Display);
    static App delegate;
    return platform::run([] { delegate.applicationDidFinishLaunching(); });
}
