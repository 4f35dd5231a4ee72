// What a program started through startDetachedQuietly is given, seen from inside it (tests/e2e/settings_standin.cpp records its
// descriptors and signal sets), while this process holds what a host's
// child typically holds: ignored signals, a blocked one, and a descriptor
// that is not closed on exec.
#include "platform/desktop/QuietStart.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <fcntl.h>
#include <unistd.h>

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
    void cleanupTestCase();
    void childGetsNothingOfOurs();

private:
    QTemporaryDir m_dir;
    int m_leak[2] = {-1, -1};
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
    // Without O_CLOEXEC: every child would inherit both ends.
    QCOMPARE(::pipe(m_leak), 0);
}

void TestQuietStart::cleanupTestCase()
{
    ::close(m_leak[0]);
    ::close(m_leak[1]);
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

QTEST_GUILESS_MAIN(TestQuietStart)
#include "tst_quiet_start.moc"
