// itemKind: what is at a path, asked on the path's own bytes; ItemTester
// and itemKinds must answer the same for paths tested one after another.
#include "platform/files/ItemKinds.h"
#include "platform/process/Descriptor.h"

#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/stat.h>
#include <unistd.h>

using platform::ItemKind;

// Builds a tree of files, folders, links and special items in a temporary folder and checks three
// ways of asking what is at a path: one path at a time, through a tester that lives on between
// questions, and as a list. The single-path answers are first held against fixed kinds; the list's
// answers are then compared with the single-path ones, so those fixed rows carry the rest.
// Declaring the metatype lets a kind be a column of test data.
Q_DECLARE_METATYPE(platform::ItemKind)

namespace {

// Enough names in one folder for itemKinds to list it.
QByteArrayList crowd()
{
    // Of these 40 names, initTestCase() makes 0 to 29 as files, 30 as a folder and 31 to 33 as
    // links to a file, a folder and nothing; 34 to 39 stay missing.
    QByteArrayList names;
    for (int i = 0; i < 40; ++i)
        names.append("many/" + QByteArray::number(i) + ".png");
    return names;
}

} // namespace

// The tree is made once and the tests only read it. A test that added or removed an item would
// change the answers of those run after it.
class TestItemKinds : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    QByteArray m_root;
    // Shared by all rows, so that each row follows a path in the same or in
    // another folder.
    platform::ItemTester m_tester;

    // Joins bytes without tidying them, so "folder/" keeps its slash and "many/.." its dots on the
    // way to the code under test. Needs m_root, which initTestCase() sets.
    QByteArray at(const QByteArray &name) const { return m_root + '/' + name; }

    static bool makeFile(const QByteArray &path)
    {
        // O_EXCL makes a name used twice in the tree fail here instead of passing unnoticed.
        platform::Descriptor file(::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL, 0644));
        return file.isOpen() && file.close();
    }

    static bool makeSocket(const QByteArray &path)
    {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        // One byte must remain for the terminating NUL, which the zeroed address supplies: with a
        // 108-byte sun_path, 107 bytes is the longest path. A very long temporary folder therefore
        // fails the setup.
        if (size_t(path.size()) >= sizeof address.sun_path)
            return false;
        std::copy(path.cbegin(), path.cend(), address.sun_path);
        const platform::Descriptor socket(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
        // bind() is what creates the item on disk. It stays there after the descriptor is closed,
        // so nobody has to listen on it.
        return socket.isOpen() && ::bind(socket.get(), reinterpret_cast<sockaddr *>(&address), sizeof address) == 0;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_root = QFile::encodeName(m_dir.path());
        QVERIFY(::mkdir(at("folder").constData(), 0755) == 0);
        QVERIFY(makeFile(at("file.txt")));
        QVERIFY(makeFile(at("folder/inner.png")));
        // A link's target is resolved from the folder holding the link, not from the working
        // directory; hence the bare names here and "../folder" inside "many".
        QVERIFY(::symlink("file.txt", at("link-to-file").constData()) == 0);
        QVERIFY(::symlink("folder", at("link-to-folder").constData()) == 0);
        QVERIFY(::symlink("gone", at("dangling").constData()) == 0);
        // A name that is not valid UTF-8: only its bytes can reach it.
        QVERIFY(makeFile(at("\xff.png")));
        QVERIFY(::mkdir(at("\xfe\xfd").constData(), 0755) == 0);

        QVERIFY(::mkdir(at("many").constData(), 0755) == 0);
        for (const QByteArray &name : crowd().mid(0, 30))
            QVERIFY(makeFile(at(name)));
        QVERIFY(::mkdir(at("many/30.png").constData(), 0755) == 0);
        QVERIFY(::symlink("0.png", at("many/31.png").constData()) == 0);
        QVERIFY(::symlink("../folder", at("many/32.png").constData()) == 0);
        QVERIFY(::symlink("gone", at("many/33.png").constData()) == 0);
        QVERIFY(makeFile(at("many/\xff.png")));
        QVERIFY(::symlink("many", at("link-to-many").constData()) == 0);
        // Neither files nor folders, under images' names, alone and among
        // many, where the folder's listing tells their type.
        for (const QByteArray &folder : {QByteArray(), QByteArray("many/")}) {
            QVERIFY(::mkfifo(at(folder + "fifo.png").constData(), 0644) == 0);
            // A link is enough to reach a device, as making a device node takes privileges.
            QVERIFY(::symlink("/dev/null", at(folder + "device.png").constData()) == 0);
            QVERIFY(makeSocket(at(folder + "socket.png")));
        }
        // Folders and files in turn: an answer given to the wrong name shows.
        QVERIFY(::mkdir(at("turns").constData(), 0755) == 0);
        for (int i = 0; i < 40; ++i) {
            const QByteArray name = at("turns/" + QByteArray::number(i) + ".png");
            // Even numbers are folders and odd ones files: 0.png is a folder, 1.png a file. An
            // answer shifted by one place is wrong for every name.
            QVERIFY(i % 2 == 0 ? ::mkdir(name.constData(), 0755) == 0 : makeFile(name));
        }
    }

    void kinds_data()
    {
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<ItemKind>("kind");
        QTest::newRow("folder") << QByteArray("folder") << ItemKind::Directory;
        QTest::newRow("folder with trailing slash") << QByteArray("folder/") << ItemKind::Directory;
        QTest::newRow("file") << QByteArray("file.txt") << ItemKind::File;
        QTest::newRow("file in a folder") << QByteArray("folder/inner.png") << ItemKind::File;
        // Follows the row for folder/inner.png on purpose: a tester still looking in that folder
        // would answer File. Keep the two rows in this order.
        QTest::newRow("same name, folder above") << QByteArray("inner.png") << ItemKind::Missing;
        QTest::newRow("same name, through a link") << QByteArray("link-to-folder/inner.png") << ItemKind::File;
        QTest::newRow("missing") << QByteArray("nothing.png") << ItemKind::Missing;
        // A path that goes on below a plain file counts as missing, not as an error.
        QTest::newRow("inside a file") << QByteArray("file.txt/x") << ItemKind::Missing;
        // Links are followed, so the kind is the target's; with no target there is nothing to
        // report.
        QTest::newRow("dangling link") << QByteArray("dangling") << ItemKind::Missing;
        QTest::newRow("link to file") << QByteArray("link-to-file") << ItemKind::File;
        QTest::newRow("link to folder") << QByteArray("link-to-folder") << ItemKind::Directory;
        QTest::newRow("non-UTF-8 file name") << QByteArray("\xff.png") << ItemKind::File;
        QTest::newRow("non-UTF-8 folder name") << QByteArray("\xfe\xfd") << ItemKind::Directory;
        QTest::newRow("FIFO") << QByteArray("fifo.png") << ItemKind::Other;
        QTest::newRow("link to a device") << QByteArray("device.png") << ItemKind::Other;
        QTest::newRow("socket") << QByteArray("socket.png") << ItemKind::Other;
        // The same name read as Latin-1 and re-encoded as UTF-8 must miss.
        QTest::newRow("non-UTF-8 name mangled") << QString::fromLatin1("\xff.png").toUtf8() << ItemKind::Missing;
    }

    void kinds()
    {
        QFETCH(QByteArray, name);
        QFETCH(ItemKind, kind);
        QCOMPARE(platform::itemKind(at(name)), kind);
        QCOMPARE(m_tester.kindOf(at(name)), kind);
    }

    void kindsInOneGo_data()
    {
        QTest::addColumn<QByteArrayList>("names");
        QTest::newRow("few in one folder") << QByteArrayList{"file.txt", "folder", "dangling", "nothing.png"};
        QByteArrayList many = crowd(); // files, a folder, links, and names not there
        // Names a listing could trip over: bytes that are not UTF-8, a name asked twice, the
        // folder itself and its parent, and an empty name after the slash.
        many << "many/\xff.png" << "many/0.png" << "many/." << "many/.." << "many/missing" << "many/";
        QTest::newRow("many in one folder") << many;
        QTest::newRow("many in one folder, FIFO, device and socket among them")
            << (crowd() << "many/fifo.png" << "many/device.png" << "many/socket.png");
        QByteArrayList turns;
        for (int i = 0; i < 40; ++i)
            turns << "turns/" + QByteArray::number(i) + ".png";
        QTest::newRow("many in one folder, folders and files in turn") << turns;
        QByteArrayList linked;
        // Only the folder's part changes: "many/0.png" becomes "link-to-many/0.png".
        for (const QByteArray &name : crowd())
            linked << "link-to-" + name;
        QTest::newRow("many in a folder reached through a link") << linked;
        // The folder changes midway and back: places 0 to 19 are in "many", 20 is a file
        // elsewhere, 21 lies under "many/folder", which does not exist, 22 to 41 are in "many"
        // again and 42 repeats 20.
        QByteArrayList mixed = crowd().mid(0, 20) + QByteArrayList{"folder/inner.png", "many/folder/inner.png"}
                               + crowd().mid(20) + QByteArrayList{"folder/inner.png"};
        QTest::newRow("many, then another folder") << mixed;
    }

    void kindsInOneGo()
    {
        QFETCH(QByteArrayList, names);
        QByteArrayList paths;
        QList<ItemKind> each;
        for (const QByteArray &name : names) {
            paths << at(name);
            each << platform::itemKind(at(name));
        }
        // Compares length and order too, so a dropped or merged duplicate fails.
        QCOMPARE(platform::itemKinds(paths), each);
    }

    // Where the folder's listing answers, a FIFO, a device behind a link
    // and a socket are told from files all the same.
    void crowdTellsOtherItems()
    {
        QByteArrayList paths;
        for (const QByteArray &name : crowd())
            paths << at(name);
        paths << at("many/fifo.png") << at("many/device.png") << at("many/socket.png") << at("many/0.png");
        const QList<ItemKind> kinds = platform::itemKinds(paths);
        // The four added paths are places 40 to 43. Their kinds are written out, so a mistake that
        // itemKind() and itemKinds() share would still show.
        QCOMPARE(kinds.last(4), (QList<ItemKind>{ItemKind::Other, ItemKind::Other, ItemKind::Other, ItemKind::File}));
    }

    void emptyPathIsMissing()
    {
        // Passed without at(), which would turn an empty name into the root folder with a slash,
        // an existing directory.
        QCOMPARE(platform::itemKind(QByteArray()), ItemKind::Missing);
        QCOMPARE(m_tester.kindOf(QByteArray()), ItemKind::Missing);
    }
};

QTEST_GUILESS_MAIN(TestItemKinds)
#include "tst_item_kinds.moc"
