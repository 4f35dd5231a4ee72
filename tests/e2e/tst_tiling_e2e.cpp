// Both programs under the tiling window managers i3 (X11) and sway
// (Wayland: the readiness window on its XWayland, the picker a native
// Wayland client), each in a session of an
// ordinary user (root lists every folder) whose bus offers Thunar alone as
// the file manager (scripts/tsession). Where each window stands, whether
// it floats and which one is on top are read from the window manager's
// own tree (GET_TREE through i3-msg, which speaks to sway too).
#include "SessionUser.h"
#include "XSession.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTest>
#include <QThread>

#include <functional>
#include <memory>
#include <pwd.h>
#include <unistd.h>

using namespace e2e;

namespace {

const QString ReadyClass = QStringLiteral("KeloReady");
const QString DropClass = QStringLiteral("KeloDrop");
const QString OtherClass = QStringLiteral("KeloOtherApp");
const QString UserName = QStringLiteral(KELO_TILING_USER);
constexpr int Inset = 16;

QString sessionValue(const QString &name)
{
    QFile env(qEnvironmentVariable("KELO_E2E_STATE") + u"/env"_qs);
    if (!env.open(QIODevice::ReadOnly))
        return {};
    for (const QByteArray &line : env.readAll().split('\n')) {
        if (line.startsWith(name.toUtf8() + '='))
            return QString::fromUtf8(line.mid(name.size() + 1).trimmed());
    }
    return {};
}

// Makes the session the test row names (its state directory's variable)
// the one the e2e helpers work in; false where its fixture is not running.
bool enterSession(const QByteArray &variable)
{
    const QByteArray state = qgetenv(variable.constData());
    qputenv("KELO_E2E_STATE", state);
    return !state.isEmpty() && QFile::exists(QFile::decodeName(state) + u"/env"_qs);
}

// One window as the window manager's tree has it.
struct Placed {
    qint64 id = 0;
    QRect frame;
    QRect workspace;
    // The whole of the output it is on.
    QRect output;
    bool floating = false;
    bool focused = false;
    // Its place among the workspace's floating windows, bottom first; -1
    // for a tiled one.
    int stackIndex = -1;
    QString application;
    // An X11 window (i3's, or one on sway's XWayland), not a native Wayland one.
    bool x11 = false;
};

QRect rectOf(const QJsonValue &value)
{
    const QJsonObject rect = value.toObject();
    return QRect(rect[u"x"].toInt(), rect[u"y"].toInt(), rect[u"width"].toInt(), rect[u"height"].toInt());
}

// Every window of the tree. The frame: i3 keeps a floating window in a
// floating container the frame's size; sway's rect leaves the title bar
// (deco_rect's height) out.
void collect(const QJsonObject &node, const QRect &output, const QRect &workspace, const QJsonObject &floatingParent,
             int stackIndex, QList<Placed> &out)
{
    const QString type = node[u"type"].toString();
    const QRect area = type == u"workspace" ? rectOf(node[u"rect"]) : workspace;
    const QRect screen = type == u"output" ? rectOf(node[u"rect"]) : output;
    if (node[u"window"].isDouble() || !node[u"app_id"].toString().isEmpty()) {
        Placed placed;
        placed.id = qint64(node[u"id"].toDouble());
        placed.workspace = area;
        placed.output = screen;
        placed.focused = node[u"focused"].toBool();
        placed.stackIndex = stackIndex;
        placed.floating = stackIndex >= 0;
        placed.application = node[u"app_id"].toString();
        placed.x11 = node[u"window"].isDouble();
        if (placed.application.isEmpty())
            placed.application = node[u"window_properties"].toObject()[u"class"].toString();
        if (!floatingParent.isEmpty()) {
            placed.frame = rectOf(floatingParent[u"rect"]);
        } else {
            placed.frame = rectOf(node[u"rect"]);
            if (node[u"type"].toString() == u"floating_con")
                placed.frame.setTop(placed.frame.top() - rectOf(node[u"deco_rect"]).height());
        }
        out.append(placed);
    }
    const QJsonArray tiled = node[u"nodes"].toArray();
    for (const QJsonValue &child : tiled)
        collect(child.toObject(), screen, area, type == u"floating_con" ? node : QJsonObject(), stackIndex, out);
    const QJsonArray floating = node[u"floating_nodes"].toArray();
    for (int i = 0; i < floating.size(); ++i) {
        const QJsonObject child = floating.at(i).toObject();
        collect(child, screen, area, QJsonObject(), i, out);
    }
}

QList<Placed> windows()
{
    bool ok = false;
    const QByteArray tree = run(u"i3-msg"_qs, {u"-s"_qs, sessionValue(u"I3SOCK"_qs), u"-t"_qs, u"get_tree"_qs}, &ok);
    QList<Placed> out;
    if (ok)
        collect(QJsonDocument::fromJson(tree).object(), QRect(), QRect(), QJsonObject(), -1, out);
    return out;
}

std::optional<Placed> windowOf(const QString &application)
{
    for (const Placed &placed : windows()) {
        if (placed.application == application)
            return placed;
    }
    return std::nullopt;
}

// The frame's top-right corner 16 px in from the workspace's (the output
// less its bar).
bool atTopRight(const Placed &placed)
{
    const QRect &area = placed.workspace;
    return placed.floating && placed.frame.top() == area.top() + Inset
        && placed.frame.x() + placed.frame.width() == area.x() + area.width() - Inset;
}

// The pointer moved there in steps (under sway a single jump into an
// XWayland window leaves XWayland's pointer behind), then a click.
bool clickAt(QPoint target)
{
    for (int step = 3; step >= 1; --step) {
        if (!input({u"mousemove"_qs, QString::number(target.x() - 12 * step), QString::number(target.y())}))
            return false;
        QThread::msleep(40);
    }
    return input({u"mousemove"_qs, QString::number(target.x()), QString::number(target.y()), u"sleep"_qs, u"0.1"_qs,
                  u"click"_qs, u"1"_qs});
}

} // namespace

class TestTilingE2E : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void readinessFloatsAtTopRightAndComesBack_data();
    void readinessFloatsAtTopRightAndComesBack();
    void pickerFloatsCentred_data();
    void pickerFloatsCentred();
    void chooserTakesKeyboardAndTypedFolder_data();
    void chooserTakesKeyboardAndTypedFolder();

private:
    static void sessions();

    SessionUser m_user;
    std::unique_ptr<QProcess> m_program;
    std::unique_ptr<QProcess> m_other;
};

void TestTilingE2E::initTestCase()
{
    if (::geteuid() != 0)
        QSKIP("an ordinary user's session needs root to make the user");
    m_user = SessionUser(UserName);
    QVERIFY2(m_user.exists(), "the session fixtures made no user");
    if (!m_user.canRun(QStringLiteral(KELO_READY)))
        QSKIP("an ordinary user cannot reach the built programs: the build lies in a folder only its owner may enter "
              "(scripts/test builds elsewhere then)");
}

void TestTilingE2E::cleanup()
{
    for (std::unique_ptr<QProcess> *process : {&m_program, &m_other}) {
        if (*process) {
            (*process)->kill();
            (*process)->waitForFinished();
            process->reset();
        }
    }
    // The properties left open by a case: Thunar, which the bus started.
    for (const Placed &placed : windows()) {
        if (placed.application.compare(u"thunar"_qs, Qt::CaseInsensitive) == 0)
            run(u"i3-msg"_qs, {u"-s"_qs, sessionValue(u"I3SOCK"_qs), u"[con_id=%1] kill"_qs.arg(placed.id)});
    }
}

void TestTilingE2E::sessions()
{
    QTest::addColumn<QByteArray>("session");
    QTest::newRow("i3") << QByteArray("KELO_E2E_I3");
    QTest::newRow("sway") << QByteArray("KELO_E2E_SWAY");
}

void TestTilingE2E::readinessFloatsAtTopRightAndComesBack_data()
{
    QTest::addColumn<QByteArray>("session");
    QTest::addColumn<bool>("closedMeanwhile");
    QTest::newRow("i3") << QByteArray("KELO_E2E_I3") << false;
    QTest::newRow("i3, closed meanwhile") << QByteArray("KELO_E2E_I3") << true;
    QTest::newRow("sway") << QByteArray("KELO_E2E_SWAY") << false;
    QTest::newRow("sway, closed meanwhile") << QByteArray("KELO_E2E_SWAY") << true;
}

// The readiness window floats at the top right; its button, pressed for
// real, brings Thunar's properties of the folder up focused and on top of
// it; leaving them for another window brings the readiness window back on
// top, at the top right, with the keyboard left where the user went; the
// access given ends it with status 0 and nothing written. Closed through
// the window manager while the properties are open, it only goes away, and
// comes back all the same.
void TestTilingE2E::readinessFloatsAtTopRightAndComesBack()
{
    QFETCH(QByteArray, session);
    QFETCH(bool, closedMeanwhile);
    QVERIFY2(enterSession(session), "the session fixture is not running");
    const QString photos = m_user.home() + u"/kelo-tiling/写真 "_qs + QString::fromUtf8(QTest::currentDataTag());
    QVERIFY(m_user.run(u"mkdir"_qs, {u"-p"_qs, photos}));
    QVERIFY(m_user.run(u"chmod"_qs, {u"000"_qs, photos}));

    m_program = std::make_unique<QProcess>();
    m_user.start(*m_program, QStringLiteral(KELO_READY), {u"写真="_qs + photos});
    QVERIFY(waitForWindow(ReadyClass, 20000));
    std::optional<Placed> ready;
    QVERIFY2(waitUntil([&ready] { return (ready = windowOf(ReadyClass)) && atTopRight(*ready); }),
             "the readiness window does not float at the top right");

    // The user clicks the window's title bar, then presses Space on the
    // focused button.
    QVERIFY(clickAt(QPoint(ready->frame.x() + 60, ready->frame.y() + 8)));
    QVERIFY(waitUntil([] { return windowOf(ReadyClass) && windowOf(ReadyClass)->focused; }, 5000));
    QVERIFY(input({u"key"_qs, u"space"_qs}));

    std::optional<Placed> place;
    QVERIFY2(waitUntil([&place] { return (place = windowOf(u"Thunar"_qs)) && place->focused; }, 20000),
             "the properties did not come up focused");
    // On top of the readiness window, inside the screen, at a dialog's
    // size (sway had tiled it).
    QVERIFY2(waitUntil([&place, &ready] {
                 place = windowOf(u"Thunar"_qs);
                 ready = windowOf(ReadyClass);
                 return place && ready && place->floating && place->stackIndex > ready->stackIndex
                     && place->workspace.contains(place->frame) && place->frame.width() < place->workspace.width();
             }),
             "the properties lie under the readiness window");

    if (closedMeanwhile) {
        QVERIFY(run(u"i3-msg"_qs, {u"-s"_qs, sessionValue(u"I3SOCK"_qs), u"[con_id=%1] kill"_qs.arg(ready->id)})
                    .size());
        QVERIFY(waitUntil([] { return !windowOf(ReadyClass); }, 5000));
        QVERIFY2(processRunning(m_program->processId()), "a close after the properties were opened ended it");
    }

    m_other = std::make_unique<QProcess>();
    m_user.start(*m_other, u"xterm"_qs, {u"-class"_qs, OtherClass, u"-e"_qs, u"sleep"_qs, u"120"_qs});
    std::optional<Placed> other;
    QVERIFY(waitUntil([&other] { return (other = windowOf(OtherClass)).has_value(); }));
    // Clicked where no floating window lies: the bottom-left corner.
    const QRect &area = other->workspace;
    QVERIFY(clickAt(QPoint(area.x() + 40, area.y() + area.height() - 40)));
    QVERIFY2(waitUntil([&ready, &place] {
                 ready = windowOf(ReadyClass);
                 place = windowOf(u"Thunar"_qs);
                 const std::optional<Placed> other = windowOf(OtherClass);
                 return ready && place && other && other->focused && atTopRight(*ready)
                     && ready->stackIndex > place->stackIndex;
             }),
             "leaving the properties did not bring the readiness window back on top");

    QVERIFY(m_user.run(u"chmod"_qs, {u"700"_qs, photos}));
    QVERIFY(m_program->waitForFinished(5000));
    E2E_VERIFY_EXITED(*m_program, "");
}

void TestTilingE2E::pickerFloatsCentred_data()
{
    sessions();
}

// The picker floats in the middle of the screen, as both window managers
// centre a window that cannot be resized and Qt centres it on a screen
// whose available area it is told nothing about (neither sets
// _NET_WORKAREA); closed through the
// window manager, it ends with status 0 and nothing written.
void TestTilingE2E::pickerFloatsCentred()
{
    QFETCH(QByteArray, session);
    QVERIFY2(enterSession(session), "the session fixture is not running");
    m_program = std::make_unique<QProcess>();
    m_user.start(*m_program, QStringLiteral(KELO_DROP), {});
    std::optional<Placed> picker;
    QVERIFY2(waitUntil([&picker] {
                 picker = windowOf(DropClass);
                 if (!picker || !picker->floating)
                     return false;
                 const QPoint offset = picker->frame.center() - picker->output.center();
                 return std::abs(offset.x()) <= 1 && std::abs(offset.y()) <= 1;
             }),
             "the picker does not float in the middle");
    // Under sway a native Wayland client, whose dialogs of other programs
    // can be attached to it.
    QCOMPARE(picker->x11, session == "KELO_E2E_I3");
    QVERIFY(run(u"i3-msg"_qs, {u"-s"_qs, sessionValue(u"I3SOCK"_qs), u"[con_id=%1] kill"_qs.arg(picker->id)}).size());
    QVERIFY(m_program->waitForFinished(5000));
    E2E_VERIFY_EXITED(*m_program, "");
}

void TestTilingE2E::chooserTakesKeyboardAndTypedFolder_data()
{
    sessions();
}

// Return in the picker brings up the desktop's chooser (GTK's, through the
// portal) as its child: floating above it and focused, so that keys go
// there at once. Escape gives the keyboard back to the picker (Return
// brings the chooser up again); a folder typed there and Return is
// exactly what the host reads.
void TestTilingE2E::chooserTakesKeyboardAndTypedFolder()
{
    QFETCH(QByteArray, session);
    QVERIFY2(enterSession(session), "the session fixture is not running");
    const QString folder = m_user.home() + u"/kelo-tiling/chosen "_qs + QString::fromUtf8(QTest::currentDataTag());
    QVERIFY(m_user.run(u"mkdir"_qs, {u"-p"_qs, folder}));
    m_program = std::make_unique<QProcess>();
    m_user.start(*m_program, QStringLiteral(KELO_DROP), {});
    QVERIFY2(waitUntil([] {
                 const std::optional<Placed> picker = windowOf(DropClass);
                 return picker && picker->focused;
             }),
             "the picker did not come up focused");

    const auto chooserAbovePicker = [] {
        std::optional<Placed> chooser;
        std::optional<Placed> picker = windowOf(DropClass);
        for (const Placed &placed : windows()) {
            if (placed.application.compare(u"xdg-desktop-portal-gtk"_qs, Qt::CaseInsensitive) == 0)
                chooser = placed;
        }
        return chooser && picker && chooser->focused && chooser->floating && chooser->stackIndex > picker->stackIndex;
    };
    QVERIFY(input({u"key"_qs, u"Return"_qs}));
    QVERIFY2(waitUntil(chooserAbovePicker), "the chooser did not come up focused above the picker");
    QVERIFY(input({u"key"_qs, u"Escape"_qs}));
    QVERIFY2(waitUntil([] {
                 const std::optional<Placed> picker = windowOf(DropClass);
                 return picker && picker->focused;
             }),
             "Escape did not give the keyboard back to the picker");

    QVERIFY(input({u"key"_qs, u"Return"_qs}));
    QVERIFY2(waitUntil(chooserAbovePicker), "the chooser did not come up again");
    QVERIFY(input({u"type"_qs, u"--delay"_qs, u"50"_qs, folder + u'/'}));
    QVERIFY(input({u"key"_qs, u"Return"_qs}));
    QVERIFY(m_program->waitForFinished(15000));
    E2E_VERIFY_EXITED(*m_program, folder.toUtf8());
}

QTEST_GUILESS_MAIN(TestTilingE2E)
#include "tst_tiling_e2e.moc"
