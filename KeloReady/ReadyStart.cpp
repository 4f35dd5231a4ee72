#include "KeloReady/ReadyStart.h"

#include "KeloReady/App.h"
#include "platform/application/Application.h"
#include "platform/desktop/Desktop.h"
#include "platform/desktop/Display.h"
#include "platform/process/Ending.h"
#include "platform/process/Quiet.h"

#include <QThreadPool>

int startReady(int argc, char **argv, Timing timing, platform::Desktop &desktop)
{
    platform::prepareProcess();
    // It writes nothing: the host's stdout pipe is not kept open by it, nor
    // by anything it starts.
    platform::releaseStandardOutput();
    // Qt Core's values only (the parser's text and lists), no Qt object.
    static const auto delegate = std::make_shared<App>(desktop, parseFolders(argc, argv), timing);
    // Nothing to ask for: end before any thread or window exists.
    if (delegate->folders().isEmpty())
        platform::terminate();
    // The limit holds from here on, whatever happens after this line: the
    // launch probe below runs before any timer of the event loop could, and
    // a folder on a file system that stopped answering never returns.
    platform::endAfter(timing.limit, platform::terminate);
    // Every folder readable: the program ends here, before its first Qt
    // object, without ever needing a display.
    if (!delegate->launchProbe())
        platform::terminate();
    // The window places itself on screen and comes back to the front when
    // the settings are left: a display that allows both is preferred.
    if (!platform::selectDisplay(platform::WindowSystemNeed::OwnPlacement))
        platform::terminate();
    // The arguments are folders, not toolkit options: Qt sees none of them.
    int toolkitArgc = 1;
    platform::createApplication(toolkitArgc, argv, platform::Screen::Display);
    platform::endQuietlyOnDisplayLoss();
    // Qt's raster painter hands large fills to the global pool's threads,
    // which then stay for half a minute: for a window this small one
    // thread, the main one, draws as fast, and the process keeps two
    // threads (their stacks and heaps) fewer.
    QThreadPool::globalInstance()->setMaxThreadCount(1);
    desktop.followColorScheme();
    // Qt's X11 plugin ends a running program with exit(1) when the display
    // goes away: status 0 all the same.
    platform::endEveryExitWithZero();
    return platform::run([] { delegate->applicationDidFinishLaunching(); });
}
