#include "KeloReady/ReadyStart.h"

int main(int argc, char **argv)
{
    return startReady(argc, argv, Timing{});
}
