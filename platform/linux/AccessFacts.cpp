#include "platform/files/AccessFacts.h"

#include "platform/process/Descriptor.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include <cerrno>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

// The error of listing `path` as systemCanRead() lists it: the open, then one
// read of entries. 0 when both pass.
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

// What stays the same for the life of the process: who this user is, the
// mount table, and the sandbox it runs in. Gathered the first time a
// folder can't be listed.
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

} // namespace

AccessFacts gatherAccessFacts(const QByteArray &path)
{
    AccessFacts facts;
    facts.path = path.startsWith('/') ? path : QFile::encodeName(QDir::currentPath()) + '/' + path;
    facts.listError = listingError(facts.path);
    if (facts.listError == 0)
        return facts;
    static const ProcessFacts process;
    facts.stat = statAnswer;
    facts.userName = [](uid_t user) { return account(user).first; };
    facts.user = process.user;
    facts.login = process.login;
    facts.home = process.home;
    facts.runtimeDir = process.runtimeDir;
    // Drives come and go while the window waits: the mounts are read anew.
    facts.mountInfo = fileText(QStringLiteral("/proc/self/mountinfo"));
    facts.fileSystems = process.fileSystems;
    facts.sandboxInfo = process.sandboxInfo;
    facts.userFolders = process.userFolders;
    return facts;
}

AccessReason accessReason(const QByteArray &path)
{
    return decideAccessReason(gatherAccessFacts(path));
}

} // namespace platform
