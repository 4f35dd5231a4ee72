#include "platform/files/AccessFacts.h"

#include "platform/files/MountTables.h"
#include "platform/files/ParentFolder.h"

#include <QFile>
#include <QHash>
#include <QList>

#include <algorithm>
#include <cerrno>

#include <sys/stat.h>

namespace platform {

namespace {

// Errors of a drive or share that is there but doesn't answer: a device
// gone bad or pulled while mounted, a share whose server is away.
bool isSilence(int error)
{
    switch (error) {
    case EIO:
    case ENOTCONN:
    case ESTALE:
    case EHOSTDOWN:
    case EHOSTUNREACH:
    case ETIMEDOUT:
    case ENETDOWN:
    case ENETUNREACH:
    case ECONNREFUSED:
    case ECONNRESET:
    case ECONNABORTED:
    case ENXIO:
    case ENODEV:
    case ENOMEDIUM:
    case EREMOTEIO:
        return true;
    default:
        return false;
    }
}

// The path with empty and "." components dropped; ".." is left as it is,
// as only the system knows where it leads.
QByteArray cleaned(const QByteArray &path)
{
    QByteArray clean;
    for (const QByteArray &part : path.split('/')) {
        if (part.isEmpty() || part == ".")
            continue;
        clean += '/' + part;
    }
    return clean.isEmpty() ? QByteArray("/") : clean;
}

QByteArray lastPart(const QByteArray &path)
{
    return path.mid(path.lastIndexOf('/') + 1);
}

// Asked for every mount point of every missing folder on each pass:
// compares in place.
bool isWithin(const QByteArray &path, const QByteArray &root)
{
    if (root == "/")
        return true;
    return path.startsWith(root) && (path.size() == root.size() || path.at(root.size()) == '/');
}

// The first component of `path` below `root`, empty where there is none.
QByteArray partBelow(const QByteArray &path, const QByteArray &root)
{
    if (root.isEmpty() || root == "/" || path.size() <= root.size() || !isWithin(path, root))
        return {};
    return path.mid(root.size() + 1).split('/').first();
}

// The deepest of `points` (tidied, MountFacts) that holds `path`.
QByteArray deepestHolding(const QList<QByteArray> &points, const QByteArray &path)
{
    QByteArray deepest;
    for (const QByteArray &point : points) {
        if (point.size() > deepest.size() && isWithin(path, point))
            deepest = point;
    }
    return deepest.isEmpty() ? QByteArray("/") : deepest;
}

QList<QByteArray> tidied(const QList<QByteArray> &points)
{
    QList<QByteArray> clean;
    clean.reserve(points.size());
    for (const QByteArray &point : points)
        clean.append(cleaned(point));
    return clean;
}

QString nameOf(const QByteArray &bytes)
{
    return QFile::decodeName(bytes);
}

// The share's or host's name in a GVfs mount's folder name, such as
// "smb-share:server=nas,share=photos" or "sftp:host=example.org,user=me".
QString networkPlaceName(const QByteArray &folder)
{
    const qsizetype colon = folder.indexOf(':');
    if (colon < 0)
        return nameOf(folder);
    QByteArray host;
    for (const QByteArray &pair : folder.mid(colon + 1).split(',')) {
        const qsizetype equals = pair.indexOf('=');
        const QByteArray key = pair.left(equals);
        const QByteArray value = pair.mid(equals + 1);
        if (key == "share")
            return nameOf(value);
        if (key == "host" || key == "server")
            host = value;
    }
    return nameOf(host.isEmpty() ? folder : host);
}

// A key-file's value, such as the application's id in "[Application]
// name=...".
QByteArray keyFileValue(const QByteArray &text, const QByteArray &group, const QByteArray &key)
{
    QByteArray current;
    for (const QByteArray &raw : text.split('\n')) {
        const QByteArray line = raw.trimmed();
        if (line.startsWith('[') && line.endsWith(']')) {
            current = line.mid(1, line.size() - 2);
            continue;
        }
        const qsizetype equals = line.indexOf('=');
        if (current == group && equals > 0 && line.left(equals).trimmed() == key)
            return line.mid(equals + 1).trimmed();
    }
    return {};
}

// Whether a sandbox laid out by `info` shows this process `path` of the
// host: its file-system permissions ("host", "home", "~/Pictures",
// "/srv/photos", "xdg-pictures/scans", each perhaps with ":ro" and the
// like; "!..." takes one away), and the document portal's folder, which
// every sandbox has.
bool sandboxShows(const AccessFacts &facts, const QByteArray &info, const QByteArray &path)
{
    if (!facts.runtimeDir.isEmpty() && isWithin(path, cleaned(facts.runtimeDir + "/doc")))
        return true;
    for (QByteArray entry : keyFileValue(info, "Context", "filesystems").split(';')) {
        entry = entry.trimmed();
        if (entry.isEmpty() || entry.startsWith('!'))
            continue;
        if (const qsizetype colon = entry.indexOf(':'); colon >= 0)
            entry.truncate(colon);
        if (entry == "host")
            return true;
        QByteArray root;
        const qsizetype slash = entry.indexOf('/');
        const QByteArray head = slash < 0 ? entry : entry.left(slash);
        const QByteArray rest = slash < 0 ? QByteArray() : entry.mid(slash);
        if (entry.startsWith('/')) {
            root = entry;
        } else if (head == "home" || head == "~") {
            root = facts.home + rest;
        } else if (head == "xdg-run") {
            root = facts.runtimeDir + rest;
        } else {
            const auto folder = std::find_if(facts.userFolders.begin(), facts.userFolders.end(),
                                             [&head](const auto &named) { return named.first == nameOf(head); });
            if (folder != facts.userFolders.end())
                root = folder->second + rest;
        }
        if (!root.isEmpty() && isWithin(path, cleaned(root)))
            return true;
    }
    return false;
}

StatAnswer statOf(const AccessFacts &facts, const QByteArray &path)
{
    return facts.stat ? facts.stat(path) : StatAnswer{ENOENT};
}

// The path itself where stat() answers, else its nearest parent that
// does: what this user can see of it. A relative path's parents end at its
// first component: empty where none of them answers.
QByteArray nearestAnswering(const AccessFacts &facts, const QByteArray &path, StatAnswer &answer)
{
    QByteArray at = path;
    for (;;) {
        answer = statOf(facts, at);
        if (answer.error == 0 || at == "/")
            return at;
        if (!at.startsWith('/') && !at.contains('/'))
            return {};
        at = parentOf(at);
    }
}

QString ownerName(const AccessFacts &facts, uid_t owner)
{
    const QString name = facts.userName ? facts.userName(owner) : QString();
    return name.isEmpty() ? QString::number(owner) : name;
}

// A drive or share that isn't there, where `path` would be on it: the
// user's removable drives (/media/USER/NAME, /run/media/USER/NAME), the
// network places of the desktop (XDG_RUNTIME_DIR/gvfs/...) and what the
// system mounts by its table. Empty when the path's place is connected.
QString absentDrive(const AccessFacts &facts, const QByteArray &path)
{
    const QByteArray holding = deepestHolding(facts.mounts.mounted, path);
    // Both hold the path: the mount that holds it lies above the drive's
    // folder exactly when nothing is mounted there.
    const auto unmounted = [&holding](const QByteArray &root) { return holding.size() < root.size(); };
    if (!facts.login.isEmpty()) {
        const QByteArray login = QFile::encodeName(facts.login);
        for (const QByteArray &media : {QByteArray("/media/") + login, QByteArray("/run/media/") + login}) {
            const QByteArray drive = partBelow(path, media);
            if (!drive.isEmpty() && unmounted(media + '/' + drive))
                return nameOf(drive);
        }
    }
    if (!facts.runtimeDir.isEmpty()) {
        const QByteArray network = cleaned(facts.runtimeDir + "/gvfs");
        const QByteArray place = partBelow(path, network);
        if (!place.isEmpty() && statOf(facts, network + '/' + place).error != 0)
            return networkPlaceName(place);
    }
    const QByteArray configured = deepestHolding(facts.mounts.configured, path);
    if (configured != "/" && configured.size() > holding.size())
        return nameOf(lastPart(configured));
    return {};
}

// Closed by permissions: whose item it is that keeps this user out.
AccessReason closedReason(const AccessFacts &facts, AccessReason reason)
{
    StatAnswer answer;
    reason.nearestExisting = nearestAnswering(facts, reason.path, answer);
    if (answer.error != 0)
        return reason;
    if (answer.owner != facts.user) {
        reason.block = AccessBlock::OtherOwner;
        reason.owner = ownerName(facts, answer.owner);
        return reason;
    }
    // A folder of this user's lists for it only with both read and search
    // for its owner; one of its parents lets it through with search.
    const mode_t needed = reason.nearestExisting == reason.path ? (S_IRUSR | S_IXUSR) : S_IXUSR;
    if ((answer.mode & needed) != needed)
        reason.block = AccessBlock::OwnPermissions;
    return reason;
}

// The reason of a path that names no place this process can show: empty,
// or relative to a working folder that is gone (the path is then not made
// absolute against anything else). Only what the system says of the path
// as named decides it, and nothing is said of where it would be.
AccessReason unplacedReason(const AccessFacts &facts)
{
    AccessReason reason;
    reason.path = facts.path;
    if (facts.listError == 0) {
        reason.block = AccessBlock::None;
    } else if (isSilence(facts.listError)) {
        reason.block = AccessBlock::DriveSilent;
    } else if (facts.listError == EACCES || facts.listError == EPERM) {
        reason = closedReason(facts, reason);
    } else if (facts.listError == ENOENT || facts.listError == ENOTDIR) {
        const StatAnswer answer = facts.path.isEmpty() ? StatAnswer{ENOENT} : statOf(facts, facts.path);
        reason.block = answer.error == 0 && !answer.isFolder ? AccessBlock::NotAFolder : AccessBlock::NotFound;
    }
    reason.nearestExisting.clear();
    return reason;
}

} // namespace

MountFacts mountFactsOf(const QByteArray &mountInfo, const QByteArray &fileSystems)
{
    return {tidied(mountPoints(mountInfo)), tidied(configuredMountPoints(fileSystems))};
}

AccessReason decideAccessReason(const AccessFacts &facts)
{
    if (!facts.path.startsWith('/'))
        return unplacedReason(facts);
    AccessReason reason;
    reason.path = facts.path;
    const QByteArray path = cleaned(facts.path);
    if (facts.listError == 0) {
        reason.block = AccessBlock::None;
        reason.nearestExisting = path;
        return reason;
    }

    if (facts.sandboxInfo && !sandboxShows(facts, *facts.sandboxInfo, path)) {
        StatAnswer answer;
        reason.block = AccessBlock::OutsideSandbox;
        reason.nearestExisting = nearestAnswering(facts, path, answer);
        reason.sandboxApp = nameOf(keyFileValue(*facts.sandboxInfo, "Application", "name"));
        return reason;
    }

    if (isSilence(facts.listError)) {
        // The file manager opens where the drive is seen from, outside it,
        // so that it doesn't wait on the drive itself.
        const QByteArray drive = deepestHolding(facts.mounts.mounted, path);
        reason.block = AccessBlock::DriveSilent;
        reason.drive = drive == "/" ? QString() : nameOf(lastPart(drive));
        reason.nearestExisting = parentOf(drive);
        // The desktop's network places share one mount, whose folder lists
        // them without asking any of them.
        const QByteArray network = facts.runtimeDir.isEmpty() ? QByteArray() : cleaned(facts.runtimeDir + "/gvfs");
        if (drive == network && !partBelow(path, network).isEmpty()) {
            reason.drive = networkPlaceName(partBelow(path, network));
            reason.nearestExisting = network;
        }
        return reason;
    }

    switch (facts.listError) {
    case EACCES:
    case EPERM:
        return closedReason(facts, reason);
    case ENOENT:
    case ENOTDIR: {
        StatAnswer answer;
        reason.nearestExisting = nearestAnswering(facts, path, answer);
        if (reason.nearestExisting == path && answer.error == 0 && !answer.isFolder) {
            reason.block = AccessBlock::NotAFolder;
            return reason;
        }
        // Something other than a folder on the way: the folder isn't there.
        while (reason.nearestExisting != "/" && !statOf(facts, reason.nearestExisting).isFolder)
            reason.nearestExisting = parentOf(reason.nearestExisting);
        reason.drive = absentDrive(facts, path);
        reason.block = reason.drive.isEmpty() ? AccessBlock::NotFound : AccessBlock::DriveAbsent;
        return reason;
    }
    default: {
        StatAnswer answer;
        reason.nearestExisting = nearestAnswering(facts, path, answer);
        return reason;
    }
    }
}

} // namespace platform

namespace platform {

struct AccessReasons::Tables {
    std::optional<MountFacts> mounts;
    // What stat() answered this pass for paths that are there: the folders
    // that hold many missing ones are asked once.
    QHash<QByteArray, StatAnswer> existing;
};

AccessReasons::AccessReasons() : m_tables(std::make_unique<Tables>()) {}

AccessReasons::~AccessReasons() = default;

AccessReason AccessReasons::of(const QByteArray &path)
{
    AccessFacts facts = gatherAccessFacts(path);
    if (facts.listError != 0) {
        if (!m_tables->mounts)
            m_tables->mounts = currentMountFacts();
        facts.mounts = *m_tables->mounts;
        if (facts.stat) {
            facts.stat = [tables = m_tables.get(), system = std::move(facts.stat)](const QByteArray &at) {
                if (const auto known = tables->existing.constFind(at); known != tables->existing.constEnd())
                    return *known;
                const StatAnswer answer = system(at);
                if (answer.error == 0)
                    tables->existing.insert(at, answer);
                return answer;
            };
        }
    }
    return decideAccessReason(facts);
}

AccessReason accessReason(const QByteArray &path)
{
    return AccessReasons().of(path);
}

} // namespace platform
