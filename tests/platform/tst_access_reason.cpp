// Why a folder can't be listed, decided from the system's answers: a
// table of cases with those answers handed in (listing error, stat of
// each path, mounts, the mount table, a sandbox's description), the
// places each reason leads to, and a few cases on this machine's own file
// system, as an ordinary user.
#include "tests/faults/Unprivileged.h"

#include "platform/desktop/AccessPlace.h"
#include "platform/files/AccessFacts.h"
#include "platform/files/ParentFolder.h"
#include "platform/linux/AccessPlaceTexts.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>

#include <sys/stat.h>

using platform::AccessBlock;
using platform::AccessPlace;
using platform::AccessReason;
using platform::StatAnswer;

// Lets both enums travel in QVariants, as the columns of the tables below hold them. The macro has
// to stand outside any namespace.
Q_DECLARE_METATYPE(AccessBlock)
Q_DECLARE_METATYPE(AccessPlace)

namespace {

// The machine of the table: user "me" (1000), "aiko" (1001) and root; a
// few folders of each. Entries read "PATH KIND OWNER MODE", KIND "dir" or
// "file", MODE in octal; a path not listed answers ENOENT, one listed as
// "PATH !" answers EACCES (a parent keeps it out of reach).
const QStringList Machine = {
    u"/ dir 0 755"_qs,
    u"/home dir 0 755"_qs,
    u"/home/me dir 1000 750"_qs,
    u"/home/me/写真 dir 1000 0"_qs,
    u"/home/me/書くだけ dir 1000 300"_qs,
    u"/home/me/開いている dir 1000 755"_qs,
    u"/home/me/閉じた dir 1000 600"_qs,
    u"/home/me/閉じた/中 !"_qs,
    u"/home/me/memo.txt file 1000 644"_qs,
    u"/home/me/Pictures dir 1000 755"_qs,
    u"/home/me/remote dir 1000 755"_qs,
    u"/home/aiko dir 1001 700"_qs,
    u"/home/aiko/写真 !"_qs,
    u"/root dir 0 700"_qs,
    u"/srv dir 0 755"_qs,
    u"/srv/暗号 dir 4242 700"_qs,
    u"/media dir 0 755"_qs,
    u"/media/me dir 0 750"_qs,
    u"/media/me/DISK dir 1000 755"_qs,
    u"/media/me/空き dir 0 755"_qs,
    u"/run dir 0 755"_qs,
    u"/run/media dir 0 755"_qs,
    u"/run/media/me dir 0 750"_qs,
    u"/run/user dir 0 755"_qs,
    u"/run/user/1000 dir 1000 700"_qs,
    u"/run/user/1000/gvfs dir 1000 500"_qs,
    u"/run/user/1000/doc dir 1000 500"_qs,
    u"/mnt dir 0 755"_qs,
    u"/mnt/nas dir 0 755"_qs,
    u"/mnt/nas2 dir 0 755"_qs,
    // Relative names, answered where a working folder that is gone still
    // leads somewhere (its "..").
    u".. dir 1000 755"_qs,
    u"../閉じた dir 1000 0"_qs,
    u"../aiko dir 1001 700"_qs,
    u"../memo.txt file 1000 644"_qs,
};

// Lines in the form of /proc/self/mountinfo: the fifth field is the mount point, and the file
// system type follows the lone dash. Each line ends in a line break because factsFor() appends the
// lines of a case directly after them.
const QByteArray RootMount = "22 1 8:1 / / rw,relatime shared:1 - ext4 /dev/sda1 rw\n"
                             "30 22 0:25 / /run rw,nosuid shared:5 - tmpfs tmpfs rw\n"
                             "31 30 0:26 / /run/user/1000 rw,nosuid shared:6 - tmpfs tmpfs rw\n";

// Stands in for stat(). Paths are compared as text, without resolving "..", links or double
// slashes, so "../閉じた" needs an entry of its own beside "/home/me/閉じた".
StatAnswer machineStat(const QByteArray &path)
{
    for (const QString &entry : Machine) {
        // Entries are split at blanks, so no path in the table can hold one. "/media/me/My Disk"
        // therefore answers ENOENT even in the case where it is mounted.
        const QStringList parts = entry.split(u' ');
        if (parts.first().toUtf8() != path)
            continue;
        if (parts.at(1) == u"!")
            return {EACCES};
        // The answer is the error, whether it is a folder, the owner and the mode. The mode is
        // read in base 8: "750" becomes 0750, not decimal 750.
        return {0, parts.at(1) == u"dir", uid_t(parts.at(2).toUInt()), mode_t(parts.at(3).toUInt(nullptr, 8))};
    }
    return {ENOENT};
}

// Puts together what decideAccessReason() works from, so that a case depends on its row and the
// tables above and not on the machine the test runs on.
platform::AccessFacts factsFor(const QByteArray &path, int error, const QByteArray &mounts, const QByteArray &fstab,
                               const QByteArray &sandbox)
{
    platform::AccessFacts facts;
    facts.path = path;
    facts.listError = error;
    facts.stat = machineStat;
    // User 4242, who owns "/srv/暗号", gets an empty name, as an owner missing from the user
    // database would. The cases then expect the number as text.
    facts.userName = [](uid_t user) {
        return user == 0 ? u"root"_qs : user == 1000 ? u"me"_qs : user == 1001 ? u"aiko"_qs : QString();
    };
    facts.user = 1000;
    facts.login = u"me"_qs;
    facts.home = "/home/me";
    facts.runtimeDir = "/run/user/1000";
    // The lines of the case come after the root mounts, which are in every case, so "/" is always
    // mounted.
    facts.mounts = platform::mountFactsOf(RootMount + mounts, fstab);
    facts.userFolders = {{u"xdg-pictures"_qs, "/home/me/Pictures"}};
    // An empty `sandbox` leaves sandboxInfo empty, and the case is decided as outside a sandbox.
    // Otherwise the text becomes one more line of [Context], which is where "filesystems="
    // belongs.
    if (!sandbox.isEmpty())
        facts.sandboxInfo = "[Application]\nname=org.example.Brindol\nruntime=runtime/org.kde.Platform/x86_64/5.15\n\n"
                            "[Context]\nshared=network;ipc;\n"
            + sandbox + "\n";
    return facts;
}

} // namespace

// The tables of decided() and the places need only facts handed in. inAWorkingFolderThatIsGone(),
// onePassReadsTheMountTableOnce() and onThisMachine() use the real file system. The first two also
// change state of the whole process, the working folder and the mount reader, and put it back for
// the slots that run after them.
class TestAccessReason : public QObject {
    Q_OBJECT

private slots:
    void decided_data();
    void decided();
    void placeOfEachReason_data();
    void placeOfEachReason();
    void placeOfAPathNotAbsolute_data();
    void placeOfAPathNotAbsolute();
    void inAWorkingFolderThatIsGone_data();
    void inAWorkingFolderThatIsGone();
    void onePassReadsTheMountTableOnce();
    void instructionsNameWhatThePlaceOffers_data();
    void instructionsNameWhatThePlaceOffers();
    void onThisMachine_data();
    void onThisMachine();
    void parentOf_data();
    void parentOf();
};

// Each row gives the path, the error of listing it and the texts of the system, then the expected
// reason. "nearest" is the deepest part of the path that can be shown: the path itself if it
// answers, else a folder above it, and empty for a path that is not absolute.
void TestAccessReason::decided_data()
{
    QTest::addColumn<QByteArray>("path");
    QTest::addColumn<int>("error");
    QTest::addColumn<QByteArray>("mounts");
    QTest::addColumn<QByteArray>("fstab");
    QTest::addColumn<QByteArray>("sandbox");
    QTest::addColumn<AccessBlock>("block");
    QTest::addColumn<QByteArray>("nearest");
    QTest::addColumn<QString>("named"); // the owner, the drive or the sandboxed application

    const QByteArray none;
    const QByteArray disk = "40 22 8:17 / /media/me/DISK rw,nosuid - vfat /dev/sdb1 rw\n";
    const QByteArray nfs = "41 22 0:50 / /mnt/nas rw - nfs4 nas:/export rw\n";
    const QByteArray sshfs = "42 22 0:51 / /home/me/remote rw - fuse.sshfs me@host: rw\n";
    // A comment line, the root, and a share that is not mounted at start. Its type is cifs while
    // `nfs` above mounts nfs4 at the same point, so the cases that use both pass only if the mount
    // point alone is compared.
    const QByteArray table = "# <file system> <mount point> <type>\n/dev/sda1 / ext4 defaults 0 1\n"
                             "//nas/photos /mnt/nas cifs noauto,user 0 0\n";

    QTest::newRow("listed") << QByteArray("/home/me/開いている") << 0 << none << none << none << AccessBlock::None
                            << QByteArray("/home/me/開いている") << QString();
    // The mode is 0 and the owner is 1000, the user of the facts, so the user can put it right.
    QTest::newRow("own, mode 000") << QByteArray("/home/me/写真") << EACCES << none << none << none
                                   << AccessBlock::OwnPermissions << QByteArray("/home/me/写真") << QString();
    // Mode 300 gives the owner write and search. Listing needs read (0400), so the folder is
    // closed although it can be entered.
    QTest::newRow("own, write and search only") << QByteArray("/home/me/書くだけ") << EACCES << none << none << none
                                                << AccessBlock::OwnPermissions << QByteArray("/home/me/書くだけ") << QString();
    // The folder itself answers EACCES, so its owner and mode are not known. The cause is the
    // folder above: mode 600 has read and write but lacks search (0100), without which nothing
    // inside can be reached.
    QTest::newRow("own, inside an own folder without search")
        << QByteArray("/home/me/閉じた/中") << EACCES << none << none << none << AccessBlock::OwnPermissions
        << QByteArray("/home/me/閉じた") << QString();
    // Mode 755 would let the owner in, so the refusal comes from something the mode doesn't show,
    // and blaming the permissions would send the user to change what is already right.
    QTest::newRow("own, open by its mode, refused all the same")
        << QByteArray("/home/me/開いている") << EACCES << none << none << none << AccessBlock::Unknown
        << QByteArray("/home/me/開いている") << QString();
    QTest::newRow("root's, mode 700") << QByteArray("/root") << EACCES << none << none << none << AccessBlock::OtherOwner
                                      << QByteArray("/root") << u"root"_qs;
    // The path can't be looked at, so the owner is that of the nearest folder that answers:
    // "/home/aiko", user 1001.
    QTest::newRow("inside another user's home") << QByteArray("/home/aiko/写真") << EACCES << none << none << none
                                                << AccessBlock::OtherOwner << QByteArray("/home/aiko") << u"aiko"_qs;
    // EPERM counts as a refusal just like EACCES. The owner has no name, so the number stands for
    // it.
    QTest::newRow("an owner without a name") << QByteArray("/srv/暗号") << EPERM << none << none << none
                                             << AccessBlock::OtherOwner << QByteArray("/srv/暗号") << u"4242"_qs;
    // Below "/media/me" the next part of the path names the drive. It is not the last part: "写真"
    // would be a folder on it.
    QTest::newRow("drive not connected, its folder gone") << QByteArray("/media/me/USBメモリ/写真") << ENOENT << none << none
                                                          << none << AccessBlock::DriveAbsent << QByteArray("/media/me")
                                                          << u"USBメモリ"_qs;
    // The folder of the drive is still there, but nothing is mounted on it, so the drive counts as
    // absent. The mount table decides this, not whether the folder exists.
    QTest::newRow("drive not connected, its folder left") << QByteArray("/media/me/DISK/写真") << ENOENT << none << none
                                                          << none << AccessBlock::DriveAbsent << QByteArray("/media/me/DISK")
                                                          << u"DISK"_qs;
    // The same path and error as the row above. Only the mounted disk is new, and it turns the
    // answer into a folder missing from a drive that is there.
    QTest::newRow("drive connected, folder not on it") << QByteArray("/media/me/DISK/写真") << ENOENT << disk << none << none
                                                       << AccessBlock::NotFound << QByteArray("/media/me/DISK") << QString();
    // The drive's own folder is no mount point here, but something below it is, and that is enough
    // for the drive not to count as absent.
    QTest::newRow("something mounted inside the drive's folder")
        << QByteArray("/media/me/DISK/iso/写真") << ENOENT
        << QByteArray("44 22 7:0 / /media/me/DISK/iso rw - iso9660 /dev/loop0 ro\n") << none << none
        << AccessBlock::NotFound << QByteArray("/media/me/DISK") << QString();
    // The path is the drive's folder itself and it answers stat, so it is its own nearest folder.
    // The drive is absent because no mount lies on it.
    QTest::newRow("the drive's own folder, not connected")
        << QByteArray("/media/me/空き") << ENOENT << none << none << none << AccessBlock::DriveAbsent
        << QByteArray("/media/me/空き") << u"空き"_qs;
    QTest::newRow("drive under /run/media") << QByteArray("/run/media/me/カメラ/DCIM") << ENOENT << none << none << none
                                            << AccessBlock::DriveAbsent << QByteArray("/run/media/me") << u"カメラ"_qs;
    // The mount table writes a blank as the octal escape \040, which must be turned back before
    // the path is compared. Otherwise this connected drive would count as absent, as in the next
    // row.
    QTest::newRow("a blank in the mount point, connected")
        << QByteArray("/media/me/My Disk/x") << ENOENT
        << QByteArray("43 22 8:33 / /media/me/My\\040Disk rw - exfat /dev/sdc1 rw\n") << none << none
        << AccessBlock::NotFound << QByteArray("/media/me") << QString();
    QTest::newRow("a blank in the drive's name, not connected")
        << QByteArray("/media/me/My Disk/x") << ENOENT << none << none << none << AccessBlock::DriveAbsent
        << QByteArray("/media/me") << u"My Disk"_qs;
    // The kernel escapes blank, tab, line break and backslash in the mount table, but not a
    // carriage return. A parser that trims or splits at all white space would cut this mount point
    // short at "c" and take the drive for absent.
    QTest::newRow("a carriage return in the mount point, connected")
        << QByteArray("/media/me/c\rd/x") << ENOENT
        << QByteArray("43 22 8:33 / /media/me/c\rd rw,nosuid shared:9 - vfat /dev/sdc1 rw\n") << none << none
        << AccessBlock::NotFound << QByteArray("/media/me") << QString();
    QTest::newRow("a vertical tab in the mount point, connected")
        << QByteArray("/media/me/c\vd/x") << ENOENT
        << QByteArray("43 22 8:33 / /media/me/c\vd rw,nosuid shared:9 - vfat /dev/sdc1 rw\n") << none << none
        << AccessBlock::NotFound << QByteArray("/media/me") << QString();
    // The name of the drive must come out whole, with the carriage return in it, and not only
    // match while comparing.
    QTest::newRow("a carriage return in a silent mount's point")
        << QByteArray("/media/me/x\ry/写真") << ENOTCONN
        << QByteArray("46 22 0:61 / /media/me/x\ry rw,nosuid shared:10 - fuse.sshfs me@host: rw\n") << none << none
        << AccessBlock::DriveSilent << QByteArray("/media/me") << u"x\ry"_qs;
    // This share lies outside the usual folders for drives. It is known only from the mount table
    // of the system, and is named after the last part of its mount point.
    QTest::newRow("share of the mount table, not mounted") << QByteArray("/mnt/nas/2024") << ENOENT << none << table << none
                                                           << AccessBlock::DriveAbsent << QByteArray("/mnt/nas") << u"nas"_qs;
    QTest::newRow("share of the mount table, mounted") << QByteArray("/mnt/nas/2024") << ENOENT << nfs << table << none
                                                       << AccessBlock::NotFound << QByteArray("/mnt/nas") << QString();
    // "/mnt/nas2" starts with the text "/mnt/nas" but does not lie below it. A mount point must
    // match up to a slash or the end of the path.
    QTest::newRow("folder outside the mount table's shares") << QByteArray("/mnt/nas2/2024") << ENOENT << none << table
                                                             << none << AccessBlock::NotFound << QByteArray("/mnt/nas2")
                                                             << QString();
    // The folder name lists the share's details. The value after "share=" names the place, not the
    // whole text and not the server.
    QTest::newRow("desktop's network share, not connected")
        << QByteArray("/run/user/1000/gvfs/smb-share:server=nas,share=photos/2024") << ENOENT << none << none << none
        << AccessBlock::DriveAbsent << QByteArray("/run/user/1000/gvfs") << u"photos"_qs;
    // An ssh place has no "share=", so the host names it.
    QTest::newRow("desktop's ssh place, not connected")
        << QByteArray("/run/user/1000/gvfs/sftp:host=example.org,user=me/home") << ENOENT << none << none << none
        << AccessBlock::DriveAbsent << QByteArray("/run/user/1000/gvfs") << u"example.org"_qs;
    // Stat would still answer for "/media/me/DISK" in the table, but the nearest folder is the one
    // above the mount point: the drive itself can't be relied on to show anything.
    QTest::newRow("drive gone bad (EIO)") << QByteArray("/media/me/DISK/写真") << EIO << disk << none << none
                                          << AccessBlock::DriveSilent << QByteArray("/media/me") << u"DISK"_qs;
    QTest::newRow("share's server restarted (ESTALE)") << QByteArray("/mnt/nas/2024") << ESTALE << nfs << table << none
                                                       << AccessBlock::DriveSilent << QByteArray("/mnt") << u"nas"_qs;
    QTest::newRow("ssh link dropped (ENOTCONN)") << QByteArray("/home/me/remote/写真") << ENOTCONN << sshfs << none << none
                                                 << AccessBlock::DriveSilent << QByteArray("/home/me") << u"remote"_qs;
    // All the desktop's shares lie in one mount, the gvfs folder. The name comes from the share
    // below it, and the nearest folder is the gvfs folder itself, not its parent as for other
    // silent mounts.
    QTest::newRow("desktop's network share not answering")
        << QByteArray("/run/user/1000/gvfs/smb-share:server=nas,share=photos/2024") << EHOSTUNREACH
        << QByteArray("45 31 0:60 / /run/user/1000/gvfs rw - fuse.gvfsd-fuse gvfsd-fuse rw\n") << none << none
        << AccessBlock::DriveSilent << QByteArray("/run/user/1000/gvfs") << u"photos"_qs;
    QTest::newRow("server down (EHOSTDOWN)") << QByteArray("/mnt/nas") << EHOSTDOWN << nfs << none << none
                                             << AccessBlock::DriveSilent << QByteArray("/mnt") << u"nas"_qs;
    // Only the root is mounted on the way to this path, so it is the silent one. It has no folder
    // above it and no name, which leaves "/" and an empty drive. The folder's mode of 0 plays no
    // part, as the error is EIO.
    QTest::newRow("the system's own disk failing") << QByteArray("/home/me/写真") << EIO << none << none << none
                                                   << AccessBlock::DriveSilent << QByteArray("/") << QString();
    // Two parts of the path are missing, so the search climbs two steps before a folder answers.
    QTest::newRow("not found") << QByteArray("/home/me/消えた/写真") << ENOENT << none << none << none
                               << AccessBlock::NotFound << QByteArray("/home/me") << QString();
    // The double slash, the dot and the slash at the end must not count as steps, and the nearest
    // folder comes out tidy.
    QTest::newRow("not found, written untidily") << QByteArray("/home/me//./消えた/") << ENOENT << none << none << none
                                                 << AccessBlock::NotFound << QByteArray("/home/me") << QString();
    QTest::newRow("a file") << QByteArray("/home/me/memo.txt") << ENOTDIR << none << none << none << AccessBlock::NotAFolder
                            << QByteArray("/home/me/memo.txt") << QString();
    // The same ENOTDIR as in the row above, but here a part before the last is the file. The path
    // names nothing, and the nearest folder passes over the file to the folder that holds it.
    QTest::newRow("a file on the way") << QByteArray("/home/me/memo.txt/写真") << ENOTDIR << none << none << none
                                       << AccessBlock::NotFound << QByteArray("/home/me") << QString();
    QTest::newRow("a loop of links") << QByteArray("/home/me/輪") << ELOOP << none << none << none << AccessBlock::Unknown
                                     << QByteArray("/home/me") << QString();
    // A relative path whose working folder can't be named: decided by what
    // the system says of it as named, joined to nothing (not to "/").
    QTest::newRow("relative, working folder gone") << QByteArray("tmp") << ENOENT << none << none << none
                                                   << AccessBlock::NotFound << QByteArray() << QString();
    QTest::newRow("relative, below a folder, working folder gone")
        << QByteArray("etc/kelo-nothing") << ENOENT << none << none << none << AccessBlock::NotFound << QByteArray()
        << QString();
    // Joined to "/" this would be the absent drive of a row further up. It must be decided as a
    // missing name only.
    QTest::newRow("relative, on a drive's way, working folder gone")
        << QByteArray("media/me/USBメモリ") << ENOENT << none << none << none << AccessBlock::NotFound << QByteArray()
        << QString();
    // "." has no entry in the table and would answer ENOENT, but a listing without error is
    // decided without that.
    QTest::newRow("relative, listed") << QByteArray(".") << 0 << none << none << none << AccessBlock::None << QByteArray()
                                      << QString();
    // The reason can still be told, since stat answers for the relative name. The nearest folder
    // stays empty, because nothing absolute is known to show.
    QTest::newRow("relative, closed by its own mode") << QByteArray("../閉じた") << EACCES << none << none << none
                                                      << AccessBlock::OwnPermissions << QByteArray() << QString();
    QTest::newRow("relative, another user's") << QByteArray("../aiko") << EACCES << none << none << none
                                              << AccessBlock::OtherOwner << QByteArray() << u"aiko"_qs;
    QTest::newRow("relative, a file") << QByteArray("../memo.txt") << ENOTDIR << none << none << none
                                      << AccessBlock::NotAFolder << QByteArray() << QString();
    // The share is mounted at "/home/me/remote", but a relative path can't be matched with a mount
    // point. EIO alone makes it silent, and the drive has no name.
    QTest::newRow("relative, silent") << QByteArray("remote/写真") << EIO << sshfs << none << none
                                      << AccessBlock::DriveSilent << QByteArray() << QString();
    // Listing is refused, yet stat finds nothing, so there is neither an owner nor a mode to
    // explain the refusal.
    QTest::newRow("relative, refused, nothing of it answers") << QByteArray("x/y") << EACCES << none << none << none
                                                              << AccessBlock::Unknown << QByteArray() << QString();
    // Whether the sandbox leaves a folder out can only be told by its absolute path, so a relative
    // one is simply not found.
    QTest::newRow("relative, in a sandbox") << QByteArray("写真") << ENOENT << none << none
                                            << QByteArray("filesystems=xdg-pictures;") << AccessBlock::NotFound
                                            << QByteArray() << QString();
    QTest::newRow("empty") << QByteArray() << ENOENT << none << none << none << AccessBlock::NotFound << QByteArray()
                           << QString();
    // Only "/home/me/Pictures" is exposed, and Documents lies outside it. In a sandbox ENOENT may
    // mean hidden, so the folder is not reported as missing. The name comes from "name=" in
    // [Application].
    QTest::newRow("sandbox, folder not exposed")
        << QByteArray("/home/me/Documents/写真") << ENOENT << none << none << QByteArray("filesystems=xdg-pictures;")
        << AccessBlock::OutsideSandbox << QByteArray("/home/me") << u"org.example.Brindol"_qs;
    // The entry names a subfolder and ends in ":ro". Without that ending and with the user folder
    // filled in, it is "/home/me/Pictures/旅", which holds this path, so the folder really is
    // missing.
    QTest::newRow("sandbox, below an exposed user folder")
        << QByteArray("/home/me/Pictures/旅/消えた") << ENOENT << none << none << QByteArray("filesystems=xdg-pictures/旅:ro;")
        << AccessBlock::NotFound << QByteArray("/home/me/Pictures") << QString();
    QTest::newRow("sandbox, home exposed, folder gone")
        << QByteArray("/home/me/消えた") << ENOENT << none << none << QByteArray("filesystems=home;") << AccessBlock::NotFound
        << QByteArray("/home/me") << QString();
    // An entry that starts with "!" takes access away. Read as a plain "home", it would make this
    // case NotFound.
    QTest::newRow("sandbox, home taken away") << QByteArray("/home/me/写真") << ENOENT << none << none
                                              << QByteArray("filesystems=!home;") << AccessBlock::OutsideSandbox
                                              << QByteArray("/home/me/写真") << u"org.example.Brindol"_qs;
    // With the folder exposed, the sandbox is no explanation, and the refusal is decided by owner
    // and mode as it is outside one.
    QTest::newRow("sandbox, host exposed, own folder closed")
        << QByteArray("/home/me/写真") << EACCES << none << none << QByteArray("filesystems=host;")
        << AccessBlock::OwnPermissions << QByteArray("/home/me/写真") << QString();
    QTest::newRow("sandbox, an absolute folder exposed") << QByteArray("/srv/暗号") << EACCES << none << none
                                                         << QByteArray("filesystems=/srv:rw;") << AccessBlock::OtherOwner
                                                         << QByteArray("/srv/暗号") << u"4242"_qs;
    // The entries don't name the portal's folder, yet the sandbox must not be blamed for it: a
    // path missing there is gone, and permissions for folders would not bring it back.
    QTest::newRow("sandbox, the document portal's folder")
        << QByteArray("/run/user/1000/doc/8f2a/写真") << ENOENT << none << none << QByteArray("filesystems=xdg-pictures;")
        << AccessBlock::NotFound << QByteArray("/run/user/1000/doc") << QString();
    QTest::newRow("sandbox, nothing exposed") << QByteArray("/media/me/DISK") << ENOENT << none << none << QByteArray()
                                              << AccessBlock::DriveAbsent << QByteArray("/media/me/DISK") << u"DISK"_qs;
}

void TestAccessReason::decided()
{
    QFETCH(QByteArray, path);
    QFETCH(int, error);
    QFETCH(QByteArray, mounts);
    QFETCH(QByteArray, fstab);
    QFETCH(QByteArray, sandbox);
    QFETCH(AccessBlock, block);
    QFETCH(QByteArray, nearest);
    QFETCH(QString, named);

    // `named` goes into the one field that belongs to the block. The other two stay empty and are
    // compared as well, so a reason that fills in a drive or an owner it should not have fails.
    AccessReason expected;
    expected.block = block;
    expected.path = path;
    expected.nearestExisting = nearest;
    if (block == AccessBlock::OtherOwner)
        expected.owner = named;
    else if (block == AccessBlock::DriveAbsent || block == AccessBlock::DriveSilent)
        expected.drive = named;
    else if (block == AccessBlock::OutsideSandbox)
        expected.sandboxApp = named;

    const AccessReason decided = platform::decideAccessReason(factsFor(path, error, mounts, fstab, sandbox));
    // The fields are compared one by one before the whole reason, so that a failure shows which
    // one differs and both values. The enums go as ints, which QCOMPARE can print.
    QCOMPARE(int(decided.block), int(expected.block));
    QCOMPARE(decided.nearestExisting, expected.nearestExisting);
    QCOMPARE(decided.owner, expected.owner);
    QCOMPARE(decided.drive, expected.drive);
    QCOMPARE(decided.sandboxApp, expected.sandboxApp);
    QVERIFY(decided == expected);
}

void TestAccessReason::placeOfEachReason_data()
{
    QTest::addColumn<AccessBlock>("block");
    QTest::addColumn<AccessPlace>("place");
    QTest::newRow("listed") << AccessBlock::None << AccessPlace::Nothing;
    QTest::newRow("own") << AccessBlock::OwnPermissions << AccessPlace::FolderProperties;
    // The user can't change another user's folder, so no place would help. The unknown reason
    // below still gets the file manager, where the folder can at least be looked at.
    QTest::newRow("another user's") << AccessBlock::OtherOwner << AccessPlace::Nothing;
    QTest::newRow("drive not connected") << AccessBlock::DriveAbsent << AccessPlace::FileManager;
    QTest::newRow("drive silent") << AccessBlock::DriveSilent << AccessPlace::FileManager;
    QTest::newRow("not found") << AccessBlock::NotFound << AccessPlace::FileManager;
    QTest::newRow("not a folder") << AccessBlock::NotAFolder << AccessPlace::FileManager;
    QTest::newRow("outside the sandbox") << AccessBlock::OutsideSandbox << AccessPlace::ApplicationPermissions;
    QTest::newRow("unknown") << AccessBlock::Unknown << AccessPlace::FileManager;
}

// A reason whose path is not absolute (empty, or relative to a working
// folder that is gone) has no folder to show: nothing is opened for it,
// where one would be.
void TestAccessReason::placeOfAPathNotAbsolute_data()
{
    // Two blocks keep their place although the path is relative: another user's folder had nothing
    // to open anyway, and the permissions of the application are shown without a folder.
    QTest::addColumn<QByteArray>("path");
    QTest::addColumn<AccessBlock>("block");
    QTest::addColumn<AccessPlace>("place");
    QTest::newRow("own, relative") << QByteArray("../閉じた") << AccessBlock::OwnPermissions << AccessPlace::Nowhere;
    QTest::newRow("another user's, relative") << QByteArray("../aiko") << AccessBlock::OtherOwner << AccessPlace::Nothing;
    QTest::newRow("drive not connected, relative") << QByteArray("USB/写真") << AccessBlock::DriveAbsent
                                                   << AccessPlace::Nowhere;
    QTest::newRow("drive silent, relative") << QByteArray("remote") << AccessBlock::DriveSilent << AccessPlace::Nowhere;
    QTest::newRow("not found, relative") << QByteArray("tmp") << AccessBlock::NotFound << AccessPlace::Nowhere;
    QTest::newRow("not found, empty") << QByteArray() << AccessBlock::NotFound << AccessPlace::Nowhere;
    QTest::newRow("not a folder, relative") << QByteArray("../memo.txt") << AccessBlock::NotAFolder << AccessPlace::Nowhere;
    QTest::newRow("unknown, relative") << QByteArray("x/y") << AccessBlock::Unknown << AccessPlace::Nowhere;
    QTest::newRow("outside the sandbox, relative") << QByteArray("写真") << AccessBlock::OutsideSandbox
                                                   << AccessPlace::ApplicationPermissions;
}

void TestAccessReason::placeOfAPathNotAbsolute()
{
    QFETCH(QByteArray, path);
    QFETCH(AccessBlock, block);
    QFETCH(AccessPlace, place);
    AccessReason reason;
    reason.block = block;
    reason.path = path;
    QCOMPARE(int(platform::accessPlaceFor(reason)), int(place));
}

// Relative paths asked for in a working folder that was removed: the
// reasons are those of the paths as named, with no place, whoever asks
// (as root too: nothing is found below a removed folder).
void TestAccessReason::inAWorkingFolderThatIsGone_data()
{
    // "tmp" and "usr" are folders in the root of an ordinary system, so a path wrongly joined to
    // "/" would be found and its row would fail.
    QTest::addColumn<QByteArray>("path");
    QTest::addColumn<AccessBlock>("block");
    QTest::newRow("a name that is a folder in the root") << QByteArray("tmp") << AccessBlock::NotFound;
    QTest::newRow("a path that starts like one in the root") << QByteArray("etc/kelo-nothing") << AccessBlock::NotFound;
    QTest::newRow("a dot segment") << QByteArray("./usr") << AccessBlock::NotFound;
    QTest::newRow("empty") << QByteArray() << AccessBlock::NotFound;
}

void TestAccessReason::inAWorkingFolderThatIsGone()
{
    QFETCH(QByteArray, path);
    QFETCH(AccessBlock, block);
    // The working folder belongs to the whole process. It is kept here and set again before the
    // block ends, so that later slots start from a folder that exists.
    const QString before = QDir::currentPath();
    AccessReason reason;
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QVERIFY(QDir::setCurrent(dir.path()));
        // Linux lets a process remove its own working folder. From here on the process has one
        // without a path, which is the state that accessReason() is asked in.
        QVERIFY(QDir().rmdir(dir.path()));
        reason = platform::accessReason(path);
        QVERIFY(QDir::setCurrent(before));
    }
    QCOMPARE(int(reason.block), int(block));
    QCOMPARE(reason.path, path);
    // The nearest folder must be empty, not "/" or "/tmp", or the file manager would be sent to a
    // folder the user never named.
    QCOMPARE(reason.nearestExisting, QByteArray());
    QCOMPARE(int(platform::accessPlaceFor(reason)), int(AccessPlace::Nowhere));
}

// A pass over many folders reads the mount table once, the first time one
// of them can't be listed, and none where all of them can.
void TestAccessReason::onePassReadsTheMountTableOnce()
{
    // Counts calls of the reader set below. The lambda holds a reference to this local variable,
    // so the reader has to be taken out again before the method ends.
    int reads = 0;
    platform::setMountInfoReader([&reads] {
        ++reads;
        return RootMount;
    });
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // The folders asked for are real or really missing in a temporary folder. Only the mount table
    // is handed in.
    const QByteArray base = QFile::encodeName(dir.path());
    {
        // One AccessReasons object stands for one pass, and what it has read lives as long as it
        // does. The first question is about a folder that can be listed, so the count is still 0
        // after it.
        platform::AccessReasons asked;
        QCOMPARE(int(asked.of(base).block), int(AccessBlock::None));
        QCOMPARE(reads, 0);
        // Fifty folders fail to list, and the count must be 1 after them all. A reading for each
        // folder would leave 50.
        for (int i = 0; i < 50; ++i)
            QCOMPARE(int(asked.of(base + "/写真" + QByteArray::number(i)).block), int(AccessBlock::NotFound));
        QCOMPARE(reads, 1);
    }
    // The next pass reads it anew: drives come and go between passes.
    {
        // A new object starts without the table, so the count goes from 1 to 2.
        platform::AccessReasons asked;
        QCOMPARE(int(asked.of(base + "/写真").block), int(AccessBlock::NotFound));
        QCOMPARE(reads, 2);
    }
    // An empty function takes the counting reader out, along with its reference to `reads`.
    platform::setMountInfoReader({});
}

void TestAccessReason::placeOfEachReason()
{
    QFETCH(AccessBlock, block);
    QFETCH(AccessPlace, place);
    AccessReason reason;
    reason.block = block;
    // The path must be absolute here. With an empty one, most of these blocks would lead to
    // Nowhere, as in the table for relative paths.
    reason.path = "/home/me/写真";
    reason.nearestExisting = "/home/me";
    QCOMPARE(int(platform::accessPlaceFor(reason)), int(place));
}

// The texts quote the labels of each file manager or settings program as the user reads them
// there, so an expected text has to change when a label does.
void TestAccessReason::instructionsNameWhatThePlaceOffers_data()
{
    QTest::addColumn<AccessPlace>("place");
    QTest::addColumn<QString>("desktop");
    QTest::addColumn<QString>("instruction");
    QTest::newRow("properties, GNOME Files")
        << AccessPlace::FolderProperties << u"GNOME"_qs
        << u"開いたプロパティで「Permissions」を開き、所有者の「アクセス」を「作成と削除」にしてください。"_qs;
    QTest::newRow("properties, Dolphin") << AccessPlace::FolderProperties << u"KDE"_qs
                                         << u"開いたプロパティの「パーミッション」で、所有者を「内容の変更、表示が可能」にしてください。"_qs;
    QTest::newRow("properties, Thunar") << AccessPlace::FolderProperties << u"XFCE"_qs
                                        << u"開いたプロパティの「アクセス権」で、所有者の「アクセス権(A)」を「読込と書込」にしてください。"
                                           u"「再帰的に変更しますか?」と聞かれたら、「いいえ(N)」でかまいません。"_qs;
    QTest::newRow("properties, Nemo") << AccessPlace::FolderProperties << u"X-Cinnamon"_qs
                                      << u"開いたプロパティの「パーミッション」で、所有者の「フォルダーのアクセス権」を"
                                         u"「ファイルの作成と削除」にしてください。"_qs;
    QTest::newRow("properties, Caja") << AccessPlace::FolderProperties << u"MATE"_qs
                                      << u"開いたプロパティの「アクセス権」で、所有者の「フォルダーのアクセス権」を「作成と削除」にしてください。"_qs;
    // No labels are known for this desktop, so the text says what is to be reached instead of
    // naming a field.
    QTest::newRow("properties, a desktop whose file manager is not known")
        << AccessPlace::FolderProperties << u"LXQt"_qs
        << u"開いたプロパティのアクセス権で、所有者がフォルダの中を読み書きできるようにしてください。"_qs;
    QTest::newRow("file manager") << AccessPlace::FileManager << u"KDE"_qs
                                  << u"開いたフォルダで、ドライブや共有をつなぐか、フォルダの今の場所を確かめてください。"_qs;
    QTest::newRow("sandbox, Plasma")
        << AccessPlace::ApplicationPermissions << u"KDE"_qs
        << u"開いた設定の「Filesystem Access」でフォルダにチェックを入れ、「Brindol」を起動し直してください。"_qs;
    // The desktop comes as a list parted by colons: "ubuntu:GNOME" becomes "ubuntu" and "GNOME",
    // and the second has to be recognised although it is not first.
    QTest::newRow("sandbox, GNOME")
        << AccessPlace::ApplicationPermissions << u"ubuntu:GNOME"_qs
        << u"開いた設定の「組み込みの権限」の「ファイルシステム」に、「Brindol」が使えるフォルダが出ます。"
           u"そこでは変えられないので、flatpak override などで許可し、「Brindol」を起動し直してください。"_qs;
    QTest::newRow("nothing to open") << AccessPlace::Nothing << u"GNOME"_qs
                                     << u"ほかのユーザーのフォルダは、持ち主か管理者に開けるようにしてもらってください。"_qs;
    QTest::newRow("no place to show") << AccessPlace::Nowhere << u"GNOME"_qs
                                      << u"場所をたどれないフォルダは、「Brindol」を起動し直してから、もう一度確かめてください。"_qs;
}

void TestAccessReason::instructionsNameWhatThePlaceOffers()
{
    QFETCH(AccessPlace, place);
    QFETCH(QString, desktop);
    QFETCH(QString, instruction);
    // The application goes in by the name the user sees, "Brindol", not by its id.
    QCOMPARE(platform::accessPlaceInstruction(place, u"Brindol"_qs, desktop.split(u':')), instruction);
}

void TestAccessReason::onThisMachine_data()
{
    QTest::addColumn<QString>("made"); // what the case makes in its own folder
    QTest::addColumn<AccessBlock>("block");
    QTest::newRow("own folder, mode 000") << u"closed"_qs << AccessBlock::OwnPermissions;
    QTest::newRow("a file") << u"file"_qs << AccessBlock::NotAFolder;
    QTest::newRow("nothing") << u"nothing"_qs << AccessBlock::NotFound;
    QTest::newRow("an open folder") << u"open"_qs << AccessBlock::None;
    // A value that starts with a slash is a folder that must already be there, while the words
    // above tell the test what to make.
    QTest::newRow("root's home") << u"/root"_qs << AccessBlock::OtherOwner;
}

void TestAccessReason::onThisMachine()
{
    QFETCH(QString, made);
    QFETCH(AccessBlock, block);
    if (made.startsWith(u'/')) {
        // A folder of another user that is there already.
        const QByteArray path = QFile::encodeName(made);
        struct stat status {};
        // Where the folder is missing, or others may read it, there is nothing closed to test, and
        // the row is skipped rather than failed.
        if (::stat(path.constData(), &status) != 0 || (status.st_mode & S_IROTH))
            QSKIP("no folder closed to other users there");
        const AccessReason reason = platform::accessReason(path);
        QCOMPARE(int(reason.block), int(block));
        QCOMPARE(reason.owner, u"root"_qs);
        QCOMPARE(reason.nearestExisting, path);
        return;
    }
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(u"写真"_qs);
    if (made == u"closed" || made == u"open")
        QVERIFY(QDir().mkdir(path));
    // This only closes the folder for an ordinary user: root lists it whatever its mode.
    if (made == u"closed")
        QCOMPARE(::chmod(QFile::encodeName(path).constData(), 0), 0);
    // Opening for writing creates the empty file, and leaving the block closes it before the
    // question is asked.
    if (made == u"file") {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    const AccessReason reason = platform::accessReason(QFile::encodeName(path));
    QCOMPARE(int(reason.block), int(block));
    // Only the case "nothing" has no item, so its nearest folder is the temporary one. The closed
    // folder still answers stat and is its own nearest.
    const QString expectedNearest = made == u"nothing" ? dir.path() : path;
    QCOMPARE(reason.nearestExisting, QFile::encodeName(expectedNearest));
    // The folder gets its mode back before QTemporaryDir removes the tree at the end of the
    // method.
    if (made == u"closed")
        QCOMPARE(::chmod(QFile::encodeName(path).constData(), 0700), 0);
}

void TestAccessReason::parentOf_data()
{
    QTest::addColumn<QByteArray>("path");
    QTest::addColumn<QByteArray>("parent");
    QTest::newRow("a folder") << QByteArray("/home/u/写真") << QByteArray("/home/u");
    // All slashes at the end go before the last part is taken off. Cutting at the last slash alone
    // would give "/home/u/写真/".
    QTest::newRow("trailing slashes") << QByteArray("/home/u/写真//") << QByteArray("/home/u");
    QTest::newRow("in the root") << QByteArray("/srv") << QByteArray("/");
    // The root is its own parent, so a loop that climbs with parentOf() must stop at "/" and can't
    // wait for an empty path.
    QTest::newRow("the root") << QByteArray("/") << QByteArray("/");
    // A name without a slash also gives "/", so a relative path has to be told apart before
    // climbing, or it would seem to lie in the root.
    QTest::newRow("no folder at all") << QByteArray("name") << QByteArray("/");
}

void TestAccessReason::parentOf()
{
    QFETCH(QByteArray, path);
    QTEST(platform::parentOf(path), "parent");
}

// The cases on the real file system rest on being refused. As root, the folder of mode 000 and
// "/root" would both be listed, and the reason would be None.
KELO_UNPRIVILEGED_MAIN(TestAccessReason)
#include "tst_access_reason.moc"
