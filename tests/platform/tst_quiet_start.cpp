// What a program started through startDetachedQuietly is given, seen from inside it (tests/e2e/settings_standin.cpp records its
// descriptors and signal sets), while this process holds what a host's
// child typically holds: ignored signals, a blocked one, and a descriptor
// that is not closed on exec; also where this process was started with
// glibc's posix_spawn, which leaves the C library's own signals ignored.
// And what the start reports when its fork or the program's exec fails, in
// a process of its own (quiet_start_run.cpp).
#include "platform/desktop/QuietStart.h"
#include "platform/process/Pipe.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

namespace {

// The fields of the stand-in's last record line.
QMap<QString, QString> lastRecord(const QString &path)
{
    QFile file(path);
    QMap<QString, QString> record;
    if (!file.open(QIODevice::ReadOnly))
        return record;
    const QList<QByteArray> lines = file.readAll().trimmed().split('\n');
    for (const QString &field : QString::fromUtf8(lines.last()).split(u' ', Qt::SkipEmptyParts)) {
        const qsizetype equals = field.indexOf(u'=');
        record.insert(field.left(equals), field.mid(equals + 1));
    }
    return record;
}

QStringList descriptors(const QMap<QString, QString> &record)
{
    QStringList list;
    for (auto field = record.begin(); field != record.end(); ++field) {
        if (field.key().startsWith(u"fd"))
            list.append(field.key() + u'=' + field.value());
    }
    return list;
}

} // namespace

class TestQuietStart : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void childGetsNothingOfOurs();
    void childOfAPosixSpawnedStarterGetsNoIgnoredSignal();
    void startReportsItsFailure_data();
    void startReportsItsFailure();

private:
    QTemporaryDir m_dir;
    // Without O_CLOEXEC: every child would inherit both ends.
    const platform::Pipe m_leak{0};
};

void TestQuietStart::initTestCase()
{
    QVERIFY(m_dir.isValid());
    std::signal(SIGPIPE, SIG_IGN);
    std::signal(SIGUSR1, SIG_IGN);
    sigset_t blocked;
    sigemptyset(&blocked);
    sigaddset(&blocked, SIGUSR2);
    QCOMPARE(sigprocmask(SIG_BLOCK, &blocked, nullptr), 0);
    QVERIFY(m_leak.isOpen());
    // Executable files, as the start looks for, that no exec can run.
    for (const auto &[name, contents] : {std::pair{u"no-interpreter"_qs, QByteArray("#!/nonexistent/kelo-interpreter\n")},
                                         std::pair{u"no-format"_qs, QByteArray("\x7f" "ELF, but not quite\n")}}) {
        QFile file(m_dir.filePath(name));
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write(contents) == contents.size());
        file.close();
        QVERIFY(file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    }
}

void TestQuietStart::childGetsNothingOfOurs()
{
    const QString record = m_dir.filePath(u"detached.log"_qs);
    qputenv("KELO_STANDIN_RECORD", QFile::encodeName(record));
    QVERIFY(platform::startDetachedQuietly(QStringLiteral(KELO_SETTINGS_STANDIN), {u"page"_qs}));
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(record), 10000);
    QTRY_VERIFY(!lastRecord(record).value(u"SigBlk"_qs).isEmpty());
    qunsetenv("KELO_STANDIN_RECORD");

    const QMap<QString, QString> fields = lastRecord(record);
    const QStringList open = descriptors(fields);
    QCOMPARE(open.size(), 3);
    QCOMPARE(fields.value(u"fd0"_qs), u"/dev/null"_qs);
    QCOMPARE(fields.value(u"fd1"_qs), u"/dev/null"_qs);
    QCOMPARE(fields.value(u"fd2"_qs), u"/dev/null"_qs);
    QCOMPARE(fields.value(u"SigIgn"_qs), u"0000000000000000"_qs);
    QCOMPARE(fields.value(u"SigBlk"_qs), u"0000000000000000"_qs);
}

// glibc's posix_spawn leaves the signals the C library keeps to itself
// (below SIGRTMIN) ignored in what it starts, and its sigaction refuses to
// set them back: the start resets them all the same.
void TestQuietStart::childOfAPosixSpawnedStarterGetsNoIgnoredSignal()
{
    const QString record = m_dir.filePath(u"spawned.log"_qs);
    const QByteArray recordVariable = "KELO_STANDIN_RECORD=" + QFile::encodeName(record);
    std::vector<char *> environment;
    for (char **variable = environ; *variable; ++variable)
        environment.push_back(*variable);
    environment.push_back(const_cast<char *>(recordVariable.constData()));
    environment.push_back(nullptr);
    QByteArray starter(KELO_QUIET_START_RUN);
    QByteArray program(KELO_SETTINGS_STANDIN);
    char *argv[] = {starter.data(), program.data(), nullptr};
    // What it says ("started") is not this test's output.
    posix_spawn_file_actions_t actions;
    QCOMPARE(::posix_spawn_file_actions_init(&actions), 0);
    QCOMPARE(::posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0), 0);
    pid_t pid = 0;
    const int spawned = ::posix_spawn(&pid, starter.constData(), &actions, nullptr, argv, environment.data());
    ::posix_spawn_file_actions_destroy(&actions);
    QCOMPARE(spawned, 0);
    int status = 0;
    QCOMPARE(::waitpid(pid, &status, 0), pid);
    QVERIFY(WIFEXITED(status));
    QTRY_VERIFY_WITH_TIMEOUT(!lastRecord(record).value(u"SigIgn"_qs).isEmpty(), 10000);
    QCOMPARE(lastRecord(record).value(u"SigIgn"_qs), u"0000000000000000"_qs);
}

void TestQuietStart::startReportsItsFailure_data()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QByteArray>("report");

    const QString noInterpreter = m_dir.filePath(u"no-interpreter"_qs);
    const QString noFormat = m_dir.filePath(u"no-format"_qs);
    QTest::newRow("started") << u"true"_qs << QStringList() << QByteArray("started");
    QTest::newRow("its fork of the program fails") << u"true"_qs << QStringList{u"--one-more-process"_qs}
                                                   << QByteArray("failed");
    QTest::newRow("the exec finds no interpreter") << noInterpreter << QStringList() << QByteArray("failed");
    QTest::newRow("the exec knows no such format") << noFormat << QStringList() << QByteArray("failed");
}

void TestQuietStart::startReportsItsFailure()
{
    QFETCH(QString, program);
    QFETCH(QStringList, options);
    QFETCH(QByteArray, report);
    QProcess run;
    run.start(QStringLiteral(KELO_QUIET_START_RUN), QStringList{program} + options);
    QVERIFY(run.waitForFinished(20000));
    const QByteArray said = run.readAllStandardOutput();
    if (said == "unlimited")
        QSKIP("this user can't be held to one more process here");
    QCOMPARE(said, report);
}

QTEST_GUILESS_MAIN(TestQuietStart)
#include "tst_quiet_start.moc"
