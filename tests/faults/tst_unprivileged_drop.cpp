// Dropped items below folders the user may not search, as an ordinary
// user meets them.
#include "KeloDrop/Filter.h"
#include "KeloDrop/Finish.h"
#include "Unprivileged.h"
#include "platform/files/ReplaceFile.h"
#include "platform/process/Descriptor.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

class TestUnprivilegedDrop : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    QByteArray m_root;

    QByteArray at(const QByteArray &name) const { return m_root + '/' + name; }
    static QUrl urlOf(const QByteArray &path) { return QUrl(QString::fromLatin1("file://" + path.toPercentEncoding("/"))); }
    static bool makeEmptyFile(const QByteArray &path)
    {
        platform::Descriptor file(::open(path.constData(), O_WRONLY | O_CREAT, 0644));
        return file.isOpen() && file.close();
    }

private slots:
    void initTestCase()
    {
        QVERIFY(::geteuid() != 0);
        QVERIFY(m_dir.isValid());
        m_root = QFile::encodeName(m_dir.path());
    }

    void cleanupTestCase()
    {
        // Open up again what the tests closed, so that the folder can go.
        for (const char *name : {"closed", "listless", "writeonly", "many-closed", "many-listless", "locked"})
            ::chmod(at(name).constData(), 0755);
    }

    // A folder that may not be searched hides what is in it: the dropped
    // item counts as not there and is refused. One that may be searched but
    // not listed hands its items on.
    void dropBelowAClosedFolder_data()
    {
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<bool>("taken");

        for (const char *name : {"closed", "closed/inner", "listless", "writeonly"})
            QVERIFY(::mkdir(at(name).constData(), 0755) == 0);
        for (const char *name : {"closed/a.png", "closed/inner/b.jpg", "listless/c.webp", "writeonly/d.png"})
            QVERIFY(makeEmptyFile(at(name)));
        QVERIFY(::chmod(at("closed").constData(), 0600) == 0);
        QVERIFY(::chmod(at("listless").constData(), 0311) == 0);
        QVERIFY(::chmod(at("writeonly").constData(), 0200) == 0);

        QTest::newRow("file in a folder without search permission") << at("closed/a.png") << false;
        QTest::newRow("folder in a folder without search permission") << at("closed/inner") << false;
        QTest::newRow("two levels below") << at("closed/inner/b.jpg") << false;
        QTest::newRow("the closed folder itself") << at("closed") << true;
        QTest::newRow("file in a folder that cannot be listed") << at("listless/c.webp") << true;
        QTest::newRow("file in a write-only folder") << at("writeonly/d.png") << false;
    }

    void dropBelowAClosedFolder()
    {
        QFETCH(QByteArray, path);
        QFETCH(bool, taken);
        const QUrl url = urlOf(path);
        QCOMPARE(acceptable(url), taken);
        if (taken)
            QCOMPARE(handOffBytes({url}), path);
    }

    // Enough items in one folder for the filter to list it: a folder that
    // may be read but not searched must not hand on the names it lists.
    void manyBelowAClosedFolder_data()
    {
        QTest::addColumn<QByteArray>("folder");
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("taken");
        QTest::newRow("readable, not searchable") << QByteArray("many-closed") << 0600 << false;
        QTest::newRow("searchable, not readable") << QByteArray("many-listless") << 0311 << true;
    }

    void manyBelowAClosedFolder()
    {
        QFETCH(QByteArray, folder);
        QFETCH(int, mode);
        QFETCH(bool, taken);
        QVERIFY(::mkdir(at(folder).constData(), 0755) == 0);
        QList<QUrl> urls;
        for (int i = 0; i < 40; ++i) {
            const QByteArray path = at(folder + '/' + QByteArray::number(i) + ".png");
            QVERIFY(makeEmptyFile(path));
            urls.append(urlOf(path));
        }
        QVERIFY(::chmod(at(folder).constData(), mode_t(mode)) == 0);
        QCOMPARE(acceptableOf(urls), taken ? urls : QList<QUrl>());
    }

    // A snapshot into a folder that takes no new file: a regular file there
    // is never written in place (a write cut short would leave a broken
    // picture); it stays as it was, and nothing new appears beside it.
    void snapshotIntoALockedFolder()
    {
        const QByteArray folder = at("locked");
        QVERIFY(::mkdir(folder.constData(), 0755) == 0);
        platform::Descriptor old(::open((folder + "/kept.png").constData(), O_WRONLY | O_CREAT | O_EXCL, 0644));
        QVERIFY(old.isOpen());
        QVERIFY(::write(old.get(), "an old, longer file's contents", 30) == 30);
        old.close();
        struct stat before{};
        QVERIFY(::stat((folder + "/kept.png").constData(), &before) == 0);
        QVERIFY(::chmod(folder.constData(), 0555) == 0);

        const QByteArray picture("\x89PNG new");
        QVERIFY(!platform::replaceRegularFile(folder + "/kept.png", picture.constData(), size_t(picture.size())));
        QVERIFY(!platform::replaceRegularFile(folder + "/new.png", picture.constData(), size_t(picture.size())));
        QFile kept(QFile::decodeName(folder + "/kept.png"));
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), QByteArray("an old, longer file's contents"));
        struct stat after{};
        QVERIFY(::stat((folder + "/kept.png").constData(), &after) == 0);
        QCOMPARE(after.st_ino, before.st_ino);
        QCOMPARE(QDir(QFile::decodeName(folder)).entryList(QDir::Files), QStringList{QStringLiteral("kept.png")});
    }
};

KELO_UNPRIVILEGED_MAIN(TestUnprivilegedDrop)
#include "tst_unprivileged_drop.moc"
