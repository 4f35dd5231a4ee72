#pragma once

#include <QMargins>
#include <QString>
#include <QWidget>

class WrappingLabel;

// What the readiness content is built of: its small print, and the boxes
// that stack its parts. Its other labels are platform::textLabel's, made
// as WrappingLabel.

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
