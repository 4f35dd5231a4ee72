/*
 * Checks the D-Bus calls and URIs that lead from a folder that can't be opened to a place where
 * that can be dealt with. Most cases fill an AccessReason or name a settings program, then compare
 * the parts of the BusCall that comes back without sending it. One case does send its call:
 * PrivateBus starts a daemon, delivered() passes the call over it to a Receiver, and
 * launchedPanel() unpacks what arrived. The paths are made up, and nearestExisting stands for what
 * a look at the disk would have found.
 */
#include "platform/linux/AccessPlaces.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusVirtualObject>
#include <QProcess>
#include <QStandardPaths>
#include <QDBusVariant>
#include <QTest>

using platform::AccessBlock;
using platform::AccessPlace;
using platform::AccessReason;

// Qt Test runs a slot ending in _data first, then the slot of the same name once per row. QFETCH
// and QTEST find columns by their text, so a column renamed in one must be renamed in the other.
class TestAccessPlaces : public QObject {
    Q_OBJECT

private slots:
    void fileUriKeepsEveryByte_data();
    void fileUriKeepsEveryByte();
    void fileManagerShowsThePlace_data();
    void fileManagerShowsThePlace();
    void nothingButTheFileManagerPlacesGoesToIt();
    void folderWindowShowsTheItemOfTheProperties_data();
    void folderWindowShowsTheItemOfTheProperties();
    void fallbackOpensOnlyFolders_data();
    void fallbackOpensOnlyFolders();
    void gnomeSettingsChoosesTheApplication();
    void kdeSettingsGetsTheFlatpakModule();
    void startupIdGoesUnderItsOwnKey_data();
    void startupIdGoesUnderItsOwnKey();
    void otherSettingsProgramsHaveNoPage();
};

void TestAccessPlaces::fileUriKeepsEveryByte_data()
{
    QTest::addColumn<QByteArray>("path");
    QTest::addColumn<QString>("uri");
    QTest::newRow("plain") << QByteArray("/home/u/Pictures") << u"file:///home/u/Pictures"_qs;
    QTest::newRow("Japanese, UTF-8") << QByteArray("/home/u/写真") << u"file:///home/u/%E5%86%99%E7%9C%9F"_qs;
    // Latin-1 "é" alone: no UTF-8, which a decoded QString would have
    // turned into U+FFFD.
    QTest::newRow("a byte that is no UTF-8") << QByteArray("/srv/caf\xe9") << u"file:///srv/caf%E9"_qs;
    // The path holds a literal "%20". Its percent sign must become "%25", giving "%2520", or
    // decoding would turn those three characters into a blank.
    QTest::newRow("characters with a meaning in URIs")
        << QByteArray("/tmp/a b/%20/#x?y;z") << u"file:///tmp/a%20b/%2520/%23x%3Fy%3Bz"_qs;
    QTest::newRow("unreserved characters stay") << QByteArray("/a-b_c.d~e") << u"file:///a-b_c.d~e"_qs;
    QTest::newRow("the root") << QByteArray("/") << u"file:///"_qs;
}

void TestAccessPlaces::fileUriKeepsEveryByte()
{
    QFETCH(QByteArray, path);
    QTEST(platform::fileUri(path), "uri");
    // And back to the very bytes.
    QCOMPARE(QByteArray::fromPercentEncoding(platform::fileUri(path).mid(7).toLatin1()), path);
}

void TestAccessPlaces::fileManagerShowsThePlace_data()
{
    // The place travels as an int and is cast back to AccessPlace in the test.
    QTest::addColumn<int>("place");
    QTest::addColumn<QByteArray>("path");
    QTest::addColumn<QByteArray>("nearestExisting");
    QTest::addColumn<QString>("method");
    QTest::addColumn<QString>("uri");
    const int properties = int(AccessPlace::FolderProperties);
    const int manager = int(AccessPlace::FileManager);
    QTest::newRow("own folder: its properties")
        << properties << QByteArray("/home/u/写真") << QByteArray("/home/u/写真") << u"ShowItemProperties"_qs
        << u"file:///home/u/%E5%86%99%E7%9C%9F"_qs;
    // The item is nearestExisting, not path: the closed parent is what has to be changed, and
    // nothing below it can be reached.
    QTest::newRow("own parent that lets no one through: its properties")
        << properties << QByteArray("/home/u/closed/写真") << QByteArray("/home/u/closed") << u"ShowItemProperties"_qs
        << u"file:///home/u/closed"_qs;
    QTest::newRow("drive not connected: where it would be")
        << manager << QByteArray("/media/u/SD/DCIM") << QByteArray("/media/u") << u"ShowFolders"_qs
        << u"file:///media/u"_qs;
    QTest::newRow("not found: where it was") << manager << QByteArray("/home/u/old/photos")
                                             << QByteArray("/home/u") << u"ShowFolders"_qs << u"file:///home/u"_qs;
    // Here nearestExisting equals path, so the item itself is there and ShowItems selects it. In
    // the two rows above it is a folder further up, which ShowFolders opens.
    QTest::newRow("not a folder: shown selected")
        << manager << QByteArray("/home/u/photo.png") << QByteArray("/home/u/photo.png") << u"ShowItems"_qs
        << u"file:///home/u/photo.png"_qs;
    // With nearestExisting empty the parent is taken from the text of the path: "/gone/away" gives
    // "/gone".
    QTest::newRow("nothing known to exist: its parent")
        << manager << QByteArray("/gone/away") << QByteArray() << u"ShowFolders"_qs << u"file:///gone"_qs;
}

void TestAccessPlaces::fileManagerShowsThePlace()
{
    QFETCH(int, place);
    QFETCH(QByteArray, path);
    QFETCH(QByteArray, nearestExisting);
    AccessReason reason;
    reason.path = path;
    reason.nearestExisting = nearestExisting;
    const std::optional<platform::BusCall> call =
        platform::fileManagerCall(AccessPlace(place), reason, u"_TIME1234"_qs);
    // QVERIFY leaves the test when there is no call, so the optional is dereferenced below only
    // when it holds one.
    QVERIFY(call);
    QCOMPARE(call->service, u"org.freedesktop.FileManager1"_qs);
    QCOMPARE(call->path, u"/org/freedesktop/FileManager1"_qs);
    QCOMPARE(call->interface, u"org.freedesktop.FileManager1"_qs);
    QTEST(call->method, "method");
    // The methods take a list of URIs and a startup id, so even a single folder goes in a list.
    // The id must come through unchanged.
    QCOMPARE(call->arguments.size(), 2);
    QFETCH(QString, uri);
    QCOMPARE(call->arguments.at(0).toStringList(), QStringList{uri});
    QCOMPARE(call->arguments.at(1).toString(), u"_TIME1234"_qs);
}

// It is the place that rules the call out, not the empty nearestExisting: the row "nothing known
// to exist" above gets a call without one.
void TestAccessPlaces::nothingButTheFileManagerPlacesGoesToIt()
{
    AccessReason reason;
    reason.path = "/home/other/x";
    QVERIFY(!platform::fileManagerCall(AccessPlace::Nothing, reason, {}));
    QVERIFY(!platform::fileManagerCall(AccessPlace::ApplicationPermissions, reason, {}));
}

void TestAccessPlaces::folderWindowShowsTheItemOfTheProperties_data()
{
    QTest::addColumn<int>("place");
    QTest::addColumn<QByteArray>("path");
    QTest::addColumn<QByteArray>("nearestExisting");
    QTest::addColumn<QString>("uri"); // empty: no call
    const int properties = int(AccessPlace::FolderProperties);
    // ShowItems opens the folder that holds an item and selects the item. The URI is therefore the
    // folder itself, though the window shows its parent.
    QTest::newRow("own folder: shown in its parent")
        << properties << QByteArray("/home/u/写真") << QByteArray("/home/u/写真")
        << u"file:///home/u/%E5%86%99%E7%9C%9F"_qs;
    QTest::newRow("closed parent: that parent, shown in its own")
        << properties << QByteArray("/home/u/closed/写真") << QByteArray("/home/u/closed") << u"file:///home/u/closed"_qs;
    QTest::newRow("drive not connected: none") << int(AccessPlace::FileManager) << QByteArray("/media/u/SD")
                                               << QByteArray("/media/u") << QString();
    QTest::newRow("another user's: none") << int(AccessPlace::Nothing) << QByteArray("/home/other/x")
                                          << QByteArray("/home/other/x") << QString();
    QTest::newRow("sandbox: none") << int(AccessPlace::ApplicationPermissions) << QByteArray("/srv/x")
                                   << QByteArray("/srv/x") << QString();
}

void TestAccessPlaces::folderWindowShowsTheItemOfTheProperties()
{
    QFETCH(int, place);
    QFETCH(QByteArray, path);
    QFETCH(QByteArray, nearestExisting);
    QFETCH(QString, uri);
    AccessReason reason;
    reason.path = path;
    reason.nearestExisting = nearestExisting;
    const std::optional<platform::BusCall> call = platform::folderWindowCall(AccessPlace(place), reason, u"_TIME7"_qs);
    // The call must be there exactly when the row names a URI. Rows with an empty one end at the
    // return below.
    QCOMPARE(bool(call), !uri.isEmpty());
    if (!call)
        return;
    QCOMPARE(call->service, u"org.freedesktop.FileManager1"_qs);
    QCOMPARE(call->method, u"ShowItems"_qs);
    QCOMPARE(call->arguments.at(0).toStringList(), QStringList{uri});
    QCOMPARE(call->arguments.at(1).toString(), u"_TIME7"_qs);
    // The same item as the properties shown after it.
    const std::optional<platform::BusCall> properties = platform::fileManagerCall(AccessPlace(place), reason, {});
    // Only the first argument is compared, because the two calls were given different startup ids:
    // "_TIME7" and an empty one.
    QVERIFY(properties);
    QCOMPARE(properties->arguments.at(0), call->arguments.at(0));
}

void TestAccessPlaces::fallbackOpensOnlyFolders_data()
{
    QTest::addColumn<int>("place");
    QTest::addColumn<QByteArray>("path");
    QTest::addColumn<QByteArray>("nearestExisting");
    QTest::addColumn<QString>("uri");
    QTest::newRow("own folder: its parent")
        << int(AccessPlace::FolderProperties) << QByteArray("/home/u/写真") << QByteArray("/home/u/写真")
        << u"file:///home/u"_qs;
    // The step up starts from nearestExisting: "/home/u/closed" gives "/home/u". The parent of
    // path would be the closed folder itself, which can't be listed.
    QTest::newRow("own closed parent: the folder that holds it")
        << int(AccessPlace::FolderProperties) << QByteArray("/home/u/closed/写真") << QByteArray("/home/u/closed")
        << u"file:///home/u"_qs;
    // The path is missing, so nearestExisting is already a folder further up and is opened as it
    // is, without another step up.
    QTest::newRow("drive not connected: where it would be")
        << int(AccessPlace::FileManager) << QByteArray("/media/u/SD") << QByteArray("/media/u")
        << u"file:///media/u"_qs;
    // The default opener would open a file in the program for its type.
    QTest::newRow("not a folder: the folder that holds it")
        << int(AccessPlace::FileManager) << QByteArray("/home/u/photo.png") << QByteArray("/home/u/photo.png")
        << u"file:///home/u"_qs;
}

void TestAccessPlaces::fallbackOpensOnlyFolders()
{
    QFETCH(int, place);
    AccessReason reason;
    QFETCH(QByteArray, path);
    QFETCH(QByteArray, nearestExisting);
    reason.path = path;
    reason.nearestExisting = nearestExisting;
    QTEST(platform::fallbackFolderUri(AccessPlace(place), reason), "uri");
}

namespace {

// Takes every call to one object on a private bus, as it arrives there.
class Receiver : public QDBusVirtualObject {
public:
    // An empty description is enough, because the caller builds its message by hand and uses no
    // proxy that would ask for the interface.
    QString introspect(const QString &) const override { return {}; }
    bool handleMessage(const QDBusMessage &message, const QDBusConnection &connection) override
    {
        // The message is kept before the reply goes out, as the reply is what ends the caller's
        // wait. Returning true tells QtDBus that the call was handled, so that it sends no error
        // of its own.
        received.append(message);
        connection.send(message.createReply());
        return true;
    }
    QList<QDBusMessage> received;
};

// A bus of the test's own (dbus-daemon), ended with the test.
class PrivateBus {
public:
    PrivateBus()
    {
        // With --nofork the daemon stays the very process that QProcess started, so the kill in
        // the destructor reaches it. With --print-address it writes the address to its standard
        // output, where the line below reads it.
        m_daemon.start(u"dbus-daemon"_qs, {u"--session"_qs, u"--nofork"_qs, u"--print-address"_qs});
        if (m_daemon.waitForStarted() && m_daemon.waitForReadyRead(5000))
            address = QString::fromUtf8(m_daemon.readLine().trimmed());
    }
    ~PrivateBus()
    {
        m_daemon.kill();
        m_daemon.waitForFinished();
    }
    // Stays empty when the daemon did not start or printed nothing within five seconds.
    // delivered() tests this before connecting.
    QString address;

private:
    QProcess m_daemon;
};

// `call` as a bus delivers it, or an invalid message where it did not
// arrive.
QDBusMessage delivered(const platform::BusCall &call)
{
    // Declared first and so destroyed last: the daemon runs until both connections are closed.
    PrivateBus bus;
    if (bus.address.isEmpty())
        return {};
    // Two connections, so that the message is marshalled, passes through the daemon and is
    // unmarshalled at the other end, as between two programs.
    QDBusConnection service = QDBusConnection::connectToBus(bus.address, u"service"_qs);
    QDBusConnection caller = QDBusConnection::connectToBus(bus.address, u"caller"_qs);
    Receiver receiver;
    QDBusMessage result;
    // The name and the object must both be registered before the call is sent, or the daemon or
    // the service would answer with an error and the result would stay invalid.
    if (service.registerService(call.service) && service.registerVirtualObject(call.path, &receiver)) {
        QDBusMessage message = QDBusMessage::createMethodCall(call.service, call.path, call.interface, call.method);
        message.setArguments(call.arguments);
        // BlockWithGui waits in an event loop. The receiver lives in this same thread and gets its
        // message through that loop, so a plain blocking call would hold it up until the timeout.
        const QDBusMessage reply = caller.call(message, QDBus::BlockWithGui, 5000);
        if (reply.type() == QDBusMessage::ReplyMessage && receiver.received.size() == 1)
            result = receiver.received.first();
    }
    // The receiver is a local object, so it is taken off the connection before it goes out of
    // scope.
    service.unregisterObject(call.path);
    // Connection names hold for the whole process, and connectToBus returns an open connection of
    // the same name. Closing both lets a later call reach its own new bus.
    QDBusConnection::disconnectFromBus(u"service"_qs);
    QDBusConnection::disconnectFromBus(u"caller"_qs);
    return result;
}

// The panel and its arguments out of launch-panel's "(sav)", as received.
std::pair<QString, QStringList> launchedPanel(const QVariant &parameter)
{
    // An array of variants arrives still packed, as a QDBusArgument that must be read in order. It
    // is const because endArray() on a non-const one belongs to writing.
    const QDBusArgument outer = parameter.value<QDBusArgument>();
    QList<QDBusArgument> parameters;
    outer.beginArray();
    while (!outer.atEnd()) {
        QDBusVariant one;
        outer >> one;
        parameters.append(one.variant().value<QDBusArgument>());
    }
    outer.endArray();
    // Anything but one parameter of exactly this type gives an empty pair, which fails the
    // comparison with "applications" in the test.
    if (parameters.size() != 1 || parameters.first().currentSignature() != u"(sav)")
        return {};
    // The const reference picks the reading forms of beginStructure() and endStructure(). On a
    // non-const QDBusArgument the same names write.
    const QDBusArgument &panel = parameters.first();
    QString name;
    QStringList texts;
    panel.beginStructure();
    panel >> name;
    panel.beginArray();
    while (!panel.atEnd()) {
        QDBusVariant argument;
        panel >> argument;
        texts.append(argument.variant().toString());
    }
    panel.endArray();
    panel.endStructure();
    return {name, texts};
}

} // namespace

// As GNOME Settings (GApplication) receives it: "s av a{sv}", the one
// parameter a "(sav)".
void TestAccessPlaces::gnomeSettingsChoosesTheApplication()
{
    if (QStandardPaths::findExecutable(u"dbus-daemon"_qs).isEmpty())
        QSKIP("dbus-daemon is not installed");
    const std::optional<platform::BusCall> call =
        platform::applicationPermissionsCall(u"gnome-control-center"_qs, u"org.example.Brindol"_qs, {});
    QVERIFY(call);
    QCOMPARE(call->service, u"org.gnome.Settings"_qs);
    QCOMPARE(call->interface, u"org.gtk.Actions"_qs);
    const QDBusMessage received = delivered(*call);
    QCOMPARE(received.path(), u"/org/gnome/Settings"_qs);
    QCOMPARE(received.member(), u"Activate"_qs);
    // The three arguments run together: "s", "av" and "a{sv}". The startup id is empty here, and
    // the map must still arrive with its type.
    QCOMPARE(received.signature(), u"sava{sv}"_qs);
    QCOMPARE(received.arguments().at(0).toString(), u"launch-panel"_qs);
    const auto [panel, arguments] = launchedPanel(received.arguments().at(1));
    QCOMPARE(panel, u"applications"_qs);
    QCOMPARE(arguments, QStringList{u"org.example.Brindol"_qs});
}

void TestAccessPlaces::kdeSettingsGetsTheFlatpakModule()
{
    const std::optional<platform::BusCall> call =
        platform::applicationPermissionsCall(u"systemsettings"_qs, u"org.example.Brindol"_qs, {});
    QVERIFY(call);
    QCOMPARE(call->service, u"org.kde.systemsettings"_qs);
    QCOMPARE(call->path, u"/org/kde/systemsettings"_qs);
    QCOMPARE(call->interface, u"org.kde.KDBusService"_qs);
    QCOMPARE(call->method, u"CommandLine"_qs);
    // The list is a whole command line, so the program's own name comes first and the application
    // follows "--args". value(0) gives an empty variant, not an assertion, if the arguments are
    // missing.
    QCOMPARE(call->arguments.value(0).toStringList(),
             (QStringList{u"systemsettings"_qs, u"kcm_flatpak"_qs, u"--args"_qs, u"org.example.Brindol"_qs}));
}

void TestAccessPlaces::startupIdGoesUnderItsOwnKey_data()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<QString>("startupId");
    QTest::addColumn<QString>("key");
    // The two GNOME rows differ only in the id, so its text must settle the key: "_TIME42" is an
    // X11 startup id, while "token-1" has no "_TIME" and goes as an activation token.
    QTest::newRow("GNOME, X11") << u"gnome-control-center"_qs << u"_TIME42"_qs << u"desktop-startup-id"_qs;
    QTest::newRow("GNOME, Wayland") << u"gnome-control-center"_qs << u"token-1"_qs << u"activation-token"_qs;
    QTest::newRow("KDE, X11") << u"systemsettings"_qs << u"_TIME42"_qs << u"desktop-startup-id"_qs;
}

void TestAccessPlaces::startupIdGoesUnderItsOwnKey()
{
    QFETCH(QString, program);
    QFETCH(QString, startupId);
    QFETCH(QString, key);
    const std::optional<platform::BusCall> call =
        platform::applicationPermissionsCall(program, u"org.example.Brindol"_qs, startupId);
    QVERIFY(call);
    // The whole map is compared, so an id sent under both keys would fail too.
    QCOMPARE(call->arguments.value(2).toMap(), (QVariantMap{{key, startupId}}));
}

// A settings program without a known page, or none at all, gives no call, and the caller has to do
// without one.
void TestAccessPlaces::otherSettingsProgramsHaveNoPage()
{
    QVERIFY(!platform::applicationPermissionsCall(u"xfce4-settings-manager"_qs, u"org.example.Brindol"_qs, {}));
    QVERIFY(!platform::applicationPermissionsCall(QString(), u"org.example.Brindol"_qs, {}));
}

// The guiless main makes a QCoreApplication, which the D-Bus connections and the event loop of the
// blocking call need, and asks for no display.
QTEST_GUILESS_MAIN(TestAccessPlaces)
#include "tst_access_places.moc"
