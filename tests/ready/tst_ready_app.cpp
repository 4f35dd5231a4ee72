/*
 * Runs App against real folders in a temporary directory and checks when it ends, what its window
 * shows and how long it rests between probes. A typical test replaces terminate with a counter,
 * calls launchProbe for the first pass, then applicationDidFinishLaunching, which either ends at
 * once or shows the window. After that the test changes the folders on disk and lets the event
 * loop run in QTRY_ macros until a re-check has noticed. The fake desktop is shared by the tests
 * and records what the buttons open.
 */
#include "KeloReady/App.h"
#include "KeloReady/UseReadyWindow.h"
#include "platform/files/AccessFacts.h"
#include "tests/support/FakeDesktop.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <QWidget>

#include <atomic>
#include <memory>
#include <sys/stat.h>

using namespace std::chrono_literals;

namespace {

// Short timings; the quit limit stays out of the way unless a test wants it.
constexpr Timing Fast{10ms, 10ms, 1h};

struct Ends {
    // Shared with the recorders: each captures a copy of the pointer, so a callback still held by
    // an App has a live counter even after this struct is gone.
    std::shared_ptr<int> count = std::make_shared<int>(0);
    std::function<void()> recorder() const
    {
        return [count = count] { ++*count; };
    }
    int operator()() const { return *count; }
};

// Works only while the window exists: it is null when nothing was missing and again after the app
// has ended.
QString progressOf(const App &app)
{
    return app.ready()->window()->findChild<QLabel *>(QStringLiteral("progress"))->text();
}

} // namespace

class TestReadyApp : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void noFoldersEndsAtOnce();
    void everythingReadableEndsWithoutAWindow();
    void pathBytesReachTheProbe();
    void theDesktopHandedInProbes();
    void grantingTheFolderEnds();
    void samePathTwiceShowsOneState();
    void withdrawnAccessTurnsBack();
    void theReasonFollowsTheFolder();
    void closeBeforeOpeningSettingsEnds();
    void closeAfterOpeningSettingsKeepsRunning();
    void quitTimerEndsWhateverTheState();
    void onePassReadsTheMountTableOnce();
    void theRecheckRestsLongerAfterALongPass_data();
    void theRecheckRestsLongerAfterALongPass();

private:
    // Only builds the path, as the bytes the file system uses; the folder itself is not created.
    // Tests rely on this to start with a missing folder.
    QByteArray folder(const char *name) const { return QFile::encodeName(m_root.filePath(QString::fromUtf8(name))); }

    // One tree serves the whole run and is not emptied between tests, so a folder that must start
    // out missing needs a name no other test creates.
    QTemporaryDir m_root;
    // Records the places and pages opened; it probes the folders as the
    // system does.
    FakeDesktop m_desktop;
};

void TestReadyApp::initTestCase()
{
    QVERIFY(m_root.isValid());
    // A GNOME desktop: its settings program is gnome-control-center.
    qputenv("XDG_CURRENT_DESKTOP", "GNOME");
}

void TestReadyApp::init()
{
    // Tests compare these lists with exact contents or sizes, so records of an earlier test must
    // not remain.
    m_desktop.settingsOpened.clear();
    m_desktop.placesOpened.clear();
}

void TestReadyApp::noFoldersEndsAtOnce()
{
    Ends ends;
    auto app = std::make_shared<App>(m_desktop, QList<Folder>{}, Fast);
    app->terminate = ends.recorder();
    // launchProbe returns true when at least one folder is missing; an empty list has none.
    QVERIFY(!app->launchProbe());
    app->applicationDidFinishLaunching();
    QCOMPARE(ends(), 1);
    // Without folders not even the UseReadyWindow object is made. With folders that are all
    // readable it exists, but its window() stays null, as the next test checks.
    QVERIFY(!app->ready());
}

void TestReadyApp::everythingReadableEndsWithoutAWindow()
{
    QVERIFY(QDir().mkpath(m_root.filePath(QStringLiteral("ok"))));
    Ends ends;
    auto app = std::make_shared<App>(m_desktop, QList<Folder>{{u"a"_qs, folder("ok")}, {u"b"_qs, folder("ok")}}, Fast);
    app->terminate = ends.recorder();
    QVERIFY(!app->launchProbe());
    QVERIFY(app->isGranted(folder("ok")));
    app->applicationDidFinishLaunching();
    QCOMPARE(ends(), 1);
    QVERIFY(!app->ready()->window());
}

void TestReadyApp::pathBytesReachTheProbe()
{
    // 0xFF and 0xFE never occur in UTF-8, so a detour through QString would change the name and
    // the probe would miss the folder.
    const QByteArray path = QFile::encodeName(m_root.path()) + "/\xFF\xFE";
    QVERIFY(::mkdir(path.constData(), 0700) == 0);
    // Just launchProbe is called here, so the App can live on the stack; tests that go on to
    // applicationDidFinishLaunching hold it in a shared_ptr.
    App app(m_desktop, {{u"x"_qs, path}}, Fast);
    QVERIFY(!app.launchProbe());
    QVERIFY(app.isGranted(path));
    QVERIFY(!app.isGranted(path + "x"));
}

// The folders are probed by the desktop the program is handed, never by
// the system behind its back: at launch and from the re-check thread alike.
void TestReadyApp::theDesktopHandedInProbes()
{
    // The re-check thread may still be in a pass when the test ends: what
    // it asks lives on.
    static FakeDesktop desktop;
    // Atomic because the re-check thread reads and counts while the test thread flips the answer.
    struct Answers {
        std::atomic<bool> granted{false};
        std::atomic<int> asked{0};
    };
    const auto answers = std::make_shared<Answers>();
    // Captures the shared pointer by value, so a probe that is still running after the test has
    // returned finds its answers alive.
    desktop.probe = [answers](const char *) {
        ++answers->asked;
        return answers->granted.load();
    };
    // A folder that is there: the system would call it granted.
    QVERIFY(QDir().mkpath(m_root.filePath(u"there"_qs)));
    Ends ends;
    auto app = std::make_shared<App>(desktop, QList<Folder>{{u"a"_qs, folder("there")}}, Fast);
    app->terminate = ends.recorder();
    QVERIFY(app->launchProbe());
    QCOMPARE(answers->asked.load(), 1);
    app->applicationDidFinishLaunching();
    // The launch accounts for one call, so three mean that the re-check has asked at least twice.
    // The folder exists on disk, so a probe by the system would have ended the app by now.
    QTRY_VERIFY(answers->asked.load() >= 3);
    QCOMPARE(ends(), 0);
    answers->granted = true;
    QTRY_COMPARE(ends(), 1);
}

void TestReadyApp::grantingTheFolderEnds()
{
    Ends ends;
    auto app = std::make_shared<App>(m_desktop, QList<Folder>{{u"写真"_qs, folder("later")}}, Fast);
    app->terminate = ends.recorder();
    QVERIFY(app->launchProbe());
    app->applicationDidFinishLaunching();
    QWidget *window = app->ready()->window();
    QVERIFY(window && window->isVisible());
    QCOMPARE(window->windowTitle(), u"Brindol"_qs);
    // The name stands between U+2068 and U+2069, the Unicode isolate marks, which keep a
    // right-to-left folder name from reordering the text around it.
    QCOMPARE(window->findChild<QLabel *>(u"name"_qs)->text(), u"\u2068写真\u2069"_qs);
    QCOMPARE(window->findChild<QLabel *>(u"why"_qs)->text(), u"中の画像を開いて、記録を消すため"_qs);
    QCOMPARE(window->findChild<QLabel *>(u"purpose"_qs)->text(),
             u"画像のあるフォルダを開くために、PC の許可が1つ要ります"_qs);
    QCOMPARE(window->findChild<QLabel *>(u"safeLine"_qs)->text(),
             u"🔒 選んだ画像だけを、この PC の中で書き換えます。外へは何も送りません。"_qs);
    QCOMPARE(ends(), 0);

    // No call into the app: the next re-check has to find the new folder by itself.
    QVERIFY(QDir().mkpath(m_root.filePath(u"later"_qs)));
    QTRY_COMPARE(ends(), 1);
    QVERIFY(!app->ready()->window());
}

void TestReadyApp::samePathTwiceShowsOneState()
{
    Ends ends;
    // Three rows over two paths. The third folder is never created, which keeps the app running so
    // that the count can be read.
    auto app = std::make_shared<App>(
        m_desktop,
        QList<Folder>{{u"一"_qs, folder("twice")}, {u"二"_qs, folder("twice")}, {u"他"_qs, folder("never")}}, Fast);
    app->terminate = ends.recorder();
    QVERIFY(app->launchProbe());
    app->applicationDidFinishLaunching();
    QCOMPARE(progressOf(*app), u"0 / 3"_qs);
    const QList<ReadyItem> &items = app->ready()->items();
    QCOMPARE(items.size(), 3);

    // One new folder grants two rows, so the count goes from 0 / 3 to 2 / 3.
    QVERIFY(QDir().mkpath(m_root.filePath(u"twice"_qs)));
    QTRY_COMPARE(progressOf(*app), u"2 / 3"_qs);
    QVERIFY(items.at(0).isGranted() && items.at(1).isGranted());
    QCOMPARE(ends(), 0);
}

void TestReadyApp::withdrawnAccessTurnsBack()
{
    QVERIFY(QDir().mkpath(m_root.filePath(u"granted"_qs)));
    Ends ends;
    // The second folder stays missing; with both readable there would be no window and no re-check
    // to notice the loss.
    const QList<Folder> folders{{u"a"_qs, folder("granted")}, {u"b"_qs, folder("missing")}};
    auto app = std::make_shared<App>(m_desktop, folders, Fast);
    app->terminate = ends.recorder();
    QVERIFY(app->launchProbe());
    app->applicationDidFinishLaunching();
    QCOMPARE(progressOf(*app), u"1 / 2"_qs);
    QVERIFY(QDir(m_root.filePath(u"granted"_qs)).removeRecursively());
    QTRY_COMPARE(progressOf(*app), u"0 / 2"_qs);
    QVERIFY(!app->isGranted(folder("granted")));
}

// Why a folder is missing is decided with its probe, at launch and on the
// re-check thread, and the row says the reason of the moment.
void TestReadyApp::theReasonFollowsTheFolder()
{
    const QByteArray path = folder("moved");
    Ends ends;
    auto app = std::make_shared<App>(m_desktop, QList<Folder>{{u"a"_qs, path}}, Fast);
    app->terminate = ends.recorder();
    // No reason is known before the first probe, so the optional is empty. It is empty again at
    // the end, once the folder is granted.
    QVERIFY(!app->whyMissing(path));
    QVERIFY(app->launchProbe());
    QCOMPARE(int(app->whyMissing(path)->block), int(platform::AccessBlock::NotFound));
    app->applicationDidFinishLaunching();
    QWidget *window = app->ready()->window();
    // Looks the label up on each call, so it reads the current text even if the row has been given
    // a new label.
    const auto reasonShown = [window] { return window->findChild<QLabel *>(u"reason"_qs)->text(); };
    QCOMPARE(reasonShown(), u"この場所にフォルダがありません"_qs);
    // A QPointer turns null when its button is deleted, which lets the check further down tell an
    // updated button from a replaced one.
    const QPointer<QPushButton> button = window->findChild<QPushButton *>(u"openSettings"_qs);
    QCOMPARE(button->text(), u"場所を開く"_qs);

    {
        // A regular file now takes the folder's path: something is there, but it can't be listed,
        // so the reason changes from NotFound to NotAFolder.
        QFile file(QFile::decodeName(path));
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    QTRY_COMPARE(reasonShown(), u"フォルダではありません"_qs);
    QCOMPARE(int(app->whyMissing(path)->block), int(platform::AccessBlock::NotAFolder));
    // The same place, so the same button.
    QVERIFY(button);
    QCOMPARE(button->text(), u"場所を開く"_qs);
    // The click must hand over the reason of this moment, not the NotFound the row was built with.
    button->click();
    QCOMPARE(m_desktop.placesOpened.size(), 1);
    QCOMPARE(int(m_desktop.placesOpened.first().block), int(platform::AccessBlock::NotAFolder));

    // A re-check may fall between these two steps and see nothing at the path; that does no harm,
    // since only the final state is waited for.
    QVERIFY(QFile::remove(QFile::decodeName(path)));
    QVERIFY(QDir().mkdir(QFile::decodeName(path)));
    QTRY_COMPARE(ends(), 1);
    QVERIFY(!app->whyMissing(path));
}

void TestReadyApp::closeBeforeOpeningSettingsEnds()
{
    Ends ends;
    auto app = std::make_shared<App>(m_desktop, QList<Folder>{{u"a"_qs, folder("nope")}}, Fast);
    app->terminate = ends.recorder();
    app->launchProbe();
    app->applicationDidFinishLaunching();
    app->ready()->window()->close();
    // Compared without waiting: close() itself has to end the app, not a later timer or re-check.
    QCOMPARE(ends(), 1);
}

void TestReadyApp::closeAfterOpeningSettingsKeepsRunning()
{
    Ends ends;
    auto app = std::make_shared<App>(m_desktop, QList<Folder>{{u"a"_qs, folder("nope2")}}, Fast);
    app->terminate = ends.recorder();
    app->launchProbe();
    app->applicationDidFinishLaunching();
    QWidget *window = app->ready()->window();
    // Sets openedSettings, which changes what closing means: from here on close() hides the window
    // and the app keeps checking.
    QTest::mouseClick(window->findChild<QPushButton *>(u"openSettings"_qs), Qt::LeftButton);
    QVERIFY(app->openedSettings);
    // The folder isn't there: its button opens the file manager where it
    // would be, not a settings page.
    QVERIFY(m_desktop.settingsOpened.isEmpty());
    QCOMPARE(m_desktop.placesOpened.size(), 1);
    QCOMPARE(int(m_desktop.placesOpened.first().block), int(platform::AccessBlock::NotFound));
    QCOMPARE(m_desktop.placesOpened.first().path, folder("nope2"));
    // The parent of the missing folder is there, so the search upwards stops one level up, at the
    // temporary root.
    QCOMPARE(m_desktop.placesOpened.first().nearestExisting, QFile::encodeName(m_root.path()));

    window->close();
    QCOMPARE(ends(), 0);
    QVERIFY(!window->isVisible());
    // Still the same object, hidden and not destroyed, so it can be shown again.
    QCOMPARE(app->ready()->window(), window);

    // Back from the settings application: the window returns. The
    // activations name the applications as their X11 windows do.
    m_desktop.activate(u"gnome-control-center"_qs);
    m_desktop.activate(u"Emacs"_qs);
    QVERIFY(window->isVisible());

    // It still ends once the folder is there.
    QVERIFY(QDir().mkpath(m_root.filePath(u"nope2"_qs)));
    QTRY_COMPARE(ends(), 1);
}

void TestReadyApp::quitTimerEndsWhateverTheState()
{
    Ends ends;
    // The third value, the quit limit, is 30 ms here instead of an hour. The folder is never
    // created, so a grant can't be what ends the app.
    auto app =
        std::make_shared<App>(m_desktop, QList<Folder>{{u"a"_qs, folder("nope3")}}, Timing{10ms, 10ms, 30ms});
    app->terminate = ends.recorder();
    app->launchProbe();
    app->applicationDidFinishLaunching();
    app->ready()->openSettings(0);
    QVERIFY(app->openedSettings);
    QTRY_COMPARE(ends(), 1);
    QVERIFY(app->ready()->window()->isVisible()); // it was waiting, not finished
}

// However many folders are missing, a pass reads the system's mount table
// once for all their reasons; the next pass reads it anew.
void TestReadyApp::onePassReadsTheMountTableOnce()
{
    int reads = 0;
    platform::setMountInfoReader([&reads] {
        ++reads;
        return QByteArray("22 1 8:1 / / rw,relatime shared:1 - ext4 /dev/sda1 rw\n");
    });
    // The first folder exists and has no reason to look up; the 300 after it are all missing and
    // need one each.
    QList<Folder> folders{{u"there"_qs, QFile::encodeName(m_root.path())}};
    for (int i = 0; i < 300; ++i)
        folders.append({u"missing %1"_qs.arg(i), folder(("gone" + QByteArray::number(i)).constData())});
    // applicationDidFinishLaunching is not called, so the passes counted are the two launchProbe
    // calls below.
    App app(m_desktop, folders, Fast);
    QVERIFY(app.launchProbe());
    QCOMPARE(reads, 1);
    for (const Folder &missing : folders.mid(1))
        QCOMPARE(int(app.whyMissing(missing.path)->block), int(platform::AccessBlock::NotFound));
    QVERIFY(!app.whyMissing(folders.first().path));
    QVERIFY(app.launchProbe());
    QCOMPARE(reads, 2);
    // The reader refers to the local count and must not be called once this function has returned.
    platform::setMountInfoReader({});
}

// The rest is the larger of the pause and the work times restPerWork. At 19 a pass takes at most a
// twentieth of the time: 50 ms give 950, below the pause, so 1000 holds; 100 ms give 1900.
void TestReadyApp::theRecheckRestsLongerAfterALongPass_data()
{
    QTest::addColumn<int>("recheck");     // ms
    QTest::addColumn<int>("restPerWork");
    QTest::addColumn<double>("work");     // ms the pass took
    QTest::addColumn<int>("rest");        // ms
    QTest::newRow("a quick pass") << 1000 << 19 << 5.0 << 1000;
    QTest::newRow("a pass of a twentieth of the pause") << 1000 << 19 << 50.0 << 1000;
    QTest::newRow("a tenth of a second") << 1000 << 19 << 100.0 << 1900;
    QTest::newRow("a long pass") << 1000 << 19 << 400.0 << 7600;
    // 0.3 ms times 19 is 5.7 ms; cutting off the fraction would give 5, less than the rest asked
    // for.
    QTest::newRow("a part of a millisecond, rounded up") << 1 << 19 << 0.3 << 6;
    QTest::newRow("no rest asked for the work") << 1000 << 0 << 400.0 << 1000;
}

void TestReadyApp::theRecheckRestsLongerAfterALongPass()
{
    QFETCH(int, recheck);
    QFETCH(int, restPerWork);
    QFETCH(double, work);
    QFETCH(int, rest);
    Timing timing;
    timing.recheck = std::chrono::milliseconds(recheck);
    timing.restPerWork = restPerWork;
    // In nanoseconds, so that the 0.3 ms row arrives as 300000 and is not lost as zero whole
    // milliseconds.
    const auto took = std::chrono::nanoseconds(qint64(work * 1e6));
    QCOMPARE(recheckRest(timing, took).count(), rest);
}

QTEST_MAIN(TestReadyApp)
#include "tst_ready_app.moc"
