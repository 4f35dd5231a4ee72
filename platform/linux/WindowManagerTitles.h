#pragma once

#include <QString>

namespace platform {

// Whether the window manager called `windowManager` (the _NET_WM_NAME of
// its _NET_SUPPORTING_WM_CHECK window) draws `title` in a window's title
// bar. MATE's Marco 1.26 (Debian 12's, with the patch that marks windows
// run as the superuser) counts the characters of a title's first two bytes
// only, and takes a title whose first character is longer than that in
// UTF-8 (any Japanese one) for none: the title bar stays empty. Its name
// tells no version, so a Marco that has the fix is taken for one without.
bool windowManagerDrawsTitle(const QString &windowManager, const QString &title);

// The X11 window manager's name, read through Qt's xcb connection; empty
// where Qt does not run on X11 or no window manager names itself.
QString x11WindowManagerName();

} // namespace platform
