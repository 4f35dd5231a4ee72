#pragma once

#include "platform/process/Descriptor.h"

// Within platform/files: the part of the item tests that each system
// answers in its own way. Needs no Qt.
namespace platform {

// A handle on `folder` (a C string of its bytes, ending in a slash) through
// which a name can be looked up exactly as the whole path would be, or none.
// The system limits the symbolic links followed in one whole-path look-up;
// a folder reached without any leaves that limit to the last name alone,
// so only such a folder is opened. None is always a right answer: the paths
// are then tested whole.
Descriptor openFolderWithoutLinks(const char *folder);

} // namespace platform
