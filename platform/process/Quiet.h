#pragma once

// How a process is kept quiet towards its host. Needs no Qt; a program
// that runs Qt calls prepareProcess() (application/Application.h), which
// does this and drops Qt's own messages too.
namespace platform {

// Descriptors 0, 1 and 2 are open (openStandardDescriptors), anything
// written to stderr goes to /dev/null, SIGPIPE and SIGXFSZ are ignored (a
// write to a closed stdout pipe, or beyond the file-size limit, then fails
// with EPIPE or EFBIG instead of killing the process), and every other
// signal that would end the process ends it as a close does
// (endQuietlyOnSignals, Ending.h). Call it before anything opens a file.
void quietProcess();

// Puts /dev/null on each of descriptors 0, 1 and 2 that the host left
// closed. Otherwise the next file or connection opened takes the lowest
// closed number, and what the program means for stdout goes into it.
void openStandardDescriptors();

// For a program that never writes to stdout: puts /dev/null in its place,
// so that the host's pipe is let go of when the process ends, whatever
// anything started from it holds on to.
void releaseStandardOutput();

} // namespace platform
