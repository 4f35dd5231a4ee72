#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

namespace e2e {

// The ordinary user a test session belongs to (the user sessions of
// scripts/wsession, scripts/dsession and scripts/tsession: root lists every
// folder), and programs run as that user inside the session of
// $KELO_E2E_STATE: in Japanese, with what the session's env file gives (a
// line there wins over the same name here).
class SessionUser {
public:
    // The user called `name`; exists() tells whether there is one.
    explicit SessionUser(const QString &name = QString());

    bool exists() const { return m_uid != 0; }
    QString name() const { return m_name; }
    uint uid() const { return m_uid; }
    QString home() const { return m_home; }

    // setpriv's arguments that run `program` with `arguments` as the user.
    QStringList arguments(const QString &program, const QStringList &arguments) const;
    // Starts it in `process`.
    void start(QProcess &process, const QString &program, const QStringList &arguments) const;
    // Runs it and waits; true on status 0.
    bool run(const QString &program, const QStringList &arguments) const;
    // Whether the user may run `path` (a build in a folder only its owner
    // may enter is closed to it).
    bool canRun(const QString &path) const;

private:
    QString m_name;
    uint m_uid = 0;
    uint m_gid = 0;
    QString m_home;
};

} // namespace e2e
