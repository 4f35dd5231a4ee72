#pragma once

#include <cstddef>

// Room in a pipe for one write. Needs no Qt.
namespace platform {

// Whether the pipe written through `fd` can take `size` more bytes at once,
// without the write waiting for its reader: made so where the system lets
// the pipe grow (up to the largest pipe it allows this process). False for
// anything that is not a pipe, and where the pipe cannot be made that large.
bool makePipeRoomFor(int fd, std::size_t size);

} // namespace platform
