#pragma once

#include "platform/process/WriteAll.h"

#include <QByteArray>

namespace platform {

// writeAll() (WriteAll.h) of a whole byte array.
inline bool writeAll(int fd, const QByteArray &bytes)
{
    return writeAll(fd, bytes.constData(), std::size_t(bytes.size()));
}

// Hands `bytes` (paths joined by NUL bytes) to the host on stdout and ends
// the process with status 0, whether or not the host is still reading. The
// host gets every byte or none: in one write where stdout can take it all at
// once (a regular file within its size limit, a pipe made large enough),
// with nothing of it left where that write fails. Where the pipe cannot be
// made large enough, the answer goes in writes of whole paths, and a host
// that stops reading and ends the process by a signal keeps whole paths
// only, each followed by a NUL.
[[noreturn]] void handOffAndExit(const QByteArray &bytes);

} // namespace platform
