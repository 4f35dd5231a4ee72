// The IPC of i3 and sway: messages framed and taken apart, the window
// manager's tree and events read, the commands built, and one conversation
// over a real Unix socket with a listener of the test's own, which never
// holds the caller.
#include "platform/desktop/Desktop.h"
#include "platform/linux/I3ActivationWatcher.h"
#include "platform/linux/I3Ipc.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QTest>

#include <cstring>
#include <sys/socket.h>
#include <sys/un.h>

using namespace platform;
using namespace platform::i3ipc;

namespace {

// Builds the 14 bytes that go before a payload: six of magic, four of length, four of type.
// Expected messages are put together here by hand, so the tests don't lean on the frame() they
// check.
QByteArray header(std::uint32_t length, std::uint32_t type)
{
    // The constructor stops at the terminating NUL, so exactly six bytes go in.
    QByteArray bytes("i3-ipc");
    // Both numbers are copied as they lie in memory, because the protocol uses the host's byte
    // order. `length` counts the payload alone, without these 14 bytes.
    bytes.append(reinterpret_cast<const char *>(&length), sizeof length);
    bytes.append(reinterpret_cast<const char *>(&type), sizeof type);
    return bytes;
}

// Text that doesn't parse gives an empty object and no error here, so a slip in a test's JSON
// shows up later as missing fields.
QJsonObject json(const char *text)
{
    return QJsonDocument::fromJson(text).object();
}

// A listening Unix socket in a folder of the test's own.
struct Listener {
    // Has to stay ahead of `path`, which is initialised from it; members are initialised in the
    // order they are declared.
    QTemporaryDir folder;
    QString path = folder.path() + QStringLiteral("/ipc.sock");
    // Made with the struct but bound to no name yet. Until listen() runs there is no file at
    // `path`, and a test can use that as "nothing listens".
    Descriptor socket{::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0)};

    // bind() creates the socket file, then listen() opens a queue of waiting connections. From
    // then on a client's connect can complete before accept() is called, which lets one thread
    // play both sides.
    bool listen()
    {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const QByteArray name = path.toLocal8Bit();
        std::memcpy(address.sun_path, name.constData(), name.size());
        return ::bind(socket.get(), reinterpret_cast<const sockaddr *>(&address), sizeof address) == 0
            && ::listen(socket.get(), 4) == 0;
    }

    // Blocks until a client is waiting, so the tests create the connecting object first. A failure
    // ends up as a descriptor that isn't open, not as an error of its own.
    Descriptor accept() { return Descriptor(::accept4(socket.get(), nullptr, nullptr, SOCK_CLOEXEC)); }
};

// Collects `size` bytes from a stream that may hand them over in pieces. It blocks while waiting
// and runs no event loop, so what it reads must already be sent. On end of stream or an error it
// returns what it has, and the caller's comparison fails.
QByteArray readExactly(int fd, qsizetype size)
{
    QByteArray bytes;
    while (bytes.size() < size) {
        char chunk[4096];
        // Asks for no more than is still wanted, so bytes of a following message stay in the
        // socket for the next read.
        const ssize_t got = ::recv(fd, chunk, size_t(std::min<qsizetype>(sizeof chunk, size - bytes.size())), 0);
        if (got <= 0)
            break;
        bytes.append(chunk, got);
    }
    return bytes;
}

} // namespace

// Qt Test runs the slots in declaration order, and a slot with a `_data` partner once for each
// row. Most check pure functions on bytes or JSON; those from talksOverSocket() on use Connection
// or the watcher with real socket paths.
class TestI3Ipc : public QObject {
    Q_OBJECT

private slots:
    void framesMessages_data();
    void framesMessages();
    void takesMessagesApart_data();
    void takesMessagesApart();
    void findsWindowsInTree_data();
    void findsWindowsInTree();
    void findsFocusedWindow();
    void placesAtTopRight_data();
    void placesAtTopRight();
    void buildsCommands_data();
    void buildsCommands();
    void readsWindowEvents_data();
    void readsWindowEvents();
    void socketPathFromSession_data();
    void socketPathFromSession();
    void talksOverSocket();
    void nothingListening();
    void neverHeldBySilentWindowManager();
    void watcherReportsFocusedApplications();
    void watcherGivesWayWithoutWindowManager_data();
    void watcherGivesWayWithoutWindowManager();
};

// Expected types are written as plain numbers (4, 2, 0), so a changed value in Type fails here and
// doesn't pass by agreeing with itself.
void TestI3Ipc::framesMessages_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QByteArray>("payload");
    QTest::addColumn<QByteArray>("expected");
    QTest::newRow("tree, no payload") << int(Type::GetTree) << QByteArray() << header(0, 4);
    QTest::newRow("subscribe") << int(Type::Subscribe) << QByteArray(R"(["window"])")
                               << header(10, 2) + QByteArray(R"(["window"])");
    // Each of the two Japanese characters takes three bytes in UTF-8: the command has 18
    // characters but 22 bytes, and 22 is the length the header must carry.
    QTest::newRow("command, UTF-8 counted in bytes")
        << int(Type::RunCommand) << QByteArray("[title=\"写真\"] focus")
        << header(quint32(QByteArray("[title=\"写真\"] focus").size()), 0) + QByteArray("[title=\"写真\"] focus");
}

void TestI3Ipc::framesMessages()
{
    QFETCH(int, type);
    QFETCH(QByteArray, payload);
    QFETCH(QByteArray, expected);
    QCOMPARE(frame(Type(type), payload), expected);
}

// `left` is what must remain in the buffer after the last whole message, and `broken` tells a
// stream that can't be read on from one that merely needs more bytes.
void TestI3Ipc::takesMessagesApart_data()
{
    QTest::addColumn<QByteArray>("buffer");
    QTest::addColumn<QList<QByteArray>>("payloads");
    QTest::addColumn<QList<quint32>>("types");
    QTest::addColumn<QByteArray>("left");
    QTest::addColumn<bool>("broken");
    // The text has 18 characters and is cut to the 16 the header announces. What remains isn't
    // valid JSON, which doesn't matter: taking messages apart goes by length and not by content.
    const QByteArray reply = header(16, 0) + QByteArray(R"([{"success":true}])").left(16);
    // Type and length differ from those of the reply, so the rows that join messages also show
    // that each keeps its own header's values.
    const QByteArray event = header(2, WindowEvent) + "{}";
    QTest::newRow("one whole reply") << reply << QList<QByteArray>{reply.mid(14)} << QList<quint32>{0} << QByteArray()
                                     << false;
    QTest::newRow("a reply and an event at once")
        << reply + event << QList<QByteArray>{reply.mid(14), "{}"} << QList<quint32>{0, WindowEvent} << QByteArray()
        << false;
    // Nine of the 14 bytes: the magic and three bytes of the length. Nothing may be taken or
    // dropped, since the rest can still come.
    QTest::newRow("half a header") << header(2, 4).left(9) << QList<QByteArray>{} << QList<quint32>{}
                                   << header(2, 4).left(9) << false;
    // Five bytes are announced and two are there. The header must stay in the buffer too, or the
    // length would be lost when the other three arrive.
    QTest::newRow("a header without all its payload")
        << header(5, 4) + "ab" << QList<QByteArray>{} << QList<quint32>{} << header(5, 4) + "ab" << false;
    // The three bytes left over are "i3-", a correct beginning of the magic, so the stream still
    // counts as sound.
    QTest::newRow("a whole message and the start of the next")
        << event + event.left(3) << QList<QByteArray>{"{}"} << QList<quint32>{WindowEvent} << event.left(3) << false;
    QTest::newRow("no magic") << QByteArray("HTTP/1.1 400 Bad Request\r\n") << QList<QByteArray>{}
                              << QList<quint32>{} << QByteArray("HTTP/1.1 400 Bad Request\r\n") << true;
    // Two bytes are too few for a header but already differ from the magic. Waiting for more could
    // not mend that, so it is broken at once.
    QTest::newRow("no magic, even in its first bytes")
        << QByteArray("xx") << QList<QByteArray>{} << QList<quint32>{} << QByteArray("xx") << true;
    // A length of 4294967295 is refused from the header alone; otherwise the reader would go on
    // collecting for a message that never completes.
    QTest::newRow("a length beyond any tree") << header(0xffffffffu, 4) << QList<QByteArray>{} << QList<quint32>{}
                                              << header(0xffffffffu, 4) << true;
}

void TestI3Ipc::takesMessagesApart()
{
    QFETCH(QByteArray, buffer);
    QFETCH(QList<QByteArray>, payloads);
    QFETCH(QList<quint32>, types);
    QFETCH(QByteArray, left);
    QFETCH(bool, broken);
    QList<QByteArray> gotPayloads;
    QList<quint32> gotTypes;
    bool wasBroken = false;
    // takeMessage() cuts one message off the front of `buffer` at each call. It returns nothing
    // both when bytes are lacking and when the stream is broken, so `wasBroken` is checked
    // separately after the loop.
    while (auto message = takeMessage(buffer, wasBroken)) {
        gotPayloads << message->payload;
        gotTypes << message->type;
    }
    QCOMPARE(gotPayloads, payloads);
    QCOMPARE(gotTypes, types);
    QCOMPARE(buffer, left);
    QCOMPARE(wasBroken, broken);
}

// Trees cut down from what i3 4.22 and sway 1.7 answer.
const char I3Tree[] = R"({"id":1,"type":"root","rect":{"x":0,"y":0,"width":1280,"height":800},"nodes":[
 {"id":2,"type":"output","name":"screen","rect":{"x":0,"y":0,"width":1280,"height":800},"nodes":[
  {"id":3,"type":"con","name":"content","rect":{"x":0,"y":0,"width":1280,"height":777},"nodes":[
   {"id":4,"type":"workspace","name":"1","rect":{"x":0,"y":0,"width":1280,"height":777},
    "nodes":[{"id":10,"type":"con","window":4194310,"pid":77,"focused":true,
              "rect":{"x":0,"y":0,"width":1280,"height":777},"window_properties":{"class":"XTerm"}}],
    "floating_nodes":[{"id":20,"type":"floating_con","rect":{"x":800,"y":16,"width":464,"height":269},
      "nodes":[{"id":21,"type":"con","window":8388614,"pid":99,"focused":false,"floating":"auto_on",
                "rect":{"x":800,"y":16,"width":464,"height":269},"deco_rect":{"x":0,"y":0,"width":464,"height":22}}]}]}]}]}]})";

// Differs from the i3 tree where it matters: the floating node is the window itself, not a wrapper
// round it, and its title bar lies above `rect`. Both floating views have process 99, so the
// process alone doesn't identify one.
const char SwayTree[] = R"({"id":1,"type":"root","rect":{"x":0,"y":0,"width":1280,"height":800},"nodes":[
 {"id":3,"type":"output","name":"X11-1","rect":{"x":0,"y":0,"width":1280,"height":800},"nodes":[
  {"id":4,"type":"workspace","name":"1","rect":{"x":0,"y":26,"width":1280,"height":774},
   "nodes":[{"id":9,"type":"con","app_id":"Thunar","pid":55,"name":"写真 - プロパティ","focused":true,
             "rect":{"x":0,"y":54,"width":1280,"height":746},"deco_rect":{"x":0,"y":0,"width":1280,"height":28}}],
   "floating_nodes":[{"id":6,"type":"floating_con","window":4194310,"pid":99,"app_id":null,"focused":false,
     "rect":{"x":800,"y":70,"width":464,"height":247},"deco_rect":{"x":800,"y":16,"width":464,"height":28}},
     {"id":7,"type":"floating_con","pid":99,"app_id":"kelo","name":"Brindol","focused":false,
     "rect":{"x":10,"y":100,"width":300,"height":200},"deco_rect":{"x":10,"y":46,"width":300,"height":28}}]}]}]})";

// An `id` of 0 means that no window is to be found. An `x11Window` of 0 asks for a search by
// process and title.
void TestI3Ipc::findsWindowsInTree_data()
{
    QTest::addColumn<QByteArray>("tree");
    QTest::addColumn<quint64>("x11Window");
    QTest::addColumn<qint64>("pid");
    QTest::addColumn<QString>("title");
    QTest::addColumn<qint64>("id");
    QTest::addColumn<QRect>("frame");
    QTest::addColumn<QRect>("workspace");
    QTest::addColumn<bool>("floating");
    // The id is that of the inner node 21, the one holding the X11 window. The height stays 269:
    // i3's `deco_rect` is not added. The workspace is 777 high, not the output's 800, as the bar
    // takes the rest.
    QTest::newRow("i3: floating, framed by its floating container")
        << QByteArray(I3Tree) << quint64(8388614) << qint64(99) << QString() << qint64(21) << QRect(800, 16, 464, 269)
        << QRect(0, 0, 1280, 777) << true;
    QTest::newRow("i3: tiled") << QByteArray(I3Tree) << quint64(4194310) << qint64(77) << QString() << qint64(10)
                               << QRect(0, 0, 1280, 777) << QRect(0, 0, 1280, 777) << false;
    // Process 99 does have a window in this tree, but a given X11 number must match; the process
    // is no substitute for it.
    QTest::newRow("i3: not managed yet") << QByteArray(I3Tree) << quint64(123) << qint64(99) << QString() << qint64(0)
                                         << QRect() << QRect() << false;
    // The 28 pixels of title bar are added on top: y is 70 - 28 = 42, the height 247 + 28 = 275.
    QTest::newRow("sway: XWayland view, title bar above its rect")
        << QByteArray(SwayTree) << quint64(4194310) << qint64(99) << QString() << qint64(6)
        << QRect(800, 42, 464, 275) << QRect(0, 26, 1280, 774) << true;
    // Again the title bar is counted in: y is 100 - 28 = 72, the height 200 + 28 = 228. The title
    // picks node 7 from the two views of process 99.
    QTest::newRow("sway: native view by process and title")
        << QByteArray(SwayTree) << quint64(0) << qint64(99) << QStringLiteral("Brindol") << qint64(7)
        << QRect(10, 72, 300, 228) << QRect(0, 26, 1280, 774) << true;
    QTest::newRow("sway: native view of another title")
        << QByteArray(SwayTree) << quint64(0) << qint64(99) << QStringLiteral("Other") << qint64(0) << QRect()
        << QRect() << false;
}

void TestI3Ipc::findsWindowsInTree()
{
    QFETCH(QByteArray, tree);
    QFETCH(quint64, x11Window);
    QFETCH(qint64, pid);
    QFETCH(QString, title);
    QFETCH(qint64, id);
    QFETCH(QRect, frame);
    QFETCH(QRect, workspace);
    QFETCH(bool, floating);
    const std::optional<Container> found = findWindow(json(tree.constData()), x11Window, pid, title);
    // Checked before the early return, so a row that expects a window can't pass by finding none.
    QCOMPARE(found.has_value(), id != 0);
    if (!found)
        return;
    QCOMPARE(found->id, id);
    QCOMPARE(found->frame, frame);
    QCOMPARE(found->workspaceArea, workspace);
    QCOMPARE(found->floating, floating);
}

// In both trees the focused window sits several levels down, so the search has to descend through
// outputs and workspaces.
void TestI3Ipc::findsFocusedWindow()
{
    QCOMPARE(focusedWindow(json(I3Tree)), std::optional<qint64>(10));
    QCOMPARE(focusedWindow(json(SwayTree)), std::optional<qint64>(9));
    // A workspace focused (an empty one) is no window.
    QCOMPARE(focusedWindow(json(R"({"id":1,"type":"root","nodes":[{"id":4,"type":"workspace","focused":true}]})")),
             std::optional<qint64>());
}

// With a margin of 16, x is left + width - frame width - 16: 0 + 1280 - 464 - 16 = 800, and on the
// second output 1280 + 1920 - 500 - 16 = 2684. y is the area's top plus 16, so 26 gives 42. Taking
// QRect::right(), which is left + width - 1, would come out one pixel short.
void TestI3Ipc::placesAtTopRight_data()
{
    QTest::addColumn<QRect>("area");
    QTest::addColumn<QSize>("frame");
    QTest::addColumn<QPoint>("topLeft");
    QTest::newRow("i3, bar at the bottom") << QRect(0, 0, 1280, 777) << QSize(464, 269) << QPoint(800, 16);
    QTest::newRow("sway, bar at the top") << QRect(0, 26, 1280, 774) << QSize(464, 275) << QPoint(800, 42);
    QTest::newRow("second output") << QRect(1280, 0, 1920, 1080) << QSize(500, 300) << QPoint(2684, 16);
}

void TestI3Ipc::placesAtTopRight()
{
    QFETCH(QRect, area);
    QFETCH(QSize, frame);
    QFETCH(QPoint, topLeft);
    QCOMPARE(topRightPosition(area, frame, 16), topLeft);
}

// The window is 21 in each row. `refocus` is the container that had the focus before, if there was
// one.
void TestI3Ipc::buildsCommands_data()
{
    QTest::addColumn<std::optional<QPoint>>("topLeft");
    QTest::addColumn<bool>("front");
    QTest::addColumn<std::optional<qint64>>("refocus");
    QTest::addColumn<QByteArray>("command");
    // Commas keep the following commands on the same [con_id=21]; a semicolon ends that, so each
    // later part names its window again. Focus goes to 21 first and then back to 10, an order that
    // leaves 10 with the keyboard.
    QTest::newRow("placed and fronted, focus given back")
        << std::optional<QPoint>(QPoint(800, 16)) << true << std::optional<qint64>(10)
        << QByteArray("[con_id=21] floating enable, sticky enable, move absolute position 800 px 16 px; "
                      "[con_id=21] focus; [con_id=10] focus");
    // `refocus` is the window itself, so there is nobody to give the focus back to and no second
    // focus command.
    QTest::newRow("fronted while it has the focus itself")
        << std::optional<QPoint>() << true << std::optional<qint64>(21) << QByteArray("[con_id=21] focus");
    QTest::newRow("fronted with nothing focused")
        << std::optional<QPoint>() << true << std::optional<qint64>() << QByteArray("[con_id=21] focus");
    // Container 10 is given but left out: without fronting, the focus never moved and needs no
    // return.
    QTest::newRow("placed only") << std::optional<QPoint>(QPoint(800, 42)) << false << std::optional<qint64>(10)
                                 << QByteArray("[con_id=21] floating enable, sticky enable, "
                                               "move absolute position 800 px 42 px");
    // An empty command tells the caller there is nothing to send.
    QTest::newRow("nothing asked") << std::optional<QPoint>() << false << std::optional<qint64>(10) << QByteArray();
}

void TestI3Ipc::buildsCommands()
{
    QFETCH(std::optional<QPoint>, topLeft);
    QFETCH(bool, front);
    QFETCH(std::optional<qint64>, refocus);
    QFETCH(QByteArray, command);
    QCOMPARE(windowCommand(21, topLeft, front, refocus), command);
    // These two don't depend on the row and are simply checked again with each.
    QCOMPARE(floatCommand(9), QByteArray("[con_id=9] floating enable"));
    QCOMPARE(floatInMiddleCommand(9),
             QByteArray("[con_id=9] floating enable, resize set width 60 ppt height 80 ppt, move position center"));
}

// `focused` has three outcomes: no value when the event is no focus change, a null string when a
// window without a name got the focus, otherwise the application's name.
void TestI3Ipc::readsWindowEvents_data()
{
    QTest::addColumn<QByteArray>("event");
    QTest::addColumn<QString>("change");
    QTest::addColumn<qint64>("id");
    QTest::addColumn<QString>("application");
    QTest::addColumn<bool>("floating");
    QTest::addColumn<std::optional<QString>>("focused");
    QTest::newRow("sway: native view focused")
        << QByteArray(R"({"change":"focus","container":{"id":9,"type":"con","app_id":"Thunar","pid":5}})")
        << u"focus"_qs << qint64(9) << u"Thunar"_qs << false << std::optional<QString>(u"Thunar"_qs);
    // With `app_id` null the name comes from the window's class, not its instance, which differs
    // here in case. The node type alone marks it as floating.
    QTest::newRow("sway: XWayland view focused, floating")
        << QByteArray(R"({"change":"focus","container":{"id":6,"type":"floating_con","app_id":null,)"
                      R"("window_properties":{"class":"KeloReady","instance":"keloready"}}})")
        << u"focus"_qs << qint64(6) << u"KeloReady"_qs << true << std::optional<QString>(u"KeloReady"_qs);
    // The type is a plain "con" here, so floating has to be read from the "floating" field.
    QTest::newRow("i3: X11 window focused, floated by the user")
        << QByteArray(R"({"change":"focus","container":{"id":21,"type":"con","floating":"user_on",)"
                      R"("window_properties":{"class":"XTerm"}}})")
        << u"focus"_qs << qint64(21) << u"XTerm"_qs << true << std::optional<QString>(u"XTerm"_qs);
    // The "floating" field is present but says "auto_off", so its mere presence must not count as
    // floating.
    QTest::newRow("a window without a name focused")
        << QByteArray(R"({"change":"focus","container":{"id":3,"type":"con","floating":"auto_off"}})") << u"focus"_qs
        << qint64(3) << QString() << false << std::optional<QString>(QString());
    // The application is still read from the event; it is just not reported as focused.
    QTest::newRow("a new window is no focus")
        << QByteArray(R"({"change":"new","container":{"id":9,"type":"con","app_id":"Thunar"}})") << u"new"_qs
        << qint64(9) << u"Thunar"_qs << false << std::optional<QString>();
}

void TestI3Ipc::readsWindowEvents()
{
    QFETCH(QByteArray, event);
    QFETCH(QString, change);
    QFETCH(qint64, id);
    QFETCH(QString, application);
    QFETCH(bool, floating);
    QFETCH(std::optional<QString>, focused);
    const WindowChange read = windowChange(json(event.constData()));
    QCOMPARE(read.change, change);
    QCOMPARE(read.id, id);
    QCOMPARE(read.application, application);
    QCOMPARE(read.floating, floating);
    // The same event goes through the second reader, which must agree with windowChange() on the
    // name but answer for focus changes alone.
    QCOMPARE(focusedApplication(json(event.constData())), focused);
}

void TestI3Ipc::socketPathFromSession_data()
{
    QTest::addColumn<QByteArray>("sway");
    QTest::addColumn<QByteArray>("i3");
    QTest::addColumn<QString>("path");
    QTest::newRow("sway sets both") << QByteArray("/run/s.sock") << QByteArray("/run/s.sock") << u"/run/s.sock"_qs;
    QTest::newRow("i3") << QByteArray() << QByteArray("/run/i3/ipc") << u"/run/i3/ipc"_qs;
    QTest::newRow("neither") << QByteArray() << QByteArray() << QString();
}

void TestI3Ipc::socketPathFromSession()
{
    QFETCH(QByteArray, sway);
    QFETCH(QByteArray, i3);
    QFETCH(QString, path);
    // An empty value leaves the variable set but empty, so socketPath() has to treat empty like
    // absent.
    qputenv("SWAYSOCK", sway);
    qputenv("I3SOCK", i3);
    QCOMPARE(socketPath(), path);
    // Removed again so that these made-up paths don't reach the tests that follow.
    qunsetenv("SWAYSOCK");
    qunsetenv("I3SOCK");
}

void TestI3Ipc::talksOverSocket()
{
    Listener listener;
    QVERIFY(listener.listen());
    // Connects before anyone accepts; the listener's queue completes the connection, so it is open
    // right away.
    Connection connection(listener.path);
    QVERIFY(connection.isOpen());
    QList<Message> received;
    bool closed = false;
    connection.received = [&received](const Message &message) { received << message; };
    connection.closed = [&closed] { closed = true; };
    QVERIFY(connection.send(Type::Subscribe, R"(["window"])"));
    const Descriptor peer = listener.accept();
    QVERIFY(peer.isOpen());
    // 24 bytes are the 14 of the header and the 10 of the payload. The request was sent before
    // accept() and waited in the socket.
    QCOMPARE(readExactly(peer.get(), 24), header(10, 2) + R"(["window"])");

    // A reply and an event, the second one split in two writes.
    const QByteArray reply = header(16, 2) + R"({"success":true})";
    const QByteArray event = header(18, WindowEvent) + R"({"change":"focus"})";
    const QByteArray both = reply + event;
    // Sends 35 bytes: the whole reply (14 + 16) and the first five of the event, which end inside
    // its magic.
    QCOMPARE(::send(peer.get(), both.constData(), size_t(reply.size() + 5), 0), ssize_t(reply.size() + 5));
    // Runs the event loop until the reply is delivered. The five bytes beyond it must be kept,
    // neither reported nor taken for a broken stream.
    QTRY_COMPARE(received.size(), 1);
    // The other 27 of the event's 32 bytes complete it.
    QCOMPARE(::send(peer.get(), both.constData() + reply.size() + 5, size_t(event.size() - 5), 0),
             ssize_t(event.size() - 5));
    QTRY_COMPARE(received.size(), 2);
    QCOMPARE(received.at(0).type, quint32(Type::Subscribe));
    QCOMPARE(received.at(0).payload, QByteArray(R"({"success":true})"));
    QCOMPARE(received.at(1).type, WindowEvent);
    QCOMPARE(received.at(1).payload, QByteArray(R"({"change":"focus"})"));
    QVERIFY(!closed);

    // The window manager goes away.
    ::shutdown(peer.get(), SHUT_RDWR);
    // The end of the stream is noticed in the event loop, hence the wait. After it, sending must
    // report failure.
    QTRY_VERIFY(closed);
    QVERIFY(!connection.isOpen());
    QVERIFY(!connection.send(Type::GetTree, {}));
}

void TestI3Ipc::nothingListening()
{
    QTemporaryDir folder;
    // The folder exists but holds no such socket, so connecting fails within the constructor and
    // isOpen() tells at once.
    Connection connection(folder.path() + QStringLiteral("/none.sock"));
    QVERIFY(!connection.isOpen());
    QVERIFY(!connection.send(Type::GetTree, {}));
    // An empty path is what socketPath() gives in a session of neither i3 nor sway.
    QVERIFY(!Connection(QString()).isOpen());
}

// A window manager that accepts nothing and reads nothing: the one asking
// is never held, however much it sends (held, the test would never end).
void TestI3Ipc::neverHeldBySilentWindowManager()
{
    Listener listener;
    QVERIFY(listener.listen());
    // accept() is left out on purpose: the connection stays in the listener's queue and nothing
    // drains it.
    Connection connection(listener.path);
    QVERIFY(connection.isOpen());
    // One MiB a message, eight in all. send() returning true therefore can't mean that the bytes
    // were delivered.
    const QByteArray large(1 << 20, 'x');
    for (int i = 0; i < 8; ++i)
        QVERIFY(connection.send(Type::RunCommand, large));
    // Gives the connection a turn to go on writing. A full socket at this point must neither block
    // it nor close it.
    QCoreApplication::processEvents();
    // Far more than the socket holds went nowhere, and nothing waited on it.
    QVERIFY(connection.isOpen());
}

// The activation watcher against a listener speaking as sway does: what
// it subscribes to, what each focus is reported as (Thunar, the place where
// access is changed, as the settings), and the float of a window of the
// place that opened tiled, sent once it is focused.
void TestI3Ipc::watcherReportsFocusedApplications()
{
    Listener listener;
    QVERIFY(listener.listen());
    // The watcher finds its socket through this variable. It is unset straight after construction,
    // so the path has to be read in the constructor.
    qputenv("SWAYSOCK", listener.path.toLocal8Bit());
    QObject context;
    QList<Activation> heard;
    // Registered before the watcher exists, so no activation can come before there is someone to
    // hear it.
    systemDesktop().onApplicationActivated(context, [&heard](const Activation &activation) { heard << activation; });
    bool unavailable = false;
    auto *watcher = new I3ActivationWatcher([&unavailable] { unavailable = true; }, &context);
    qunsetenv("SWAYSOCK");
    Q_UNUSED(watcher);
    const Descriptor peer = listener.accept();
    QVERIFY(peer.isOpen());
    QCOMPARE(readExactly(peer.get(), 24), header(10, 2) + R"(["window"])");

    // One reply and four events, of which three are heard: "new" is no activation. It does tell
    // that container 9 opened tiled, which the focus event after it acts on.
    const QByteArrayList answers{
        R"({"success":true})",
        R"({"change":"new","container":{"id":9,"type":"con","app_id":"Thunar","pid":5}})",
        R"({"change":"focus","container":{"id":9,"type":"con","app_id":"Thunar","pid":5}})",
        R"({"change":"focus","container":{"id":6,"type":"floating_con","window_properties":{"class":"XTerm"}}})",
        R"({"change":"focus","container":{"id":3,"type":"con"}})",
    };
    QByteArray stream;
    // The first answer carries type 2, as the reply to the subscription; the rest are window
    // events. All go out in one write, so the watcher may find several messages in a single read.
    for (qsizetype i = 0; i < answers.size(); ++i)
        stream += header(quint32(answers.at(i).size()), i == 0 ? 2u : WindowEvent) + answers.at(i);
    QCOMPARE(::send(peer.get(), stream.constData(), size_t(stream.size()), 0), ssize_t(stream.size()));
    QTRY_COMPARE(heard.size(), 3);
    QCOMPARE(heard.at(0), Activation(SETTINGS_ID));
    QCOMPARE(heard.at(1), Activation(u"XTerm"_qs));
    // A focused window without a name is still reported, as an empty activation, so listeners
    // learn that XTerm is no longer in front.
    QCOMPARE(heard.at(2), Activation());
    const QByteArray floating = floatInMiddleCommand(9);
    // Type 0 runs a command. Container 9 alone gets one: 6 is floating already, and 3 isn't a
    // window of the place. The wait above has let the watcher write it, as this read runs no event
    // loop.
    QCOMPARE(readExactly(peer.get(), 14 + floating.size()), header(quint32(floating.size()), 0) + floating);
    QVERIFY(!unavailable);
}

// Two ways to fail that take different paths: the connection is never made, or it is made and the
// window manager says no.
void TestI3Ipc::watcherGivesWayWithoutWindowManager_data()
{
    QTest::addColumn<bool>("listening");
    QTest::newRow("nothing listens on the socket") << false;
    QTest::newRow("the subscription refused") << true;
}

void TestI3Ipc::watcherGivesWayWithoutWindowManager()
{
    QFETCH(bool, listening);
    // Made in both rows, so the path always lies in an existing folder; without listen() it has no
    // socket file.
    Listener listener;
    if (listening)
        QVERIFY(listener.listen());
    qputenv("SWAYSOCK", listener.path.toLocal8Bit());
    QObject context;
    int unavailable = 0;
    new I3ActivationWatcher([&unavailable] { ++unavailable; }, &context);
    qunsetenv("SWAYSOCK");
    Descriptor peer;
    if (listening) {
        peer = listener.accept();
        // Answers without reading the request first. Length 17 is that of the text with "false",
        // and type 2 marks it as the reply to the subscription.
        const QByteArray refused = header(17, 2) + R"({"success":false})";
        QCOMPARE(::send(peer.get(), refused.constData(), size_t(refused.size()), 0), ssize_t(refused.size()));
    }
    // Reported on a later turn of the event loop, and once.
    QCOMPARE(unavailable, 0);
    // No event loop has run since the constructor, so the 0 above shows that the callback isn't
    // called from inside it, where the creator would not yet hold the watcher. The wait here then
    // lets it come.
    QTRY_COMPARE(unavailable, 1);
    // Further turns give a second report the chance to show up, for instance one for the refusal
    // and another for the connection's end.
    for (int turn = 0; turn < 3; ++turn)
        QCoreApplication::processEvents();
    QCOMPARE(unavailable, 1);
}

// Needs no display: a QCoreApplication is enough for the event loop that the waits and the sockets
// depend on.
QTEST_GUILESS_MAIN(TestI3Ipc)
#include "tst_i3_ipc.moc"
