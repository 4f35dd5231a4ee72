#include "FrameRecorder.h"
#include "XSession.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <memory>

namespace {

const QString ReadyClass = QStringLiteral("KeloReady");
// GNOME's settings program as Debian 12 ships it; its windows carry this
// WM_CLASS.
const QString SettingsProgram = QStringLiteral("gnome-control-center");

// The available area of the screen: openbox's work area.
QRect workArea()
{
    const QByteArray value = e2e::run(QStringLiteral("xprop"), {QStringLiteral("-root"), QStringLiteral("_NET_WORKAREA")});
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral("= (\\d+), (\\d+), (\\d+), (\\d+)")).match(QString::fromUtf8(value));
    if (!m.hasMatch())
        return {};
    return QRect(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt(), m.captured(4).toInt());
}

// True when the window's frame sits 16 points in from the top-right corner
// of the work area.
bool atTopRight(quint64 window)
{
    const QRect frame = e2e::frameGeometry(window);
    const QRect area = workArea();
    return frame.x() + frame.width() == area.x() + area.width() - 16 && frame.y() == area.y() + 16;
}

// One line of the stand-in settings program's record, as its fields
// ("pid", "args", "fd0", ..., "SigIgn", "SigBlk").
using Record = QMap<QString, QString>;

QList<Record> readRecords(const QString &path)
{
    QFile file(path);
    QList<Record> records;
    if (!file.open(QIODevice::ReadOnly))
        return records;
    for (const QByteArray &line : file.readAll().split('\n')) {
        if (line.isEmpty())
            continue;
        Record record;
        for (const QString &field : QString::fromUtf8(line).split(u' ', Qt::SkipEmptyParts)) {
            const qsizetype equals = field.indexOf(u'=');
            record.insert(field.left(equals), field.mid(equals + 1));
        }
        records.append(record);
    }
    return records;
}

// The descriptors in a record, as "fdN=target".
QStringList descriptorsOf(const Record &record)
{
    QStringList list;
    for (auto field = record.begin(); field != record.end(); ++field) {
        if (field.key().startsWith(u"fd"))
            list.append(field.key() + u'=' + field.value());
    }
    return list;
}

// Another application: an xterm, given a window class of its own so that
// the test finds its window.
struct OtherApp {
    explicit OtherApp(const QString &className)
        : program(QStringLiteral("xterm"), {QStringLiteral("-class"), className, QStringLiteral("-e"), QStringLiteral("sleep"),
                                             QStringLiteral("120")})
        , window(e2e::waitForWindow(className))
    {
    }
    bool activate() const
    {
        return e2e::xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), QString::number(window)});
    }
    e2e::Program program;
    quint64 window;
};

} // namespace

class TestReadyE2E : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void missingFolderFloatsTopRightUntilItIsThere();
    void closeBeforeOpeningSettingsEnds();
    void samePathUnderTwoLabelsIsOneState();
    void startedProgramHoldsNothingOfTheHost();
    void manyFoldersFitTheWorkArea();
    void theFirstFrameFitsTheWorkArea_data();
    void theFirstFrameFitsTheWorkArea();
    void cleanup();

private:
    std::unique_ptr<e2e::Program> start(const QStringList &arguments);
    QString folder(const QString &name) const { return m_root.filePath(name); }

    QTemporaryDir m_root;
};

void TestReadyE2E::initTestCase()
{
    QVERIFY2(!e2e::display().isEmpty(), "the X session fixture is not running");
    QVERIFY(m_root.isValid());
    QTRY_VERIFY_WITH_TIMEOUT(workArea().isValid(), 20000);
}

void TestReadyE2E::cleanup()
{
    // The settings program is one instance per session bus: the next test
    // must start its own.
    QVERIFY(e2e::endProgramsOfClass(SettingsProgram));
}

std::unique_ptr<e2e::Program> TestReadyE2E::start(const QStringList &arguments)
{
    return std::make_unique<e2e::Program>(QStringLiteral(KELO_READY), arguments, e2e::standInSettingsEnvironment());
}

void TestReadyE2E::missingFolderFloatsTopRightUntilItIsThere()
{
    // The user is busy in another application; the window must not take
    // the focus from it.
    const OtherApp busy(QStringLiteral("KeloBusyUser"));
    QVERIFY(busy.window);
    QVERIFY(busy.activate());
    QTRY_COMPARE(e2e::activeWindow(), busy.window);

    auto ready = start({QStringLiteral("写真=") + folder(QStringLiteral("photos"))});
    const quint64 window = e2e::waitForWindow(ReadyClass);
    QVERIFY(window);
    // Placed again once openbox has framed it.
    QTRY_VERIFY_WITH_TIMEOUT(atTopRight(window), 5000);
    QCOMPARE(e2e::frameGeometry(window).width(), e2e::clientGeometry(window).width() + 2);
    QCOMPARE(e2e::clientGeometry(window).width(), 460);
    QVERIFY(e2e::run(QStringLiteral("xprop"), {QStringLiteral("-id"), QString::number(window), QStringLiteral("_NET_WM_STATE")})
                .contains("_NET_WM_STATE_ABOVE"));
    QCOMPARE(e2e::activeWindow(), busy.window);

    QVERIFY(QDir().mkpath(folder(QStringLiteral("photos"))));
    // One re-check pass plus one refresh tick: about two seconds at most.
    E2E_VERIFY_ENDED(*ready, 3500, QByteArray());
}

void TestReadyE2E::closeBeforeOpeningSettingsEnds()
{
    auto ready = start({QStringLiteral("a=") + folder(QStringLiteral("never1"))});
    const quint64 window = e2e::waitForWindow(ReadyClass);
    QVERIFY(window);
    QVERIFY(e2e::closeThroughWindowManager(window));
    E2E_VERIFY_ENDED(*ready, 5000, QByteArray());
}

void TestReadyE2E::samePathUnderTwoLabelsIsOneState()
{
    const QString path = folder(QStringLiteral("shared"));
    auto ready = start({QStringLiteral("一=") + path, QStringLiteral("二=") + path});
    QVERIFY(e2e::waitForWindow(ReadyClass));
    // Both items turn granted at the same refresh, so the program ends.
    QVERIFY(QDir().mkpath(path));
    E2E_VERIFY_ENDED(*ready, 3500, QByteArray());
}

void TestReadyE2E::startedProgramHoldsNothingOfTheHost()
{
    // A folder not found, in a session without a bus: no file manager
    // answers, and the button starts the default opener at the folder that
    // would hold it, here the stand-in, which records what it was given and
    // then sleeps with all of it open.
    const QString record = m_root.filePath(u"standin.log"_qs);
    QProcessEnvironment environment = e2e::standInSettingsEnvironment();
    environment.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_root.path());
    environment.insert(QStringLiteral("KELO_STANDIN_RECORD"), record);
    environment.insert(QStringLiteral("KELO_STANDIN_SLEEP"), QStringLiteral("60"));
    const QString path = folder(u"host"_qs);
    e2e::HostRun ready(QStringLiteral(KELO_READY), {QStringLiteral("a=") + path}, environment);
    QVERIFY(ready.started());

    const quint64 window = e2e::waitForWindow(ReadyClass);
    QVERIFY(window);
    QVERIFY(e2e::xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), QString::number(window)}));
    QTRY_COMPARE_WITH_TIMEOUT(e2e::activeWindow(), window, 5000);
    QVERIFY(e2e::xdotool({QStringLiteral("key"), QStringLiteral("space")}));

    // Started once, at the folder that would hold the missing one.
    QTRY_COMPARE_WITH_TIMEOUT(readRecords(record).size(), 1, 10000);
    const Record page = readRecords(record).at(0);
    QCOMPARE(page.value(u"args"_qs),
             u"file://"_qs + QString::fromLatin1(QFile::encodeName(m_root.path()).toPercentEncoding("/")));
    QCOMPARE(descriptorsOf(page), (QStringList{u"fd0=/dev/null"_qs, u"fd1=/dev/null"_qs, u"fd2=/dev/null"_qs}));
    QCOMPARE(page.value(u"SigIgn"_qs), u"0000000000000000"_qs);
    QCOMPARE(page.value(u"SigBlk"_qs), u"0000000000000000"_qs);
    const qint64 started = page.value(u"pid"_qs).toLongLong();
    QVERIFY(e2e::processRunning(started));

    // The folder appears, KeloReady ends, and the host reading its output
    // to the end is done within a second or two, while the program the
    // button started still runs.
    QVERIFY(QDir().mkpath(path));
    QVERIFY(ready.waitForExit(3500));
    QVERIFY(ready.readToEnd(2000));
    QCOMPARE(ready.output(), QByteArray());
    QCOMPARE(ready.errors(), QByteArray());
    QVERIFY(e2e::processRunning(started));
    ::kill(static_cast<pid_t>(started), SIGTERM);
    QTRY_VERIFY(!e2e::processRunning(started));
}

// More folders than the screen has room for: the framed window stays inside
// openbox's work area, at the top right, and Tab walks to the last row.
void TestReadyE2E::manyFoldersFitTheWorkArea()
{
    constexpr int Folders = 40;
    QStringList arguments;
    for (int i = 0; i < Folders; ++i)
        arguments.append(u"フォルダ%1="_qs.arg(i) + folder(u"many/%1"_qs.arg(i)));
    auto ready = start(arguments);
    const quint64 window = e2e::waitForWindow(ReadyClass);
    QVERIFY(window);
    const QRect area = workArea();
    // Fitted again once openbox has framed it.
    QTRY_VERIFY_WITH_TIMEOUT(area.contains(e2e::frameGeometry(window)) && atTopRight(window), 5000);
    QVERIFY(e2e::clientGeometry(window).height() > area.height() / 2);

    // Tab from the first button to the last, then Space presses it: the
    // settings open, so closing the window afterwards only puts it away.
    QVERIFY(e2e::xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), QString::number(window)}));
    QTRY_COMPARE_WITH_TIMEOUT(e2e::activeWindow(), window, 5000);
    for (int i = 1; i < Folders; ++i)
        QVERIFY(e2e::xdotool({QStringLiteral("key"), QStringLiteral("Tab")}));
    QVERIFY(area.contains(e2e::frameGeometry(window)));
    QVERIFY(e2e::xdotool({QStringLiteral("key"), QStringLiteral("space")}));
    QVERIFY(e2e::closeThroughWindowManager(window));
    QTRY_VERIFY_WITH_TIMEOUT(!e2e::windowVisible(ReadyClass), 5000);
    QVERIFY(!ready->waitForExit(1500));

    for (int i = 0; i < Folders; ++i)
        QVERIFY(QDir().mkpath(folder(u"many/%1"_qs.arg(i))));
    E2E_VERIFY_ENDED(*ready, 5000, QByteArray());
}

void TestReadyE2E::theFirstFrameFitsTheWorkArea_data()
{
    QTest::addColumn<int>("folders");
    QTest::newRow("twelve folders") << 12;
    QTest::newRow("a hundred folders") << 100;
}

// More folders than the screen has room for: the frame openbox maps is
// inside the work area, 16 points from its top and bottom, from the first
// geometry it is mapped with to the end, with no change of size between.
void TestReadyE2E::theFirstFrameFitsTheWorkArea()
{
    QFETCH(int, folders);
    e2e::FrameRecorder frames;
    const QString name = u"first-frame-%1/"_qs.arg(folders);
    QStringList arguments;
    for (int i = 0; i < folders; ++i)
        arguments.append(u"フォルダ%1="_qs.arg(i) + folder(name + QString::number(i)));
    auto ready = start(arguments);
    const quint64 window = e2e::waitForWindow(ReadyClass);
    QVERIFY(window);
    QTRY_VERIFY_WITH_TIMEOUT(atTopRight(window), 5000);
    const quint64 frame = frames.topLevelOf(window);
    QVERIFY(frame);

    // The whole life of the window: the program ends once every folder is
    // there, a tick or two later.
    for (int i = 0; i < folders; ++i)
        QVERIFY(QDir().mkpath(folder(name + QString::number(i))));
    E2E_VERIFY_ENDED(*ready, 5000, QByteArray());

    const QRect area = workArea();
    const QList<QRect> shown = frames.shownGeometries(frame);
    QVERIFY(!shown.isEmpty());
    QString seen;
    for (const QRect &geometry : shown)
        seen += u"%1,%2 %3x%4; "_qs.arg(geometry.x()).arg(geometry.y()).arg(geometry.width()).arg(geometry.height());
    for (const QRect &geometry : shown) {
        QVERIFY2(area.contains(geometry), qPrintable(seen));
        QVERIFY2(geometry.size() == shown.first().size(), qPrintable(seen));
    }
    QVERIFY2(shown.first().y() + shown.first().height() == area.y() + area.height() - 16, qPrintable(seen));
}

QTEST_GUILESS_MAIN(TestReadyE2E)
#include "tst_ready_e2e.moc"
