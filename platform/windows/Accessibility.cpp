/*
 * Stores a role and a leaf flag as dynamic properties on a widget, and builds the widget's
 * accessible interface from them when Qt asks for one. The factory reads the properties only at
 * that moment, so they must be set by then.
 */
#include "platform/windows/Accessibility.h"

#include <QAccessibleWidget>
#include <QWidget>

#include <mutex>

namespace platform {

namespace {

constexpr char RoleProperty[] = "kelo.accessibleRole";
constexpr char LeafProperty[] = "kelo.accessibleLeaf";

class Leaf : public QAccessibleWidget {
public:
    using QAccessibleWidget::QAccessibleWidget;

    // With no child reported by count, index or position, a screen reader stops at the widget
    // itself.
    int childCount() const override { return 0; }
    QAccessibleInterface *child(int) const override { return nullptr; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }
};

// Qt asks the factories for each class of an object, the most derived
// first; the role property answers for whatever class the widget is.
QAccessibleInterface *roleFactory(const QString &, QObject *object)
{
    if (!object || !object->isWidgetType())
        return nullptr;
    const QVariant role = object->property(RoleProperty);
    // Null leaves a widget that was given no role to Qt's other factories.
    if (!role.isValid())
        return nullptr;
    auto *widget = static_cast<QWidget *>(object);
    const auto value = QAccessible::Role(role.toInt());
    if (object->property(LeafProperty).toBool())
        return new Leaf(widget, value);
    return new QAccessibleWidget(widget, value);
}

} // namespace

void setAccessibleRole(QWidget &widget, QAccessible::Role role, bool leaf)
{
    static std::once_flag installed;
    std::call_once(installed, [] { QAccessible::installFactory(roleFactory); });
    widget.setProperty(RoleProperty, int(role));
    widget.setProperty(LeafProperty, leaf);
}

} // namespace platform
