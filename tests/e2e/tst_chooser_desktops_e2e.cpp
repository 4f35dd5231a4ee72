// The picker's folder chooser with the keyboard alone, for an ordinary user
// in that user's own X11 desktop sessions, in Japanese: Xfce (xfwm4),
// Cinnamon (cinnamon) and MATE (marco), each with the desktop portal's GTK
// back end. Return brings the chooser up attached to the picker with the
// keyboard in it (as a screen reader hears it), its message in view; a
// typed folder and Return print that folder; Escape gives the keyboard back
// to the picker, which still takes a drop.
#include "SessionUser.h"
#include "XSession.h"

#include <QColor>
#include <QFile>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTest>
#include <QUrl>

#include <memory>
#include <unistd.h>

using namespace e2e;

namespace {

const QString PickerClass = QStringLiteral("KeloDrop");
const QString Message =
    QStringLiteral("記録を消したい画像が入ったフォルダを選んでください（すぐ下の PNG・JPG・WebP を上書きします）");

QString readLine(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()).trimmed() : QString();
}

// The text of a window's property as xprop prints it, after the "= ".
QByteArray propertyText(quint64 window, const QString &name)
{
    const QByteArray text = run(u"xprop"_qs, {u"-id"_qs, QString::number(window), name});
    const qsizetype equals = text.indexOf(" = ");
    const qsizetype hash = text.indexOf(" # ");
    if (equals < 0 && hash < 0)
        return {};
    return text.mid((equals >= 0 ? equals : hash) + 3).trimmed();
}

// The window manager's stacking order, bottom first.
QList<quint64> stacking()
{
    QList<quint64> order;
    const QByteArray text = run(u"xprop"_qs, {u"-root"_qs, u"_NET_CLIENT_LIST_STACKING"_qs});
    const qsizetype hash = text.indexOf('#');
    if (hash < 0)
        return order;
    for (const QByteArray &part : text.mid(hash + 1).split(',')) {
        bool ok = false;
        const quint64 window = part.trimmed().toULongLong(&ok, 0);
        if (ok)
            order.append(window);
    }
    return order;
}

// The managed window that is transient for `parent` (its chooser), or 0.
quint64 transientOf(quint64 parent)
{
    for (const quint64 window : stacking()) {
        bool ok = false;
        if (propertyText(window, u"WM_TRANSIENT_FOR"_qs).toULongLong(&ok, 0) == parent && ok)
            return window;
    }
    return 0;
}

// How wide the text is in the strip above a window's client area (its
// title bar as the window manager draws it): the run of pixels, right of
// the menu and left of the buttons, that stand out from the bar; 0 for an
// empty bar.
int titleTextWidth(const QImage &screen, quint64 window)
{
    const QRect frame = frameGeometry(window);
    const QRect client = clientGeometry(window);
    const int y0 = std::max(frame.top(), 0) + 2;
    const int y1 = client.top() - 2;
    if (y1 <= y0)
        return 0;
    // The bar's own colour: its pixel in the middle of the row, at the left
    // past the menu button.
    const QColor bar = screen.pixelColor(frame.left() + 44, (y0 + y1) / 2);
    int first = -1;
    int last = -1;
    for (int x = frame.left() + 48; x < frame.right() - 120; ++x) {
        for (int y = y0; y < y1; ++y) {
            const QColor pixel = screen.pixelColor(x, y);
            if (std::abs(pixel.lightness() - bar.lightness()) > 96) {
                if (first < 0)
                    first = x;
                last = x;
                break;
            }
        }
    }
    return first < 0 ? 0 : last - first + 1;
}

} // namespace

class TestChooserDesktopsE2E : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void typedFolderIsPrinted_data();
    void typedFolderIsPrinted();
    void escapeGivesThePickerBack_data();
    void escapeGivesThePickerBack();
    void closeUnderChooser_data();
    void closeUnderChooser();

private:
    static void addDesktops();
    bool enterSession(const QByteArray &variable);
    // Starts the picker as the session's user, with a screen reader's
    // accessibility on; its window, 0 when none came up active.
    quint64 startPicker();
    // Return in the picker: the chooser that comes up transient for it,
    // active, with the focus heard by a screen reader in `chooserApp`.
    quint64 openChooser(quint64 picker, const QString &chooserApp);
    QByteArray a11y(const QStringList &arguments) const;
    // Starts a11y_client.py's focus-comes in `listener`; true once it
    // listens.
    bool listenForFocus(QProcess &listener, const QStringList &arguments) const;

    QString m_state;
    SessionUser m_user;
    std::unique_ptr<QProcess> m_picker;
    std::unique_ptr<QProcess> m_source;
};

void TestChooserDesktopsE2E::initTestCase()
{
    if (::geteuid() != 0)
        QSKIP("an ordinary user's session needs root to make the user");
}

void TestChooserDesktopsE2E::cleanup()
{
    for (auto *process : {m_picker.get(), m_source.get()}) {
        if (process) {
            process->kill();
            process->waitForFinished();
        }
    }
    m_picker.reset();
    m_source.reset();
    // A chooser left up by a failed case goes with the picker (the portal
    // closes it when its caller goes).
    waitUntil([] { return stacking().isEmpty() || !windowVisible(u"xdg-desktop-portal-gtk"_qs); }, 5000);
}

void TestChooserDesktopsE2E::addDesktops()
{
    QTest::addColumn<QByteArray>("session");
    // The accessible application that shows the chooser.
    QTest::addColumn<QString>("chooserApp");
    // Whether the message is the chooser's title, drawn whole by the
    // window manager; else it stands in the chooser above its file view.
    QTest::addColumn<bool>("messageInTitle");
    // Whether a close of the picker while its chooser is up ends it; a
    // window-modal dialog of the picker's own holds the close back, as a
    // sheet does.
    QTest::addColumn<bool>("closesUnderChooser");
    QTest::newRow("Xfce (xfwm4)") << QByteArray("KELO_E2E_XFCE") << u"xdg-desktop-portal-gtk"_qs << true << true;
    QTest::newRow("Cinnamon (cinnamon)") << QByteArray("KELO_E2E_CINNAMON") << u"xdg-desktop-portal-gtk"_qs << true
                                         << true;
    // Marco draws no title that begins with a Japanese character: the
    // picker's own dialog, with the message in it, is the chooser there.
    QTest::newRow("MATE (marco)") << QByteArray("KELO_E2E_MATE") << PickerClass << false << false;
}

bool TestChooserDesktopsE2E::enterSession(const QByteArray &variable)
{
    m_state = QFile::decodeName(qgetenv(variable.constData()));
    qputenv("KELO_E2E_STATE", QFile::encodeName(m_state));
    m_user = SessionUser(readLine(m_state + u"/user"_qs));
    return !m_state.isEmpty() && QFile::exists(m_state + u"/env"_qs) && m_user.exists();
}

QByteArray TestChooserDesktopsE2E::a11y(const QStringList &arguments) const
{
    QProcess client;
    client.start(u"setpriv"_qs,
                 m_user.arguments(u"/usr/bin/python3"_qs, QStringList{QStringLiteral(KELO_A11Y_CLIENT)} + arguments));
    if (!client.waitForFinished(30000) || client.exitCode() != 0) {
        qWarning().noquote() << "a11y_client" << arguments.join(u' ') << client.readAllStandardError();
        return {};
    }
    return client.readAllStandardOutput();
}

bool TestChooserDesktopsE2E::listenForFocus(QProcess &listener, const QStringList &arguments) const
{
    listener.start(u"setpriv"_qs,
                   m_user.arguments(u"/usr/bin/python3"_qs,
                                    QStringList{QStringLiteral(KELO_A11Y_CLIENT), u"focus-comes"_qs} + arguments));
    if (!listener.waitForReadyRead(20000) || !listener.readLine().startsWith("listening")) {
        qWarning() << "the accessibility listener did not start" << listener.readAllStandardError();
        return false;
    }
    return true;
}

quint64 TestChooserDesktopsE2E::startPicker()
{
    m_picker = std::make_unique<QProcess>();
    m_picker->start(u"setpriv"_qs,
                    m_user.arguments(u"env"_qs, {u"QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1"_qs, QStringLiteral(KELO_DROP)}));
    if (!m_picker->waitForStarted())
        return 0;
    const quint64 window = waitForWindow(PickerClass, 20000);
    if (!window || !waitUntil([window] { return activeWindow() == window; }, 5000))
        return 0;
    return window;
}

quint64 TestChooserDesktopsE2E::openChooser(quint64 picker, const QString &chooserApp)
{
    // Listening before the press: the focus that comes with the chooser is
    // heard, not one from before.
    QProcess listener;
    if (!listenForFocus(listener, {chooserApp}))
        return 0;
    if (!input({u"key"_qs, u"Return"_qs}))
        return 0;
    quint64 chooser = 0;
    const bool up = waitUntil([&] { return (chooser = transientOf(picker)) != 0; }, 20000);
    if (!up) {
        grabScreen().save(m_state + u"/no-chooser.png"_qs);
        qWarning("no chooser came up transient for the picker");
        return 0;
    }
    if (!waitUntil([chooser] { return activeWindow() == chooser; }, 5000)) {
        grabScreen().save(m_state + u"/chooser-inactive.png"_qs);
        qWarning("the chooser came up without the keyboard (active %llx, chooser %llx)", activeWindow(), chooser);
        return 0;
    }
    const bool heard = listener.waitForFinished(25000) && listener.exitCode() == 0;
    qInfo().noquote() << "a screen reader heard" << listener.readAllStandardOutput().trimmed();
    if (!heard) {
        qWarning().noquote() << "no focus heard in" << chooserApp << listener.readAllStandardError();
        return 0;
    }
    return chooser;
}

void TestChooserDesktopsE2E::typedFolderIsPrinted_data()
{
    addDesktops();
}

// Return brings the chooser up: a modal child of the picker stacked above
// it, active, its focus heard, the message in view whole (the title drawn
// in the title bar, or the chooser's own line). A folder typed there
// (GTK's chooser opens its location field on "/") and Return print
// exactly that folder, with status 0 and nothing on stderr.
void TestChooserDesktopsE2E::typedFolderIsPrinted()
{
    QFETCH(QByteArray, session);
    QFETCH(QString, chooserApp);
    QFETCH(bool, messageInTitle);
    QVERIFY2(enterSession(session), "the desktop session fixture is not running");
    if (!m_user.canRun(QStringLiteral(KELO_DROP)))
        QSKIP("an ordinary user cannot reach the built programs");
    const QString folder = m_user.home() + u"/kelo-chooser/photos"_qs;
    QVERIFY(m_user.run(u"mkdir"_qs, {u"-p"_qs, folder}));

    const quint64 picker = startPicker();
    QVERIFY(picker);
    const quint64 chooser = openChooser(picker, chooserApp);
    QVERIFY(chooser);

    // Attached: modal, and stacked above the picker.
    QVERIFY(propertyText(chooser, u"_NET_WM_STATE"_qs).contains("_NET_WM_STATE_MODAL"));
    const QList<quint64> order = stacking();
    QVERIFY(order.indexOf(chooser) > order.indexOf(picker));

    // The message seen.
    if (messageInTitle) {
        QCOMPARE(propertyText(chooser, u"_NET_WM_NAME"_qs), '"' + Message.toUtf8() + '"');
        // Drawn in the title bar, and whole: wider than its first half would
        // be (about 600 px in the desktops' title fonts).
        int width = 0;
        const bool drawn = waitUntil([&] { return (width = titleTextWidth(grabScreen(), chooser)) > 400; }, 5000);
        grabScreen().save(m_state + u"/chooser.png"_qs);
        QVERIFY2(drawn, qPrintable(u"title text %1 px wide"_qs.arg(width)));
    } else {
        QVERIFY2(!a11y({u"shown"_qs, chooserApp, u"label"_qs, Message}).isEmpty(), "the message is not in the chooser");
        grabScreen().save(m_state + u"/chooser.png"_qs);
    }

    if (messageInTitle) {
        // GTK's chooser opens its location field on "/", and the keys typed
        // before the field has the focus go to the file list.
        QProcess listener;
        QVERIFY(listenForFocus(listener, {chooserApp, u"text"_qs}));
        QVERIFY(input({u"key"_qs, u"slash"_qs}));
        QVERIFY2(listener.waitForFinished(25000) && listener.exitCode() == 0, "no location field came");
        QVERIFY(input({u"type"_qs, u"--delay"_qs, u"20"_qs, folder.mid(1)}));
    } else {
        QVERIFY(input({u"type"_qs, u"--delay"_qs, u"20"_qs, folder}));
    }
    QVERIFY(input({u"key"_qs, u"Return"_qs}));
    const bool ended = m_picker->waitForFinished(15000);
    if (!ended)
        grabScreen().save(m_state + u"/typed.png"_qs);
    QVERIFY2(ended, "the typed folder was not taken");
    E2E_VERIFY_EXITED(*m_picker, folder.toUtf8());
}

void TestChooserDesktopsE2E::escapeGivesThePickerBack_data()
{
    addDesktops();
}

// Escape ends the chooser and the keyboard is the picker's again: it is
// the active window, and a second Return brings the chooser up once more,
// active. With that one gone too, the picker takes a real drop.
void TestChooserDesktopsE2E::escapeGivesThePickerBack()
{
    QFETCH(QByteArray, session);
    QFETCH(QString, chooserApp);
    QVERIFY2(enterSession(session), "the desktop session fixture is not running");
    if (!m_user.canRun(QStringLiteral(KELO_DROP)))
        QSKIP("an ordinary user cannot reach the built programs");
    const QString image = m_user.home() + u"/kelo-chooser/dropped.png"_qs;
    QVERIFY(m_user.run(u"mkdir"_qs, {u"-p"_qs, m_user.home() + u"/kelo-chooser"_qs}));
    QVERIFY(m_user.run(u"touch"_qs, {image}));

    const quint64 picker = startPicker();
    QVERIFY(picker);
    for (int time = 1; time <= 2; ++time) {
        QVERIFY2(openChooser(picker, chooserApp), qPrintable(u"chooser %1"_qs.arg(time)));
        QVERIFY(input({u"key"_qs, u"Escape"_qs}));
        QVERIFY2(waitUntil([picker] { return transientOf(picker) == 0; }, 10000), "Escape left the chooser up");
        QVERIFY2(waitUntil([picker] { return activeWindow() == picker; }, 5000),
                 "the picker did not get the keyboard back");
        QCOMPARE(m_picker->state(), QProcess::Running);
    }

    // A real drop from another program is taken.
    m_source = std::make_unique<QProcess>();
    m_source->start(u"setpriv"_qs, m_user.arguments(QStringLiteral(KELO_DRAG_SOURCE),
                                                    {QString::fromLatin1(QUrl::fromLocalFile(image).toEncoded())}));
    const quint64 source = waitForWindow(u"kelo_drag_source"_qs, 15000);
    QVERIFY(source);
    const QPoint from = clientGeometry(source).center();
    const QRect client = clientGeometry(picker);
    // In the drop zone: below the heading, above the button.
    const QPoint to(client.center().x(), client.top() + client.height() * 2 / 5);
    const auto x = [](const QPoint &point, int dx = 0) { return QString::number(point.x() + dx); };
    const auto y = [](const QPoint &point, int dy = 0) { return QString::number(point.y() + dy); };
    QVERIFY(input({u"mousemove"_qs, x(from), y(from), u"sleep"_qs, u"0.2"_qs, u"mousedown"_qs, u"1"_qs, u"sleep"_qs,
                   u"0.2"_qs, u"mousemove"_qs, x(from, 20), y(from, 20), u"sleep"_qs, u"0.2"_qs, u"mousemove"_qs,
                   x(to, -10), y(to), u"sleep"_qs, u"0.2"_qs, u"mousemove"_qs, x(to), y(to), u"sleep"_qs, u"0.3"_qs,
                   u"mouseup"_qs, u"1"_qs}));
    QVERIFY(m_picker->waitForFinished(10000));
    E2E_VERIFY_EXITED(*m_picker, image.toUtf8());
}

void TestChooserDesktopsE2E::closeUnderChooser_data()
{
    addDesktops();
}

// A close of the picker while the desktop's chooser is up ends the picker
// with status 0 and nothing printed, and the chooser goes with it. The
// picker's own window-modal dialog holds the close back, as a sheet does,
// until the dialog is ended.
void TestChooserDesktopsE2E::closeUnderChooser()
{
    QFETCH(QByteArray, session);
    QFETCH(QString, chooserApp);
    QFETCH(bool, closesUnderChooser);
    QVERIFY2(enterSession(session), "the desktop session fixture is not running");
    if (!m_user.canRun(QStringLiteral(KELO_DROP)))
        QSKIP("an ordinary user cannot reach the built programs");
    const quint64 picker = startPicker();
    QVERIFY(picker);
    const quint64 chooser = openChooser(picker, chooserApp);
    QVERIFY(chooser);

    QVERIFY(closeThroughWindowManager(picker));
    if (closesUnderChooser) {
        QVERIFY(m_picker->waitForFinished(10000));
    } else {
        QVERIFY(!m_picker->waitForFinished(1000));
        QVERIFY(stacking().contains(chooser));
        QVERIFY(input({u"key"_qs, u"Escape"_qs}));
        QVERIFY(waitUntil([picker] { return transientOf(picker) == 0 && activeWindow() == picker; }, 10000));
        QVERIFY(closeThroughWindowManager(picker));
        QVERIFY(m_picker->waitForFinished(10000));
    }
    E2E_VERIFY_EXITED(*m_picker, "");
    QVERIFY2(waitUntil([chooser] { return !stacking().contains(chooser); }, 10000), "the chooser outlived its picker");
}

QTEST_GUILESS_MAIN(TestChooserDesktopsE2E)
#include "tst_chooser_desktops_e2e.moc"
