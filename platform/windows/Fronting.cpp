#include "platform/windows/Fronting.h"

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
