#include "KeloReady/UseReadyWindow.h"

#include "KeloReady/ReadyContent.h"
#include "platform/desktop/Desktop.h"
#include "platform/desktop/UserDefaults.h"
#include "platform/windows/Fronting.h"
#include "platform/windows/Placement.h"
#include "platform/windows/Windows.h"

#include <QEvent>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>
#include <QWidget>

#include <algorithm>

namespace {

// Offers the item's once-only step (at most once per item name for this
// user, across runs), then opens the place for `reason`, the reason its row
// shows, where there is one, and otherwise the item's settings page.
void openSettingsFor(platform::Desktop &desktop, const ReadyItem &item,
                     const std::optional<platform::AccessReason> &reason)
{
    if (item.hasAskOnce()) {
        const QString key = UseReadyWindow::ASKED_KEY_PREFIX + item.name();
        if (!platform::boolForKey(key)) {
            platform::setBool(key, true);
            item.askOnce();
        }
    }
    if (reason) {
        desktop.openAccessPlace(*reason);
        return;
    }
    const QUrl url(item.settingsURL(), QUrl::StrictMode);
    if (url.isValid() && !url.scheme().isEmpty())
        desktop.openSettingsPage(url);
}

} // namespace

UseReadyWindow::UseReadyWindow(platform::Desktop &desktop, QString appName, QString purpose, QList<ReadyItem> items,
                               QString safeLine, std::chrono::milliseconds tickInterval)
    : m_desktop(desktop)
    , m_appName(std::move(appName))
    , m_purpose(std::move(purpose))
    , m_items(std::move(items))
    , m_safeLine(std::move(safeLine))
    , m_tickInterval(tickInterval)
{
    m_desktop.onApplicationActivated(*this, [this](const platform::Activation &activation) {
        applicationActivated(activation);
    });
}

UseReadyWindow::~UseReadyWindow()
{
    // The window's last events, sent while it goes, find this object's
    // other members already gone.
    if (m_window)
        m_window->removeEventFilter(this);
}

bool UseReadyWindow::allGranted() const
{
    return std::all_of(m_items.begin(), m_items.end(), [](const ReadyItem &item) { return item.isGranted(); });
}

bool UseReadyWindow::ticking() const
{
    return m_timer && m_timer->isActive();
}

void UseReadyWindow::build()
{
    if (!m_window) {
        m_window = std::make_unique<QWidget>();
        m_window->setObjectName(QStringLiteral("readyWindow"));
        platform::makeTitledClosableWindow(*m_window, m_appName);
        // Fixed in size from the start: a window manager asked ahead how
        // thick its frame will be answers for a window that cannot be
        // resized, as it is. 220 is only the height it starts at, the
        // program's first content size: fitToScreen gives the window its
        // content's height before it is first shown, and the frame asked
        // ahead (for a stand-in of this size) does not depend on it.
        m_window->setFixedSize(Width, 220);
        auto *layout = new QVBoxLayout(m_window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSizeConstraint(QLayout::SetNoConstraint);
        // The frame drawn may differ from the one it was fitted for.
        m_window->installEventFilter(this);
    }

    auto *content = new ReadyContent({m_appName, m_purpose, m_safeLine}, m_items, Width);
    connect(content, &ReadyContent::openPressed, this, &UseReadyWindow::openSettings);
    // No signal of the old tree is on the stack here (buttons only open
    // settings), so it can go at once.
    delete m_content;
    m_content = content;
    m_window->layout()->addWidget(content);
    m_heightLimit.reset();
    fitToScreen();
    // Shown now rather than on the layout's next turn, so that the focus
    // can land on a visible button.
    content->show();
}

void UseReadyWindow::fitToScreen()
{
    // The frame, title bar included, stays inside the available area of the
    // screen, as far from its bottom as the placement keeps it from its top.
    const QRect area = platform::placementArea();
    const int limit = area.isEmpty() ? QWIDGETSIZE_MAX
                                     : std::max(0, area.height() - 2 * ScreenInset - platform::frameHeight(*m_window));
    if (m_heightLimit == limit)
        return;
    m_heightLimit = limit;
    // The height follows the content at the fixed width; wrapped lines
    // need the width to know their height. Given its size before it is
    // shown, the content is laid out once, not once at a guessed size and
    // again when the window's layout places it.
    const int height = m_content->fitHeight(limit);
    m_window->setFixedSize(Width, height);
    m_content->resize(Width, height);
}

bool UseReadyWindow::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if (watched == m_window.get() && m_content && (type == QEvent::Move || type == QEvent::Resize || type == QEvent::Show))
        fitToScreen();
    return false;
}

void UseReadyWindow::refresh(const QList<bool> &granted)
{
    if (!m_content)
        return;
    // Only rows whose state or reason changed are touched; when none did,
    // nothing on screen or on the accessibility bus changes.
    if (m_content->showStates(granted, ReadyContent::reasonsOf(m_items, granted)))
        m_heightLimit.reset();
    fitToScreen();
}

void UseReadyWindow::show()
{
    if (allGranted()) {
        if (onAllDone)
            onAllDone();
        return;
    }
    if (m_content)
        refresh(ReadyContent::grantsOf(m_items));
    else
        build();
    m_aside = false;
    if (keepFront) {
        platform::setFloating(*m_window);
        platform::placeAtTopRight(*m_window, ScreenInset);
    } else {
        platform::centerOnScreen(*m_window);
    }
    platform::orderFrontRegardless(*m_window);

    if (!m_timer) {
        m_timer = new QTimer(this);
        connect(m_timer, &QTimer::timeout, this, &UseReadyWindow::tick);
    }
    // Restarts the cadence from now.
    m_timer->start(m_tickInterval);
}

void UseReadyWindow::tick()
{
    // Answers unchanged since they were shown: none is asked again (with
    // 100,000 folders, reading and comparing them all every second took a
    // share of a core). The place's words still follow the desktop.
    const std::optional<quint64> version =
        answersVersion ? std::optional<quint64>(answersVersion()) : std::nullopt;
    if (version && version == m_shownVersion && m_content) {
        if (m_content->showStates(m_shownGrants, {}))
            m_heightLimit.reset();
        fitToScreen();
        return;
    }
    // One answer per item a tick, for both the ending and the rows; the
    // version was read first, so an answer stored meanwhile is asked again
    // on the next tick.
    const QList<bool> granted = ReadyContent::grantsOf(m_items);
    m_shownVersion = version;
    m_shownGrants = granted;
    if (!granted.contains(false)) {
        close();
        if (onAllDone)
            onAllDone();
    } else {
        refresh(granted);
    }
}

void UseReadyWindow::close()
{
    if (m_timer) {
        // close() may run inside the timer's own timeout.
        m_timer->stop();
        m_timer->deleteLater();
        m_timer = nullptr;
    }
    if (m_window) {
        m_window->hide();
        m_window.reset();
    }
}

void UseReadyWindow::openSettings(qsizetype index)
{
    const ReadyItem item = m_items.at(index);
    // What the pressed button said it opens.
    std::optional<platform::AccessReason> reason = m_content ? m_content->shownReason(index) : std::nullopt;
    OpenStep step = [self = QPointer(this), desktop = &m_desktop, item, reason = std::move(reason)] {
        // The place comes up where the window is: it makes way from the
        // press on, before the place's window is there.
        if (self)
            self->stepAside();
        openSettingsFor(*desktop, item, reason);
    };
    if (beforeOpenSettings)
        beforeOpenSettings(std::move(step));
    else
        step();
}

void UseReadyWindow::stepAside()
{
    if (!keepFront || !m_window || !m_window->isVisible())
        return;
    m_aside = true;
    platform::stepAside(*m_window);
}

void UseReadyWindow::applicationActivated(const platform::Activation &activation)
{
    const bool isSettings = activation && *activation == SETTINGS_ID;
    if (keepFront && m_window && !allGranted()) {
        if (isSettings) {
            // Back in the place: it is not to be covered.
            stepAside();
        } else if (m_settingsWasFront || (m_aside && activation)) {
            // Left for another window: the place the window made way for
            // either was active and is no longer, or never became active
            // (its window came up without the focus) and the user went
            // on to another application.
            show();
        }
    }
    m_settingsWasFront = isSettings;
}
