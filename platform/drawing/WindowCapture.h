#pragma once

#include <QImage>

class QByteArray;
class QWidget;

namespace platform {

// A picture of the top-level `window` as it would look on screen: its title
// bar, drawn by the active style's title-bar control with the window's title
// and close button, above the window's laid-out contents, at the window's
// device pixel ratio. The window is rendered off screen; it is never shown,
// moved or activated, and it need never have been shown before.
QImage captureWindow(QWidget &window);

// `image` encoded as PNG; empty when encoding fails.
QByteArray encodePng(const QImage &image);

} // namespace platform
