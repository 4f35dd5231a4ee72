// The promises that hold whatever the host or the file system does: status
// 0, nothing on stderr, the hand-off complete or cut short but never
// mangled, and the readiness helper gone by its time limit.
#include "ManyPaths.h"
#include "PrivateDisplays.h"
#include "ProcessLook.h"
#include "Spawn.h"
#include "platform/files/FolderListing.h"
#include "platform/process/Descriptor.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <dirent.h>
#include <fcntl.h>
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

const QByteArrayList NoDisplay{"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"};

// Whether the process has ended: a zombie, not yet waited for.
bool hasEnded(pid_t pid)
{
    const QByteArray stat = procFile(pid, "stat");
    const qsizetype close = stat.lastIndexOf(')');
    return stat.isEmpty() || (close > 0 && stat.mid(close + 2, 1) == "Z");
}

// Whether the process has ended or waits in a write to a full pipe.
bool endedOrWaitingToWrite(pid_t pid)
{
    return hasEnded(pid) || procFile(pid, "wchan").endsWith("pipe_write");
}

// The program and its arguments as an ordinary user runs them: root may
// make any pipe as large as it likes, so it gives up its privileges first.
std::pair<QByteArray, QByteArrayList> unprivileged(const QByteArray &program, const QByteArrayList &arguments)
{
    if (::geteuid() != 0)
        return {program, arguments};
    return {"/usr/bin/setpriv", QByteArrayList{"--reuid=65534", "--regid=65534", "--clear-groups", program} + arguments};
}

// Whether `out` is the start of `answer` cut after a path's separator:
// whole paths only, each followed by a NUL, which no whole answer ends with.
bool wholePathsOf(const QByteArray &out, const QByteArray &answer)
{
    return !out.isEmpty() && out.endsWith('\0') && answer.startsWith(out);
}

// The largest pipe an ordinary user may make.
qsizetype largestPipe()
{
    QFile file(QStringLiteral("/proc/sys/fs/pipe-max-size"));
    return file.open(QIODevice::ReadOnly) ? file.readAll().trimmed().toLongLong() : 1024 * 1024;
}

// The program as `run` with each fdatasync held for a few seconds before it
// runs (strace's syscall delay): a file replaced whole is then caught in
// its write, its new file beside the old one. strace's own messages go
// nowhere; the program's stderr stays the one the test reads.
std::pair<QByteArray, QByteArrayList> withWritesHeld(const QByteArray &program, const QByteArrayList &arguments)
{
    const QByteArray restoreStderr = "exec 2>&3 3>&-; exec \"$0\" \"$@\"";
    return {"/bin/sh", QByteArrayList{"-c", "exec 3>&2 2>/dev/null; exec \"$0\" \"$@\"", "/usr/bin/strace", "-f", "-qq",
                                      "-o", "/dev/null", "-e", "trace=fdatasync", "-e",
                                      "inject=fdatasync:delay_enter=1500000", "--", "/bin/sh", "-c", restoreStderr,
                                      program}
                           + arguments};
}

// The process strace runs, once it runs the program: the child of `tracer`.
pid_t tracedChild(pid_t tracer)
{
    const QByteArray children = procFile(tracer, ("task/" + QByteArray::number(tracer) + "/children").constData());
    return children.trimmed().split(' ').value(0).toInt();
}

// The names in `folder`, byte for byte.
QByteArrayList namesIn(const QByteArray &folder)
{
    QByteArrayList names;
    const platform::FolderListing listing = platform::openFolderListing(folder.constData());
    while (listing && ::readdir(listing.get())) {
    }
    const platform::FolderListing again = platform::openFolderListing(folder.constData());
    while (const dirent *entry = again ? ::readdir(again.get()) : nullptr) {
        if (qstrcmp(entry->d_name, ".") != 0 && qstrcmp(entry->d_name, "..") != 0)
            names << entry->d_name;
    }
    std::sort(names.begin(), names.end());
    return names;
}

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
    // that fits the largest pipe waits for the write: the host gets every
    // byte or none, and status 0.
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
        const QByteArray expected = manyPathsBytes(10000);
        QVERIFY(expected.size() > 512 * 1024 && expected.size() < largestPipe() - 64 * 1024);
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
        const Spawned run = spawn(KELO_DROP_FINISH, {"10000"}, options);
        VERIFY_QUIET_END(run);
        QCOMPARE(run.out.size(), expected.size());
        QVERIFY(run.out == expected);
    }

    // A host that stops reading mid-answer and then ends the program by a
    // signal: the program ends with status 0, and the host has the whole
    // answer where a pipe could hold it, else whole paths only.
    void hostStopsReadingThenSignals_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("signal");
        QTest::addColumn<bool>("asUser");
        QTest::addColumn<bool>("whole");
        for (const auto &[name, signal] : {std::pair{"SIGTERM", SIGTERM}, {"SIGINT", SIGINT}, {"SIGHUP", SIGHUP}})
            QTest::addRow("3,000 paths, %s", name) << 3000 << signal << false << true;
        QTest::newRow("3,000 paths, ordinary user") << 3000 << int(SIGTERM) << true << true;
        // Larger than the largest pipe an ordinary user may make.
        QTest::newRow("40,000 paths, ordinary user") << 40000 << int(SIGTERM) << true << false;
    }

    void hostStopsReadingThenSignals()
    {
        QFETCH(int, count);
        QFETCH(int, signal);
        QFETCH(bool, asUser);
        QFETCH(bool, whole);
        const QByteArray answer = manyPathsBytes(count);
        QVERIFY(answer.size() > 64 * 1024);
        if (!whole)
            QVERIFY(answer.size() > largestPipe());
#if defined(__SANITIZE_THREAD__)
        // ThreadSanitizer holds a signal back until the thread it arrives on
        // leaves the call it waits in, here a write nobody reads.
        if (!whole)
            QSKIP("ThreadSanitizer defers the signal while the program waits in its write");
#endif
        bool waited = false;
        bool ended = false;
        SpawnOptions options;
        options.started = [&](pid_t pid) {
            // Nothing is read until the program has ended or waits in its
            // write; then the host gives up on it, and reads only what
            // the program left once it has ended.
            waited = waitFor([pid] { return endedOrWaitingToWrite(pid); });
            ::kill(pid, signal);
            ended = waitFor([pid] { return hasEnded(pid); });
        };
        const auto [program, arguments] =
            asUser ? unprivileged(KELO_DROP_FINISH, {QByteArray::number(count)})
                   : std::pair{QByteArray(KELO_DROP_FINISH), QByteArrayList{QByteArray::number(count)}};
        const Spawned run = spawn(program, arguments, options);
        QVERIFY(waited);
        QVERIFY2(ended, "still running after the signal");
        VERIFY_QUIET_END(run);
        if (whole) {
            QCOMPARE(run.out.size(), answer.size());
            QVERIFY(run.out == answer);
        } else {
            QVERIFY2(wholePathsOf(run.out, answer), QByteArray::number(run.out.size()));
        }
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
        // Every signal whose default action ends a process, but those of a
        // crash: the host's and the session's own, and those a user or a
        // stray timer may send.
        const std::pair<const char *, int> endingSignals[] = {
            {"SIGTERM", SIGTERM}, {"SIGINT", SIGINT},   {"SIGHUP", SIGHUP},       {"SIGQUIT", SIGQUIT},
            {"SIGUSR1", SIGUSR1}, {"SIGUSR2", SIGUSR2}, {"SIGALRM", SIGALRM},     {"SIGXCPU", SIGXCPU},
            {"SIGPROF", SIGPROF}, {"SIGIO", SIGIO},     {"SIGVTALRM", SIGVTALRM}, {"SIGPWR", SIGPWR},
            {"SIGSTKFLT", SIGSTKFLT}, {"SIGRTMIN", SIGRTMIN}, {"SIGRTMIN+5", SIGRTMIN + 5}, {"SIGRTMAX", SIGRTMAX}};
        for (const auto &[name, signal] : endingSignals) {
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
#if defined(__SANITIZE_ADDRESS__)
            // AddressSanitizer knows a thread's stack only once the thread
            // has started: a handler that runs on a thread Qt is still
            // starting makes it warn on stderr. Its threads are made once the
            // process holds as many for a tenth of a second.
            const auto threads = [pid] { return QDir(QStringLiteral("/proc/%1/task").arg(pid)).count(); };
            for (uint seen = threads(); clock.elapsed() < 10000;) {
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
                if (const uint now = threads(); now == seen)
                    break;
                else
                    seen = now;
            }
#endif
            ::kill(pid, signal);
#if defined(__SANITIZE_THREAD__)
            // ThreadSanitizer holds back a signal that comes just before the
            // thread enters a wait (seen: the picker's event loop then slept
            // 30 s with it pending). A second one, sent while the program
            // waits, is handled at once; a program that ignores signals
            // ignores both.
            const auto ended = [pid] {
                const QByteArray stat = procFile(pid, "stat");
                return stat.isEmpty() || stat.mid(stat.lastIndexOf(')') + 2).startsWith('Z');
            };
            clock.restart();
            while (!ended() && clock.elapsed() < 2000)
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            if (!ended())
                ::kill(pid, signal);
#endif
        };
        const Spawned run = spawn(program, arguments, options);
        QVERIFY2(caught, "the signal was never handled");
        VERIFY_QUIET_END(run);
        QCOMPARE(run.out, QByteArray());
    }

    // A host that starts the picker with a file-size limit (ulimit -f) and
    // stdout appended to a file: the file gets the whole answer after what
    // it held, or nothing at all; never a cut path, and status 0.
    void handOffUnderAFileSizeLimit_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("limit");
        QTest::addColumn<bool>("whole");
        QTest::newRow("answer beyond the limit") << 3400 << 4096 << false;
        QTest::newRow("answer just beyond the limit") << 63 << 4096 << false;
        QTest::newRow("answer within the limit") << 3 << 4096 << true;
        QTest::newRow("answer far within the limit") << 3400 << 1 << true;
    }

    void handOffUnderAFileSizeLimit()
    {
        QFETCH(int, count);
        QFETCH(int, limit);
        QFETCH(bool, whole);
        const QByteArray answer = manyPathsBytes(count);
        const QByteArray earlier = "what the host wrote before\n";
        const qsizetype limitBytes = limit == 1 ? 64 * 1024 * 1024 : limit;
        QCOMPARE(earlier.size() + answer.size() > limitBytes, !whole);
        const QByteArray output = root() + "/output-" + QByteArray::number(qHash(QTest::currentDataTag()));
        QFile file(QFile::decodeName(output));
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write(earlier) == earlier.size());
        file.close();

        SpawnOptions options;
        options.outputFile = output;
        const Spawned run = spawn("/usr/bin/prlimit", {"--fsize=" + QByteArray::number(limitBytes), "--",
                                                      KELO_DROP_FINISH, QByteArray::number(count)},
                                  options);
        VERIFY_QUIET_END(run);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), whole ? earlier + answer : earlier);
    }

    // The same onto a full file system: a write cut short is taken back, so
    // the file holds what it held before.
    void handOffOntoAFullFileSystem()
    {
        if (::geteuid() != 0)
            QSKIP("mounting a small file system needs root");
        const QByteArray folder = root() + "/full";
        QVERIFY(::mkdir(folder.constData(), 0755) == 0);
        QVERIFY(QProcess::execute(QStringLiteral("mount"), {QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"),
                                                            QStringLiteral("size=64k"), QStringLiteral("kelo-test"),
                                                            QFile::decodeName(folder)})
                == 0);
        const QByteArray earlier = "what the host wrote before\n";
        QFile file(QFile::decodeName(folder + "/output"));
        const bool prepared = file.open(QIODevice::WriteOnly) && file.write(earlier) == earlier.size();
        file.close();
        SpawnOptions options;
        options.outputFile = folder + "/output";
        const Spawned run = prepared ? spawn(KELO_DROP_FINISH, {"3400"}, options) : Spawned{};
        const QByteArray contents = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(unreadable)");
        file.close();
        QVERIFY(QProcess::execute(QStringLiteral("umount"), {QFile::decodeName(folder)}) == 0);
        QVERIFY(prepared);
        QVERIFY(manyPathsBytes(3400).size() > 64 * 1024);
        VERIFY_QUIET_END(run);
        QCOMPARE(contents, earlier);
    }

    // Snapshot mode under a file-size limit below the picture: the old
    // file stays as it was and nothing else is left in its folder.
    void snapshotUnderAFileSizeLimit()
    {
        const QByteArray folder = root() + "/limited";
        QVERIFY(::mkdir(folder.constData(), 0755) == 0);
        const QByteArray old = "an old picture";
        QFile file(QFile::decodeName(folder + "/picker.png"));
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write(old) == old.size());
        file.close();
        SpawnOptions options;
        options.environment = {"QT_QPA_PLATFORM=offscreen", "KELO_DROP_SNAPSHOT=" + folder + "/picker.png"};
        const Spawned run = spawn("/usr/bin/prlimit", {"--fsize=4096", "--", KELO_DROP}, options);
        VERIFY_QUIET_END(run);
        QCOMPARE(run.out, QByteArray());
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), old);
        QCOMPARE(QDir(QFile::decodeName(folder)).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
                 QStringList{QStringLiteral("picker.png")});
    }

    // A snapshot path is written at the very bytes given, in whatever
    // encoding the host's locale has.
    void snapshotAtThePathsOwnBytes_data()
    {
        QTest::addColumn<QByteArray>("name");
        QTest::newRow("EUC-JP") << QByteArray("\xbc\xcc\xbf\xbf.png");
        QTest::newRow("Latin-1") << QByteArray("caf\xe9.png");
        QTest::newRow("UTF-8") << QByteArray("写真.png");
    }

    void snapshotAtThePathsOwnBytes()
    {
        QFETCH(QByteArray, name);
        const QByteArray folder = root() + "/bytes-" + QByteArray::number(qHash(QTest::currentDataTag()));
        QVERIFY(::mkdir(folder.constData(), 0755) == 0);
        SpawnOptions options;
        options.environment = {"QT_QPA_PLATFORM=offscreen", "LC_ALL=C", "KELO_DROP_SNAPSHOT=" + folder + "/" + name};
        const Spawned run = spawn(KELO_DROP, {}, options);
        VERIFY_QUIET_END(run);
        QByteArrayList names;
        {
            const platform::FolderListing listing = platform::openFolderListing(folder.constData());
            QVERIFY(listing);
            while (const dirent *entry = ::readdir(listing.get())) {
                if (qstrcmp(entry->d_name, ".") != 0 && qstrcmp(entry->d_name, "..") != 0)
                    names << entry->d_name;
            }
        }
        QCOMPARE(names, QByteArrayList{name});
        const QByteArray path = folder + "/" + name;
        char start[4] = {};
        bool read = false;
        {
            const platform::Descriptor picture(::open(path.constData(), O_RDONLY | O_CLOEXEC));
            read = picture.isOpen() && ::read(picture.get(), start, sizeof start) == sizeof start;
            // Names that are not UTF-8 are beyond QTemporaryDir's clean-up.
            ::unlink(path.constData());
        }
        QVERIFY(read);
        QCOMPARE(QByteArray(start, sizeof start), QByteArray("\x89PNG"));
    }

    // Where XDG_RUNTIME_DIR names a folder that is not there, or one open to
    // others, or is not set at all, neither program makes a runtime folder:
    // not the one named, and none under the temporary folder.
    void noRuntimeFolderIsMade_data()
    {
        QTest::addColumn<QByteArray>("program");
        QTest::addColumn<QByteArrayList>("arguments");
        QTest::addColumn<QByteArray>("runtime");
        const QByteArrayList missing{"写真=" + root() + "/missing"};
        for (const char *runtime : {"missing", "open to others", "not set"}) {
            QTest::addRow("picker, %s", runtime) << QByteArray(KELO_DROP) << QByteArrayList{} << QByteArray(runtime);
            QTest::addRow("readiness helper, %s", runtime) << QByteArray(KELO_READY) << missing << QByteArray(runtime);
        }
    }

    void noRuntimeFolderIsMade()
    {
        QFETCH(QByteArray, program);
        QFETCH(QByteArrayList, arguments);
        QFETCH(QByteArray, runtime);
        const QByteArray temporary = root() + "/tmp-" + QByteArray::number(qHash(QTest::currentDataTag()));
        QVERIFY(::mkdir(temporary.constData(), 0755) == 0);
        const QByteArray folder = temporary + "/runtime";
        if (runtime == "open to others")
            QVERIFY(::mkdir(folder.constData(), 0755) == 0);
        SpawnOptions options;
        options.environment = {"QT_QPA_PLATFORM=offscreen", "DISPLAY", "WAYLAND_DISPLAY", "TMPDIR=" + temporary,
                               runtime == "not set" ? QByteArray("XDG_RUNTIME_DIR") : "XDG_RUNTIME_DIR=" + folder};
        bool waiting = false;
        options.started = [&](pid_t pid) {
            waiting = waitFor([pid] { return catches(pid, SIGTERM) && waitingForEvents(pid); });
            ::kill(pid, SIGTERM);
        };
        const Spawned run = spawn(program, arguments, options);
        QVERIFY(waiting);
        VERIFY_QUIET_END(run);
        const QDir::Filters everything = QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden;
        QCOMPARE(QDir(QFile::decodeName(temporary)).entryList(everything),
                 runtime == "open to others" ? QStringList{QStringLiteral("runtime")} : QStringList());
        QCOMPARE(QDir(QFile::decodeName(folder)).entryList(everything), QStringList());
    }

    void readyEndsAtTheLimitWhateverTheProbe_data()
    {
        QTest::addColumn<QByteArray>("program");
        QTest::addColumn<QByteArray>("hangAt");
        QTest::addColumn<QByteArrayList>("environment");
        // The first probe is the launch probe, on the main thread, before
        // any Qt object, the event loop and its timers exist.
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
        const Spawned run = spawn(program, {"写真=" + root() + "/nfs/写真"}, options);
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

    // A signal that comes while a file is replaced whole (the snapshot, the
    // user defaults once a folder was chosen), its new file written beside
    // the old one: the program ends as a close does, and the folder holds
    // the old file or the new one, whole, and nothing else.
    void signalDuringAWriteLeavesNothingBeside_data()
    {
        QTest::addColumn<QByteArray>("what");
        QTest::addColumn<int>("signal");
        for (const char *what : {"snapshot", "user defaults"}) {
            for (const auto &[name, signal] : {std::pair{"SIGTERM", SIGTERM}, {"SIGINT", SIGINT}, {"SIGHUP", SIGHUP}})
                QTest::addRow("%s, %s", what, name) << QByteArray(what) << signal;
        }
    }

    void signalDuringAWriteLeavesNothingBeside()
    {
        QFETCH(QByteArray, what);
        QFETCH(int, signal);
        const QStringList tracesTrue{QStringLiteral("-qq"), QStringLiteral("-o"), QStringLiteral("/dev/null"),
                                     QStringLiteral("/bin/true")};
        if (QProcess::execute(QStringLiteral("/usr/bin/strace"), tracesTrue) != 0)
            QSKIP("strace cannot trace here (no ptrace)");
        const bool snapshot = what == "snapshot";
        const QByteArray base = root() + "/held-" + QByteArray::number(qHash(QTest::currentDataTag()));
        const QByteArray folder = snapshot ? base : base + "/Kelo";
        const QByteArray name = snapshot ? "pic.png" : "KeloDrop.conf";
        QVERIFY(QDir().mkpath(QFile::decodeName(folder)));
        const QByteArray old = snapshot ? QByteArray("an old picture") : QByteArray("[General]\nearlier=kept\n");
        QFile file(QFile::decodeName(folder + '/' + name));
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write(old) == old.size());
        file.close();

        SpawnOptions options;
        options.environment = {"QT_QPA_PLATFORM=offscreen", "DISPLAY", "WAYLAND_DISPLAY", "XDG_CONFIG_HOME=" + base,
                               "KELO_DROP_SNAPSHOT=" + folder + '/' + name};
        bool caught = false;
        options.started = [&](pid_t tracer) {
            // Once the new file is there, the write is under way: held in
            // its fdatasync.
            caught = waitFor([&] {
                const QByteArrayList names = namesIn(folder);
                return names.size() > 1 && tracedChild(tracer) > 0;
            });
            if (caught)
                ::kill(tracedChild(tracer), signal);
        };
        const auto [program, arguments] =
            withWritesHeld(snapshot ? QByteArray(KELO_DROP) : QByteArray(KELO_DEFAULTS_WRITE),
                           snapshot ? QByteArrayList{} : QByteArrayList{"/tmp/写真"});
        const Spawned run = spawn(program, arguments, options);
        QVERIFY2(caught, "never caught writing");
        VERIFY_QUIET_END(run);
        QCOMPARE(run.out, QByteArray());
        QCOMPARE(namesIn(folder), QByteArrayList{name});
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray now = file.readAll();
        file.close();
        if (now == old)
            return;
        if (snapshot) {
            QVERIFY2(now.startsWith("\x89PNG") && now.endsWith(QByteArray("IEND\xae\x42\x60\x82", 8)),
                     "neither the old file nor a whole picture");
        } else {
            const QSettings written(QFile::decodeName(folder + '/' + name), QSettings::IniFormat);
            QCOMPARE(written.value(QStringLiteral("earlier")).toString(), QStringLiteral("kept"));
            QVERIFY(written.value(QStringLiteral("folderChooser/lastChosenFolder")).toString().endsWith(u"写真"));
        }
    }

    // Under any umask, the folders the user defaults need are made usable
    // by the user (at least read, write and search for the owner) and the
    // defaults' file readable and writable by the user, so the next run
    // remembers what this one wrote; where the umask leaves more, it is
    // kept.
    void madeFoldersAreTheUsersUnderAnyUmask_data()
    {
        QTest::addColumn<int>("mask");
        QTest::addColumn<int>("folderMode");
        QTest::addColumn<int>("fileMode");
        QTest::newRow("umask 777") << 0777 << 0700 << 0600;
        QTest::newRow("umask 077") << 0077 << 0700 << 0600;
        QTest::newRow("umask 277") << 0277 << 0700 << 0600;
        QTest::newRow("umask 022") << 0022 << 0755 << 0644;
    }

    void madeFoldersAreTheUsersUnderAnyUmask()
    {
        QFETCH(int, mask);
        QFETCH(int, folderMode);
        QFETCH(int, fileMode);
        const QByteArray home = root() + "/umask-" + QByteArray::number(mask, 8);
        QVERIFY(::mkdir(home.constData(), 0755) == 0);
        const QByteArray config = home + "/.config";
        SpawnOptions options;
        options.environment = {"XDG_CONFIG_HOME=" + config, "HOME=" + home};
        const mode_t before = ::umask(mode_t(mask));
        const Spawned first = spawn(KELO_DEFAULTS_WRITE, {"/tmp/first"}, options);
        const Spawned second = spawn(KELO_DEFAULTS_WRITE, {"/tmp/second"}, options);
        ::umask(before);
        VERIFY_QUIET_END(first);
        VERIFY_QUIET_END(second);
        const auto modeOf = [](const QByteArray &path) {
            struct stat st{};
            return ::lstat(path.constData(), &st) == 0 ? int(st.st_mode & 07777) : -1;
        };
        QCOMPARE(modeOf(config), folderMode);
        QCOMPARE(modeOf(config + "/Kelo"), folderMode);
        QCOMPARE(modeOf(config + "/Kelo/KeloDrop.conf"), fileMode);
        QCOMPARE(namesIn(config + "/Kelo"), QByteArrayList{"KeloDrop.conf"});
        const QSettings written(QFile::decodeName(config + "/Kelo/KeloDrop.conf"), QSettings::IniFormat);
        QCOMPARE(written.value(QStringLiteral("folderChooser/lastChosenFolder")).toString(),
                 QStringLiteral("/tmp/second"));
    }
};

QTEST_GUILESS_MAIN(TestFaultsProcess)
#include "tst_faults_process.moc"
