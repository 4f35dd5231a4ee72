#include "KeloReady/Launcher.h"
#include "KeloReady/Timing.h"
#include "platform/files/FolderAccess.h"

int main(int argc, char **argv)
{
    startReadiness(argc, argv, Timing{}.limit, platform::canList);
}
