#include "platform/desktop/UserDefaults.h"

#include <QCoreApplication>
#include <QSettings>

namespace platform {

namespace {

QSettings userSettings()
{
    return QSettings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Kelo"),
                     QCoreApplication::applicationName());
}

} // namespace

bool boolForKey(const QString &key)
{
    return userSettings().value(key, false).toBool();
}

void setBool(const QString &key, bool value)
{
    QSettings settings = userSettings();
    settings.setValue(key, value);
    settings.sync();
}

QString stringForKey(const QString &key)
{
    return userSettings().value(key).toString();
}

void setString(const QString &key, const QString &value)
{
    QSettings settings = userSettings();
    settings.setValue(key, value);
    settings.sync();
}

} // namespace platform
