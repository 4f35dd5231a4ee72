#include "platform/windows/Fronting.h"

#include "platform/windows/AskedPlacement.h"

#include <QWidget>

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

void setFloating(QWidget &window)
{
    if (window.windowFlags().testFlag(Qt::WindowStaysOnTopHint))
        return;
    const bool visible = window.isVisible();
    window.setWindowFlag(Qt::WindowStaysOnTopHint, true);
    // Changing window flags hides a shown window; bring it back as it was.
    if (visible)
        orderFrontRegardless(window);
}

} // namespace platform
