#include "KeloReady/Launch.h"

#include "KeloReady/App.h"
#include "platform/Application.h"
#include "platform/Deadline.h"
#include "platform/Display.h"
#include "platform/Silence.h"

int launch(int argc, char **argv, Timing timing)
{
    platform::prepareProcess();
    // The limit holds from the start, whatever happens after this line: the
    // launch probe below runs before any timer of the event loop could, and
    // a folder on a file system that stopped answering never returns.
    platform::endAfter(timing.limit, platform::terminate);
    static const auto delegate = std::make_shared<App>(parseFolders(argc, argv), timing);
    // With nothing to ask for (no folders, or every folder readable) the
    // program ends here, without ever needing a display.
    if (!delegate->launchProbe())
        platform::terminate();
    if (!platform::displayAvailable())
        platform::terminate();
    // The arguments are folders, not toolkit options: Qt sees none of them.
    int toolkitArgc = 1;
    platform::createApplication(toolkitArgc, argv, platform::Screen::Display);
    return platform::run([] { delegate->applicationDidFinishLaunching(); });
}
