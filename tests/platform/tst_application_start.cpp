// What createApplication does before and while it makes the application
// object, where the host gave no runtime folder (XDG_RUNTIME_DIR names a
// missing one) and no session bus: Qt makes no runtime folder, neither the
// one named nor one under the temporary folder, and the environment it was
// told that in is given back as it was; this process goes on without a
// session bus, and the programs it starts are told so.
#include "platform/application/Application.h"
#include "platform/process/SessionBus.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {

const QDir::Filters Everything = QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden;

} // namespace

class TestApplicationStart : public QObject {
    Q_OBJECT

public:
    explicit TestApplicationStart(const QTemporaryDir &dir) : m_dir(dir) {}

private slots:
    void noRuntimeFolderIsMade()
    {
        QVERIFY(!QFile::exists(m_dir.filePath(u"runtime"_qs)));
        QCOMPARE(QDir(m_dir.filePath(u"tmp"_qs)).entryList(Everything), QStringList());
    }

    void environmentGivenBack()
    {
        QCOMPARE(qEnvironmentVariable("XDG_RUNTIME_DIR"), m_dir.filePath(u"runtime"_qs));
        QCOMPARE(qEnvironmentVariable("TMPDIR"), m_dir.filePath(u"tmp"_qs));
    }

    void goesOnWithoutSessionBus()
    {
        QVERIFY(!platform::sessionBusGiven());
        QProcess started;
        started.start(u"sh"_qs, {u"-c"_qs, uR"(printf %s "$DBUS_SESSION_BUS_ADDRESS")"_qs});
        QVERIFY(started.waitForFinished(10000));
        QVERIFY(!started.readAllStandardOutput().isEmpty());
    }

private:
    const QTemporaryDir &m_dir;
};

int main(int argc, char **argv)
{
    QTemporaryDir dir;
    if (!dir.isValid() || !QDir(dir.path()).mkdir(u"tmp"_qs))
        return 1;
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(dir.filePath(u"runtime"_qs)));
    qputenv("TMPDIR", QFile::encodeName(dir.filePath(u"tmp"_qs)));
    qunsetenv("DBUS_SESSION_BUS_ADDRESS");
    platform::createApplication(argc, argv, platform::Screen::Offscreen);
    TestApplicationStart test(dir);
    return QTest::qExec(&test, argc, argv);
}

#include "tst_application_start.moc"
