#pragma once

// A home folder of the test's own, so that what the programs remember per
// user (QSettings, Qt's file dialog state) and where they look for the
// user's folders stay inside it. Call before the application is made:
// QSettings takes the configuration folder once per process.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace privatehome {

// The home and configuration folders inside `dir`.
inline QString home(const QTemporaryDir &dir)
{
    return dir.filePath(QStringLiteral("home"));
}

inline QString config(const QTemporaryDir &dir)
{
    return dir.filePath(QStringLiteral("config"));
}

inline bool use(const QTemporaryDir &dir)
{
    if (!dir.isValid() || !QDir().mkpath(home(dir)) || !QDir().mkpath(config(dir)))
        return false;
    qputenv("HOME", QFile::encodeName(home(dir)));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(config(dir)));
    return true;
}

} // namespace privatehome
