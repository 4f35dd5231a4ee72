// Which chooser comes up, on a session bus of the test's own: the desktop's
// through its portal where one answers, Qt's dialog where none is on the
// bus, where it has no chooser, or where it gives no answer within the
// limit. The portal here is the test's own object on that bus, which answers
// as the test row says; the desktops' real portals are driven end to end
// (tests/e2e/tst_wayland_e2e.cpp).
#include "platform/application/Application.h"
#include "platform/desktop/FolderChooser.h"
#include "tests/PrivateHome.h"
#include "tests/StandInPortal.h"

#include <QDBusAbstractAdaptor>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QPointer>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

#include <optional>

using namespace std::chrono_literals;

namespace {

const QString PortalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString PortalPath = QStringLiteral("/org/freedesktop/portal/desktop");

// How the test's portal answers OpenFile.
enum class Portal {
    Absent,          // nobody owns the portal's name, and the bus starts nothing
    WithoutChooser,  // the name is owned, with no FileChooser there
    Silent,          // OpenFile never answered
    Confirms,        // handle, then Response 0 with a folder
    Cancels,         // handle, then Response 1
    ConfirmsRemote,  // handle, then Response 0 with a folder on another machine
};

// The test's portal: OpenFile as the row says.
class FileChooserPortal : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.FileChooser")

public:
    FileChooserPortal(QObject *owner, QDBusConnection bus, Portal how)
        : QDBusAbstractAdaptor(owner), m_bus(bus), m_how(how)
    {
    }

    QString parentWindow;
    QVariantMap options;
    // The folder a confirming chooser answers with: one that exists, as an
    // answer naming no folder is no choice.
    static inline QString s_folderUri;

public slots:
    QDBusObjectPath OpenFile(const QString &parent, const QString &, const QVariantMap &given,
                             const QDBusMessage &message)
    {
        parentWindow = parent;
        options = given;
        QString sender = message.service().mid(1);
        sender.replace(u'.', u'_');
        const QString handle = PortalPath + QStringLiteral("/request/") + sender + u'/'
                               + given.value(QStringLiteral("handle_token")).toString();
        if (m_how == Portal::Silent) {
            message.setDelayedReply(true);
            return {};
        }
        // The answer comes later, as a chooser's would.
        QMetaObject::invokeMethod(this, [this, handle] { respond(handle); }, Qt::QueuedConnection);
        return QDBusObjectPath(handle);
    }

private:
    void respond(const QString &handle)
    {
        QDBusMessage response =
            QDBusMessage::createSignal(handle, QStringLiteral("org.freedesktop.portal.Request"), QStringLiteral("Response"));
        QVariantMap results;
        const QString uri = m_how == Portal::ConfirmsRemote ? QStringLiteral("file://server/photos") : s_folderUri;
        results.insert(QStringLiteral("uris"), QStringList{uri});
        response << uint(m_how == Portal::Cancels ? 1 : 0) << results;
        m_bus.send(response);
    }

    QDBusConnection m_bus;
    Portal m_how;
};

} // namespace

Q_DECLARE_METATYPE(Portal)

class TestChooserFallback : public QObject {
    Q_OBJECT

public:
    explicit TestChooserFallback(QByteArray address)
        : m_address(std::move(address))
    {
    }

private:
    QByteArray m_address;
    QWidget m_window;

private slots:
    void initTestCase()
    {
        QVERIFY2(!m_address.isEmpty(), "no private session bus");
        QVERIFY(QDBusConnection::sessionBus().isConnected());
        platform::FolderChooser::setAnswerLimit(300ms);
        QVERIFY(QDir::home().mkpath(QStringLiteral("写真")));
        FileChooserPortal::s_folderUri =
            QUrl::fromLocalFile(QDir::home().filePath(QStringLiteral("写真"))).toString(QUrl::FullyEncoded);
        QVERIFY(FileChooserPortal::s_folderUri.endsWith(QLatin1String("/%E5%86%99%E7%9C%9F")));
    }

    void whichChooser_data()
    {
        QTest::addColumn<Portal>("portal");
        QTest::addColumn<bool>("qtDialog");
        QTest::addColumn<std::optional<QUrl>>("answer");
        const std::optional<QUrl> none;
        const std::optional<QUrl> folder = QUrl(FileChooserPortal::s_folderUri);
        QTest::newRow("no portal on the bus") << Portal::Absent << true << none;
        QTest::newRow("portal without a chooser") << Portal::WithoutChooser << true << none;
        QTest::newRow("portal that does not answer") << Portal::Silent << true << none;
        QTest::newRow("desktop's chooser confirmed") << Portal::Confirms << false << folder;
        QTest::newRow("desktop's chooser cancelled") << Portal::Cancels << false << none;
        QTest::newRow("another machine's folder") << Portal::ConfirmsRemote << false << none;
    }

    void whichChooser()
    {
        QFETCH(Portal, portal);
        QFETCH(bool, qtDialog);
        QFETCH(std::optional<QUrl>, answer);

        // The portal on a connection of its own, as another process has it.
        const QString name = QStringLiteral("portal-%1").arg(QTest::currentDataTag());
        QDBusConnection portalBus = QDBusConnection::connectToBus(QString::fromLatin1(m_address), name);
        const auto disconnect = qScopeGuard([&name] { QDBusConnection::disconnectFromBus(name); });
        QObject desktop;
        auto *chooser = new FileChooserPortal(&desktop, portalBus, portal);
        if (portal != Portal::Absent) {
            QVERIFY(portalBus.registerService(PortalService));
            if (portal != Portal::WithoutChooser)
                QVERIFY(portalBus.registerObject(PortalPath, &desktop));
        }

        QList<std::optional<QUrl>> completions;
        QPointer<platform::FolderChooser> up = platform::chooseFolder(
            m_window, QStringLiteral("フォルダを選んでください"), QStringLiteral("選ぶ"),
            [&completions](std::optional<QUrl> folder) { completions.append(folder); });
        // Never at once: the portal is asked first.
        QVERIFY(up && !up->dialog());

        if (qtDialog) {
            QTRY_VERIFY(up && up->dialog() && up->dialog()->isVisible());
            QVERIFY(up->showsMessage());
            up->dialog()->reject();
            QTRY_COMPARE(completions.size(), 1);
            QCOMPARE(completions.first(), std::optional<QUrl>());
        } else {
            QTRY_COMPARE(completions.size(), 1);
            QCOMPARE(completions.first(), answer);
            QVERIFY(!up || !up->dialog());
            // Off screen there is no X11 window to name.
            QCOMPARE(chooser->parentWindow, QString());
            QCOMPARE(chooser->options.value(QStringLiteral("directory")).toBool(), true);
            QCOMPARE(chooser->options.value(QStringLiteral("multiple")).toBool(), false);
            QCOMPARE(chooser->options.value(QStringLiteral("accept_label")).toString(), QStringLiteral("選ぶ"));
        }
        QTRY_VERIFY(!up);
    }
};

int main(int argc, char **argv)
{
    QTemporaryDir dir;
    if (!privatehome::use(dir))
        return 1;
    PrivateBus bus(dir);
    qputenv("DBUS_SESSION_BUS_ADDRESS", bus.address());
    platform::createApplication(argc, argv, platform::Screen::Offscreen);
    TestChooserFallback test(bus.address());
    return QTest::qExec(&test, argc, argv);
}

#include "tst_chooser_fallback.moc"
