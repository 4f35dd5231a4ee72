#pragma once

#include <QString>

#include <memory>

class QWindow;

// A window of ours named to other programs, so that a window they show
// (a portal's chooser) can be made its child: on X11 its id, on Wayland a
// handle the compositor exports for its surface (xdg-foreign), which holds
// only as long as the export lives.
namespace platform {

class WindowExport {
public:
    virtual ~WindowExport() = default;
    // As the desktop portal takes a parent window: "x11:ID", "wayland:HANDLE".
    virtual QString parentWindow() const = 0;
};

// The export of `window`'s top-level window on the display Qt runs on, or
// null where the window can't be named (not shown, no export on the
// compositor, another platform).
std::unique_ptr<WindowExport> exportWindow(QWindow &window);

} // namespace platform
