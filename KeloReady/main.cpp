#include "KeloReady/App.h"
#include "platform/Application.h"
#include "platform/Display.h"
#include "platform/Silence.h"

int main(int argc, char **argv)
{
    platform::prepareProcess();
    static const auto delegate = std::make_shared<App>(parseFolders(argc, argv));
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
