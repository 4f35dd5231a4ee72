#pragma once

namespace platform {

// Lets go of the pages of read-only data this process holds in memory for
// the loaded library that `address` lies in: its segments that are only
// read (neither written nor run). They stay the library file's, so a later
// read brings them back from the file (from the system's cache of it);
// until then they no longer count as this process's memory. Nothing
// happens when `address` lies in no loaded library.
void releaseReadOnlyData(const void *address);

} // namespace platform
