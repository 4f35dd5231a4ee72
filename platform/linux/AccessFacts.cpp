#include "platform/files/AccessFacts.h"

#include "platform/process/Descriptor.h"

#include <QFile>
#include <QStandardPaths>

#include <cerrno>
#include <climits>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

// The error of listing `path` as canRead() (FolderAccess.h) lists it: the
// open, then one read of entries. 0 when both pass.
int listingError(const QByteArray &path)
{
    const Descriptor folder(::open(path.constData(), O_RDONLY | O_NONBLOCK | O_DIRECTORY | O_CLOEXEC));
    if (!folder.isOpen())
        return errno;
    alignas(dirent64) char entries[1024];
    return ::getdents64(folder.get(), entries, sizeof entries) < 0 ? errno : 0;
}

StatAnswer statAnswer(const QByteArray &path)
{
    struct stat status {};
    if (::stat(path.constData(), &status) != 0)
        return {errno};
    return {0, S_ISDIR(status.st_mode), status.st_uid, status.st_mode};
}

// The account of `user`: its login name and home folder; empty where the
// system knows no such user.
std::pair<QString, QByteArray> account(uid_t user)
{
    const long suggested = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(suggested > 0 ? size_t(suggested) : 16384);
    for (;;) {
        passwd entry {};
        passwd *found = nullptr;
        const int error = ::getpwuid_r(user, &entry, buffer.data(), buffer.size(), &found);
        if (error == ERANGE && buffer.size() < (1 << 20)) {
            buffer.resize(buffer.size() * 2);
            continue;
        }
        if (error != 0 || !found)
            return {};
        return {QFile::decodeName(entry.pw_name), QByteArray(entry.pw_dir)};
    }
}

QByteArray fileText(const QString &name)
{
    QFile file(name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The user's own folders under the names a sandbox's permissions use.
QList<std::pair<QString, QByteArray>> userFoldersByName()
{
    const std::pair<const char *, QStandardPaths::StandardLocation> named[] = {
        {"xdg-desktop", QStandardPaths::DesktopLocation},   {"xdg-documents", QStandardPaths::DocumentsLocation},
        {"xdg-download", QStandardPaths::DownloadLocation}, {"xdg-music", QStandardPaths::MusicLocation},
        {"xdg-pictures", QStandardPaths::PicturesLocation}, {"xdg-videos", QStandardPaths::MoviesLocation},
        {"xdg-public-share", QStandardPaths::PublicShareLocation},
        {"xdg-templates", QStandardPaths::TemplatesLocation},
    };
    QList<std::pair<QString, QByteArray>> folders;
    for (const auto &[name, location] : named) {
        const QString folder = QStandardPaths::writableLocation(location);
        if (!folder.isEmpty())
            folders.append({QString::fromLatin1(name), QFile::encodeName(folder)});
    }
    return folders;
}

// The working folder, absolute; empty where it can't be named (removed,
// out of this process's view, or longer than a path may be).
QByteArray workingFolder()
{
    std::vector<char> name(PATH_MAX + 1);
    return ::getcwd(name.data(), name.size()) ? QByteArray(name.data()) : QByteArray();
}

// What stays the same for the life of the process: who this user is, the
// system's table of mounts and the sandbox it runs in. Gathered the first
// time a folder can't be listed.
struct ProcessFacts {
    uid_t user = ::geteuid();
    QString login;
    QByteArray home;
    QByteArray runtimeDir = qgetenv("XDG_RUNTIME_DIR");
    QByteArray fileSystems = fileText(QStringLiteral("/etc/fstab"));
    std::optional<QByteArray> sandboxInfo;
    QList<std::pair<QString, QByteArray>> userFolders;

    ProcessFacts()
    {
        const auto [name, homeFolder] = account(user);
        login = name.isEmpty() ? qEnvironmentVariable("USER") : name;
        home = qEnvironmentVariableIsSet("HOME") ? qgetenv("HOME") : homeFolder;
        if (QFile::exists(QStringLiteral("/.flatpak-info"))) {
            sandboxInfo = fileText(QStringLiteral("/.flatpak-info"));
            userFolders = userFoldersByName();
        }
    }
};

const ProcessFacts &processFacts()
{
    static const ProcessFacts process;
    return process;
}

std::function<QByteArray()> &mountInfoReader()
{
    static std::function<QByteArray()> reader;
    return reader;
}

} // namespace

AccessFacts gatherAccessFacts(const QByteArray &path)
{
    AccessFacts facts;
    // A relative path is the working folder's; where that can't be named,
    // the path stays as it is named, joined to nothing else.
    facts.path = path;
    if (!path.isEmpty() && !path.startsWith('/')) {
        if (const QByteArray working = workingFolder(); !working.isEmpty())
            facts.path = working + '/' + path;
    }
    // Where stat() finds nothing, a listing finds nothing either, and the
    // decision asks stat() of the path first: one call answers both (a
    // pass over many missing folders makes one call fewer for each).
    const StatAnswer own = facts.path.isEmpty() ? StatAnswer{ENOENT} : statAnswer(facts.path);
    facts.listError = own.error == ENOENT || own.error == ENOTDIR ? own.error : listingError(facts.path);
    if (facts.listError == 0)
        return facts;
    const ProcessFacts &process = processFacts();
    facts.stat = [path = facts.path, own](const QByteArray &at) { return at == path ? own : statAnswer(at); };
    facts.userName = [](uid_t user) { return account(user).first; };
    facts.user = process.user;
    facts.login = process.login;
    facts.home = process.home;
    facts.runtimeDir = process.runtimeDir;
    facts.sandboxInfo = process.sandboxInfo;
    facts.userFolders = process.userFolders;
    return facts;
}

MountFacts currentMountFacts()
{
    const std::function<QByteArray()> &reader = mountInfoReader();
    return mountFactsOf(reader ? reader() : fileText(QStringLiteral("/proc/self/mountinfo")),
                        processFacts().fileSystems);
}

void setMountInfoReader(std::function<QByteArray()> reader)
{
    mountInfoReader() = std::move(reader);
}

} // namespace platform
