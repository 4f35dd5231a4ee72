/*
 * Opens a folder as a path-only, close-on-exec descriptor, the kernel refusing symbolic links
 * anywhere in the path; built without SYS_openat2, it returns a default Descriptor.
 */
#include "platform/files/FolderHandle.h"

#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace platform {

Descriptor openFolderWithoutLinks(const char *folder)
{
#ifdef SYS_openat2
    open_how how{};
    how.flags = O_PATH | O_DIRECTORY | O_CLOEXEC;
    how.resolve = RESOLVE_NO_SYMLINKS;
    return Descriptor(int(::syscall(SYS_openat2, AT_FDCWD, folder, &how, sizeof how)));
#else
    (void)folder;
    return {};
#endif
}

} // namespace platform
