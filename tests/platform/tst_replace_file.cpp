// replaceRegularFile: a regular file is replaced whole, anything else at
// the path is left as it was.
#include "platform/files/ReplaceFile.h"
#include "platform/process/Descriptor.h"

#include <QDir>
#include <QProcess>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// Shorter than the old contents that the tests put in its way, so a tail left by writing over an
// old file in place would show when the contents are compared.
const QByteArray Picture = QByteArrayLiteral("\x89PNG new picture");

// What stands in the way of a new file.
enum Condition { Plain, FullFileSystem, SizeLimit };

// What tells one item at a path from another. All zeros mean that nothing could be looked up
// there, which compares unequal to any real item's type.
struct Status {
    mode_t type = 0;
    ino_t inode = 0;
    mode_t permissions = 0;
};

Status statusOf(const QByteArray &path)
{
    // lstat() looks at a link itself and not at what it leads to. The tests rely on this to see
    // that a link is still a link after the call.
    struct stat st{};
    if (::lstat(path.constData(), &st) != 0)
        return {};
    return {st.st_mode & S_IFMT, st.st_ino, st.st_mode & 07777};
}

QByteArray contentsOf(const QByteArray &path)
{
    QFile file(QFile::decodeName(path));
    // The marker keeps a file that can't be opened from passing for an empty one.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(unreadable)");
}

bool makeFile(const QByteArray &path, const QByteArray &contents, mode_t mode = 0644)
{
    // O_EXCL makes this fail if the name is taken, so a test can't go on with a file left by
    // another row.
    platform::Descriptor file(::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL, mode));
    const bool ok = file.isOpen() && ::write(file.get(), contents.constData(), size_t(contents.size())) == contents.size();
    // The file is closed before the write's result is looked at, so a short write doesn't skip the
    // close. chmod() then sets the mode exactly, since open() takes the umask's bits away: 0640
    // under a umask of 077 would end as 0600.
    return file.isOpen() && file.close() && ok && ::chmod(path.constData(), mode) == 0;
}

} // namespace

// One temporary folder serves all tests and rows, so an item's name has to be unique in the whole
// class. The tests that look at everything in a folder either compare it with a list taken before
// or use a folder of their own.
class TestReplaceFile : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    QByteArray at(const QByteArray &name) const { return QFile::encodeName(m_dir.path()) + '/' + name; }

    bool replace(const QByteArray &name) { return platform::replaceRegularFile(at(name).constData(), Picture.constData(), size_t(Picture.size())); }

private slots:
    // When initTestCase() fails, QTest runs none of the tests, so the others may take the folder
    // as given.
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    // Whatever is at the path and is not a regular file stays there as it
    // was; nothing is written.
    void leavesOtherItemsAlone_data()
    {
        QTest::addColumn<QByteArray>("name");
        // Either the kind of item to make, or "link " and the target of a symbolic link.
        QTest::addColumn<QByteArray>("makeCommand");
        QTest::newRow("folder") << QByteArray("folder.png") << QByteArray("folder");
        QTest::newRow("FIFO") << QByteArray("fifo.png") << QByteArray("fifo");
        QTest::newRow("socket") << QByteArray("socket.png") << QByteArray("socket");
        QTest::newRow("link to a FIFO") << QByteArray("fifo-link.png") << QByteArray("link fifo-target");
        QTest::newRow("device") << QByteArray("device.png") << QByteArray("device");
        QTest::newRow("link to a device") << QByteArray("device-link.png") << QByteArray("link device-target");
        // The target "." is the temporary folder itself.
        QTest::newRow("link to a folder") << QByteArray("folder-link.png") << QByteArray("link .");
        // gone.png is not made. Following the link to create it would add an entry, which the
        // comparison of the folder's lists would show.
        QTest::newRow("dangling link") << QByteArray("dangling.png") << QByteArray("link gone.png");
        // The link leads to itself, so following it ends in an error and reaches no file.
        QTest::newRow("link loop") << QByteArray("loop.png") << QByteArray("link loop.png");
    }

    void leavesOtherItemsAlone()
    {
        QFETCH(QByteArray, name);
        QFETCH(QByteArray, makeCommand);
        const QByteArray path = at(name);
        if (makeCommand == "folder") {
            QVERIFY(::mkdir(path.constData(), 0755) == 0);
        } else if (makeCommand == "fifo") {
            QVERIFY(::mkfifo(path.constData(), 0644) == 0);
        } else if (makeCommand == "device") {
            // A device of the test's own: one that a fault would replace
            // must not be the system's.
            if (::mknod(path.constData(), S_IFCHR | 0666, makedev(1, 3)) != 0)
                QSKIP("this user may not make device nodes");
        } else if (makeCommand == "socket") {
            // The address starts as zeros and the path must be shorter than sun_path, so the
            // copied path, which brings no terminator, is followed by a zero.
            sockaddr_un address{};
            address.sun_family = AF_UNIX;
            QVERIFY(size_t(path.size()) < sizeof address.sun_path);
            std::copy(path.cbegin(), path.cend(), address.sun_path);
            // The descriptor closes at the end of this block, but the socket's entry stays in the
            // folder: closing a bound socket does not unlink its path.
            const platform::Descriptor socket(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
            QVERIFY(socket.isOpen());
            QVERIFY(::bind(socket.get(), reinterpret_cast<sockaddr *>(&address), sizeof address) == 0);
        } else {
            // Skips the five characters of "link ": "link fifo-target" gives "fifo-target". The
            // target is relative, so it is looked up in the folder that holds the link.
            const QByteArray target = makeCommand.mid(5);
            if (target == "fifo-target")
                QVERIFY(::mkfifo(at(target).constData(), 0644) == 0);
            if (target == "device-target" && ::mknod(at(target).constData(), S_IFCHR | 0666, makedev(1, 3)) != 0)
                QSKIP("this user may not make device nodes");
            QVERIFY(::symlink(target.constData(), path.constData()) == 0);
        }
        // QDir::System is needed to list FIFOs, sockets, devices and dangling links. Without it
        // those rows would compare lists that lack the very item they are about.
        const QStringList before = QDir(m_dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System);
        const Status was = statusOf(path);

        QVERIFY(!replace(name));
        const Status is = statusOf(path);
        // The same type with another inode would mean that the item was replaced by a new one of
        // its kind, so both are compared.
        QCOMPARE(is.type, was.type);
        QCOMPARE(is.inode, was.inode);
        // No new file left beside it either.
        QCOMPARE(QDir(m_dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System), before);
    }

    // Nothing at the path: a new file. A regular file: replaced by a new
    // one in one step (another inode), with the old file's permissions. A
    // link to a regular file: the file it leads to is replaced, the link
    // stays.
    void replacesRegularFiles_data()
    {
        QTest::addColumn<QByteArray>("name");
        // The regular file that should hold the picture afterwards. It differs from `name`, the
        // path handed to the call, in the row with the link.
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<bool>("existed");
        QTest::newRow("nothing there") << QByteArray("new.png") << QByteArray("new.png") << false;
        QTest::newRow("regular file") << QByteArray("old.png") << QByteArray("old.png") << true;
        QTest::newRow("link to a regular file") << QByteArray("old-link.png") << QByteArray("linked.png") << true;
    }

    void replacesRegularFiles()
    {
        QFETCH(QByteArray, name);
        QFETCH(QByteArray, file);
        QFETCH(bool, existed);
        if (existed)
            QVERIFY(makeFile(at(file), "an old, longer file's contents", 0640));
        if (name != file)
            QVERIFY(::symlink(file.constData(), at(name).constData()) == 0);
        // For "nothing there" this is all zeros, and the inode and permissions are then not
        // compared.
        const Status was = statusOf(at(file));

        QVERIFY(replace(name));
        QCOMPARE(contentsOf(at(file)), Picture);
        const Status is = statusOf(at(file));
        QCOMPARE(is.type, mode_t(S_IFREG));
        if (existed) {
            // Writing into the old file would keep its inode. A new number shows that another file
            // took its place, and so the permissions checked next had to be carried over.
            QVERIFY(is.inode != was.inode);
            QCOMPARE(is.permissions, mode_t(0640));
        }
        if (name != file)
            QCOMPARE(statusOf(at(name)).type, mode_t(S_IFLNK));
        // ".new-" marks a temporary file's name; none may be left once the call has succeeded.
        QVERIFY(!QDir(m_dir.path()).entryList().join(u' ').contains(QLatin1String(".new-")));
    }

    // A folder that takes no new file: an existing regular file in it is
    // left as it was, never written in place; nothing new appears.
    void readOnlyFolderKeepsTheOldFile()
    {
        const QByteArray folder = at("locked");
        QVERIFY(::mkdir(folder.constData(), 0755) == 0);
        QVERIFY(makeFile(folder + "/kept.png", "an old, longer file's contents"));
        // Without write permission on the folder no entry can be added or renamed in it, but
        // kept.png stays writable for its owner. A fallback that wrote into the file directly
        // would therefore succeed here, and the test would catch it.
        QVERIFY(::chmod(folder.constData(), 0555) == 0);
        // Permission bits don't hold root back. If the probe can be made, the folder is not locked
        // for this user and the test would prove nothing.
        if (makeFile(folder + "/probe", "x")) {
            ::chmod(folder.constData(), 0755);
            QSKIP("this user may write into read-only folders");
        }
        const Status was = statusOf(folder + "/kept.png");
        // The results are kept and checked after the folder is writable again. A failing QVERIFY
        // returns at once, and a folder still locked could not be emptied when the temporary
        // folder is removed.
        const bool written = platform::replaceRegularFile(folder + "/kept.png", Picture.constData(), size_t(Picture.size()));
        const bool created = platform::replaceRegularFile(folder + "/new.png", Picture.constData(), size_t(Picture.size()));
        ::chmod(folder.constData(), 0755);
        QVERIFY(!written);
        QVERIFY(!created);
        QCOMPARE(contentsOf(folder + "/kept.png"), QByteArray("an old, longer file's contents"));
        QCOMPARE(statusOf(folder + "/kept.png").inode, was.inode);
        // QDir::Hidden lists names that start with a dot too, so a hidden leftover would be seen.
        QCOMPARE(QDir(QFile::decodeName(folder)).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("kept.png")});
    }

    // The new file replaces the old one whole, or the old one stays as it
    // was; either way nothing else is left in the folder. A name so long
    // that the usual temporary name beside it would not fit takes a short
    // one; a full file system or a file-size limit below the new file
    // keeps the old one.
    void replacesWholeOrNotAtAll_data()
    {
        QTest::addColumn<int>("nameLength");
        QTest::addColumn<int>("condition");
        QTest::addColumn<bool>("replaced");
        // A name may have 255 bytes on Linux, which leaves five for anything appended to one of
        // 250.
        QTest::newRow("name near NAME_MAX") << 250 << int(Plain) << true;
        QTest::newRow("name near NAME_MAX, file system full") << 250 << int(FullFileSystem) << false;
        QTest::newRow("short name, file system full") << 10 << int(FullFileSystem) << false;
        QTest::newRow("file-size limit below the new file") << 10 << int(SizeLimit) << false;
        QTest::newRow("name near NAME_MAX, file-size limit") << 250 << int(SizeLimit) << false;
    }

    void replacesWholeOrNotAtAll()
    {
        QFETCH(int, nameLength);
        QFETCH(int, condition);
        QFETCH(bool, replaced);
        // A folder for each row, so that its list of entries holds nothing from the others. The
        // hash turns the row's title into plain digits for the name.
        const QByteArray folder = at(QByteArray("whole-") + QByteArray::number(qHash(QTest::currentDataTag())));
        QVERIFY(::mkdir(folder.constData(), 0755) == 0);
        bool mounted = false;
        if (condition == FullFileSystem) {
            // Plain and SizeLimit rows run for any user; this one is skipped without root.
            if (::geteuid() != 0)
                QSKIP("mounting a small file system needs root");
            // The mount comes before the old file is made: mounted later, it would hide that file.
            // Of its 64 KiB the old file takes 20, so the new one's 100 can't fit beside it.
            mounted = QProcess::execute(QStringLiteral("mount"), {QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"),
                                                                  QStringLiteral("size=64k"), QStringLiteral("kelo-test"),
                                                                  QFile::decodeName(folder)}) == 0;
            QVERIFY(mounted);
        }
        // A length of 10 gives six times "n" and ".png"; 250 gives 246 and ".png".
        const QByteArray name = QByteArray(nameLength - 4, 'n') + ".png";
        const QByteArray file = folder + '/' + name;
        // 20 KiB lies below both the 64 KiB file system and the 32 KiB size limit, and the
        // picture's 100 KiB above both. The old file can be made under either condition while the
        // new one can't.
        const QByteArray old(20 * 1024, 'o');
        const QByteArray picture(100 * 1024, 'p');
        QVERIFY(makeFile(file, old));
        const Status was = statusOf(file);

        struct rlimit limit{};
        ::getrlimit(RLIMIT_FSIZE, &limit);
        // By default SIGXFSZ ends the process. Ignored, a write beyond the limit fails with an
        // error instead, which the call can report.
        const auto disposition = std::signal(SIGXFSZ, SIG_IGN);
        if (condition == SizeLimit) {
            // The soft limit alone is lowered. Lowering the hard one as well would keep a user
            // without privileges from raising it again after the call.
            struct rlimit low = limit;
            low.rlim_cur = 32 * 1024;
            QVERIFY(::setrlimit(RLIMIT_FSIZE, &low) == 0);
        }
        const bool written = platform::replaceRegularFile(file.constData(), picture.constData(), size_t(picture.size()));
        ::setrlimit(RLIMIT_FSIZE, &limit);
        std::signal(SIGXFSZ, disposition);
        // Read while the small file system is still mounted, since its files are gone after
        // umount. The comparisons wait until after it, so that one that fails doesn't leave the
        // mount behind.
        const QByteArray contents = contentsOf(file);
        const Status is = statusOf(file);
        const QStringList entries = QDir(QFile::decodeName(folder)).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
        if (mounted)
            QVERIFY(QProcess::execute(QStringLiteral("umount"), {QFile::decodeName(folder)}) == 0);

        QCOMPARE(written, replaced);
        QCOMPARE(contents, replaced ? picture : old);
        // A new inode exactly when the file was replaced: a refused write may not have swapped in
        // a copy of the old contents.
        QCOMPARE(is.inode != was.inode, replaced);
        QCOMPARE(entries, QStringList{QFile::decodeName(name)});
    }

    // The new file keeps the old one's owner, group and permissions: run as
    // root onto another user's file, it stays that user's.
    void keepsOwnerGroupAndMode()
    {
        if (::geteuid() != 0)
            QSKIP("giving a file to another user needs root");
        const QByteArray file = at("owned.png");
        QVERIFY(makeFile(file, "a user's picture", 0640));
        // Any ids but root's own would do: a new file made by root would belong to 0 if the owner
        // were not carried over.
        QVERIFY(::chown(file.constData(), 65534, 65534) == 0);
        QVERIFY(platform::replaceRegularFile(file.constData(), Picture.constData(), size_t(Picture.size())));
        // Status holds no owner or group, so the file is looked up directly here.
        struct stat st{};
        QVERIFY(::stat(file.constData(), &st) == 0);
        QCOMPARE(st.st_uid, uid_t(65534));
        QCOMPARE(st.st_gid, gid_t(65534));
        QCOMPARE(st.st_mode & 07777, mode_t(0640));
        QCOMPARE(contentsOf(file), Picture);
    }

    void emptyPathWritesNothing()
    {
        // An empty path and a null one are both refused with false, even though there is a picture
        // to write.
        QVERIFY(!platform::replaceRegularFile("", Picture.constData(), size_t(Picture.size())));
        QVERIFY(!platform::replaceRegularFile(nullptr, Picture.constData(), size_t(Picture.size())));
    }
};

QTEST_GUILESS_MAIN(TestReplaceFile)
#include "tst_replace_file.moc"
