// The folder's properties opened for an ordinary user (root lists every
// folder) in that user's own X11 desktop sessions, in Japanese: Thunar
// under xfwm4 (Xfce), Nemo under cinnamon (Cinnamon), Caja under marco
// (MATE), each the one file manager on the session's bus and the folder
// handler. The readiness window must never cover the properties it opened,
// must come back in front at the top right when the user leaves them, and
// must name the labels that file manager shows.
#include "SessionUser.h"
#include "XSession.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTest>
#include <QThread>

#include <algorithm>
#include <functional>
#include <memory>
#include <pwd.h>
#include <unistd.h>

using namespace e2e;

namespace {

const QString ReadyClass = QStringLiteral("KeloReady");
const QString PlaceButton = QStringLiteral("プロパティを開く");
// The readiness window's distance from the work area's top-right corner.
constexpr int ScreenInset = 16;

QString stateDir(const QByteArray &variable)
{
    return QFile::decodeName(qgetenv(variable.constData()));
}

QString readLine(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()).trimmed() : QString();
}

// The numbers of a root or window property as xprop prints them.
QList<quint64> numbers(const QStringList &xpropArguments)
{
    const QByteArray text = run(u"xprop"_qs, xpropArguments);
    QList<quint64> values;
    // "NAME(WINDOW): window id # 0x1, 0x2" or "NAME(CARDINAL) = 1, 2".
    const qsizetype hash = text.indexOf('#');
    const qsizetype equals = text.indexOf('=');
    if (hash < 0 && equals < 0)
        return values;
    const qsizetype start = hash >= 0 ? hash + 1 : equals + 1;
    for (const QByteArray &part : text.mid(start).split(',')) {
        bool ok = false;
        const quint64 value = part.trimmed().toULongLong(&ok, 0);
        if (ok)
            values.append(value);
    }
    return values;
}

// The window manager's stacking order, bottom first.
QList<quint64> stacking()
{
    return numbers({u"-root"_qs, u"_NET_CLIENT_LIST_STACKING"_qs});
}

// The window manager's work area (the screen less its panels).
QRect workArea()
{
    const QList<quint64> area = numbers({u"-root"_qs, u"_NET_WORKAREA"_qs});
    return area.size() >= 4 ? QRect(int(area[0]), int(area[1]), int(area[2]), int(area[3])) : QRect();
}

QByteArray windowState(quint64 window)
{
    return run(u"xprop"_qs, {u"-id"_qs, QString::number(window), u"_NET_WM_STATE"_qs});
}

// Whether `over` is not covered by `under`: their frames do not meet, or
// the window manager stacks `over` above it.
bool uncovered(quint64 over, quint64 under)
{
    if (!frameGeometry(over).intersects(frameGeometry(under)))
        return true;
    const QList<quint64> order = stacking();
    return order.contains(over) && order.contains(under) && order.indexOf(over) > order.indexOf(under);
}

// Whether `window` is the topmost of the windows in `others`.
bool above(quint64 window, const QList<quint64> &others)
{
    const QList<quint64> order = stacking();
    for (const quint64 other : others) {
        if (!order.contains(window) || order.indexOf(other) > order.indexOf(window))
            return false;
    }
    return true;
}

// The folder that holds the folder of each case, in the user's home.
const QByteArray HeldFolderName = "kelo-desktops";

// The windows of the file manager's class that are neither the desktop
// (Caja and Nemo draw it in a window of their class) nor the readiness
// window: its properties.
QList<quint64> propertiesWindows(const QString &fileManagerClass)
{
    QList<quint64> found;
    for (const quint64 window : windowsOfClass(fileManagerClass)) {
        const QByteArray type = run(u"xprop"_qs, {u"-id"_qs, QString::number(window), u"_NET_WM_WINDOW_TYPE"_qs});
        // A window of the folder that holds the item (Nemo's, opened first
        // to keep Nemo running) is titled with that folder's name.
        const QByteArray title = run(u"xprop"_qs, {u"-id"_qs, QString::number(window), u"_NET_WM_NAME"_qs});
        if (!type.contains("_NET_WM_WINDOW_TYPE_DESKTOP") && !title.contains("= \"" + HeldFolderName + '"')
            && stacking().contains(window))
            found.append(window);
    }
    return found;
}

// The stacking order as the window manager keeps it, bottom first, with
// each window's class, state and frame: what a failure is told with.
QByteArray describeStacking()
{
    QByteArray text = "stacking, bottom first (active " + QByteArray::number(activeWindow(), 16) + "):";
    for (const quint64 window : stacking()) {
        const QRect frame = frameGeometry(window);
        QByteArray wmClass = run(u"xprop"_qs, {u"-id"_qs, QString::number(window), u"WM_CLASS"_qs});
        wmClass = wmClass.mid(wmClass.indexOf('=') + 1).trimmed();
        QByteArray state = windowState(window);
        state = state.mid(state.indexOf('=') + 1).trimmed();
        text += "\n  " + QByteArray::number(window, 16) + " " + wmClass + " [" + state + "] "
            + QByteArray::number(frame.x()) + "," + QByteArray::number(frame.y()) + " "
            + QByteArray::number(frame.width()) + "x" + QByteArray::number(frame.height());
    }
    return text;
}

// Every accessible name in a tree printed by a11y_client.py.
void collectNames(const QJsonObject &node, QStringList &names)
{
    names.append(node.value(u"name"_qs).toString());
    for (const QJsonValue &child : node.value(u"children"_qs).toArray())
        collectNames(child.toObject(), names);
}

} // namespace

class TestAccessPlacesDesktopsE2E : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void propertiesAreNeverCoveredAndTheWindowComesBack_data();
    void propertiesAreNeverCoveredAndTheWindowComesBack();
    void pickerIsCentredInFrontAndClosesEmpty_data();
    void pickerIsCentredInFrontAndClosesEmpty();

private:
    // Makes the session of `variable`'s state directory the one worked in.
    bool enterSession(const QByteArray &variable);
    // What a11y_client.py prints, run as the user (empty on failure).
    QByteArray a11y(const QStringList &arguments) const;
    // Clicks `point` on screen, as a user does.
    static bool click(const QPoint &point);

    QString m_state;
    SessionUser m_user;
    std::unique_ptr<QProcess> m_ready;
    std::unique_ptr<Program> m_other;
};

void TestAccessPlacesDesktopsE2E::initTestCase()
{
    if (::geteuid() != 0)
        QSKIP("an ordinary user's session needs root to make the user");
}

void TestAccessPlacesDesktopsE2E::cleanup()
{
    if (m_ready) {
        m_ready->kill();
        m_ready->waitForFinished();
        m_ready.reset();
    }
    m_other.reset();
    // The properties a failed case left open would stand for the next
    // case's.
    for (const QString &fileManagerClass : {u"Thunar"_qs, u"Nemo"_qs, u"Caja"_qs}) {
        for (const quint64 window : propertiesWindows(fileManagerClass))
            closeThroughWindowManager(window);
        waitUntil([&fileManagerClass] { return propertiesWindows(fileManagerClass).isEmpty(); }, 5000);
    }
}

bool TestAccessPlacesDesktopsE2E::enterSession(const QByteArray &variable)
{
    m_state = stateDir(variable);
    qputenv("KELO_E2E_STATE", QFile::encodeName(m_state));
    m_user = SessionUser(readLine(m_state + u"/user"_qs));
    return !m_state.isEmpty() && QFile::exists(m_state + u"/env"_qs) && m_user.exists();
}

QByteArray TestAccessPlacesDesktopsE2E::a11y(const QStringList &arguments) const
{
    QProcess client;
    client.start(u"setpriv"_qs, m_user.arguments(u"/usr/bin/python3"_qs, QStringList{QStringLiteral(KELO_A11Y_CLIENT)} + arguments));
    if (!client.waitForFinished(30000) || client.exitCode() != 0) {
        qWarning().noquote() << "a11y_client" << arguments.join(u' ') << client.readAllStandardError();
        return {};
    }
    return client.readAllStandardOutput();
}

bool TestAccessPlacesDesktopsE2E::click(const QPoint &point)
{
    return input({u"mousemove"_qs, QString::number(point.x()), QString::number(point.y()), u"sleep"_qs, u"0.1"_qs,
                  u"click"_qs, u"1"_qs});
}

void TestAccessPlacesDesktopsE2E::propertiesAreNeverCoveredAndTheWindowComesBack_data()
{
    QTest::addColumn<QByteArray>("session");
    QTest::addColumn<QString>("fileManagerClass");
    QTest::addColumn<QString>("instruction");
    // Nemo, started by the bus for the properties alone, ends about ten
    // seconds later and its properties with it, unless a window of the
    // folder is open: there the properties must outlive that.
    QTest::addColumn<bool>("outlivesIdleEnd");
    QTest::newRow("Xfce (xfwm4) with Thunar")
        << QByteArray("KELO_E2E_XFCE") << u"Thunar"_qs
        << u"開いたプロパティの「アクセス権」で、所有者の「アクセス権(A)」を「読込と書込」にしてください。"
           u"「再帰的に変更しますか?」と聞かれたら、「いいえ(N)」でかまいません。"_qs
        << false;
    QTest::newRow("Cinnamon (cinnamon) with Nemo")
        << QByteArray("KELO_E2E_CINNAMON") << u"Nemo"_qs
        << u"開いたプロパティの「パーミッション」で、所有者の「フォルダーのアクセス権」を「ファイルの作成と削除」にしてください。"_qs
        << true;
    QTest::newRow("MATE (marco) with Caja")
        << QByteArray("KELO_E2E_MATE") << u"Caja"_qs
        << u"開いたプロパティの「アクセス権」で、所有者の「フォルダーのアクセス権」を「作成と削除」にしてください。"_qs
        << false;
}

// The user's own folder of mode 000: its button, clicked, brings the file
// manager's properties of it up uncovered (the readiness window no longer
// floats above them, and is stacked below); the instruction names that
// file manager's labels; leaving the properties for another window (an
// xterm clicked) brings the readiness window back in front at the top
// right; going back to the properties puts it behind them again; the
// access given ends it with status 0 and nothing written.
void TestAccessPlacesDesktopsE2E::propertiesAreNeverCoveredAndTheWindowComesBack()
{
    QFETCH(QByteArray, session);
    QFETCH(QString, fileManagerClass);
    QFETCH(QString, instruction);
    QFETCH(bool, outlivesIdleEnd);
    QVERIFY2(enterSession(session), "the desktop session fixture is not running");
    if (!m_user.canRun(QStringLiteral(KELO_READY)))
        QSKIP("an ordinary user cannot reach the built programs: the build lies in a folder only its owner may enter "
              "(scripts/test builds elsewhere then)");
    const QString photos = m_user.home() + u'/' + QString::fromLatin1(HeldFolderName) + u"/写真"_qs;
    QVERIFY(m_user.run(u"mkdir"_qs, {u"-p"_qs, photos}));
    QVERIFY(m_user.run(u"chmod"_qs, {u"000"_qs, photos}));

    // The other window the user will go to, already open at the bottom
    // left, out of the way.
    m_other = std::make_unique<Program>(
        u"xterm"_qs, QStringList{u"-class"_qs, u"KeloOther"_qs, u"-geometry"_qs, u"40x8+40+560"_qs, u"-e"_qs,
                                 u"sleep"_qs, u"120"_qs});
    const quint64 other = waitForWindow(u"KeloOther"_qs, 15000);
    QVERIFY(other);

    // As with a screen reader on: what the window says is read through
    // the accessibility bus.
    m_ready = std::make_unique<QProcess>();
    m_ready->start(u"setpriv"_qs, m_user.arguments(u"env"_qs, {u"QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1"_qs,
                                                     QStringLiteral(KELO_READY), u"写真="_qs + photos}));
    const quint64 ready = waitForWindow(ReadyClass, 20000);
    QVERIFY(ready);
    QVERIFY(waitUntil([ready] { return windowState(ready).contains("_NET_WM_STATE_ABOVE"); }, 10000));

    // The user clicks the row's button.
    const QList<QByteArray> box =
        a11y({u"screen-extents"_qs, ReadyClass, u"push button"_qs, PlaceButton}).simplified().split(' ');
    QCOMPARE(box.size(), 4);
    const QPoint button(box[0].toInt() + box[2].toInt() / 2, box[1].toInt() + box[3].toInt() / 2);
    QVERIFY(clientGeometry(ready).contains(button));
    QVERIFY(click(button));
    QElapsedTimer opened;
    opened.start();

    const bool cameUp = waitUntil([&fileManagerClass] { return !propertiesWindows(fileManagerClass).isEmpty(); });
    if (!cameUp)
        grabScreen().save(m_state + u"/no-properties.png"_qs);
    QVERIFY2(cameUp, "no properties came up");
    const quint64 properties = propertiesWindows(fileManagerClass).first();
    // In front and uncovered: the readiness window floats no longer and is
    // stacked below them.
    QVERIFY2(waitUntil([properties, ready] { return uncovered(properties, ready); }, 5000),
             "the readiness window covers the properties; " + describeStacking());
    QVERIFY(!windowState(ready).contains("_NET_WM_STATE_ABOVE"));
    const bool focused = waitUntil([properties] { return activeWindow() == properties; }, 3000);
    qInfo("the properties came up at %d,%d %s", frameGeometry(properties).x(), frameGeometry(properties).y(),
          focused ? "with the focus" : "without the focus");
    grabScreen().save(m_state + u"/properties.png"_qs);

    // The user leaves the properties for another window, clicked.
    QVERIFY(click(clientGeometry(other).center()));
    QVERIFY(waitUntil([other] { return activeWindow() == other; }, 5000));
    QVERIFY2(waitUntil([ready, properties, other] { return above(ready, {properties, other}); }, 5000),
             "leaving the properties did not bring the readiness window back in front; " + describeStacking());
    QVERIFY(waitUntil([ready] { return windowState(ready).contains("_NET_WM_STATE_ABOVE"); }, 5000));
    const QRect area = workArea();
    QVERIFY(!area.isEmpty());
    // marco gives the window one pixel more than asked on its right.
    QVERIFY(waitUntil(
        [ready, &area] {
            const QRect frame = frameGeometry(ready);
            return qAbs(frame.top() - (area.top() + ScreenInset)) <= 1
                && qAbs(frame.right() + 1 - (area.right() + 1 - ScreenInset)) <= 1;
        },
        5000));
    grabScreen().save(m_state + u"/come-back.png"_qs);

    // Back in the properties (a click on the middle of their title bar, away
    // from its buttons): uncovered again.
    const QRect propertiesFrame = frameGeometry(properties);
    QVERIFY(click(QPoint(propertiesFrame.center().x(), (propertiesFrame.top() + clientGeometry(properties).top()) / 2)));
    QVERIFY2(waitUntil([properties, ready] { return uncovered(properties, ready); }, 5000),
             "the readiness window covers the properties again; " + describeStacking());
    QVERIFY2(stacking().contains(properties), "the properties closed meanwhile");
    qInfo("the properties were used for %lld ms", opened.elapsed());
    if (outlivesIdleEnd) {
        // Past the moment Nemo would have ended (about ten seconds after
        // it was started; fifteen leaves room), the properties are there.
        QTest::qWait(int(std::max<qint64>(0, 15000 - opened.elapsed())));
        QVERIFY2(stacking().contains(properties), "the properties closed with the file manager");
    }

    // The instruction names this file manager's labels.
    const QJsonObject tree =
        QJsonDocument::fromJson(a11y({u"tree"_qs, ReadyClass, u"push button"_qs, PlaceButton})).object();
    QStringList names;
    collectNames(tree, names);
    QVERIFY2(names.contains(instruction), qPrintable(names.join(u" | "_qs)));


    QVERIFY(m_user.run(u"chmod"_qs, {u"700"_qs, photos}));
    QVERIFY(m_ready->waitForFinished(5000));
    E2E_VERIFY_EXITED(*m_ready, "");
    m_ready.reset();
}

void TestAccessPlacesDesktopsE2E::pickerIsCentredInFrontAndClosesEmpty_data()
{
    QTest::addColumn<QByteArray>("session");
    QTest::newRow("Xfce (xfwm4)") << QByteArray("KELO_E2E_XFCE");
    QTest::newRow("Cinnamon (cinnamon)") << QByteArray("KELO_E2E_CINNAMON");
    QTest::newRow("MATE (marco)") << QByteArray("KELO_E2E_MATE");
}

// The picker, started as the session's user: its frame centred on the
// work area (the screen less the panels), the active window, and closed
// with the window manager's close it ends with status 0 and prints
// nothing.
void TestAccessPlacesDesktopsE2E::pickerIsCentredInFrontAndClosesEmpty()
{
    QFETCH(QByteArray, session);
    QVERIFY2(enterSession(session), "the desktop session fixture is not running");
    if (!m_user.canRun(QStringLiteral(KELO_READY)))
        QSKIP("an ordinary user cannot reach the built programs: the build lies in a folder only its owner may enter "
              "(scripts/test builds elsewhere then)");
    QProcess picker;
    picker.start(u"setpriv"_qs, m_user.arguments(QStringLiteral(KELO_DROP), {}));
    const quint64 window = waitForWindow(u"KeloDrop"_qs, 20000);
    QVERIFY(window);
    const QRect area = workArea();
    QVERIFY(!area.isEmpty());
    // Within a pixel: an odd difference of sizes has no middle.
    QVERIFY2(waitUntil(
                 [window, &area] {
                     const QPoint offset = frameGeometry(window).center() - area.center();
                     return qAbs(offset.x()) <= 1 && qAbs(offset.y()) <= 1;
                 },
                 5000),
             describeStacking().constData());
    QVERIFY(waitUntil([window] { return activeWindow() == window; }, 5000));
    QVERIFY(closeThroughWindowManager(window));
    QVERIFY(picker.waitForFinished(10000));
    E2E_VERIFY_EXITED(picker, "");
}

QTEST_GUILESS_MAIN(TestAccessPlacesDesktopsE2E)
#include "tst_access_places_desktops_e2e.moc"
