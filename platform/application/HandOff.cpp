#include "platform/application/HandOff.h"

#include "platform/application/Application.h"
#include "platform/process/PipeRoom.h"

#include <climits>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

// A regular file takes the bytes whole or not at all: nothing is written
// where the file-size limit would cut the write, and a write cut short all
// the same (a full file system) is taken back.
void handOffToFile(int fd, const QByteArray &bytes)
{
    struct stat st{};
    const int flags = ::fcntl(fd, F_GETFL);
    if (::fstat(fd, &st) != 0 || flags < 0)
        return;
    const off_t start = (flags & O_APPEND) ? st.st_size : ::lseek(fd, 0, SEEK_CUR);
    if (start < 0)
        return;
    struct rlimit limit{};
    if (::getrlimit(RLIMIT_FSIZE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY
        && rlim_t(start) + rlim_t(bytes.size()) > limit.rlim_cur)
        return;
    if (writeAll(fd, bytes))
        return;
    // Only bytes of its own are taken back: where the write began inside
    // the file, what it overwrote is not ours to cut off.
    if (start >= st.st_size)
        ::ftruncate(fd, start);
}

// For a reader that may never take it all: the answer in pieces of whole
// paths, each ending with the NUL after its last path (the last piece
// without), each no larger than a pipe writes at once (PIPE_BUF), so that a
// signal ending the process between two writes, or during one, leaves the
// reader whole paths only. Only a path longer than PIPE_BUF can be cut.
void handOffInPieces(int fd, const QByteArray &bytes)
{
    qsizetype begin = 0;
    while (begin < bytes.size()) {
        qsizetype end = bytes.size();
        if (end - begin > PIPE_BUF) {
            const qsizetype lastSeparator = bytes.lastIndexOf('\0', begin + PIPE_BUF - 1);
            end = lastSeparator >= begin ? lastSeparator + 1 : bytes.indexOf('\0', begin) + 1;
            if (end <= begin)
                end = bytes.size();
        }
        if (!writeAll(fd, bytes.constData() + begin, std::size_t(end - begin)))
            return;
        begin = end;
    }
}

} // namespace

void handOffAndExit(const QByteArray &bytes)
{
    struct stat st{};
    const bool regularFile = ::fstat(STDOUT_FILENO, &st) == 0 && S_ISREG(st.st_mode);
    if (regularFile || makePipeRoomFor(STDOUT_FILENO, size_t(bytes.size()))) {
        // One write that cannot wait for anyone: from here on no signal ends
        // the process before it is done, and a signal that came first
        // leaves stdout empty.
        if (claimEnding()) {
            if (regularFile)
                handOffToFile(STDOUT_FILENO, bytes);
            else
                writeAll(STDOUT_FILENO, bytes);
        }
    } else {
        // A reader that stops reading keeps this write waiting: a signal
        // still ends the process.
        handOffInPieces(STDOUT_FILENO, bytes);
    }
    terminate();
}

} // namespace platform
