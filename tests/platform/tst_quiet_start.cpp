// What a program started through startDetachedQuietly is given, seen from inside it (tests/e2e/settings_standin.cpp records its
// descriptors and signal sets), while this process holds what a host's
// child typically holds: ignored signals, a blocked one, and a descriptor
// that is not closed on exec. And what the start reports when its fork or
// the program's exec fails, in a process linked as the programs are
// (quiet_start_run.cpp), whose every end is status 0.
#include "platform/desktop/QuietStart.h"
#include "platform/process/Pipe.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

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
