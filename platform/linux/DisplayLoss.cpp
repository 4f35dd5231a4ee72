#include "platform/desktop/Display.h"

#include "platform/process/Ending.h"

#include <QGuiApplication>
#include <QString>

// After Qt's headers: Xlib's macros (None, Bool, Status) would clash.
#include <X11/Xlib.h>

namespace platform {

namespace {

// Xlib's handler of a broken connection must not return.
int endOnDisplayLoss(Display *)
{
    terminate();
    return 0;
}

} // namespace

void endQuietlyOnDisplayLoss()
{
    // Qt's X11 plugin sets its own handler when it connects, which writes
    // Xlib's message and exits: this one takes its place. Qt notices the
    // loss on its own connection (xcb) through a fatal message, which the
    // programs' message handler already ends quietly; a Wayland client ends
    // with _exit, which is status 0 in the programs.
    if (qGuiApp && QGuiApplication::platformName() == QLatin1String("xcb"))
        XSetIOErrorHandler(endOnDisplayLoss);
}

} // namespace platform
