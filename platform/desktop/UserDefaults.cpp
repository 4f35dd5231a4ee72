#include "platform/desktop/UserDefaults.h"

#include "platform/desktop/PreferencesText.h"
#include "platform/files/ReplaceFile.h"
#include "platform/process/Descriptor.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

#include <cerrno>
#include <fcntl.h>
#include <optional>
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

// The preferences file, opened as it is at this moment, when it is a
// regular file: opened first, without waiting (a FIFO put there would hold
// a plain open() until a writer comes), then looked at. Closed where
// nothing is there yet, and where something else is (`usable` false).
struct OpenedPreferences {
    Descriptor file;
    bool usable = false;
};

OpenedPreferences openPreferences(const QString &path)
{
    Descriptor file(::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (!file.isOpen())
        return {{}, errno == ENOENT};
    struct stat st{};
    if (::fstat(file.get(), &st) != 0 || !S_ISREG(st.st_mode))
        return {};
    return {std::move(file), true};
}

// The preferences read from what was opened: QSettings reads the very file
// that was looked at, through its descriptor, so nothing swapped in at the
// path meanwhile is ever opened. No organisation-wide or system-wide file
// is read besides. Empty where nothing was there yet; none where they
// cannot be read or are not well-formed.
std::optional<QVariantMap> readPreferences(const OpenedPreferences &opened)
{
    if (!opened.usable)
        return std::nullopt;
    QVariantMap values;
    if (!opened.file.isOpen())
        return values;
    const QSettings settings(QStringLiteral("/dev/fd/%1").arg(opened.file.get()), QSettings::IniFormat);
    if (settings.status() != QSettings::NoError)
        return std::nullopt;
    for (const QString &key : settings.allKeys()) {
        if (!key.isEmpty())
            values.insert(key, settings.value(key));
    }
    return values;
}

// The value under `key`, or nothing when the file cannot be read or does
// not hold a well-formed set of preferences.
QVariant storedValue(const QString &key)
{
    const std::optional<QVariantMap> values = readPreferences(openPreferences(settingsPath()));
    return values ? values->value(key) : QVariant();
}

// Makes the folder `path` and those above it that are missing. Each one
// made is the user's to use whatever the umask took away (a umask of 777
// would leave it closed to the user too, and no later run could remember
// anything): at least read, write and search for its owner.
bool makeFolders(const QByteArray &path)
{
    struct stat st{};
    if (::stat(path.constData(), &st) == 0)
        return S_ISDIR(st.st_mode);
    if (errno != ENOENT)
        return false;
    const qsizetype slash = path.lastIndexOf('/');
    if (slash > 0 && !makeFolders(path.left(slash)))
        return false;
    if (::mkdir(path.constData(), 0777) != 0)
        return errno == EEXIST && ::stat(path.constData(), &st) == 0 && S_ISDIR(st.st_mode);
    if (::lstat(path.constData(), &st) != 0 || !S_ISDIR(st.st_mode))
        return false;
    return (st.st_mode & S_IRWXU) == S_IRWXU || ::chmod(path.constData(), (st.st_mode & 07777) | S_IRWXU) == 0;
}

// Writes the preferences with `key` set to `value`: their text, made here
// (preferencesText), takes the old file's place whole (replaceRegularFile),
// as long as a regular file or nothing is there; nothing else is written
// beside it, so nothing is left there whichever way the process ends. A
// file that could not be read is not written over with what little was
// read of it.
void store(const QString &key, const QVariant &value)
{
    const QString path = settingsPath();
    std::optional<QVariantMap> values = readPreferences(openPreferences(path));
    if (!values)
        return;
    values->insert(key, value);
    if (!makeFolders(QFile::encodeName(QFileInfo(path).path())))
        return;
    const QByteArray text = preferencesText(*values);
    replaceRegularFile(QFile::encodeName(path).constData(), text.constData(), size_t(text.size()), S_IRUSR | S_IWUSR);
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
