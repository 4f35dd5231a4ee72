#pragma once

#include "platform/drawing/Colors.h"
#include "platform/drawing/Fonts.h"

#include <QLabel>
#include <QString>

namespace platform {

// A label of `text` named `name` (empty: no name), in the system font at
// `points` and `weight`, its text drawn in `color`. `Label` is QLabel or a
// label of its own made as QLabel is, from the text and the parent; the
// alignment and wrapping stay the label's own.
template <typename Label = QLabel>
Label *textLabel(const QString &name, const QString &text, qreal points, FontWeight weight, SystemColor color,
                 QWidget *parent = nullptr)
{
    auto *label = new Label(text, parent);
    label->setObjectName(name);
    label->setFont(systemFont(points, weight));
    setTextColor(*label, color);
    return label;
}

} // namespace platform
