#pragma once

namespace platform {

// Makes sure the process never writes to stderr and survives a closed
// stdout pipe: Qt's messages are dropped, anything a library prints to
// stderr goes to /dev/null, and SIGPIPE is ignored (a write then fails with
// EPIPE instead of killing the process).
// Call first thing in main(), before any Qt object exists.
void prepareProcess();

} // namespace platform
