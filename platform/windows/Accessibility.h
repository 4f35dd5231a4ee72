#pragma once

#include <QAccessible>

class QWidget;

namespace platform {

// Gives a plain widget (a container, or a picture the widget draws itself)
// the role under which assistive technology such as a screen reader lists
// it. A `leaf` hides its children from assistive technology: for a picture
// whose parts are decoration and whose accessible name already says what it
// shows. Names and descriptions are QWidget's own accessibleName and
// accessibleDescription. Call before those are set and before the widget is
// first shown: either makes Qt settle on the widget's accessible interface.
void setAccessibleRole(QWidget &widget, QAccessible::Role role, bool leaf = false);

} // namespace platform
