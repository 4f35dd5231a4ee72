#include "platform/windows/Fronting.h"

#include "platform/windows/AskedPlacement.h"
#include "platform/windows/StepBehind.h"

#include <QWidget>
#include <QWindow>

namespace platform {

void activateAndFront(QWidget &window)
{
    window.show();
    window.raise();
    window.activateWindow();
}

void orderFrontRegardless(QWidget &window)
{
    window.setAttribute(Qt::WA_ShowWithoutActivating, true);
    window.show();
    // Where the window manager restacks only on its own interface's
    // request, a raise of Qt's changes nothing.
    if (!askFront(window))
        window.raise();
}

namespace {

// Changes whether a shown window is kept above others on the window
// itself, as the window manager is told of it (on X11 _NET_WM_STATE_ABOVE):
// through the widget, a change of flags hides the window and shows it
// again, which the window manager takes for a new window.
void setKeptAbove(QWidget &window, bool above)
{
    const Qt::WindowFlags flags = window.windowFlags().setFlag(Qt::WindowStaysOnTopHint, above);
    window.overrideWindowFlags(flags);
    window.windowHandle()->setFlags(flags);
}

} // namespace

void stepAside(QWidget &window)
{
    if (!window.windowHandle())
        return;
    if (window.windowFlags().testFlag(Qt::WindowStaysOnTopHint))
        setKeptAbove(window, false);
    window.lower();
    stepBehindOthers(*window.windowHandle());
}

void setFloating(QWidget &window)
{
    if (window.windowFlags().testFlag(Qt::WindowStaysOnTopHint))
        return;
    if (window.isVisible() && window.windowHandle()) {
        setKeptAbove(window, true);
        return;
    }
    const bool visible = window.isVisible();
    window.setWindowFlag(Qt::WindowStaysOnTopHint, true);
    // Changing window flags hides a shown window; bring it back as it was.
    if (visible)
        orderFrontRegardless(window);
}

} // namespace platform
