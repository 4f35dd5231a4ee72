#include "XSession.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <functional>
#include <memory>

using namespace e2e;

namespace {

const QString DropMain = QStringLiteral("ここに画像かフォルダをドラッグしてください");
const QString DropSub = QStringLiteral("PNG・JPG・WebP（いくつでもまとめてドラッグできます）");
const QString FolderButton = QStringLiteral("フォルダを選ぶ…");
// The button of a folder that isn't there: it opens the file manager
// where the folder would be.
const QString PlaceButton = QStringLiteral("場所を開く");
const QString Why = QStringLiteral("中の画像を開いて、記録を消すため");
const QString NotThere = QStringLiteral("この場所にフォルダがありません");

// The screen-reader side: tests/e2e/a11y_client.py on Debian's own Python,
// where pyatspi lives. Returns its stdout; `ok` tells whether it succeeded.
QByteArray client(const QStringList &arguments, bool *ok)
{
    QProcess process;
    process.setProcessEnvironment(displayEnvironment());
    process.start(QStringLiteral("/usr/bin/python3"), QStringList{QStringLiteral(KELO_A11Y_CLIENT)} + arguments);
    const bool finished = process.waitForFinished(30000);
    *ok = finished && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    if (!*ok)
        qWarning().noquote() << "a11y_client" << arguments.join(u' ') << process.readAllStandardError();
    return process.readAllStandardOutput();
}

QJsonObject tree(const QString &app, const QString &role, const QString &name)
{
    bool ok = false;
    const QByteArray json = client({QStringLiteral("tree"), app, role, name}, &ok);
    return ok ? QJsonDocument::fromJson(json).object() : QJsonObject();
}

bool press(const QString &app, const QString &role, const QString &name)
{
    bool ok = false;
    client({QStringLiteral("press"), app, role, name}, &ok);
    return ok;
}

// The first node of `role` named `name` at or below `node`, depth first.
QJsonObject findNode(const QJsonObject &node, const QString &role, const QString &name)
{
    if (node.value(u"role").toString() == role && node.value(u"name").toString() == name)
        return node;
    for (const QJsonValue child : node.value(u"children").toArray()) {
        if (const QJsonObject found = findNode(child.toObject(), role, name); !found.isEmpty())
            return found;
    }
    return {};
}

// The roles and names of a node's children, as "role:name".
QStringList childList(const QJsonObject &node)
{
    QStringList list;
    for (const QJsonValue child : node.value(u"children").toArray())
        list.append(child[u"role"].toString() + u':' + child[u"name"].toString());
    return list;
}

// A screen reader listening to `app` (tests/e2e/a11y_client.py listen):
// what it hears, an event a JSON object (type, role, name, parent), read as
// it comes.
class Listener {
public:
    Listener(const QString &app, int seconds)
    {
        m_process.setProcessEnvironment(displayEnvironment());
        m_process.start(QStringLiteral("/usr/bin/python3"),
                        {QStringLiteral(KELO_A11Y_CLIENT), QStringLiteral("listen"), app, QString::number(seconds)});
        while (!m_buffer.contains("listening\n") && m_process.waitForReadyRead(20000))
            m_buffer += m_process.readAllStandardOutput();
        m_listening = m_buffer.contains("listening\n");
        m_buffer.clear();
    }
    ~Listener()
    {
        m_process.kill();
        m_process.waitForFinished();
    }
    Listener(const Listener &) = delete;
    Listener &operator=(const Listener &) = delete;

    bool listening() const { return m_listening; }

    // What is heard within `ms`, or until `enough` holds of what was heard.
    QList<QJsonObject> hear(int ms, const std::function<bool(const QList<QJsonObject> &)> &enough = {})
    {
        QList<QJsonObject> events;
        QDeadlineTimer deadline(ms);
        while (!deadline.hasExpired() && !(enough && enough(events))) {
            m_process.waitForReadyRead(int(std::max<qint64>(1, deadline.remainingTime())));
            m_buffer += m_process.readAllStandardOutput();
            for (qsizetype end = m_buffer.indexOf('\n'); end >= 0; end = m_buffer.indexOf('\n')) {
                const QByteArray line = m_buffer.left(end);
                m_buffer.remove(0, end + 1);
                events.append(QJsonDocument::fromJson(line).object());
            }
        }
        return events;
    }

private:
    QProcess m_process;
    QByteArray m_buffer;
    bool m_listening = false;
};

QString describe(const QList<QJsonObject> &events)
{
    QStringList lines;
    for (const QJsonObject &event : events)
        lines.append(QString::fromUtf8(QJsonDocument(event).toJson(QJsonDocument::Compact)));
    return lines.join(u'\n');
}

bool hasPress(const QJsonObject &node)
{
    return node.value(u"actions").toArray().contains(QStringLiteral("Press"));
}

} // namespace

// The programs as a screen reader sees and drives them: through AT-SPI on
// the session's bus, with Qt's accessibility bridge switched on.
class TestAccessE2E : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();

    void pickerZoneIsReadAndItsButtonPressedByName();
    void readinessRowsReadTheirStateAndTheButtonPresses();
    void aScreenReaderHearsOnlyWhatChanged();

private:
    QProcessEnvironment programEnvironment() const;
    std::unique_ptr<Program> startReady(const QStringList &arguments) const;

    QTemporaryDir m_root;
};

void TestAccessE2E::initTestCase()
{
    QVERIFY2(!display().isEmpty(), "the X session fixture is not running");
    // The accessibility bus starts on the session's bus when first asked for.
    QVERIFY2(!sessionBus().isEmpty(), "the X session fixture started no session bus");
    QVERIFY(m_root.isValid());
}

QProcessEnvironment TestAccessE2E::programEnvironment() const
{
    // The settings button starts a stand-in that ends at once.
    QProcessEnvironment environment = standInSettingsEnvironment();
    // What a desktop with a screen reader running tells the toolkit.
    environment.insert(QStringLiteral("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"), QStringLiteral("1"));
    // What the programs remember per user stays with the test.
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), m_root.filePath(QStringLiteral("config")));
    return environment;
}

std::unique_ptr<Program> TestAccessE2E::startReady(const QStringList &arguments) const
{
    return std::make_unique<Program>(QStringLiteral(KELO_READY), arguments, programEnvironment());
}

void TestAccessE2E::pickerZoneIsReadAndItsButtonPressedByName()
{
    const QString folder = m_root.filePath(QStringLiteral("picked"));
    QVERIFY(QDir().mkpath(folder));
    Program picker(QStringLiteral(KELO_DROP), {}, programEnvironment());

    const QJsonObject app = tree(QStringLiteral("KeloDrop"), QStringLiteral("push button"), FolderButton);
    const QJsonObject window = findNode(app, QStringLiteral("frame"), QStringLiteral("Brindol"));
    QVERIFY(!window.isEmpty());
    const QJsonObject zone = findNode(window, QStringLiteral("panel"), DropMain);
    QVERIFY2(!zone.isEmpty(), qPrintable(childList(window).join(u", ")));
    QCOMPARE(zone.value(u"description").toString(), DropSub);
    QVERIFY(hasPress(findNode(window, QStringLiteral("push button"), FolderButton)));

    // Pressed by name, the button opens the chooser, and a folder typed
    // there is the choice.
    QVERIFY(press(QStringLiteral("KeloDrop"), QStringLiteral("push button"), FolderButton));
    QTRY_COMPARE_WITH_TIMEOUT(windowsOfClass(QStringLiteral("KeloDrop")).size(), 2, 10000);
    QVERIFY(xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("50"), folder + u'/'}));
    QVERIFY(xdotool({QStringLiteral("key"), QStringLiteral("Return")}));
    E2E_VERIFY_ENDED(picker, 10000, folder.toUtf8());
}

void TestAccessE2E::readinessRowsReadTheirStateAndTheButtonPresses()
{
    const QString granted = m_root.filePath(QStringLiteral("photos"));
    const QString missing = m_root.filePath(QStringLiteral("papers"));
    QVERIFY(QDir().mkpath(granted));
    auto ready = startReady({QStringLiteral("写真=") + granted, QStringLiteral("書類=") + missing});

    const QJsonObject app = tree(QStringLiteral("KeloReady"), QStringLiteral("push button"), PlaceButton);
    const QJsonObject done = findNode(app, QStringLiteral("panel"), QStringLiteral("写真"));
    QCOMPARE(done.value(u"description").toString(), Why);
    QVERIFY2(childList(done).contains(QStringLiteral("image:済み")), qPrintable(childList(done).join(u", ")));
    QVERIFY(findNode(done, QStringLiteral("push button"), PlaceButton).isEmpty());
    const QJsonObject waiting = findNode(app, QStringLiteral("panel"), QStringLiteral("書類"));
    QCOMPARE(waiting.value(u"description").toString(), Why + u"。"_qs + NotThere);
    QVERIFY2(childList(waiting).contains(QStringLiteral("image:未許可")), qPrintable(childList(waiting).join(u", ")));
    QVERIFY(hasPress(findNode(waiting, QStringLiteral("push button"), PlaceButton)));

    // The press opened the place: closing the window now only puts it away.
    QVERIFY(press(QStringLiteral("KeloReady"), QStringLiteral("push button"), PlaceButton));
    const quint64 window = waitForWindow(QStringLiteral("KeloReady"));
    QVERIFY(window);
    QVERIFY(closeThroughWindowManager(window));
    QTRY_VERIFY_WITH_TIMEOUT(!windowVisible(QStringLiteral("KeloReady")), 5000);
    QVERIFY(!ready->waitForExit(1500));

    QVERIFY(QDir().mkpath(missing));
    E2E_VERIFY_ENDED(*ready, 5000, QByteArray());
}

// With the keyboard focus on a folder's button, a screen reader hears
// nothing while nothing changes; a granted folder is told, its row and the
// count, and nothing of the other rows; the focus stays on its button, or
// moves on to the next missing folder's when its own row is granted.
void TestAccessE2E::aScreenReaderHearsOnlyWhatChanged()
{
    // Folders of this test's own: the others' are there by now.
    const QString papers = m_root.filePath(QStringLiteral("heard/papers"));
    const QString documents = m_root.filePath(QStringLiteral("heard/documents"));
    const QString photos = m_root.filePath(QStringLiteral("heard/photos"));
    auto ready = startReady({QStringLiteral("書類=") + papers, QStringLiteral("文書=") + documents,
                             QStringLiteral("写真=") + photos});
    const quint64 window = waitForWindow(QStringLiteral("KeloReady"));
    QVERIFY(window);
    bool ok = false;
    client({QStringLiteral("tree"), QStringLiteral("KeloReady"), QStringLiteral("push button"), PlaceButton}, &ok);
    QVERIFY(ok);
    Listener listener(QStringLiteral("KeloReady"), 60);
    QVERIFY(listener.listening());

    const auto focusOn = [](const QString &row) {
        return [row](const QList<QJsonObject> &events) {
            return std::any_of(events.begin(), events.end(), [&row](const QJsonObject &event) {
                return event[u"type"].toString().startsWith(u"focus") && event[u"parent"].toString() == row;
            });
        };
    };
    const auto toldName = [](const QString &name) {
        return [name](const QList<QJsonObject> &events) {
            return std::any_of(events.begin(), events.end(), [&name](const QJsonObject &event) {
                return event[u"type"].toString().startsWith(u"object:property-change:accessible-name")
                       && event[u"name"].toString() == name;
            });
        };
    };
    const auto toldOf = [](const QList<QJsonObject> &events, const QString &row) {
        return std::any_of(events.begin(), events.end(), [&row](const QJsonObject &event) {
            return event[u"name"].toString() == row || event[u"parent"].toString() == row;
        });
    };

    // Activation focuses the first button; Tab moves on to the second, and
    // the listener hears it: from now on it hears what the program says.
    QVERIFY(xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), QString::number(window)}));
    QTRY_COMPARE_WITH_TIMEOUT(activeWindow(), window, 5000);
    QVERIFY(xdotool({QStringLiteral("key"), QStringLiteral("Tab")}));
    const QList<QJsonObject> tabbed = listener.hear(10000, focusOn(QStringLiteral("文書")));
    QVERIFY2(focusOn(QStringLiteral("文書"))(tabbed), qPrintable(describe(tabbed)));

    // Four ticks and four re-checks with nothing changing.
    const QList<QJsonObject> quiet = listener.hear(4500);
    QVERIFY2(quiet.isEmpty(), qPrintable(describe(quiet)));

    // Another row granted: the count and that row are told, no focus.
    QVERIFY(QDir().mkpath(photos));
    QList<QJsonObject> photosGranted = listener.hear(5000, toldName(QStringLiteral("1 / 3")));
    photosGranted += listener.hear(1500);
    const QString told = describe(photosGranted);
    QVERIFY2(toldName(QStringLiteral("1 / 3"))(photosGranted), qPrintable(told));
    QVERIFY2(toldOf(photosGranted, QStringLiteral("写真")), qPrintable(told));
    QVERIFY2(!toldOf(photosGranted, QStringLiteral("書類")), qPrintable(told));
    QVERIFY2(!toldOf(photosGranted, QStringLiteral("文書")), qPrintable(told));
    for (const QJsonObject &event : photosGranted)
        QVERIFY2(!event[u"type"].toString().startsWith(u"focus") && !event[u"type"].toString().contains(u"focused"),
                 qPrintable(told));

    // The focused row granted: the focus goes round to the first row's button.
    QVERIFY(QDir().mkpath(documents));
    const QList<QJsonObject> documentsGranted = listener.hear(5000, focusOn(QStringLiteral("書類")));
    QVERIFY2(focusOn(QStringLiteral("書類"))(documentsGranted), qPrintable(describe(documentsGranted)));
    QVERIFY2(toldName(QStringLiteral("2 / 3"))(documentsGranted), qPrintable(describe(documentsGranted)));
    client({QStringLiteral("focused"), QStringLiteral("KeloReady"), QStringLiteral("書類"), PlaceButton}, &ok);
    QVERIFY(ok);

    QVERIFY(QDir().mkpath(papers));
    E2E_VERIFY_ENDED(*ready, 5000, QByteArray());
}

QTEST_GUILESS_MAIN(TestAccessE2E)
#include "tst_access_e2e.moc"
