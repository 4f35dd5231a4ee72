#pragma once

#include "platform/files/AccessBlock.h"

// The system's own opening of an access place, behind openAccessPlace()
// (which tests may replace).
namespace platform {

void openAccessPlaceOnDesktop(const AccessReason &reason);

} // namespace platform
