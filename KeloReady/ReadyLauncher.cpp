#include "KeloReady/ReadyLauncher.h"

#include "KeloReady/QuickSplit.h"
#include "KeloReady/ReadyModuleEntry.h"
#include "platform/files/FolderAccess.h"
#include "platform/process/Ending.h"
#include "platform/process/LoadableModule.h"
#include "platform/process/Quiet.h"

namespace {

// True when every argument is decided without Qt and every folder among
// them is readable. Stops at the first folder that is not: the module
// probes them all again anyway.
bool nothingToShow(int argc, char **argv)
{
    for (int i = 1; i < argc; ++i) {
        const QuickSplit split = splitQuickly(argv[i]);
        if (split.verdict == QuickSplit::Verdict::Undecided)
            return false;
        // The path runs to the end of the argument: argv's own C string.
        if (split.verdict == QuickSplit::Verdict::Folder && !platform::canRead(split.path.data()))
            return false;
    }
    return true;
}

} // namespace

void runLauncher(int argc, char **argv, std::chrono::milliseconds limit)
{
    platform::quietProcess();
    // It writes nothing: the host's stdout pipe is not kept open by it, nor
    // by anything it starts.
    platform::releaseStandardOutput();
    // Armed before the first probe: a folder on a file system that stopped
    // answering never returns.
    platform::endAfter(limit, platform::terminate);
    if (nothingToShow(argc, argv))
        platform::terminate();
    if (void *entry = platform::moduleSymbol(READY_MODULE_FILE, READY_MODULE_ENTRY))
        reinterpret_cast<ReadyModuleEntry>(entry)(argc, argv);
    platform::terminate();
}
