/*
 * Hands runLauncher() the command line, time limit and folder check.
 */
#include "KeloReady/Endings.h"
#include "KeloReady/ReadyLauncher.h"
#include "platform/files/FolderAccess.h"

int main(int argc, char **argv)
{
    runLauncher(argc, argv, TIME_LIMIT, platform::canList);
}
