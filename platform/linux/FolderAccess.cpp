#include "platform/files/FolderAccess.h"

#include "platform/process/Descriptor.h"

#include <limits>

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

namespace platform {

bool canRead(const char *path)
{
    // The flags opendir() uses.
    const Descriptor folder(::open(path, O_RDONLY | O_NONBLOCK | O_DIRECTORY | O_CLOEXEC));
    if (!folder.isOpen())
        return false;
    const int fd = folder.get();
    // A listing fails when reading fails, not only when opening does: the
    // kernel asks the security modules and permission watchers again at the
    // read, and a folder removed meanwhile fails it. A read passes those
    // checks before the file system gathers any names.
    alignas(dirent64) char entries[1024];
    // On a hashed directory (ext4) the end is the largest position, and a
    // read there passes the same checks without hashing a whole block of
    // names, which a crowded folder would make several times dearer than an
    // empty one. Anywhere else, and should that read fail, one small read
    // from the start: its buffer has room for the longest entry, and 0, the
    // end, answers like a listing too.
    bool granted = ::lseek(fd, 0, SEEK_END) == std::numeric_limits<off_t>::max()
        && ::getdents64(fd, entries, sizeof entries) >= 0;
    if (!granted) {
        ::lseek(fd, 0, SEEK_SET);
        granted = ::getdents64(fd, entries, sizeof entries) >= 0;
    }
    return granted;
}

} // namespace platform
