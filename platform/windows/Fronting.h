#pragma once

class QWidget;

// How a window comes in front of others, and stays there.
namespace platform {

// Shows the window, brings it to the front and makes it the key window,
// even when another application is active.
void activateAndFront(QWidget &window);

// Shows the window and brings it in front of other windows without making
// it active or taking the keyboard focus from the active application.
void orderFrontRegardless(QWidget &window);

// Keeps the window above the ordinary windows of other applications
// (a floating window).
void setFloating(QWidget &window);

} // namespace platform
