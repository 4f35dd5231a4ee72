/*
 * Sends each folder probe through one replaceable function shared by the whole process, falling
 * back to canList() while it is empty.
 */
#include "platform/files/FolderAccess.h"

namespace platform {

namespace {

std::function<bool(const char *)> &replacement()
{
    static std::function<bool(const char *)> probe;
    return probe;
}

} // namespace

bool probeFolder(const char *path)
{
    return replacement() ? replacement()(path) : canList(path);
}

void setFolderProbe(std::function<bool(const char *)> probe)
{
    replacement() = std::move(probe);
}

} // namespace platform
