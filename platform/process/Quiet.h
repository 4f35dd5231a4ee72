#pragma once

// How a process is kept quiet towards its host. Needs no Qt; a program
// that runs Qt calls prepareProcess() (application/Application.h), which
// does this and drops Qt's own messages too.
namespace platform {

// Anything written to stderr goes to /dev/null, and SIGPIPE is ignored (a
// write to a closed stdout pipe then fails with EPIPE instead of killing
// the process).
void quietProcess();

// For a program that never writes to stdout: puts /dev/null in its place,
// so that the host's pipe is let go of when the process ends, whatever
// anything started from it holds on to.
void releaseStandardOutput();

} // namespace platform
