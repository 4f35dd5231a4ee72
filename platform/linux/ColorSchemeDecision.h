#pragma once

// Which colour scheme the programs follow, decided from what the desktop
// tells: the portal's colour scheme and, on X11, the GTK settings the
// desktop's settings daemon publishes over XSETTINGS (Xfce, Cinnamon and
// MATE switch between light and dark there, by the GTK theme). Pure
// functions, so that tests can take them through every case.
#include "platform/drawing/Colors.h"
#include "platform/linux/XSettingsParser.h"

#include <QStringView>

namespace platform {

// Whether the GTK theme called `name` draws dark. By its name, as the
// themes name themselves (their colours are not all in files: GTK keeps
// Adwaita-dark's and HighContrastInverse's inside its library): a word of
// it (words split at '-', '_', ':', '.' and spaces, and where a small
// letter meets a capital) is "dark" ("Adwaita-dark", "Materia-dark",
// "DarkCold", GTK's own variant syntax "Adwaita:dark") or "inverse"
// ("HighContrastInverse", white on black), or begins with "black"
// ("BlackMATE", "Blackbird"). "Darker" is no such word: "Arc-Darker"
// darkens only the title bars of a light theme.
bool isDarkThemeName(QStringView name);

// The scheme the GTK settings ask for: dark where GTK programs are told to
// prefer their themes' dark variants (Gtk/ApplicationPreferDarkTheme) or
// the theme itself is dark (Net/ThemeName); else no preference, so that a
// light theme gives the programs back their own palette.
ColorScheme colorSchemeFromXSettings(const XSettings &settings);

// The scheme to follow: the portal's where it tells one (dark or light),
// else the one from the GTK settings.
ColorScheme followedColorScheme(ColorScheme portal, ColorScheme gtkSettings);

} // namespace platform
