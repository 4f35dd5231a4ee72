/*
 * Looks up an existing account and runs programs as it inside the current test session.
 * arguments() builds the setpriv command line that start() uses, and run() and canRun() go through
 * start().
 */
#include "SessionUser.h"

#include <QFile>

#include <pwd.h>

namespace e2e {

SessionUser::SessionUser(const QString &name)
    : m_name(name)
{
    const struct passwd *entry = name.isEmpty() ? nullptr : ::getpwnam(QFile::encodeName(name).constData());
    // An empty name, an unknown one and root all leave m_uid at 0, which exists() reports as no
    // user.
    if (!entry || entry->pw_uid == 0)
        return;
    m_uid = entry->pw_uid;
    m_gid = entry->pw_gid;
    m_home = QFile::decodeName(entry->pw_dir);
}

QStringList SessionUser::arguments(const QString &program, const QStringList &arguments) const
{
    QStringList words{u"--reuid"_qs, QString::number(m_uid), u"--regid"_qs, QString::number(m_gid),
                      u"--init-groups"_qs, u"env"_qs, u"-i"_qs, u"HOME="_qs + m_home, u"USER="_qs + m_name,
                      u"LOGNAME="_qs + m_name, u"PATH=/usr/local/bin:/usr/bin:/bin"_qs, u"LANG=ja_JP.UTF-8"_qs};
    QFile env(qEnvironmentVariable("KELO_E2E_STATE") + u"/env"_qs);
    if (env.open(QIODevice::ReadOnly)) {
        // Each line becomes one word for env, so a value may contain spaces. These words follow
        // the fixed ones because env lets the last setting of a name win.
        for (const QByteArray &line : env.readAll().split('\n')) {
            if (!line.trimmed().isEmpty())
                words.append(QString::fromUtf8(line.trimmed()));
        }
    }
    return words + QStringList{program} + arguments;
}

void SessionUser::start(QProcess &process, const QString &program, const QStringList &arguments) const
{
    process.start(u"setpriv"_qs, this->arguments(program, arguments));
}

bool SessionUser::run(const QString &program, const QStringList &arguments) const
{
    QProcess process;
    start(process, program, arguments);
    return process.waitForFinished(20000) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

// Tested as the user, so the folders leading to the file count too.
bool SessionUser::canRun(const QString &path) const
{
    return run(u"test"_qs, {u"-x"_qs, path});
}

} // namespace e2e
