/*
 * Maps the reason a folder can't be listed to the place where the user can act on it, and opens
 * that place. Opening first consults one replaceable function held in a static slot, and turns to
 * the desktop only while that slot is empty.
 */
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
    switch (reason.block) {
    case AccessBlock::OwnPermissions:
        return AccessPlace::FolderProperties;
    case AccessBlock::DriveAbsent:
    case AccessBlock::DriveSilent:
    case AccessBlock::NotFound:
    case AccessBlock::NotAFolder:
    case AccessBlock::Unknown:
        return AccessPlace::FileManager;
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
    // A replacement receives every reason, including those that map to Nothing; the desktop is not
    // asked for those.
    if (replacement())
        replacement()(reason);
    else if (accessPlaceFor(reason) != AccessPlace::Nothing)
        openAccessPlaceOnDesktop(reason);
}

void setAccessPlaceOpener(std::function<void(const AccessReason &)> opener)
{
    replacement() = std::move(opener);
}

} // namespace platform
