#include "platform/desktop/AccessPlace.h"

namespace platform {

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

} // namespace platform
