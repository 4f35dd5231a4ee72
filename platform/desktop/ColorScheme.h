#pragma once

#include "platform/drawing/Colors.h"

namespace platform {

// Gives the application the palette of the colour scheme the user chose
// in the desktop's settings (paletteForScheme(), from the palette the
// application has now), and follows the user's changes while it runs.
// Returns at once: the scheme is read without waiting for the answer, and
// until it comes (or where the desktop tells none) the palette stays as it
// is. Call once, after the application object is made.
void followDesktopColorScheme();

} // namespace platform
