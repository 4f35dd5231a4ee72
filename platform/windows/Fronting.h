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

// Lets the window go behind others while the user works in another
// application's window that it would cover: it no longer floats
// (setFloating undone) and goes to the back, without being hidden or
// losing its place. setFloating and orderFrontRegardless bring it back.
void stepAside(QWidget &window);

} // namespace platform
