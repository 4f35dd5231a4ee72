#include "KeloReady/Endings.h"
#include "KeloReady/ReadyLauncher.h"

int main(int argc, char **argv)
{
    runLauncher(argc, argv, TIME_LIMIT);
}
