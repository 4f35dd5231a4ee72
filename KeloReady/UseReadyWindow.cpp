#include "KeloReady/UseReadyWindow.h"

#include "KeloReady/ReadyContent.h"
#include "platform/desktop/SettingsOpener.h"
#include "platform/desktop/UserDefaults.h"
#include "platform/windows/Fronting.h"
#include "platform/windows/Placement.h"
#include "platform/windows/Windows.h"

#include <QPushButton>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>
#include <QWidget>

#include <algorithm>
#include <optional>

namespace {

// Offers the item's once-only step (at most once per item name for this
// user, across runs), then opens its settings page.
void openSettingsFor(const ReadyItem &item)
{
    if (item.hasAskOnce()) {
        const QString key = UseReadyWindow::ASKED_KEY_PREFIX + item.name();
        if (!platform::boolForKey(key)) {
            platform::setBool(key, true);
            item.askOnce();
        }
    }
    const QUrl url(item.settingsURL(), QUrl::StrictMode);
    if (url.isValid() && !url.scheme().isEmpty())
        platform::openSettingsPage(url);
}

// The tag of `widget` when it is a settings button.
std::optional<qlonglong> settingsButtonTag(const QWidget *widget)
{
    if (!qobject_cast<const QPushButton *>(widget) || widget->objectName() != QLatin1String("openSettings"))
        return std::nullopt;
    return widget->property("tag").toLongLong();
}

// Focuses the settings button tagged `tag` in `content`; without one (or
// without a tag) nothing in the window keeps the focus.
void restoreFocus(QWidget &window, QWidget &content, std::optional<qlonglong> tag)
{
    const QList<QPushButton *> buttons = content.findChildren<QPushButton *>(QStringLiteral("openSettings"));
    const auto same = std::find_if(buttons.begin(), buttons.end(), [tag](const QPushButton *button) {
        return settingsButtonTag(button) == tag;
    });
    if (tag && same != buttons.end())
        (*same)->setFocus(Qt::OtherFocusReason);
    else if (QWidget *focused = window.focusWidget())
        focused->clearFocus();
}

} // namespace

UseReadyWindow::UseReadyWindow(QString appName, QString purpose, QList<ReadyItem> items, QString safeLine,
                               std::chrono::milliseconds tickInterval)
    : m_appName(std::move(appName))
    , m_purpose(std::move(purpose))
    , m_items(std::move(items))
    , m_safeLine(std::move(safeLine))
    , m_tickInterval(tickInterval)
{
    platform::onApplicationActivated(*this, [this](const platform::Activation &activation) {
        applicationActivated(activation);
    });
}

UseReadyWindow::~UseReadyWindow() = default;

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
        m_window->resize(Width, 220);
        auto *layout = new QVBoxLayout(m_window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSizeConstraint(QLayout::SetNoConstraint);
    }

    QWidget *content = buildReadyContent({m_appName, m_purpose, m_safeLine}, m_items, Width, [this](QPushButton &button) {
        connect(&button, &QPushButton::clicked, this, [this, pressed = &button] {
            openSettings(pressed->property("tag").toLongLong());
        });
    });
    // The keyboard focus goes with the old tree; it comes back on the new
    // button of the same item, so a keyboard or screen reader user can reach
    // a button that is replaced every tick.
    const std::optional<qlonglong> focusedTag = settingsButtonTag(m_window->focusWidget());
    // Nothing of the old tree is kept; no signal of the old tree is on the
    // stack here (buttons only open settings), so it can go at once.
    delete m_content;
    m_content = content;
    m_window->layout()->addWidget(content);
    // The height follows the content at the fixed width; wrapped lines
    // need the width to know their height. Given its size before it is
    // shown, the content is laid out once, not once at a guessed size and
    // again when the window's layout places it.
    const int height = content->heightForWidth(Width);
    m_window->setFixedSize(Width, height);
    content->resize(Width, height);
    // Shown now rather than on the layout's next turn, so that the focus
    // lands on a visible button.
    content->show();
    restoreFocus(*m_window, *content, focusedTag);
}

void UseReadyWindow::show()
{
    if (allGranted()) {
        if (onAllDone)
            onAllDone();
        return;
    }
    build();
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
    if (allGranted()) {
        close();
        if (onAllDone)
            onAllDone();
    } else if (!settingsButtonHeld()) {
        build();
    }
}

bool UseReadyWindow::settingsButtonHeld() const
{
    if (!m_content)
        return false;
    const QList<QPushButton *> buttons = m_content->findChildren<QPushButton *>(QStringLiteral("openSettings"));
    return std::any_of(buttons.begin(), buttons.end(), [](const QPushButton *button) { return button->isDown(); });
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
    OpenStep step = [item] { openSettingsFor(item); };
    if (beforeOpenSettings)
        beforeOpenSettings(std::move(step));
    else
        step();
}

void UseReadyWindow::applicationActivated(const platform::Activation &activation)
{
    const bool isSettings = activation && *activation == SETTINGS_ID;
    if (keepFront && m_settingsWasFront && !isSettings && m_window && !allGranted())
        show();
    m_settingsWasFront = isSettings;
}
