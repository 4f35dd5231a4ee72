#pragma once

#include <cstddef>

// Writing bytes whole to a descriptor. Needs no Qt.
namespace platform {

// Writes all `size` bytes at `bytes` to `fd`: a short write continues where
// it stopped, an interrupted write (EINTR) is retried, and a non-blocking
// descriptor (a pipe the reader made so) is waited on until it takes more,
// so no byte is lost. False when the write stops for any other reason: the
// reader is gone (EPIPE), the file system is full, the file-size limit.
bool writeAll(int fd, const char *bytes, std::size_t size);

} // namespace platform
