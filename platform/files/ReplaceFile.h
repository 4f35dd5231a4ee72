#pragma once

#include <cstddef>
#include <sys/types.h>

// Writing a whole file in place of another. Needs no Qt.
namespace platform {

// Writes `size` bytes to the regular file at `path` (relative to the
// current directory unless absolute), creating it where nothing is there.
// A symbolic link is followed: the file it leads to is replaced and the
// link stays. Anything that is not a regular file, however it is reached
// (a folder, a FIFO, a device, a socket, a dangling link), is left as it
// is and nothing is written. The new bytes take the old file's place in one
// step (a new file beside it, renamed over it, with the old file's owner,
// group and permissions as far as this process may give them), so a reader
// sees the old file or the new one, never half of one. Where no new file
// can be made beside it (a folder that takes none, a full file system) or
// the new one cannot be written whole (the file-size limit), the old file
// stays as it was and nothing is left behind; nor is anything left where
// the process ends during the write, whichever way (Ending.h): the path
// then holds the old file or the new one, and the new file beside it is
// removed by the process's last step. A file made where nothing was has
// the permissions the umask leaves and at least `leastMode` (0600 keeps a
// file of the program's own readable to its user under any umask). False
// when nothing was written; nothing is reported anywhere.
bool replaceRegularFile(const char *path, const char *bytes, std::size_t size, mode_t leastMode = 0);

} // namespace platform
