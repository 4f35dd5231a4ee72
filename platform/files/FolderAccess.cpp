/*
 * Answers whether a folder can be read, through one process-wide replaceable probe or, while that
 * is empty, the system's check.
 */
#include "platform/files/FolderAccess.h"

#include "platform/files/SystemFolderAccess.h"

namespace platform {

namespace {

std::function<bool(const char *)> &replacement()
{
    static std::function<bool(const char *)> probe;
    return probe;
}

} // namespace

bool canRead(const char *path)
{
    return replacement() ? replacement()(path) : systemCanRead(path);
}

// An empty `probe` restores the system's check; set it before other threads ask, as no lock guards
// it.
void setFolderProbe(std::function<bool(const char *)> probe)
{
    replacement() = std::move(probe);
}

} // namespace platform
