#include "platform/desktop/Display.h"

#include "platform/process/Ending.h"

#include <QGuiApplication>
#include <QLoggingCategory>
#include <QString>
#include <qpa/qplatformnativeinterface.h>

#include <wayland-client.h>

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

// Whether the connection Qt's Wayland plugin holds has failed: the
// compositor went away, or ended the connection for an error.
bool waylandConnectionFailed()
{
    QPlatformNativeInterface *native = QGuiApplication::platformNativeInterface();
    auto *display = native ? static_cast<wl_display *>(native->nativeResourceForIntegration("wl_display")) : nullptr;
    return display && wl_display_get_error(display) != 0;
}

QtMessageHandler messagesBefore = nullptr;

// Qt's Wayland plugin (Qt 6.4, QWaylandDisplay::checkWaylandError) notices
// a failed connection on the main thread, says so in a warning and ends
// the process with _exit(1) right after it: its warning is the last moment
// the program has, so every message asks first whether the connection has
// failed and ends the process there, with status 0.
void endOnWaylandLoss(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (qGuiApp && waylandConnectionFailed())
        terminate();
    messagesBefore(type, context, message);
}

} // namespace

void endQuietlyOnDisplayLoss()
{
    if (!qGuiApp)
        return;
    const QString platform = QGuiApplication::platformName();
    // Qt's X11 plugin sets its own handler when it connects, which writes
    // Xlib's message and exits: this one takes its place. Qt notices the
    // loss on its own connection (xcb) through a fatal message, which the
    // programs' message handler already ends quietly, or with exit(1)
    // (endEveryExitWithZero, Ending.h).
    if (platform == QLatin1String("xcb"))
        XSetIOErrorHandler(endOnDisplayLoss);
    if (platform.startsWith(QLatin1String("wayland"))) {
        messagesBefore = qInstallMessageHandler(endOnWaylandLoss);
        // Logging rules (QT_LOGGING_RULES, qtlogging.ini) must not hold that
        // warning back from the handler.
        QLoggingCategory::defaultCategory()->setEnabled(QtWarningMsg, true);
    }
}

} // namespace platform
