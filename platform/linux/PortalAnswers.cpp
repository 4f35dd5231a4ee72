/*
 * Turns the portal's loosely typed answers into the program's own values, and a window id into the
 * text form the portal takes. The functions keep no state. chooserResponse() leans on
 * localFolderUrl() to turn down unusable URIs, and an unreadable answer becomes a cancelled choice
 * or no preference.
 */
#include "platform/linux/PortalAnswers.h"

#include <QDBusArgument>
#include <QDBusVariant>
#include <QStringList>

namespace platform {

std::optional<QUrl> localFolderUrl(const QString &uri)
{
    const QUrl url(uri, QUrl::StrictMode);
    if (!url.isValid() || url.scheme() != QLatin1String("file") || url.hasQuery() || url.hasFragment())
        return std::nullopt;
    if (!url.host().isEmpty() && url.host() != QLatin1String("localhost"))
        return std::nullopt;
    if (!url.path(QUrl::FullyEncoded).startsWith(u'/'))
        return std::nullopt;
    QUrl local = url;
    local.setHost(QString());
    return local;
}

ChooserResponse chooserResponse(uint response, const QVariantMap &results)
{
    if (response != 0)
        return {ChooserResponse::Kind::Cancelled, {}};
    const QStringList uris = results.value(QStringLiteral("uris")).toStringList();
    // With `uris` absent or empty, value(0) gives a default string instead of reading past the
    // end, and this ends as cancelled.
    if (const std::optional<QUrl> folder = localFolderUrl(uris.value(0)))
        return {ChooserResponse::Kind::Chosen, *folder};
    return {ChooserResponse::Kind::Cancelled, {}};
}

QString parentWindowHandle(const QString &platformName, quintptr windowId)
{
    if (platformName == QLatin1String("xcb") && windowId != 0)
        return QStringLiteral("x11:") + QString::number(windowId, 16);
    return QString();
}

ColorScheme colorSchemeFromValue(const QVariant &value)
{
    QVariant inner = value;
    // A variant inside a variant, as a QDBusVariant or still on the wire.
    for (int depth = 0; depth < 3; ++depth) {
        if (inner.canConvert<QDBusVariant>() && inner.metaType() == QMetaType::fromType<QDBusVariant>())
            inner = inner.value<QDBusVariant>().variant();
        else if (inner.metaType() == QMetaType::fromType<QDBusArgument>())
            inner = qdbus_cast<QDBusVariant>(inner.value<QDBusArgument>()).variant();
        else
            break;
    }
    // The type is checked first because toUInt() would also accept a string such as "1"; a
    // negative int falls to the default below.
    if (inner.metaType() != QMetaType::fromType<uint>() && inner.metaType() != QMetaType::fromType<int>())
        return ColorScheme::NoPreference;
    switch (inner.toUInt()) {
    case 1: return ColorScheme::PreferDark;
    case 2: return ColorScheme::PreferLight;
    default: return ColorScheme::NoPreference;
    }
}

} // namespace platform
