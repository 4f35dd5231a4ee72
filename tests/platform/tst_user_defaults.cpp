// User defaults whose file cannot be read are ignored without waiting, and
// a write that cannot be made leaves what is at the file's path alone.
#include "platform/desktop/UserDefaults.h"
#include "platform/process/Descriptor.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <future>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

const QString Key = QStringLiteral("KELO使う準備.申し出済み.写真");

struct Seen {
    mode_t type = 0;
    QByteArray contents;
    bool operator==(const Seen &) const = default;
};

Seen seen(const QByteArray &path)
{
    struct stat st{};
    if (::lstat(path.constData(), &st) != 0)
        return {};
    Seen result{st.st_mode & S_IFMT, {}};
    if (S_ISREG(st.st_mode)) {
        QFile file(QFile::decodeName(path));
        if (file.open(QIODevice::ReadOnly))
            result.contents = file.readAll();
    }
    return result;
}

char *toString(const Seen &value)
{
    return QTest::toString(QByteArray::number(value.type, 8) + ' ' + value.contents.toPercentEncoding());
}

} // namespace

class TestUserDefaults : public QObject {
    Q_OBJECT

    QTemporaryDir m_home;
    QByteArray m_file; // where the preferences live

private slots:
    void initTestCase()
    {
        QVERIFY(m_home.isValid());
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_home.path()));
        QCoreApplication::setApplicationName(QStringLiteral("KeloReady"));
        m_file = QFile::encodeName(m_home.path()) + "/Kelo/KeloReady.conf";
    }

    void init()
    {
        QDir(m_home.path() + QStringLiteral("/Kelo")).removeRecursively();
        QVERIFY(QDir(m_home.path()).mkdir(QStringLiteral("Kelo")));
    }

    void unusableFileIsIgnored_data()
    {
        QTest::addColumn<QByteArray>("kind");
        QTest::newRow("FIFO") << QByteArray("fifo");
        QTest::newRow("link to a FIFO") << QByteArray("fifo link");
        QTest::newRow("folder") << QByteArray("folder");
        QTest::newRow("not well-formed") << QByteArray("garbage");
        QTest::newRow("unreadable") << QByteArray("unreadable");
    }

    void unusableFileIsIgnored()
    {
        QFETCH(QByteArray, kind);
        if (kind == "fifo") {
            QVERIFY(::mkfifo(m_file.constData(), 0600) == 0);
        } else if (kind == "fifo link") {
            QVERIFY(::mkfifo((m_file + ".fifo").constData(), 0600) == 0);
            QVERIFY(::symlink("KeloReady.conf.fifo", m_file.constData()) == 0);
        } else if (kind == "folder") {
            QVERIFY(::mkdir(m_file.constData(), 0700) == 0);
        } else {
            QFile file(QFile::decodeName(m_file));
            QVERIFY(file.open(QIODevice::WriteOnly));
            // A section that never closes, bytes of no text at all, and the
            // key itself with a value that is no Boolean.
            static const char garbage[] = "[General\n\xff\xfe\0\x01=\n=\n[[[\n";
            file.write(kind == "garbage" ? QByteArray(garbage, sizeof garbage - 1) + "\n[General]\n" + Key.toUtf8() + "=\xff\xfe\n"
                                         : QByteArray("[General]\nKELO=true\n"));
            file.close();
            if (kind == "unreadable") {
                QVERIFY(::chmod(m_file.constData(), 0) == 0);
                if (platform::Descriptor(::open(m_file.constData(), O_RDONLY)).isOpen())
                    QSKIP("this user reads files without read permission");
            }
        }
        const Seen before = seen(m_file);

        // Asked on a thread, so that a read that waits shows as a failure
        // instead of holding the test.
        auto asked = std::async(std::launch::async, [] {
            const bool flag = platform::boolForKey(Key);
            const QString text = platform::stringForKey(QStringLiteral("folder"));
            platform::setBool(Key, true);
            platform::setString(QStringLiteral("folder"), QStringLiteral("/写真"));
            return std::pair{flag, text};
        });
        if (asked.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
            // Let each waiting open() go: a writer comes and leaves.
            do {
                const platform::Descriptor writer(::open(m_file.constData(), O_WRONLY | O_NONBLOCK));
            } while (asked.wait_for(std::chrono::milliseconds(50)) != std::future_status::ready);
            QFAIL("reading the preferences waited on their file");
        }
        const auto [flag, text] = asked.get();
        QCOMPARE(flag, false);
        QCOMPARE(text, QString());
        // A regular file that QSettings reads, however little it makes of
        // it, is written as usual; anything else is left as it was.
        if (kind != "garbage")
            QCOMPARE(seen(m_file), before);
        QCOMPARE(platform::boolForKey(Key), kind == "garbage");
    }

    // The file is opened first and looked at afterwards: a FIFO that takes
    // the place of the regular file at any moment, even between a look and
    // an open, is never waited on.
    void fifoSwappedInIsNeverWaitedOn()
    {
        {
            QFile file(QFile::decodeName(m_file));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("[General]\nKELO=true\n");
        }
        const QByteArray fifo = m_file + ".fifo";
        QVERIFY(::mkfifo(fifo.constData(), 0600) == 0);
        if (::renameat2(AT_FDCWD, fifo.constData(), AT_FDCWD, m_file.constData(), RENAME_EXCHANGE) != 0)
            QSKIP("this file system swaps no entries");
        QVERIFY(::renameat2(AT_FDCWD, fifo.constData(), AT_FDCWD, m_file.constData(), RENAME_EXCHANGE) == 0);

        // The two entries change places for as long as the reads go on.
        std::atomic<bool> reading = true;
        std::thread swapper([&] {
            while (reading)
                ::renameat2(AT_FDCWD, fifo.constData(), AT_FDCWD, m_file.constData(), RENAME_EXCHANGE);
        });
        auto asked = std::async(std::launch::async, [] {
            int read = 0;
            for (int i = 0; i < 20000; ++i)
                read += platform::boolForKey(QStringLiteral("KELO")) ? 1 : 0;
            return read;
        });
        bool waited = false;
        while (asked.wait_for(std::chrono::seconds(waited ? 0 : 10)) != std::future_status::ready) {
            // Let a waiting open() go: a writer comes and leaves.
            waited = true;
            for (const QByteArray &path : {m_file, fifo})
                const platform::Descriptor writer(::open(path.constData(), O_WRONLY | O_NONBLOCK));
        }
        reading = false;
        swapper.join();
        QVERIFY2(!waited, "reading the preferences waited on a FIFO");
        QVERIFY(asked.get() > 0);
    }

    // A regular file, or none yet, keeps what was written.
    void regularFileKeepsWhatIsWritten()
    {
        QCOMPARE(platform::boolForKey(Key), false);
        platform::setBool(Key, true);
        platform::setString(QStringLiteral("folder"), QStringLiteral("/写真"));
        QCOMPARE(platform::boolForKey(Key), true);
        QCOMPARE(platform::stringForKey(QStringLiteral("folder")), QStringLiteral("/写真"));
        QCOMPARE(seen(m_file).type, mode_t(S_IFREG));
    }

    // What is written reads back the same, here and through QSettings
    // itself (asked for the one key, which it looks for in its group's
    // section only), whatever the key and the text hold; nothing else is
    // left in the folder.
    void writtenValuesReadBackExactly_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        const QString folderKey = QStringLiteral("folderChooser/lastChosenFolder");
        QTest::newRow("percent-encoded file URI") << folderKey << "file:///tmp/%FF%FEnot-utf8/a,b;c=d";
        QTest::newRow("Japanese") << folderKey << "/写真/二〇二四";
        QTest::newRow("quotes and backslashes") << folderKey << "a \"b\" \\c\\";
        QTest::newRow("list separators") << folderKey << "a, b; c = d";
        QTest::newRow("spaces around") << folderKey << "  both ends  ";
        QTest::newRow("control characters before hex digits") << folderKey << "\x01" "a\t" "F\n" "0\x7f" "b";
        QTest::newRow("starts with @") << folderKey << "@ByteArray(not one)";
        QTest::newRow("empty") << folderKey << "";
        QTest::newRow("outside the BMP") << folderKey << "/\U0001F4F7";
        QTest::newRow("key of several groups") << "a/b/c" << "deep";
        QTest::newRow("key in a group named General") << "General/x" << "kept apart";
        QTest::newRow("key of odd characters") << "写真 %=;[x]" << "v";
    }

    void writtenValuesReadBackExactly()
    {
        QFETCH(QString, key);
        QFETCH(QString, value);
        platform::setString(key, value);
        platform::setBool(Key, true);
        QCOMPARE(platform::stringForKey(key), value);
        QCOMPARE(platform::boolForKey(Key), true);
        const QSettings written(QFile::decodeName(m_file), QSettings::IniFormat);
        QCOMPARE(written.value(key).toString(), value);
        QCOMPARE(written.value(Key).toBool(), true);
        const QDir folder(m_home.path() + QStringLiteral("/Kelo"));
        QCOMPARE(folder.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
                 QStringList{QStringLiteral("KeloReady.conf")});
    }

    // Preferences that QSettings wrote itself, of several groups and types,
    // keep the values a write leaves alone.
    void earlierValuesAreKept()
    {
        {
            QSettings earlier(QFile::decodeName(m_file), QSettings::IniFormat);
            earlier.setValue(QStringLiteral("plain"), QStringLiteral("/photos"));
            earlier.setValue(QStringLiteral("group/inner/deep"), QStringLiteral("x,y"));
            earlier.setValue(QStringLiteral("list"), QStringList{QStringLiteral("a"), QStringLiteral("b, c")});
            earlier.setValue(QStringLiteral("flag"), true);
            earlier.sync();
            QCOMPARE(earlier.status(), QSettings::NoError);
        }
        platform::setBool(Key, true);
        const QSettings written(QFile::decodeName(m_file), QSettings::IniFormat);
        QCOMPARE(written.value(QStringLiteral("plain")).toString(), QStringLiteral("/photos"));
        QCOMPARE(written.value(QStringLiteral("group/inner/deep")).toString(), QStringLiteral("x,y"));
        QCOMPARE(written.value(QStringLiteral("list")).toStringList(),
                 (QStringList{QStringLiteral("a"), QStringLiteral("b, c")}));
        QCOMPARE(written.value(QStringLiteral("flag")).toBool(), true);
        QCOMPARE(written.value(Key).toBool(), true);
    }
};

QTEST_GUILESS_MAIN(TestUserDefaults)
#include "tst_user_defaults.moc"
