#include "platform/windows/AskedPlacement.h"

#include "platform/linux/I3Ipc.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <memory>

namespace platform {

namespace {

using namespace i3ipc;

// How often and how long the window manager's tree is looked at for a
// window it does not manage yet: mapping takes it a few milliseconds.
constexpr int LookAgainMs = 40;
constexpr int Looks = 100;

// What has been asked for one window, sent in one command once the window
// manager has the window in its tree. Lives as the window's child.
class AskedWindow : public QObject {
public:
    explicit AskedWindow(QWidget &window) : QObject(&window), m_window(&window), m_ipc(socketPath())
    {
        m_ipc.received = [this](const Message &message) { received(message); };
        m_lookAgain.setSingleShot(true);
        m_lookAgain.setInterval(LookAgainMs);
        connect(&m_lookAgain, &QTimer::timeout, this, [this] { m_ipc.send(Type::GetTree, {}); });
    }

    static AskedWindow *of(QWidget &window)
    {
        // No Q_OBJECT here, so children are told apart by type.
        for (QObject *child : window.children()) {
            if (auto *asked = dynamic_cast<AskedWindow *>(child))
                return asked->m_ipc.isOpen() ? asked : nullptr;
        }
        auto *made = new AskedWindow(window);
        if (made->m_ipc.isOpen())
            return made;
        // Nothing answers there: asked again, it is tried again.
        delete made;
        return nullptr;
    }

    void askTopRight(int inset)
    {
        m_inset = inset;
        ask();
    }

    void askFront()
    {
        m_front = true;
        ask();
    }

private:
    void ask()
    {
        m_looks = 0;
        if (!m_asking) {
            m_asking = true;
            // Both asks of one show() go out as one command.
            QMetaObject::invokeMethod(this, [this] { m_ipc.send(Type::GetTree, {}); }, Qt::QueuedConnection);
        }
    }

    void received(const Message &message)
    {
        if (message.type != quint32(Type::GetTree) || !m_window || !m_asking)
            return;
        const QJsonObject tree = QJsonDocument::fromJson(message.payload).object();
        const bool x11 = QGuiApplication::platformName() == QLatin1String("xcb");
        const std::optional<Container> own
            = m_window->testAttribute(Qt::WA_WState_Created)
            ? findWindow(tree, x11 ? quint64(m_window->winId()) : 0, QCoreApplication::applicationPid(),
                         m_window->windowTitle())
            : std::nullopt;
        if (!own) {
            if (++m_looks < Looks)
                m_lookAgain.start();
            else
                m_asking = false;
            return;
        }
        // A tiled window has a tile's frame, not its own: floated first,
        // it is placed by the frame it has then.
        if (m_inset && !own->floating) {
            m_ipc.send(Type::RunCommand, floatCommand(own->id));
            m_ipc.send(Type::GetTree, {});
            return;
        }
        std::optional<QPoint> topLeft;
        if (m_inset)
            topLeft = topRightPosition(own->workspaceArea, own->frame.size(), *m_inset);
        m_ipc.send(Type::RunCommand, windowCommand(own->id, topLeft, m_front, focusedWindow(tree)));
        m_inset.reset();
        m_front = false;
        m_asking = false;
    }

    QPointer<QWidget> m_window;
    Connection m_ipc;
    QTimer m_lookAgain;
    std::optional<int> m_inset;
    bool m_front = false;
    bool m_asking = false;
    int m_looks = 0;
};

} // namespace

bool askFloatAtTopRight(QWidget &window, int inset)
{
    AskedWindow *asked = socketPath().isEmpty() ? nullptr : AskedWindow::of(window);
    if (asked)
        asked->askTopRight(inset);
    return asked;
}

bool askFront(QWidget &window)
{
    AskedWindow *asked = socketPath().isEmpty() ? nullptr : AskedWindow::of(window);
    if (asked)
        asked->askFront();
    return asked;
}

} // namespace platform
