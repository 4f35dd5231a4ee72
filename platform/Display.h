#pragma once

namespace platform {

// True when the application object can be created on the session's display:
// an X server answers on $DISPLAY, or a Wayland compositor and Qt's Wayland
// plugin are both there, or an off-screen platform was named explicitly.
// Qt itself aborts the process when none of these holds.
bool displayAvailable();

} // namespace platform
