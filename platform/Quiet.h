#pragma once

namespace platform {

// The part of prepareProcess() that needs no Qt: anything written to
// stderr goes to /dev/null, and SIGPIPE is ignored (a write to a closed
// stdout pipe then fails with EPIPE instead of killing the process).
void quietProcess();

} // namespace platform
