// What the picker hands over when the desktop's chooser answers, through a
// stand-in portal on a session bus of the test's own: the exact folder for
// an answer naming an existing local folder; for any other answer nothing,
// the picker staying with its folder button working again; and the same
// when the portal goes away after taking the request.
#include "KeloDrop/App.h"
#include "KeloDrop/Filter.h"
#include "WatchedPicker.h"
#include "platform/application/Application.h"
#include "tests/PrivateHome.h"
#include "tests/StandInPortal.h"
#include "tests/support/FakeDesktop.h"

#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

#include <sys/stat.h>
#include <unistd.h>

using namespace std::chrono_literals;

class TestChooserAnswers : public QObject {
    Q_OBJECT

public:
    explicit TestChooserAnswers(QByteArray address)
        : m_address(std::move(address))
    {
    }

private:
    QByteArray m_address;
    QTemporaryDir m_dir;
    QByteArray m_root; // m_dir's path as bytes
    FakeDesktop m_desktop;
    std::unique_ptr<App> m_app;
    QList<QList<QUrl>> m_handed;
    int m_cancels = 0;
    QString m_note; // the note's text while no chooser is up

    // The URI of `path`, every byte past the root's as the portal may
    // encode it (%XX), so that any byte can be given.
    QString uriOf(const QByteArray &path) const
    {
        return QStringLiteral("file://") + QString::fromLatin1(path.toPercentEncoding("/"));
    }

    QLabel *note() const { return m_app->window()->findChild<QLabel *>(QStringLiteral("note")); }

    // Presses the folder button and waits until `portal` has answered its
    // n-th request and the chooser has ended.
    bool pressAndWaitForAnswer(const StandInPortal &portal, int n)
    {
        QTest::mouseClick(m_app->folderButton(), Qt::LeftButton);
        return QTest::qWaitFor([&] { return portal.requests() == n; })
               && QTest::qWaitFor([&] { return note()->text() == m_note; });
    }

private slots:
    void initTestCase()
    {
        qunsetenv("KELO_DROP_SNAPSHOT");
        QVERIFY2(!m_address.isEmpty(), "no private session bus");
        // Long enough that the portal, not Qt's dialog, always answers.
        m_desktop.chooserAnswerLimit = 30s;
        QVERIFY(m_dir.isValid());
        m_root = QFile::encodeName(m_dir.path());
        for (const QByteArray folder : {"real", "real/inner", "写真", "\xff\xferaw", "with space"})
            QVERIFY(::mkdir(m_root + '/' + folder, 0700) == 0);
        QFile text(m_dir.filePath(QStringLiteral("notes.txt")));
        QVERIFY(text.open(QIODevice::WriteOnly) && text.write("text\n") == 5);
        text.close();
        QFile image(m_dir.filePath(QStringLiteral("real/secret.png")));
        QVERIFY(image.open(QIODevice::WriteOnly));
        image.close();
        QVERIFY(::mkfifo(m_root + "/fifo", 0600) == 0);
        QVERIFY(::symlink(m_root + "/real", m_root + "/link-to-folder") == 0);
        QVERIFY(::symlink(m_root + "/notes.txt", m_root + "/link-to-file") == 0);
        QVERIFY(::symlink(m_root + "/gone", m_root + "/dangling") == 0);
    }

    // QTemporaryDir removes by names decoded as UTF-8, which this one is not.
    void cleanupTestCase() { QVERIFY(::rmdir(m_root + "/\xff\xferaw") == 0); }

    void init()
    {
        m_app = makeWatchedPicker(m_desktop, m_handed, m_cancels);
        QVERIFY(QTest::qWaitForWindowExposed(m_app->window()));
        QVERIFY(note());
        m_note = note()->text();
    }

    void cleanup() { m_app.reset(); }

    void hostileAnswerHandsOverNothing_data()
    {
        // The answer's URI, with ROOT for the test folder's path.
        QTest::addColumn<QString>("uri");
        QTest::newRow("NUL, then another path") << "file://ROOT/real%00ROOT/real/secret.png";
        QTest::newRow("NUL at the end") << "file://ROOT/real%00";
        QTest::newRow("text file") << "file://ROOT/notes.txt";
        QTest::newRow("image file") << "file://ROOT/real/secret.png";
        QTest::newRow("FIFO") << "file://ROOT/fifo";
        QTest::newRow("device") << "file:///dev/null";
        QTest::newRow("folder that does not exist") << "file://ROOT/missing";
        QTest::newRow("line feed, then a folder that exists") << "file://ROOT/real%0A/inner";
        QTest::newRow("climbing to /etc") << "file://ROOT/real/../../../../../../../etc";
        QTest::newRow("climbing, escaped") << "file://ROOT/real/%2E%2E/real";
        QTest::newRow("escaped slashes and dots") << "file://ROOT/real%2F..%2Freal";
        QTest::newRow("dot") << "file://ROOT/./real";
        QTest::newRow("link to a file") << "file://ROOT/link-to-file";
        QTest::newRow("dangling link") << "file://ROOT/dangling";
        QTest::newRow("another machine") << "file://server/ROOT/real";
        QTest::newRow("relative") << "file:real";
        QTest::newRow("not a file URL") << "sftp://localhost/ROOT/real";
    }

    // Nothing handed over, and the button asks again: its second answer
    // (the test folder) is handed over, as the only thing ever handed.
    void hostileAnswerHandsOverNothing()
    {
        QFETCH(QString, uri);
        uri.replace(QLatin1String("ROOT"), uriOf(m_root).mid(7));
        StandInPortal portal(m_address, QStringLiteral("portal-%1").arg(QTest::currentDataTag()),
                             {PortalAnswer::chosen(uri), PortalAnswer::chosen(uriOf(m_root + "/real"))});
        QVERIFY(portal.isUp());

        QVERIFY(pressAndWaitForAnswer(portal, 1));
        QCOMPARE(m_handed, QList<QList<QUrl>>());
        QCOMPARE(m_cancels, 0);
        QVERIFY(m_app->window()->isVisible());

        QVERIFY(pressAndWaitForAnswer(portal, 2));
        QTRY_COMPARE(m_handed.size(), 1);
        QCOMPARE(m_handed.first().size(), 1);
        QCOMPARE(pathBytes(m_handed.first().first()), m_root + "/real");
        QCOMPARE(m_cancels, 0);
    }

    void folderIsHandedOverExactly_data()
    {
        QTest::addColumn<QString>("uri");
        QTest::addColumn<QByteArray>("path"); // below the test folder
        QTest::newRow("plain") << "file://ROOT/real" << QByteArray("/real");
        QTest::newRow("below another") << "file://ROOT/real/inner" << QByteArray("/real/inner");
        QTest::newRow("Japanese, escaped") << "file://ROOT/%E5%86%99%E7%9C%9F" << QByteArray("/写真");
        QTest::newRow("Japanese, as it is") << QStringLiteral("file://ROOT/写真") << QByteArray("/写真");
        QTest::newRow("name that is not UTF-8") << "file://ROOT/%FF%FEraw" << QByteArray("/\xff\xferaw");
        QTest::newRow("space") << "file://ROOT/with%20space" << QByteArray("/with space");
        QTest::newRow("trailing slash") << "file://ROOT/real/" << QByteArray("/real");
        QTest::newRow("localhost") << "file://localhostROOT/real" << QByteArray("/real");
        QTest::newRow("link to a folder") << "file://ROOT/link-to-folder" << QByteArray("/link-to-folder");
    }

    void folderIsHandedOverExactly()
    {
        QFETCH(QString, uri);
        QFETCH(QByteArray, path);
        uri.replace(QLatin1String("ROOT"), uriOf(m_root).mid(7));
        StandInPortal portal(m_address, QStringLiteral("portal-%1").arg(QTest::currentDataTag()),
                             {PortalAnswer::chosen(uri)});
        QVERIFY(portal.isUp());

        QTest::mouseClick(m_app->folderButton(), Qt::LeftButton);
        QTRY_COMPARE(m_handed.size(), 1);
        QCOMPARE(m_handed.first().size(), 1);
        QCOMPARE(pathBytes(m_handed.first().first()), m_root + path);
        QCOMPARE(portal.requests(), 1);
    }

    // A portal that takes the request and goes away before any Response:
    // the choice ends as a cancel does, and with a working portal back, the
    // next press gets its answer.
    void portalLostAfterTakingTheRequest()
    {
        {
            StandInPortal dying(m_address, QStringLiteral("portal-dying"), {PortalAnswer::leaving()});
            QVERIFY(dying.isUp());
            QVERIFY(pressAndWaitForAnswer(dying, 1));
            QVERIFY(dying.left());
        }
        QCOMPARE(m_handed, QList<QList<QUrl>>());
        QCOMPARE(m_cancels, 0);

        StandInPortal working(m_address, QStringLiteral("portal-working"),
                              {PortalAnswer::chosen(uriOf(m_root + "/\xff\xferaw"))});
        QVERIFY(working.isUp());
        QTest::mouseClick(m_app->folderButton(), Qt::LeftButton);
        QTRY_COMPARE(m_handed.size(), 1);
        QCOMPARE(pathBytes(m_handed.first().first()), m_root + "/\xff\xferaw");
        QCOMPARE(working.requests(), 1);
    }
};

int main(int argc, char **argv)
{
    QTemporaryDir dir;
    if (!privatehome::use(dir))
        return 1;
    PrivateBus bus(dir);
    qputenv("DBUS_SESSION_BUS_ADDRESS", bus.address());
    platform::createApplication(argc, argv, platform::Screen::Offscreen);
    TestChooserAnswers test(bus.address());
    return QTest::qExec(&test, argc, argv);
}

#include "tst_chooser_answers.moc"
