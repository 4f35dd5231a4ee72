#include "XSession.h"

#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

const QString ReadyClass = QStringLiteral("KeloReady");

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

// A stand-in for another application: an xterm whose window class is the
// application's identifier.
struct OtherApp {
    explicit OtherApp(const QString &identifier)
        : program(QStringLiteral("xterm"), {QStringLiteral("-class"), identifier, QStringLiteral("-e"), QStringLiteral("sleep"),
                                             QStringLiteral("120")})
        , window(e2e::waitForWindow(identifier))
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
    void afterOpeningSettingsTheWindowComesBack();
    void samePathUnderTwoLabelsIsOneState();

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

std::unique_ptr<e2e::Program> TestReadyE2E::start(const QStringList &arguments)
{
    QProcessEnvironment environment = e2e::displayEnvironment();
    // The settings button hands its address to the desktop; with no known
    // desktop and a browser that does nothing, nothing comes up.
    environment.remove(QStringLiteral("XDG_CURRENT_DESKTOP"));
    environment.insert(QStringLiteral("BROWSER"), QStringLiteral("true"));
    environment.insert(QStringLiteral("DEFAULT_BROWSER"), QStringLiteral("true"));
    return std::make_unique<e2e::Program>(QStringLiteral(KELO_READY), arguments, environment);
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

void TestReadyE2E::afterOpeningSettingsTheWindowComesBack()
{
    auto ready = start({QStringLiteral("a=") + folder(QStringLiteral("later"))});
    const quint64 window = e2e::waitForWindow(ReadyClass);
    QVERIFY(window);
    QTRY_VERIFY_WITH_TIMEOUT(atTopRight(window), 5000);

    // Press "設定を開く" with the keyboard: the window takes the focus when
    // the user activates it, and the button is its only focusable control.
    QVERIFY(e2e::xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), QString::number(window)}));
    QTRY_COMPARE_WITH_TIMEOUT(e2e::activeWindow(), window, 5000);
    QVERIFY(e2e::xdotool({QStringLiteral("key"), QStringLiteral("space")}));

    // Closing now only puts the window away.
    QVERIFY(e2e::closeThroughWindowManager(window));
    QTRY_VERIFY_WITH_TIMEOUT(!e2e::windowVisible(ReadyClass), 5000);
    QVERIFY(!ready->waitForExit(1500));

    // Moving the window out of the way shows that it is placed anew.
    OtherApp settings(QStringLiteral("com.apple.systempreferences"));
    QVERIFY(settings.window);
    QVERIFY(settings.activate());
    QVERIFY(!e2e::windowVisible(ReadyClass));
    OtherApp editor(QStringLiteral("KeloEditor"));
    QVERIFY(editor.window);
    QVERIFY(editor.activate());
    QTRY_VERIFY_WITH_TIMEOUT(e2e::windowVisible(ReadyClass), 5000);
    const quint64 back = e2e::waitForWindow(ReadyClass);
    QTRY_VERIFY_WITH_TIMEOUT(atTopRight(back), 5000);

    QVERIFY(QDir().mkpath(folder(QStringLiteral("later"))));
    E2E_VERIFY_ENDED(*ready, 3500, QByteArray());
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

QTEST_GUILESS_MAIN(TestReadyE2E)
#include "tst_ready_e2e.moc"
