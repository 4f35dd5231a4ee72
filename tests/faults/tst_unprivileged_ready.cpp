// Folders whose permissions change while the readiness helper waits, as
// an ordinary user meets them.
#include "KeloReady/App.h"
#include "KeloReady/UseReadyWindow.h"
#include "Unprivileged.h"
#include "platform/desktop/Desktop.h"
#include "platform/desktop/UserDefaults.h"

#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

#include <sys/stat.h>
#include <unistd.h>

using namespace std::chrono_literals;

class TestUnprivilegedReady : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    QByteArray m_root;

    QByteArray at(const QByteArray &name) const { return m_root + '/' + name; }

private slots:
    void initTestCase()
    {
        QVERIFY(::geteuid() != 0);
        QVERIFY(m_dir.isValid());
        m_root = QFile::encodeName(m_dir.path());
    }

    // The readiness row of a folder follows what happens to it while the
    // helper waits: access taken away turns it back to missing and says why,
    // with the button to where that is changed; access given back turns it
    // granted again, and the helper ends once all are granted.
    void readyFollowsTheFolder_data()
    {
        QTest::addColumn<QByteArray>("take");
        QTest::addColumn<QByteArray>("giveBack");
        QTest::addColumn<QString>("reason");
        QTest::addColumn<QString>("button");
        const QString closed = u"フォルダのアクセス権で閉じています"_qs;
        const QString gone = u"この場所にフォルダがありません"_qs;
        // A folder without search permission can still be listed (names
        // only); one below a folder without it cannot be reached at all.
        QTest::newRow("read permission") << QByteArray("chmod 0311") << QByteArray("chmod 0755") << closed
                                         << u"プロパティを開く"_qs;
        QTest::newRow("every permission") << QByteArray("chmod 0") << QByteArray("chmod 0755") << closed
                                          << u"プロパティを開く"_qs;
        QTest::newRow("search permission of the folder above")
            << QByteArray("chmod-above 0600") << QByteArray("chmod-above 0755") << closed << u"プロパティを開く"_qs;
        QTest::newRow("folder removed and made again") << QByteArray("rmdir") << QByteArray("mkdir") << gone
                                                       << u"場所を開く"_qs;
        QTest::newRow("renamed away and back") << QByteArray("rename") << QByteArray("unrename") << gone
                                               << u"場所を開く"_qs;
    }

    void readyFollowsTheFolder()
    {
        QFETCH(QByteArray, take);
        QFETCH(QByteArray, giveBack);
        QFETCH(QString, reason);
        QFETCH(QString, button);
        const QByteArray above = at(QTest::currentDataTag());
        const QByteArray folder = above + "/写真";
        const QByteArray away = above + "/写真.away";
        const QByteArray later = above + "/later";
        QVERIFY(::mkdir(above.constData(), 0755) == 0);
        QVERIFY(::mkdir(folder.constData(), 0755) == 0);
        const auto change = [&](const QByteArray &what) {
            if (what.startsWith("chmod-above "))
                return ::chmod(above.constData(), mode_t(what.mid(12).toUInt(nullptr, 8))) == 0;
            if (what.startsWith("chmod "))
                return ::chmod(folder.constData(), mode_t(what.mid(6).toUInt(nullptr, 8))) == 0;
            if (what == "rmdir")
                return ::rmdir(folder.constData()) == 0;
            if (what == "mkdir")
                return ::mkdir(folder.constData(), 0755) == 0;
            if (what == "rename")
                return ::rename(folder.constData(), away.constData()) == 0;
            return ::rename(away.constData(), folder.constData()) == 0;
        };

        auto ends = std::make_shared<int>(0);
        // The system's desktop: its probe, as this user sees the folders, is
        // what is tested.
        const QList<Folder> folders{{u"写真"_qs, folder}, {u"後で"_qs, later}};
        auto app = std::make_shared<App>(platform::systemDesktop(), folders, Timing{10ms, 10ms, 1h});
        app->terminate = [ends] { ++*ends; };
        QVERIFY(app->launchProbe());
        app->applicationDidFinishLaunching();
        const auto progress = [&] {
            return app->ready()->window()->findChild<QLabel *>(u"progress"_qs)->text();
        };
        QCOMPARE(progress(), u"1 / 2"_qs);
        const auto row = [&](int index) { return app->ready()->window()->findChildren<QWidget *>(u"row"_qs).value(index); };
        const auto reasonOf = [&](int index) {
            const QLabel *label = row(index)->findChild<QLabel *>(u"reason"_qs);
            return label && !label->isHidden() ? label->text() : QString();
        };
        const auto buttonOf = [&](int index) {
            const QPushButton *pressed = row(index)->findChild<QPushButton *>(u"openSettings"_qs);
            return pressed ? pressed->text() : QString();
        };
        // The first frame already says why the second folder is missing.
        QCOMPARE(reasonOf(1), u"この場所にフォルダがありません"_qs);
        QCOMPARE(reasonOf(0), QString());

        QVERIFY(change(take));
        QTRY_COMPARE(progress(), u"0 / 2"_qs);
        QVERIFY(!app->isGranted(folder));
        QTRY_COMPARE(reasonOf(0), reason);
        QCOMPARE(buttonOf(0), button);
        QVERIFY(change(giveBack));
        QTRY_COMPARE(progress(), u"1 / 2"_qs);
        QCOMPARE(*ends, 0);
        QVERIFY(::mkdir(later.constData(), 0755) == 0);
        QTRY_COMPARE(*ends, 1);
    }

    // Preferences whose file may not be read read as absent, and a write
    // leaves that file as it was: neither its contents nor its permissions
    // change.
    void unreadablePreferencesAreLeftAlone()
    {
        qputenv("XDG_CONFIG_HOME", m_root);
        QCoreApplication::setApplicationName(QStringLiteral("KeloReady"));
        QVERIFY(::mkdir(at("Kelo").constData(), 0700) == 0);
        const QByteArray file = at("Kelo/KeloReady.conf");
        const QString key = UseReadyWindow::ASKED_KEY_PREFIX + QStringLiteral("写真");
        const QByteArray contents = "[General]\n" + key.toUtf8() + "=true\nother=1\n";
        {
            QFile settings(QFile::decodeName(file));
            QVERIFY(settings.open(QIODevice::WriteOnly));
            settings.write(contents);
        }
        QVERIFY(::chmod(file.constData(), 0200) == 0);

        QCOMPARE(platform::boolForKey(key), false);
        platform::setBool(QStringLiteral("another"), true);
        struct stat st{};
        QVERIFY(::stat(file.constData(), &st) == 0);
        QCOMPARE(st.st_mode & 07777, mode_t(0200));
        QVERIFY(::chmod(file.constData(), 0600) == 0);
        QFile settings(QFile::decodeName(file));
        QVERIFY(settings.open(QIODevice::ReadOnly));
        QCOMPARE(settings.readAll(), contents);
    }
};

KELO_UNPRIVILEGED_MAIN(TestUnprivilegedReady)
#include "tst_unprivileged_ready.moc"
