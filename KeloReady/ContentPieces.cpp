#include "KeloReady/ContentPieces.h"

#include "KeloReady/WrappingLabel.h"

using platform::FontWeight;
using platform::SystemColor;

WrappingLabel *textLabel(const QString &name, const QString &text, qreal size, FontWeight weight, SystemColor color)
{
    auto *label = new WrappingLabel(text);
    label->setObjectName(name);
    label->setFont(platform::systemFont(size, weight));
    platform::setTextColor(*label, color);
    return label;
}

WrappingLabel *smallPrint(const QString &name, const QString &text)
{
    return textLabel(name, text, 12, FontWeight::Regular, SystemColor::SecondaryLabel);
}

void keepNaturalWidth(QWidget &widget)
{
    widget.setSizePolicy(QSizePolicy::Fixed, widget.sizePolicy().verticalPolicy());
}
