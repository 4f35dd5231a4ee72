#include "platform/desktop/AccessPlaceOpening.h"

namespace platform {

// Placeholder until the file managers' and settings programs' opening
// lands: opens nothing.
void openAccessPlaceOnDesktop(const AccessReason &)
{
}

} // namespace platform
