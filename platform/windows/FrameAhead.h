#pragma once

#include <QMargins>

#include <optional>

class QWidget;

// Within platform/windows: what each system provides for Placement.h.
namespace platform {

// How thick the window manager will make the frame of `window`, asked
// before the window is first shown; none when the window system cannot
// tell in advance.
std::optional<QMargins> frameAhead(const QWidget &window);

} // namespace platform
