#pragma once

namespace platform {

// Watches _NET_ACTIVE_WINDOW on the root window through Qt's own xcb
// connection and reports each newly active window's application (the class
// part of its WM_CLASS) to postApplicationActivation(). False, and nothing
// watched, when Qt does not run on X11.
bool watchX11Activations();

} // namespace platform
