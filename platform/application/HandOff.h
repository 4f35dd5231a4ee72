#pragma once

#include <QByteArray>

namespace platform {

// Writes every byte to `fd`: a short write continues where it stopped, an
// interrupted write (EINTR) is retried, and a non-blocking descriptor is
// waited on until it takes more. Returns false when the reader is gone
// (EPIPE) or another error stops the write.
bool writeAll(int fd, const QByteArray &bytes);

// Hands `bytes` to the host on stdout and ends the process with status 0,
// whether or not the host is still reading.
[[noreturn]] void handOffAndExit(const QByteArray &bytes);

} // namespace platform
