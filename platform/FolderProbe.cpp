#include "platform/FolderProbe.h"

#include <cerrno>
#include <dirent.h>

namespace platform {

namespace {

std::function<bool(const QByteArray &)> &replacement()
{
    static std::function<bool(const QByteArray &)> probe;
    return probe;
}

bool listable(const QByteArray &path)
{
    DIR *dir = ::opendir(path.constData());
    if (!dir)
        return false;
    // A listing fails when reading fails, not only when opening does (for
    // example a folder on a file system that refuses reads after the open).
    errno = 0;
    const bool readable = ::readdir(dir) != nullptr || errno == 0;
    ::closedir(dir);
    return readable;
}

} // namespace

bool canRead(const QByteArray &path)
{
    return replacement() ? replacement()(path) : listable(path);
}

void setFolderProbe(std::function<bool(const QByteArray &)> probe)
{
    replacement() = std::move(probe);
}

} // namespace platform
