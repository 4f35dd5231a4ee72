#pragma once

#include <QColor>
#include <QPixmap>
#include <QString>

class QLabel;

namespace platform {

// The icon theme's generic application icon, asked for when an
// application's own icon is not installed.
inline constexpr char GenericApplicationIconName[] = "application-x-executable";

// An application's icon, `size` points square, at `devicePixelRatio`: the
// icon theme's `iconName` (the application's own icon, where it is
// installed), else the theme's generic application icon, else the drawn
// one below in the application palette. Never an empty picture.
QPixmap applicationIcon(const QString &iconName, int size, qreal devicePixelRatio);

// The drawn application icon: a rounded tile in `tile` with the outline of
// a window in `glyph`, drawn as vectors at `devicePixelRatio`.
QPixmap drawnApplicationIcon(int size, const QColor &tile, const QColor &glyph, qreal devicePixelRatio);

// Shows applicationIcon() in `label`, centred, and keeps it so: looked up
// and drawn again when the application palette changes, and whenever the
// label is painted at another pixel ratio than the picture's.
void showApplicationIcon(QLabel &label, const QString &iconName, int size);

} // namespace platform
