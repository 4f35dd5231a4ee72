#include "platform/FolderListing.h"

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

namespace platform {

bool canList(const char *path)
{
#ifdef __linux__
    // The flags opendir() uses. Then one small read instead of readdir()'s
    // 32 KiB: on a hashed directory (ext4) the file system gathers every
    // block that a read asks for, so a big buffer makes a crowded folder
    // cost many times an empty one.
    const int fd = ::open(path, O_RDONLY | O_NONBLOCK | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    // A listing fails when reading fails, not only when opening does (a file
    // system that refuses reads after the open). The buffer has room for
    // the longest entry; 0, the end, answers like a listing too.
    alignas(dirent64) char entries[1024];
    const ssize_t read = ::getdents64(fd, entries, sizeof entries);
    ::close(fd);
    return read >= 0;
#else
    DIR *dir = ::opendir(path);
    if (!dir)
        return false;
    errno = 0;
    const bool readable = ::readdir(dir) != nullptr || errno == 0;
    ::closedir(dir);
    return readable;
#endif
}

} // namespace platform
