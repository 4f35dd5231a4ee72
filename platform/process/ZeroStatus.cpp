// Every way a program's process ends gives its host exit status 0: the
// host tells a choice from a cancel by stdout alone. The programs' own
// endings already do; this file holds the libraries to it too. Qt's X11
// plugin calls exit(1) and its Wayland plugin _exit(1) when the display
// server goes away under a running program: that too is an end with
// nothing chosen.
//
// Linked into each program's executable only, never into a library, and
// exported from it (platform/CMakeLists.txt): a library, even one loaded
// later such as a Qt plugin, then reaches this _exit instead of the C
// library's. exit() ends through the C library's own _exit, so
// endEveryExitWithZero() (Ending.h) turns exit() into a call of this one.
#include <sys/syscall.h>
#include <unistd.h>

extern "C" void _exit(int) noexcept
{
    // What the C library's _exit does, with status 0.
    for (;;)
        ::syscall(SYS_exit_group, 0);
}
