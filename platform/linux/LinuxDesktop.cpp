#include "platform/linux/LinuxDesktop.h"

#include "platform/files/FolderAccess.h"

namespace platform {

bool LinuxDesktop::canRead(const char *path) const
{
    return platform::canRead(path);
}

std::chrono::milliseconds LinuxDesktop::folderChooserAnswerLimit() const
{
    // Long enough for the bus to start the desktop's portal on first use.
    return std::chrono::seconds(5);
}

Desktop &systemDesktop()
{
    static LinuxDesktop *const desktop = new LinuxDesktop;
    return *desktop;
}

} // namespace platform
