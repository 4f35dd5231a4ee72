#pragma once

#include "platform/drawing/Colors.h"
#include "platform/drawing/Fonts.h"

#include <QMargins>
#include <QString>
#include <QWidget>

class WrappingLabel;

// What the readiness content is built of: its labels, and the boxes that
// stack its parts.

// A label named `name`, in the given size, weight and colour.
WrappingLabel *textLabel(const QString &name, const QString &text, qreal size, platform::FontWeight weight,
                         platform::SystemColor color);
// A secondary-coloured regular label: most of the window's small print.
WrappingLabel *smallPrint(const QString &name, const QString &text);

// A box layout on `owner`, its parts `spacing` apart inside `insets`.
template <typename Box>
Box *stack(QWidget &owner, int spacing, QMargins insets = {})
{
    auto *box = new Box(&owner);
    box->setSpacing(spacing);
    box->setContentsMargins(insets);
    return box;
}

// Keeps `widget` as wide as it asks to be in a row.
void keepNaturalWidth(QWidget &widget);
