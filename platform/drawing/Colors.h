#pragma once

#include <QColor>
#include <QPalette>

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

// `color` with its opacity set to `alpha` (0 transparent, 1 opaque).
QColor withAlpha(QColor color, qreal alpha);

// Draws the widget's text (a label's, a button's) in `which`, looked up
// again whenever the application palette changes.
void setTextColor(QWidget &widget, SystemColor which);

// True when the application palette is a dark one.
bool darkAppearance();

// The colour scheme the user prefers, as the desktop tells it.
enum class ColorScheme {
    NoPreference,
    PreferDark,
    PreferLight,
};

// A dark palette of the kind a dark desktop theme hands to Qt programs.
QPalette darkPalette();

// The application palette for `scheme`, where `desktop` is the palette the
// desktop's theme gave the application: a dark desktop palette stays, a
// light one gives way to darkPalette() when dark is preferred, and a dark
// one to the style's own light palette when light is; without a preference
// the desktop's palette stays.
QPalette paletteForScheme(ColorScheme scheme, const QPalette &desktop);

} // namespace platform
