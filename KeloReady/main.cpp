#include "KeloReady/Launcher.h"
#include "KeloReady/Timing.h"
#include "platform/FolderListing.h"

int main(int argc, char **argv)
{
    startReadiness(argc, argv, Timing{}.limit, platform::canList);
}
