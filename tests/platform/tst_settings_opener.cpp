// The settings button's road on a GNOME desktop, with a stand-in
// gnome-control-center first in PATH and the desktop files of a test's
// own: which program is started with which page, what it is given, that
// nothing else is started to ask it anything, and that the instruction
// beside the button speaks of the page that is opened.
#include "platform/desktop/Desktop.h"
#include "platform/desktop/SettingsOpener.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <csignal>
#include <unistd.h>

namespace {

const QUrl PrivacySettings(QStringLiteral("x-apple.systempreferences:com.apple.preference.security?Privacy_FilesAndFolders"));

// The stand-in's record: one line per start, "PID STDOUT ARGUMENTS".
QStringList records(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
}

bool writeFile(const QString &path, const QByteArray &content)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(content) == content.size();
}

// The parent of process `pid`, from /proc.
qint64 parentOf(qint64 pid)
{
    QFile stat(u"/proc/"_qs + QString::number(pid) + u"/stat"_qs);
    if (!stat.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray line = stat.readAll();
    // "pid (name) state ppid ...": the name may hold spaces.
    const QList<QByteArray> after = line.mid(line.lastIndexOf(')') + 2).split(' ');
    return after.size() > 1 ? after.at(1).toLongLong() : -1;
}

} // namespace

class TestSettingsOpener : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void startsThePageAtOnceWhateverTheProgramDoes_data();
    void startsThePageAtOnceWhateverTheProgramDoes();
    void instructionSpeaksOfTheOpenedPage_data();
    void instructionSpeaksOfTheOpenedPage();

private:
    QString panelFile() const { return m_dir.filePath(u"share/applications/gnome-applications-panel.desktop"_qs); }

    QTemporaryDir m_dir;
    QString m_record;
    QList<qint64> m_started;
};

void TestSettingsOpener::initTestCase()
{
    QVERIFY(m_dir.isValid());
    QVERIFY(QDir(m_dir.path()).mkpath(u"bin"_qs));
    QVERIFY(QDir(m_dir.path()).mkpath(u"share/applications"_qs));
    QVERIFY(QDir(m_dir.path()).mkpath(u"home"_qs));
    m_record = m_dir.filePath(u"record"_qs);
    qputenv("XDG_CURRENT_DESKTOP", "GNOME");
    qputenv("XDG_DATA_DIRS", QFile::encodeName(m_dir.filePath(u"share"_qs)));
    qputenv("XDG_DATA_HOME", QFile::encodeName(m_dir.filePath(u"home"_qs)));
    qputenv("PATH", QFile::encodeName(m_dir.filePath(u"bin"_qs)) + ':' + qgetenv("PATH"));
}

void TestSettingsOpener::cleanup()
{
    for (const qint64 pid : std::exchange(m_started, {}))
        ::kill(static_cast<pid_t>(pid), SIGKILL);
    QFile::remove(m_record);
}

void TestSettingsOpener::startsThePageAtOnceWhateverTheProgramDoes_data()
{
    QTest::addColumn<QByteArray>("behaviour");
    QTest::newRow("ends at once") << QByteArray("exit 0");
    QTest::newRow("prints without end") << QByteArray("exec yes 'Available panels:'");
    QTest::newRow("never ends") << QByteArray("exec sleep 600");
    QTest::newRow("prints, then hangs") << QByteArray("yes applications | head -c 1000000; exec sleep 600");
}

// Whatever the settings program does with any arguments (print for ever,
// hang), the press starts it once, at the page its desktop file names,
// with its output on /dev/null, detached from this process: nothing is
// started to ask it for its pages, so nothing is read from it and nothing
// is left waiting on it.
void TestSettingsOpener::startsThePageAtOnceWhateverTheProgramDoes()
{
    QFETCH(QByteArray, behaviour);
    QVERIFY(writeFile(panelFile(), "[Desktop Entry]\nType=Application\nName=Applications\n"));
    const QString standIn = m_dir.filePath(u"bin/gnome-control-center"_qs);
    QVERIFY(writeFile(standIn, "#!/bin/sh\necho \"$$ $(readlink /proc/$$/fd/1) $*\" >>'" + QFile::encodeName(m_record)
                                   + "'\n" + behaviour + "\n"));
    QVERIFY(QFile::setPermissions(standIn, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));

    platform::systemDesktop().openSettingsPage(PrivacySettings);
    QTRY_VERIFY_WITH_TIMEOUT(!records(m_record).isEmpty(), 10000);
    const QStringList first = records(m_record).first().split(u' ');
    m_started.append(first.at(0).toLongLong());
    QCOMPARE(first.mid(1), (QStringList{u"/dev/null"_qs, u"applications"_qs}));
    QVERIFY(parentOf(first.at(0).toLongLong()) != QCoreApplication::applicationPid());
    // A second press starts it once more, and nothing else was started.
    platform::systemDesktop().openSettingsPage(PrivacySettings);
    QTRY_COMPARE_WITH_TIMEOUT(records(m_record).size(), 2, 10000);
    m_started.append(records(m_record).at(1).section(u' ', 0, 0).toLongLong());
    QCOMPARE(records(m_record).at(1).section(u' ', 1), u"/dev/null applications"_qs);
}

void TestSettingsOpener::instructionSpeaksOfTheOpenedPage_data()
{
    QTest::addColumn<bool>("panelInstalled");
    QTest::addColumn<QString>("arguments");
    QTest::addColumn<QString>("instruction");
    QTest::newRow("applications panel installed")
        << true << u"/dev/null applications"_qs
        << u"開いた一覧で「Brindol」を選ぶと、「組み込みの権限」の「ファイルシステム」で、使えるフォルダを確かめられます。"
           u"一覧に無い時は、フォルダのアクセス権を確かめてください。"_qs;
    QTest::newRow("no panel installed: main window")
        << false << u"/dev/null"_qs
        << u"開いた設定には、フォルダを許可する所がありません。フォルダのアクセス権を確かめてください。"_qs;
}

// The instruction and the page opened come from the same desktop files.
void TestSettingsOpener::instructionSpeaksOfTheOpenedPage()
{
    QFETCH(bool, panelInstalled);
    if (panelInstalled)
        QVERIFY(writeFile(panelFile(), "[Desktop Entry]\nType=Application\nName=Applications\n"));
    else
        QFile::remove(panelFile());
    const QString standIn = m_dir.filePath(u"bin/gnome-control-center"_qs);
    QVERIFY(writeFile(standIn, "#!/bin/sh\necho \"$$ $(readlink /proc/$$/fd/1)${1:+ $*}\" >>'"
                                   + QFile::encodeName(m_record) + "'\n"));
    QVERIFY(QFile::setPermissions(standIn, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    QTEST(platform::settingsPageInstruction(u"Brindol"_qs), "instruction");
    platform::systemDesktop().openSettingsPage(PrivacySettings);
    QTRY_VERIFY_WITH_TIMEOUT(!records(m_record).isEmpty(), 10000);
    QTEST(records(m_record).first().section(u' ', 1), "arguments");
}

QTEST_GUILESS_MAIN(TestSettingsOpener)
#include "tst_settings_opener.moc"
