#pragma once

// The settings an XSETTINGS manager publishes (the _XSETTINGS_SETTINGS
// property of its selection window), read from the property's bytes.
#include <QByteArray>
#include <QByteArrayView>
#include <QHash>

#include <array>
#include <cstdint>
#include <optional>
#include <variant>

namespace platform {

// A colour setting: red, green, blue and alpha, 16 bits each.
using XSettingColor = std::array<std::uint16_t, 4>;

// One setting's value: an integer, a string (bytes, as published) or a colour.
using XSettingValue = std::variant<std::int32_t, QByteArray, XSettingColor>;

// Every setting by its name ("Net/ThemeName", "Gtk/ApplicationPreferDarkTheme").
using XSettings = QHash<QByteArray, XSettingValue>;

// The settings in `bytes`, in either byte order; none when the bytes are
// not a whole, well-formed list: cut short, a length past the end, an
// unknown type or byte order, an empty or twice-given name (GTK takes none
// of such a list either). Reads only within `bytes`, and takes time in
// proportion to their length whatever count they claim.
std::optional<XSettings> parseXSettings(QByteArrayView bytes);

} // namespace platform
