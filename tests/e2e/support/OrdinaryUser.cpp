/*
 * Sets up a user account with a private D-Bus session for tests run as root, and ends that user's
 * processes afterwards. The constructor works in a fixed order: the account, its ids, the
 * directories and settings, then the bus, which needs all of them. A step that reports failure
 * leaves its reason in m_failure and stops there. Commands for the user are built by arguments(),
 * which puts the switch of user and a fresh environment in front of the program; the bus daemon is
 * started the same way. processes() finds what the destructor has to end.
 */
#include "OrdinaryUser.h"

#include "XSession.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QThread>

#include <csignal>
#include <pwd.h>
#include <unistd.h>

namespace e2e {

namespace {

// True only for a normal exit with status 0 within 20 seconds. The output is handed over on
// failure too.
bool runCommand(const QString &program, const QStringList &arguments, QByteArray *output = nullptr)
{
    QProcess process;
    process.start(program, arguments);
    const bool ok = process.waitForFinished(20000) && process.exitStatus() == QProcess::NormalExit
        && process.exitCode() == 0;
    if (output)
        *output = process.readAllStandardOutput();
    return ok;
}

// A short write counts as failure, as does a file that can't be opened.
bool writeFile(const QString &path, const QByteArray &contents)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(contents) == contents.size();
}

} // namespace

OrdinaryUser::OrdinaryUser(const QString &name, const QList<std::pair<QString, QByteArray>> &services,
                           const QString &folderHandler)
    : m_name(name)
{
    if (::geteuid() != 0) {
        m_failure = QStringLiteral("needs root");
        return;
    }
    // Made (or mended) under the lock every test and session shares.
    if (!runCommand(QStringLiteral(KELO_ENSURE_USER), {name})) {
        m_failure = QStringLiteral("the user could not be made");
        return;
    }
    // Looked up after the command above, which may only now have made the account. The entry lies
    // in storage that getpwnam() reuses, so its fields are copied at once.
    const struct passwd *entry = ::getpwnam(name.toLocal8Bit().constData());
    if (!entry) {
        m_failure = QStringLiteral("no such user");
        return;
    }
    m_uid = entry->pw_uid;
    m_gid = entry->pw_gid;
    m_home = QString::fromLocal8Bit(entry->pw_dir);
    // Under /tmp, where the user may pass through.
    QFile::setPermissions(m_dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup
                                            | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther);
    // Root makes this directory, so it is handed over below: the bus daemon runs as the user and
    // has to create its socket in it.
    m_runtime = m_dir.filePath(u"runtime"_qs);
    const QString serviceDir = m_dir.filePath(u"services"_qs);
    QDir().mkpath(m_runtime);
    QDir().mkpath(serviceDir);
    ::chown(QFile::encodeName(m_runtime).constData(), m_uid, m_gid);
    QFile::setPermissions(m_runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    m_config = m_dir.filePath(u"config"_qs);
    QDir().mkpath(m_config);
    writeFile(m_config + u"/mimeapps.list"_qs,
              QByteArray("[Default Applications]\ninode/directory=") + folderHandler.toUtf8() + '\n');
    ::chown(QFile::encodeName(m_config).constData(), m_uid, m_gid);
    ::chown(QFile::encodeName(m_config + u"/mimeapps.list"_qs).constData(), m_uid, m_gid);
    for (const auto &[file, contents] : services)
        writeFile(serviceDir + u'/' + file, contents);
    const QString config = m_dir.filePath(u"session.conf"_qs);
    // One arg() call fills both places, so a percent sign in the first path can't be taken for the
    // second place.
    writeFile(config, QStringLiteral(R"(<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:path=%1/bus</listen>
  <auth>EXTERNAL</auth>
  <servicedir>%2</servicedir>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
)")
                          .arg(m_runtime, serviceDir)
                          .toUtf8());
    QByteArray pid;
    // With --fork the started process ends once the daemon is in the background, so the wait in
    // runCommand() returns; the daemon's pid comes on standard output.
    if (!runCommand(program(), arguments(u"dbus-daemon"_qs, {u"--config-file"_qs, config, u"--fork"_qs, u"--print-pid"_qs}),
                    &pid)) {
        m_failure = QStringLiteral("the user's session bus did not start");
        return;
    }
    m_busPid = pid.trimmed().toLongLong();
}

OrdinaryUser::~OrdinaryUser()
{
    // Still 0 when the constructor stopped before the lookup. Going on would make processes() list
    // root's processes and signal them.
    if (m_uid == 0)
        return;
    // The bus first, so that nothing it would start comes up meanwhile.
    if (m_busPid > 0)
        ::kill(static_cast<pid_t>(m_busPid), SIGTERM);
    const QDeadlineTimer deadline(5000);
    QList<qint64> left = processes();
    for (qint64 pid : left)
        ::kill(static_cast<pid_t>(pid), SIGTERM);
    // The list is read again before each look at the deadline, so the processes killed below are
    // those the last scan found.
    while (!(left = processes()).isEmpty() && !deadline.hasExpired())
        QThread::msleep(20);
    for (qint64 pid : left)
        ::kill(static_cast<pid_t>(pid), SIGKILL);
}

// Gives, for uid and gid 1001, "--reuid 1001 --regid 1001 --init-groups env -i HOME=... program
// arguments". env -i drops root's whole environment, so a variable the program needs has to be
// named here.
QStringList OrdinaryUser::arguments(const QString &program, const QStringList &arguments) const
{
    const QString display = e2e::displayEnvironment().value(u"DISPLAY"_qs);
    return QStringList{u"--reuid"_qs, QString::number(m_uid), u"--regid"_qs, QString::number(m_gid), u"--init-groups"_qs,
                       u"env"_qs, u"-i"_qs, u"HOME="_qs + m_home, u"USER="_qs + m_name,
                       u"LOGNAME="_qs + m_name, u"PATH=/usr/local/bin:/usr/bin:/bin"_qs,
                       u"LANG=ja_JP.UTF-8"_qs, u"XDG_RUNTIME_DIR="_qs + m_runtime,
                       u"XDG_CONFIG_HOME="_qs + m_config,
                       u"DBUS_SESSION_BUS_ADDRESS=unix:path="_qs + m_runtime + u"/bus"_qs,
                       u"DISPLAY="_qs + display, u"XDG_SESSION_TYPE=x11"_qs, program}
        + arguments;
}

bool OrdinaryUser::run(const QString &program, const QStringList &arguments) const
{
    return runCommand(this->program(), this->arguments(program, arguments));
}

QList<qint64> OrdinaryUser::processes() const
{
    QList<qint64> found;
    const QStringList entries = QDir(u"/proc"_qs).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &entry : entries) {
        bool number = false;
        const qint64 pid = entry.toLongLong(&number);
        // Only the numeric names in /proc are processes; others, such as "sys", are passed over.
        if (!number)
            continue;
        QFile status(u"/proc/"_qs + entry + u"/status"_qs);
        // The process may have ended since the directory was listed.
        if (!status.open(QIODevice::ReadOnly))
            continue;
        for (const QByteArray &line : status.readAll().split('\n')) {
            // A zombie can't be ended by a signal and would hold the destructor until its
            // deadline. The State line comes before Uid, so breaking here leaves it out.
            if (line.startsWith("State:") && line.contains("Z"))
                break;
            if (line.startsWith("Uid:")) {
                // The line lists the real, effective, saved and file system uid. The first is
                // compared: "Uid: 1001 0 0 0" belongs to user 1001.
                if (line.mid(4).simplified().split(' ').value(0).toUInt() == m_uid)
                    found.append(pid);
                break;
            }
        }
    }
    return found;
}

} // namespace e2e
