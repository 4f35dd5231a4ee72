#pragma once

#include "platform/drawing/Colors.h"

namespace platform {

// Gives the application the palette of the colour scheme the user chose
// in the desktop's settings (paletteForScheme(), from the palette the
// application has now), and follows the user's changes while it runs.
// Returns at once: what the desktop tells without being waited for (on
// Linux the GTK theme its settings daemon publishes on the X server) is
// applied at once, what takes an answer (the portal's colour scheme) when
// it comes; where the desktop tells nothing the palette stays as it is.
// Call once, after the application object is made.
void followDesktopColorScheme();

} // namespace platform
