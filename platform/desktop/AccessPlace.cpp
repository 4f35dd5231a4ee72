#include "platform/desktop/AccessPlace.h"

#include "platform/desktop/AccessPlaceOpening.h"

namespace platform {

namespace {

std::function<void(const AccessReason &)> &replacement()
{
    static std::function<void(const AccessReason &)> opener;
    return opener;
}

} // namespace

AccessPlace accessPlaceFor(const AccessReason &reason)
{
    // A relative path is absolute here once its working folder is known;
    // one that is not names no folder a file manager could be shown.
    const bool placed = reason.path.startsWith('/');
    switch (reason.block) {
    case AccessBlock::OwnPermissions:
        return placed ? AccessPlace::FolderProperties : AccessPlace::Nowhere;
    case AccessBlock::DriveAbsent:
    case AccessBlock::DriveSilent:
    case AccessBlock::NotFound:
    case AccessBlock::NotAFolder:
    case AccessBlock::Unknown:
        return placed ? AccessPlace::FileManager : AccessPlace::Nowhere;
    case AccessBlock::OutsideSandbox:
        return AccessPlace::ApplicationPermissions;
    case AccessBlock::None:
    case AccessBlock::OtherOwner:
        break;
    }
    return AccessPlace::Nothing;
}

void openAccessPlace(const AccessReason &reason)
{
    if (replacement())
        replacement()(reason);
    else if (const AccessPlace place = accessPlaceFor(reason); place != AccessPlace::Nothing && place != AccessPlace::Nowhere)
        openAccessPlaceOnDesktop(reason);
}

void setAccessPlaceOpener(std::function<void(const AccessReason &)> opener)
{
    replacement() = std::move(opener);
}

} // namespace platform
