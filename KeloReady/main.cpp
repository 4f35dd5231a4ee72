/*
 * Exits with whatever startReady returns, given default-made Timing and the system desktop.
 */
#include "KeloReady/ReadyStart.h"
#include "platform/desktop/Desktop.h"

int main(int argc, char **argv)
{
    return startReady(argc, argv, Timing{}, platform::systemDesktop());
}
