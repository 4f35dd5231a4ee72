#include "platform/FileTest.h"

#include <climits>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#ifdef __linux__
#include <linux/openat2.h>
#include <sys/syscall.h>
#endif

namespace platform {

namespace {

ItemKind kindOfStat(int result, const struct stat &st)
{
    if (result != 0)
        return ItemKind::Missing;
    return S_ISDIR(st.st_mode) ? ItemKind::Directory : ItemKind::Other;
}

// A handle on `folder` through which a name can be looked up exactly as the
// whole path would be, or -1. The system limits the symbolic links followed
// in one whole-path look-up; a folder reached without any leaves that limit
// to the last name alone, so only such a folder is opened.
int openFolder(const QByteArray &folder)
{
#if defined(__linux__) && defined(SYS_openat2)
    open_how how{};
    how.flags = O_PATH | O_DIRECTORY | O_CLOEXEC;
    how.resolve = RESOLVE_NO_SYMLINKS;
    return int(::syscall(SYS_openat2, AT_FDCWD, folder.constData(), &how, sizeof how));
#else
    Q_UNUSED(folder);
    return -1;
#endif
}

} // namespace

ItemKind itemKind(const QByteArray &path)
{
    struct stat st{};
    // A NUL ends the path early for the file system: the item there is not
    // the one these bytes name.
    if (path.isEmpty() || path.contains('\0'))
        return ItemKind::Missing;
    return kindOfStat(::stat(path.constData(), &st), st);
}

ItemTester::~ItemTester()
{
    if (m_folderFd >= 0)
        ::close(m_folderFd);
}

ItemKind ItemTester::kindOf(const QByteArray &path)
{
    const qsizetype slash = path.lastIndexOf('/');
    // Relative paths, names right below the root, a trailing slash, a NUL,
    // and paths too long for the system are tested whole.
    if (slash <= 0 || slash == path.size() - 1 || path.size() >= PATH_MAX || path.contains('\0'))
        return itemKind(path);

    const QByteArrayView folder(path.constData(), slash + 1);
    if (folder != m_folder) {
        if (m_folderFd >= 0)
            ::close(m_folderFd);
        m_folder = folder.toByteArray();
        m_folderFd = openFolder(m_folder);
    }
    if (m_folderFd < 0)
        return itemKind(path);

    struct stat st{};
    return kindOfStat(::fstatat(m_folderFd, path.constData() + slash + 1, &st, 0), st);
}

} // namespace platform
