/*
 * Asks platform::canRead about a fixed set of paths and compares each answer with the expected
 * one. The data function builds a real tree in a temporary directory, then adds one row per path
 * with its answer; the test function runs once per row. Both temporary directories are members, so
 * the tree outlasts the data function and is still there when the rows run.
 */
#include "platform/files/FolderAccess.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

class TestFolderProbe : public QObject {
    Q_OBJECT

private slots:
    void answersLikeAListing_data();
    void answersLikeAListing();

private:
    QTemporaryDir m_root;
    // Invalid where no directory can be made in /dev/shm; its row is then left out and nothing
    // fails.
    QTemporaryDir m_memory{QStringLiteral("/dev/shm/probe-XXXXXX")};
};

void TestFolderProbe::answersLikeAListing_data()
{
    QVERIFY(m_root.isValid());
    const QByteArray root = QFile::encodeName(m_root.path());
    QDir(m_root.path()).mkpath(QStringLiteral("full/sub"));
    QDir(m_root.path()).mkpath(QStringLiteral("empty"));
    QFile file(m_root.filePath(QStringLiteral("file.png")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    // A folder whose name is not UTF-8 is reached through its own bytes.
    QVERIFY(::mkdir((root + "/\xFF\xFE").constData(), 0700) == 0);
    QVERIFY(::symlink((root + "/full").constData(), (root + "/link").constData()) == 0);
    // Enough names to fill several blocks: a hashed directory on ext4.
    QVERIFY(QDir(m_root.path()).mkpath(QStringLiteral("crowded")));
    for (int i = 0; i < 500; ++i) {
        QFile entry(m_root.filePath(QStringLiteral("crowded/image-with-a-long-name-%1.png").arg(i)));
        QVERIFY(entry.open(QIODevice::WriteOnly));
    }

    QTest::addColumn<QByteArray>("path");
    QTest::addColumn<bool>("granted");
    QTest::newRow("folder with entries") << root + "/full" << true;
    QTest::newRow("empty folder") << root + "/empty" << true;
    QTest::newRow("crowded folder") << root + "/crowded" << true;
    // A file system without hashed directories (memory): the read from the start.
    if (m_memory.isValid())
        QTest::newRow("folder in memory") << QFile::encodeName(m_memory.path()) << true;
    QTest::newRow("name that is not UTF-8") << root + "/\xFF\xFE" << true;
    QTest::newRow("link to a folder") << root + "/link" << true;
    QTest::newRow("trailing slash") << root + "/full/" << true;
    QTest::newRow("missing") << root + "/missing" << false;
    QTest::newRow("a file") << root + "/file.png" << false;
    // The lookup breaks off at a regular file (ENOTDIR), a different error from a name that isn't
    // there (ENOENT).
    QTest::newRow("below a file") << root + "/file.png/x" << false;
    // constData() of a null QByteArray still points to a terminating zero, so canRead gets an
    // empty string, not a null pointer.
    QTest::newRow("empty path") << QByteArray() << false;
}

void TestFolderProbe::answersLikeAListing()
{
    QFETCH(QByteArray, path);
    QTEST(platform::canRead(path.constData()), "granted");
}

QTEST_APPLESS_MAIN(TestFolderProbe)
#include "tst_folder_probe.moc"
