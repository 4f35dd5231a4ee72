// Dropped items below folders the user may not search, as an ordinary
// user meets them.
#include "KeloDrop/Filter.h"
#include "KeloDrop/Finish.h"
#include "Unprivileged.h"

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
        for (const char *name : {"closed", "listless", "writeonly"})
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
            QVERIFY(::close(::open(at(name).constData(), O_WRONLY | O_CREAT, 0644)) == 0);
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

};

KELO_UNPRIVILEGED_MAIN(TestUnprivilegedDrop)
#include "tst_unprivileged_drop.moc"
