#pragma once

#include "platform/files/AccessBlock.h"

#include <QString>

// The place where a user changes what keeps a folder from being listed
// (opened by Desktop::openAccessPlace).
namespace platform {

enum class AccessPlace {
    Nothing,                // nothing this user can open changes it (another user's folder)
    FolderProperties,       // the file manager's properties of the folder (its permissions)
    FileManager,            // the file manager at the nearest existing parent
    ApplicationPermissions, // the desktop's page of this sandboxed application's permissions
    Nowhere,                // no place to show: the path is not absolute (empty, or relative
                            // to a working folder that is gone)
};

// The place for `reason` on this desktop. A drive that doesn't answer
// gets the file manager where the drive is seen from: there it can be
// ejected and connected again, or a share's connection checked, which is
// what makes it answer. A reason whose path is not absolute has no folder
// to show: Nowhere, where a folder would be shown.
AccessPlace accessPlaceFor(const AccessReason &reason);

// The instruction under the list for `place`, once opened on this
// desktop: what it lets the user do there. `appName` is the application's
// name where the words need it.
QString accessPlaceInstruction(AccessPlace place, const QString &appName);

} // namespace platform
