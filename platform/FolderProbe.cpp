/*
 * Sends folder probes to a replacement function if one is set, otherwise to canList.
 */
#include "platform/FolderProbe.h"

#include "platform/FolderListing.h"

namespace platform {

namespace {

std::function<bool(const QByteArray &)> &replacement()
{
    // One static shared by reader and setter; empty means the real probe.
    static std::function<bool(const QByteArray &)> probe;
    return probe;
}

} // namespace

bool canRead(const QByteArray &path)
{
    return replacement() ? replacement()(path) : canList(path.constData());
}

void setFolderProbe(std::function<bool(const QByteArray &)> probe)
{
    replacement() = std::move(probe);
}

} // namespace platform
