#pragma once

#include <cstddef>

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
// stays as it was and nothing is left behind. False when nothing was
// written; nothing is reported anywhere.
bool replaceRegularFile(const char *path, const char *bytes, std::size_t size);

} // namespace platform
