// Where the folder chooser opens, whatever the process's working folder:
// the folder confirmed last time, else the user's Pictures folder (the XDG
// user directory), else home. Run with a home of the test's own, from "/"
// as a host may start a program.
#include "platform/application/Application.h"
#include "platform/desktop/Desktop.h"
#include "platform/desktop/FolderChooser.h"
#include "tests/PrivateHome.h"

#include <QDialog>
#include <QFile>
#include <QFileDialog>
#include <QPointer>
#include <QTest>
#include <QWidget>

#include <optional>

namespace {

const QString Message = QStringLiteral("フォルダを選んでください");
const QString Prompt = QStringLiteral("選ぶ");

} // namespace

class TestFolderChooserStart : public QObject {
    Q_OBJECT

public:
    explicit TestFolderChooserStart(const QTemporaryDir &dir)
        : m_home(privatehome::home(dir))
        , m_config(privatehome::config(dir))
    {
    }

private:
    QString m_home;
    QString m_config;
    QWidget m_window;
    QList<std::optional<QUrl>> m_completions;

    QString inHome(const QString &relative) const
    {
        return relative.isEmpty() ? m_home : m_home + u'/' + relative;
    }

    // Empties home and the user's configuration: nothing made, nothing
    // remembered.
    bool freshUser()
    {
        return QDir(m_home).removeRecursively() && QDir(m_config).removeRecursively() && QDir().mkpath(m_home)
            && QDir().mkpath(m_config);
    }

    // The user's XDG user directories, as xdg-user-dirs writes them.
    bool writeUserDirs(const QByteArray &picturesLine)
    {
        QFile file(m_config + QStringLiteral("/user-dirs.dirs"));
        if (!file.open(QIODevice::WriteOnly))
            return false;
        file.write("XDG_DESKTOP_DIR=\"$HOME/デスクトップ\"\n" + picturesLine + '\n');
        return true;
    }

    QFileDialog *open()
    {
        // No session bus in this test: the system's desktop has no chooser
        // to give, and Qt's dialog comes up at once.
        QDialog *chooser = platform::chooseFolder(platform::systemDesktop(), m_window, Message, Prompt,
                                                  [this](std::optional<QUrl> folder) { m_completions.append(folder); })
                               ->dialog();
        return chooser ? chooser->findChild<QFileDialog *>() : nullptr;
    }

    // Opens the chooser, goes to `folder` and confirms it as a user
    // confirms the folder on show, with nothing selected in it.
    bool choose(const QString &folder)
    {
        QFileDialog *files = open();
        if (!files)
            return false;
        const qsizetype before = m_completions.size();
        files->setDirectory(folder);
        static_cast<QDialog *>(files)->accept(); // QFileDialog::accept, protected there
        return QTest::qWaitFor([&] { return m_completions.size() == before + 1; })
            && m_completions.last() == QUrl::fromLocalFile(folder);
    }

    // The folder a new chooser opens at; the chooser is cancelled again.
    QString firstFolder()
    {
        QPointer<QFileDialog> files = open();
        if (!files)
            return {};
        const QString shown = files->directory().absolutePath();
        files->reject();
        if (!QTest::qWaitFor([&] { return files.isNull(); }))
            return QStringLiteral("(chooser still up)");
        return shown;
    }

private slots:
    void initTestCase()
    {
        // A host may start the picker anywhere; "/" is common.
        QVERIFY(QDir::setCurrent(QStringLiteral("/")));
        m_window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&m_window));
    }

    void init()
    {
        QVERIFY(freshUser());
        m_completions.clear();
    }

    void opensWhereTheUserKeepsImages_data()
    {
        QTest::addColumn<QString>("remembered"); // confirmed in an earlier chooser; empty: none
        QTest::addColumn<bool>("rememberedGone"); // removed since
        QTest::addColumn<QByteArray>("picturesLine"); // user-dirs.dirs; empty: no such file
        QTest::addColumn<QStringList>("made");        // folders made in home
        QTest::addColumn<QString>("expected");        // relative to home

        const QByteArray japanese = "XDG_PICTURES_DIR=\"$HOME/画像\"";
        QTest::newRow("remembered folder")
            << "写真/2024" << false << japanese << QStringList{"画像", "写真/2024"} << "写真/2024";
        QTest::newRow("remembered folder gone, Pictures there")
            << "写真/2024" << true << japanese << QStringList{"画像", "写真/2024"} << "画像";
        QTest::newRow("remembered folder gone, no Pictures")
            << "写真/2024" << true << QByteArray() << QStringList{"写真/2024"} << "";
        QTest::newRow("nothing remembered, XDG Pictures folder")
            << "" << false << japanese << QStringList{"画像", "Pictures"} << "画像";
        QTest::newRow("nothing remembered, default ~/Pictures")
            << "" << false << QByteArray() << QStringList{"Pictures"} << "Pictures";
        QTest::newRow("XDG Pictures folder missing")
            << "" << false << japanese << QStringList{"Pictures"} << "";
        QTest::newRow("Pictures set to home") << "" << false << QByteArray("XDG_PICTURES_DIR=\"$HOME/\"")
                                              << QStringList{} << "";
        QTest::newRow("no Pictures at all") << "" << false << QByteArray() << QStringList{} << "";
    }

    void opensWhereTheUserKeepsImages()
    {
        QFETCH(QString, remembered);
        QFETCH(bool, rememberedGone);
        QFETCH(QByteArray, picturesLine);
        QFETCH(QStringList, made);
        QFETCH(QString, expected);

        if (!picturesLine.isEmpty())
            QVERIFY(writeUserDirs(picturesLine));
        for (const QString &folder : made)
            QVERIFY(QDir().mkpath(inHome(folder)));
        if (!remembered.isEmpty()) {
            QVERIFY(choose(inHome(remembered)));
            if (rememberedGone)
                QVERIFY(QDir(inHome(remembered)).removeRecursively());
        }
        QCOMPARE(firstFolder(), inHome(expected));
    }

    // A remembered folder that has become a file is no folder to open.
    void rememberedFolderReplacedByAFile()
    {
        QVERIFY(QDir().mkpath(inHome(QStringLiteral("Pictures"))));
        QVERIFY(QDir().mkpath(inHome(QStringLiteral("old"))));
        QVERIFY(choose(inHome(QStringLiteral("old"))));
        QVERIFY(QDir(inHome(QStringLiteral("old"))).removeRecursively());
        QFile file(inHome(QStringLiteral("old")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        QCOMPARE(firstFolder(), inHome(QStringLiteral("Pictures")));
    }

    // Only a confirmed choice is remembered: after a cancel in another
    // folder the chooser opens at the one confirmed before, and the latest
    // confirmed folder wins.
    void onlyAConfirmedChoiceIsRemembered()
    {
        for (const char *folder : {"a", "b", "c"})
            QVERIFY(QDir().mkpath(inHome(QLatin1String(folder))));
        QVERIFY(choose(inHome(QStringLiteral("a"))));
        QCOMPARE(firstFolder(), inHome(QStringLiteral("a")));

        QPointer<QFileDialog> files = open();
        QVERIFY(files);
        files->setDirectory(inHome(QStringLiteral("b")));
        files->reject();
        QTRY_VERIFY(files.isNull());
        QCOMPARE(m_completions.last(), std::nullopt);
        QCOMPARE(firstFolder(), inHome(QStringLiteral("a")));

        QVERIFY(choose(inHome(QStringLiteral("c"))));
        QCOMPARE(firstFolder(), inHome(QStringLiteral("c")));
    }
};

int main(int argc, char **argv)
{
    QTemporaryDir dir;
    if (!privatehome::use(dir))
        return 1;
    platform::createApplication(argc, argv, platform::Screen::Offscreen);
    TestFolderChooserStart test(dir);
    return QTest::qExec(&test, argc, argv);
}

#include "tst_folder_chooser.moc"
