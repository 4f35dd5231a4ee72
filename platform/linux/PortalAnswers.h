#pragma once

// How the desktop portal's answers are read: pure functions, so that tests
// can take them through every case.
#include "platform/drawing/Colors.h"

#include <QString>
#include <QUrl>
#include <QVariant>
#include <QVariantMap>

#include <optional>

namespace platform {

// The folder an answer's URI names, when it is a file URL of this machine
// (no host, or localhost) with an absolute path and nothing beyond the path
// (no query, no fragment). The URL keeps the path's percent-encoding, so
// that a name that is not valid UTF-8 keeps its bytes.
std::optional<QUrl> localFolderUrl(const QString &uri);

// What a FileChooser request's Response says.
struct ChooserResponse {
    enum class Kind { Chosen, Cancelled } kind;
    QUrl folder; // for Chosen
};

// Response 0 with a local folder as the first of `uris`: chosen. Response 0
// with anything else: cancelled, as nothing can be handed over. Response 1
// (cancelled) and 2 (ended another way: GNOME's chooser closed with Escape
// or its close button answers so): cancelled.
ChooserResponse chooserResponse(uint response, const QVariantMap &results);

// The `parent_window` handle of a window: "x11:" and its id in hex on X11
// (Qt's "xcb", also on XWayland); an empty handle elsewhere, as the native
// Wayland handle is exported through protocols Qt keeps to itself.
QString parentWindowHandle(const QString &platformName, quintptr windowId);

// The colour scheme in a Settings Read answer: the number 0 (no
// preference), 1 (dark) or 2 (light), inside one variant or, as some
// portal versions answer, inside a variant inside a variant. Anything else
// counts as no preference.
ColorScheme colorSchemeFromValue(const QVariant &value);

} // namespace platform
