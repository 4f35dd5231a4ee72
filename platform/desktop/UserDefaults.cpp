#include "platform/desktop/UserDefaults.h"

#include <QCoreApplication>
#include <QFile>
#include <QSettings>
#include <QStandardPaths>

#include <cerrno>
#include <memory>
#include <sys/stat.h>

namespace platform {

namespace {

// The file of the user's preferences: where QSettings keeps them in its
// user scope, under "Kelo" and the application's name. The folder is asked
// of QSettings itself (QSettings::setPath may have moved it), through
// names that have no file anywhere, so that nothing is opened on the way.
QString settingsPath()
{
    const QString organization = QStringLiteral("Kelo.none");
    const QString application = QStringLiteral("none");
    const QSettings nowhere(QSettings::NativeFormat, QSettings::UserScope, organization, application);
    const QString file = nowhere.fileName();
    const QString tail = QLatin1Char('/') + organization + QLatin1Char('/') + application + QStringLiteral(".conf");
    const QString folder = file.endsWith(tail) ? file.chopped(tail.size())
                                               : QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    return folder + QStringLiteral("/Kelo/") + QCoreApplication::applicationName() + QStringLiteral(".conf");
}

// The preferences, when their file may be read and written as one: a
// regular file, or nothing yet. Anything else there (a FIFO, on which
// opening would wait for a writer for ever; a folder; a device) is left
// alone, and so is a path that cannot be looked at.
std::unique_ptr<QSettings> usableSettings()
{
    const QString path = settingsPath();
    struct stat st{};
    if (::stat(QFile::encodeName(path).constData(), &st) == 0 ? !S_ISREG(st.st_mode) : errno != ENOENT)
        return nullptr;
    // That one file alone: no organisation-wide or system-wide file that
    // QSettings would otherwise also read.
    return std::make_unique<QSettings>(path, QSettings::IniFormat);
}

// The value under `key`, or nothing when the file cannot be read or does
// not hold a well-formed set of preferences.
QVariant storedValue(const QString &key)
{
    const std::unique_ptr<QSettings> settings = usableSettings();
    if (!settings || settings->status() != QSettings::NoError)
        return {};
    return settings->value(key);
}

void store(const QString &key, const QVariant &value)
{
    const std::unique_ptr<QSettings> settings = usableSettings();
    // A file that could not be read is not written over with what little
    // was read of it.
    if (!settings || settings->status() != QSettings::NoError)
        return;
    settings->setValue(key, value);
    settings->sync();
}

} // namespace

bool boolForKey(const QString &key)
{
    const QVariant value = storedValue(key);
    return value.isValid() && value.toBool();
}

void setBool(const QString &key, bool value)
{
    store(key, value);
}

QString stringForKey(const QString &key)
{
    return storedValue(key).toString();
}

void setString(const QString &key, const QString &value)
{
    store(key, value);
}

} // namespace platform
