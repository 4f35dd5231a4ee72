#pragma once

#include <QColor>

class QWidget;

namespace platform {

// The named system colours the programs draw with. Each follows the
// application palette: text colours are the palette's text colour at the
// usual strengths, the accent is the palette's highlight, and the vivid
// colours take their dark-appearance tints when the palette is dark.
enum class SystemColor {
    Label,
    SecondaryLabel,
    TertiaryLabel,
    Separator,
    ControlBackground,
    Accent,
    Green,
    Teal,
    Pink,
    Orange,
    Red,
    White,
};

QColor systemColor(SystemColor which);

// Draws the widget's text (a label's, a button's) in `which`, looked up
// again whenever the application palette changes.
void setTextColor(QWidget &widget, SystemColor which);

// True when the application palette is a dark one.
bool darkAppearance();

} // namespace platform
