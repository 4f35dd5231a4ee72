// The promises that hold whatever the host or the file system does: status
// 0, nothing on stderr, the hand-off complete or cut short but never
// mangled, and the readiness helper gone by its time limit.
#include "ManyPaths.h"
#include "Spawn.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <chrono>
#include <csignal>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

#define VERIFY_QUIET_END(run)                                                                                          \
    do {                                                                                                               \
        QVERIFY2((run).exited, "killed, or still running at the timeout");                                            \
        QCOMPARE((run).status, 0);                                                                                     \
        QCOMPARE((run).err, QByteArray());                                                                             \
    } while (false)

// Takes `chunk` bytes at a time with a pause between reads, so that the
// writer keeps finding the pipe full; stops after `limit` bytes.
std::function<QByteArray(int)> slowReader(int chunk, std::chrono::microseconds pause, qsizetype limit)
{
    return [=](int fd) {
        QByteArray all;
        QByteArray buffer(chunk, Qt::Uninitialized);
        while (all.size() < limit) {
            const ssize_t got = ::read(fd, buffer.data(), std::min<qsizetype>(chunk, limit - all.size()));
            if (got < 0 && errno == EINTR)
                continue;
            if (got <= 0)
                break;
            all.append(buffer.constData(), got);
            std::this_thread::sleep_for(pause);
        }
        return all;
    };
}

// Whether the process has a handler of its own for `signal` yet, as
// /proc tells it (SigCgt, a mask in hexadecimal, bit signal - 1).
bool catches(pid_t pid, int signal)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return false;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("SigCgt:"))
            return (line.mid(7).trimmed().toULongLong(nullptr, 16) >> (signal - 1)) & 1;
    }
    return false;
}

const QByteArrayList NoDisplay{"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"};

} // namespace

class TestFaultsProcess : public QObject {
    Q_OBJECT

    QTemporaryDir m_root;
    QByteArray root() const { return QFile::encodeName(m_root.path()); }

private slots:
    void initTestCase() { QVERIFY(m_root.isValid()); }

    void handOffUnderAHostileReader_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<bool>("readerGone");
        QTest::addColumn<qsizetype>("readUpTo");

        const qsizetype everything = std::numeric_limits<qsizetype>::max();
        QTest::newRow("20,000 paths, slow reader takes every byte") << 20000 << false << everything;
        QTest::newRow("host closed its end before the write") << 20000 << true << qsizetype(0);
        QTest::newRow("host leaves after 100 kB") << 20000 << false << qsizetype(100 * 1024);
        QTest::newRow("one path, host closed its end") << 1 << true << qsizetype(0);
    }

    void handOffUnderAHostileReader()
    {
        QFETCH(int, count);
        QFETCH(bool, readerGone);
        QFETCH(qsizetype, readUpTo);

        const QByteArray expected = manyPathsBytes(count);
        QVERIFY(count < 20000 || expected.size() > 1024 * 1024);
        SpawnOptions options;
        options.readerGone = readerGone;
        options.reader = slowReader(4093, std::chrono::microseconds(50), readUpTo);
        const Spawned run = spawn(KELO_DROP_FINISH, {QByteArray::number(count)}, options);
        VERIFY_QUIET_END(run);
        if (readerGone)
            return;
        QCOMPARE(run.out.size(), std::min(readUpTo, expected.size()));
        QVERIFY(run.out == expected.left(run.out.size()));
    }

    // A host may start the picker with stdout, or all three standard
    // descriptors, closed. The paths then go nowhere; above all not into
    // the next file or connection the program opened, which took the
    // lowest free number.
    void handOffNeverGoesIntoAnotherDescriptor_data()
    {
        QTest::addColumn<QList<int>>("closed");
        QTest::newRow("stdout closed") << QList<int>{1};
        QTest::newRow("stdout and stderr closed") << QList<int>{1, 2};
        QTest::newRow("all three closed") << QList<int>{0, 1, 2};
        QTest::newRow("stdin closed") << QList<int>{0};
    }

    void handOffNeverGoesIntoAnotherDescriptor()
    {
        QFETCH(QList<int>, closed);
        const QByteArray held = root() + "/held-" + QByteArray(QTest::currentDataTag()).replace(' ', '-');
        SpawnOptions options;
        options.closed = closed;
        const Spawned run = spawn(KELO_DROP_FINISH, {"3", held}, options);
        QVERIFY(run.exited);
        QCOMPARE(run.status, 0);
        QFile file(QFile::decodeName(held));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray());
        if (!closed.contains(1))
            QCOMPARE(run.out, manyPathsBytes(3));
    }

    // A signal that arrives while the host is still reading a large hand-off
    // waits for the write: the host gets every byte or none, and status 0.
    void signalDuringTheHandOffCutsNothing_data()
    {
        QTest::addColumn<int>("signal");
        QTest::newRow("SIGTERM") << SIGTERM;
        QTest::newRow("SIGINT") << SIGINT;
        QTest::newRow("SIGHUP") << SIGHUP;
    }

    void signalDuringTheHandOffCutsNothing()
    {
        QFETCH(int, signal);
        const QByteArray expected = manyPathsBytes(20000);
        std::atomic<pid_t> pid = 0;
        SpawnOptions options;
        options.started = [&](pid_t started) { pid = started; };
        const auto slow = slowReader(4093, std::chrono::microseconds(50), std::numeric_limits<qsizetype>::max());
        options.reader = [&](int fd) {
            // The first bytes are in: the write has begun.
            QByteArray all = slowReader(4093, std::chrono::microseconds(0), 4093)(fd);
            ::kill(pid, signal);
            return all + slow(fd);
        };
        const Spawned run = spawn(KELO_DROP_FINISH, {"20000"}, options);
        VERIFY_QUIET_END(run);
        QCOMPARE(run.out.size(), expected.size());
        QVERIFY(run.out == expected);
    }

    // A host or a session that ends sends SIGTERM, SIGHUP or SIGINT: each
    // program ends as a close does, nothing written, status 0.
    void signalEndsAsACloseDoes_data()
    {
        QTest::addColumn<QByteArray>("program");
        QTest::addColumn<QByteArrayList>("arguments");
        QTest::addColumn<int>("signal");
        // Off screen, both show their window and wait for the user.
        const QByteArrayList missing{"写真=" + root() + "/missing"};
        for (const auto &[name, signal] : {std::pair{"SIGTERM", SIGTERM}, {"SIGINT", SIGINT}, {"SIGHUP", SIGHUP}}) {
            QTest::addRow("picker, %s", name) << QByteArray(KELO_DROP) << QByteArrayList{} << signal;
            QTest::addRow("readiness helper, %s", name) << QByteArray(KELO_READY) << missing << signal;
        }
    }

    void signalEndsAsACloseDoes()
    {
        QFETCH(QByteArray, program);
        QFETCH(QByteArrayList, arguments);
        QFETCH(int, signal);
        SpawnOptions options;
        options.environment = {"QT_QPA_PLATFORM=offscreen", "DISPLAY", "WAYLAND_DISPLAY"};
        bool caught = false;
        options.started = [&](pid_t pid) {
            QElapsedTimer clock;
            clock.start();
            while (!(caught = catches(pid, signal)) && clock.elapsed() < 10000)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            ::kill(pid, signal);
        };
        const Spawned run = spawn(program, arguments, options);
        QVERIFY2(caught, "the signal was never handled");
        VERIFY_QUIET_END(run);
        QCOMPARE(run.out, QByteArray());
    }

    void readyEndsAtTheLimitWhateverTheProbe_data()
    {
        QTest::addColumn<QByteArray>("program");
        QTest::addColumn<QByteArray>("hangAt");
        QTest::addColumn<QByteArrayList>("environment");
        // The launcher probes first, before the window module is loaded.
        QTest::newRow("launcher's probe never returns") << QByteArray(KELO_LAUNCHER_HUNG) << QByteArray() << NoDisplay;
        // The first probe of the window module is its launch probe, on the
        // main thread, before the event loop and its timers exist.
        QTest::newRow("launch probe never returns") << QByteArray(KELO_READY_HUNG) << QByteArray("1") << NoDisplay;
        QTest::newRow("launch probe never returns, display there")
            << QByteArray(KELO_READY_HUNG) << QByteArray("1") << QByteArrayList{"QT_QPA_PLATFORM=offscreen"};
        QTest::newRow("re-check never returns, window waiting")
            << QByteArray(KELO_READY_HUNG) << QByteArray("2") << QByteArrayList{"QT_QPA_PLATFORM=offscreen"};
    }

    void readyEndsAtTheLimitWhateverTheProbe()
    {
        QFETCH(QByteArray, program);
        QFETCH(QByteArray, hangAt);
        QFETCH(QByteArrayList, environment);
        const int limitMs = 400;
        environment << "KELO_TEST_HANG=" + hangAt << "KELO_TEST_LIMIT_MS=" + QByteArray::number(limitMs);
        SpawnOptions options;
        options.environment = environment;
        // An ASCII label, which the launcher splits itself and probes.
        const QByteArray label = program == KELO_LAUNCHER_HUNG ? "nfs" : "写真";
        const Spawned run = spawn(program, {label + "=" + root() + "/nfs/写真"}, options);
        VERIFY_QUIET_END(run);
        QCOMPARE(run.out, QByteArray());
        QVERIFY2(run.elapsedMs >= limitMs, QByteArray::number(run.elapsedMs));
    }

    void readyTakesAnyArguments_data()
    {
        QTest::addColumn<QByteArrayList>("arguments");
        QTest::addColumn<QByteArrayList>("environment");

        QVERIFY(::mkdir((root() + "/\xff\xfe \xe5\x86").constData(), 0755) == 0);
        QVERIFY(::mkdir((root() + "/ok").constData(), 0755) == 0);
        const QByteArrayList offscreen{"QT_QPA_PLATFORM=offscreen"};

        QByteArrayList thousand;
        for (int i = 0; i < 1000; ++i)
            thousand << QByteArray::number(i) + "=" + root() + "/ok";
        // With a window possible, ending at once shows that every folder was
        // found readable: the exact bytes reached the probe.
        QTest::newRow("1,000 readable folders") << thousand << offscreen;
        QTest::newRow("1,000 folders, one missing, no display")
            << (QByteArrayList(thousand) << "x=" + root() + "/gone") << NoDisplay;
        QTest::newRow("label and path not valid UTF-8")
            << QByteArrayList{"\xc0\xaf\xff=" + root() + "/\xff\xfe \xe5\x86"} << offscreen;
        QTest::newRow("not valid UTF-8, = inside a broken sequence")
            << QByteArrayList{"\xe3=" + root() + "/\xff\xfe \xe5\x86", "\xf0\x9f=" + root() + "/ok"} << offscreen;
    }

    void readyTakesAnyArguments()
    {
        QFETCH(QByteArrayList, arguments);
        QFETCH(QByteArrayList, environment);
        SpawnOptions options;
        options.environment = environment;
        options.timeoutMs = 15000;
        const Spawned run = spawn(KELO_READY, arguments, options);
        VERIFY_QUIET_END(run);
        QCOMPARE(run.out, QByteArray());
    }
};

QTEST_GUILESS_MAIN(TestFaultsProcess)
#include "tst_faults_process.moc"
