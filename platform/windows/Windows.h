#pragma once

#include <functional>

class QObject;
class QString;
class QWidget;

namespace platform {

// A top-level window with a title bar and a close button only: it cannot be
// minimised, maximised or resized (its size follows its fixed-size layout).
// Screen readers list it as a window named by its title.
void makeTitledClosableWindow(QWidget &window, const QString &title);

// Calls `willClose` when the window is about to close through its close
// button (a close event). Hiding the window never calls it.
void onWindowWillClose(QWidget &window, std::function<void()> willClose);

// Calls `willClose` whenever any top-level window of the process is about
// to close through its close button, for as long as `context` exists.
void onAnyWindowWillClose(QObject &context, std::function<void()> willClose);

} // namespace platform
