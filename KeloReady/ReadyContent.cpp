#include "KeloReady/ReadyContent.h"

#include "KeloReady/RowList.h"
#include "KeloReady/StatusMark.h"
#include "KeloReady/WrappingLabel.h"
#include "platform/drawing/ApplicationIcon.h"
#include "platform/drawing/Colors.h"
#include "platform/drawing/Fonts.h"
#include "platform/windows/Accessibility.h"

#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

using platform::FontWeight;
using platform::SystemColor;

namespace {

constexpr int IconSize = 44;
constexpr int SideInset = 20;

WrappingLabel *label(const QString &name, const QString &text, qreal size, FontWeight weight, SystemColor color)
{
    auto *label = new WrappingLabel(text);
    label->setObjectName(name);
    label->setFont(platform::systemFont(size, weight));
    platform::setTextColor(*label, color);
    return label;
}

// A secondary-coloured regular label: most of the window's small print.
WrappingLabel *smallPrint(const QString &name, const QString &text)
{
    return label(name, text, 12, FontWeight::Regular, SystemColor::SecondaryLabel);
}

template <typename Box>
Box *stack(QWidget &owner, int spacing, QMargins insets = {})
{
    auto *box = new Box(&owner);
    box->setSpacing(spacing);
    box->setContentsMargins(insets);
    return box;
}

void keepNaturalWidth(QWidget &widget)
{
    widget.setSizePolicy(QSizePolicy::Fixed, widget.sizePolicy().verticalPolicy());
}

// The product's application icon where it is installed, looked up by its
// freedesktop icon name: the display name in lower case ("brindol").
QWidget *iconView(const QString &appName)
{
    auto *icon = new QLabel;
    icon->setObjectName(QStringLiteral("icon"));
    icon->setFixedSize(IconSize, IconSize);
    platform::showApplicationIcon(*icon, appName.toLower(), IconSize);
    return icon;
}

QWidget *headerRow(const ReadyTexts &texts, const QList<ReadyItem> &items, qsizetype granted)
{
    const qsizetype required = std::count_if(items.begin(), items.end(), [](const ReadyItem &item) {
        return !item.recommended();
    });

    auto *headingColumn = new QWidget;
    headingColumn->setObjectName(QStringLiteral("headingColumn"));
    auto *column = stack<QVBoxLayout>(*headingColumn, 2);
    column->addWidget(label(QStringLiteral("heading"), headingText(texts.appName), 14,
                            FontWeight::Semibold, SystemColor::Label));
    column->addWidget(smallPrint(QStringLiteral("purpose"), purposeText(texts.purpose, required, items.size() - required)));

    WrappingLabel *progress = smallPrint(QStringLiteral("progress"), progressText(granted, items.size()));
    keepNaturalWidth(*progress);

    auto *header = new QWidget;
    header->setObjectName(QStringLiteral("header"));
    auto *row = stack<QHBoxLayout>(*header, 12);
    row->addWidget(iconView(texts.appName), 0, Qt::AlignVCenter);
    row->addWidget(headingColumn, 1, Qt::AlignVCenter);
    row->addWidget(progress, 0, Qt::AlignVCenter);
    return header;
}

QWidget *titleLine(const ReadyItem &item)
{
    WrappingLabel *name = label(QStringLiteral("name"), item.name(), 13, FontWeight::Medium, SystemColor::Label);
    if (!item.recommended())
        return name;
    auto *line = new QWidget;
    line->setObjectName(QStringLiteral("titleLine"));
    auto *box = stack<QHBoxLayout>(*line, 6);
    // Box layouts have no baseline alignment; bottoms sit on one line, and
    // the two sizes' descents differ by a fraction of a point.
    box->addWidget(name, 0, Qt::AlignBottom);
    box->addWidget(label(QStringLiteral("badge"), RECOMMENDED_BADGE, 11, FontWeight::Bold, SystemColor::Accent),
                   0, Qt::AlignBottom);
    box->addStretch(1);
    return line;
}

} // namespace

ReadyContent::Reasons ReadyContent::reasonsOf(const QList<ReadyItem> &items, const QList<bool> &granted)
{
    Reasons reasons;
    reasons.reserve(items.size());
    for (qsizetype i = 0; i < items.size(); ++i) {
        std::optional<platform::AccessReason> reason;
        if (!granted.value(i, true) && items.at(i).tellsWhyMissing()) {
            reason = items.at(i).whyMissing();
            if (reason && reason->block == platform::AccessBlock::None)
                reason.reset();
        }
        reasons.append(std::move(reason));
    }
    return reasons;
}

QList<bool> ReadyContent::grantsOf(const QList<ReadyItem> &items)
{
    QList<bool> granted;
    granted.reserve(items.size());
    for (const ReadyItem &item : items)
        granted.append(item.isGranted());
    return granted;
}

ReadyContent::ReadyContent(const ReadyTexts &texts, const QList<ReadyItem> &items, int width, ButtonMade onButton,
                           QWidget *parent)
    : QWidget(parent)
    , m_items(items)
    , m_onButton(std::move(onButton))
    , m_shown(grantsOf(items))
    , m_reasons(reasonsOf(items, m_shown))
    , m_appName(texts.appName)
    , m_granted(std::count(m_shown.begin(), m_shown.end(), true))
{
    setObjectName(QStringLiteral("readyContent"));
    setFixedWidth(width);
    // Children without an alignment span the width inside the side insets.
    auto *box = stack<QVBoxLayout>(*this, 12, QMargins(SideInset, 16, SideInset, 18));
    box->addWidget(headerRow(texts, items, m_granted));
    m_progress = findChild<QLabel *>(QStringLiteral("progress"));

    m_list = new RowList(
        items.size(), width - 2 * SideInset,
        [this](qsizetype index) {
            const Row made = makeRow(index);
            m_rows.insert(index, made);
            return made.row;
        },
        [this](qsizetype index) { m_rows.remove(index); });
    box->addWidget(m_list);
    // Whatever takes the keyboard focus in the list, by Tab, by a screen
    // reader or by a granted row handing it on, is scrolled into view.
    // Its whole row comes into view, the name beside the button too.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget *, QWidget *now) {
        if (const qsizetype index = m_list->indexOf(now); index >= 0)
            m_list->showRow(index);
    });

    m_instruction = smallPrint(QStringLiteral("instruction"), QString());
    showInstruction();
    box->addWidget(m_instruction);
    box->addWidget(smallPrint(QStringLiteral("safeLine"), safeLineText(texts.safeLine)));
}

ReadyContent::Row ReadyContent::makeRow(qsizetype index)
{
    const ReadyItem &item = m_items.at(index);
    const bool granted = m_shown.at(index);
    auto *textColumn = new QWidget;
    textColumn->setObjectName(QStringLiteral("textColumn"));
    auto *column = stack<QVBoxLayout>(*textColumn, 1);
    column->addWidget(titleLine(item));
    column->addWidget(smallPrint(QStringLiteral("why"), item.why()));

    // Takes up the free width, which puts the action control at the right.
    auto *spacer = new QWidget;
    spacer->setObjectName(QStringLiteral("spacer"));
    spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Minimum);

    Row made;
    made.row = new QWidget;
    made.row->setObjectName(QStringLiteral("row"));
    // A screen reader names the row by its item; its status mark says
    // whether the item is granted; its description why the item is needed
    // and, while it is missing, why it is.
    platform::setAccessibleRole(*made.row, QAccessible::Grouping);
    made.row->setAccessibleName(item.name());
    made.row->setAccessibleDescription(description(index));
    made.mark = new StatusMark(granted);
    made.control = makeControl(index, granted);
    made.textColumn = textColumn;
    auto *line = stack<QHBoxLayout>(*made.row, 10, QMargins(12, 10, 12, 10));
    line->addWidget(made.mark, 0, Qt::AlignVCenter);
    line->addWidget(textColumn, 0, Qt::AlignVCenter);
    line->addWidget(spacer, 1);
    line->addWidget(made.control, 0, Qt::AlignVCenter);
    showReason(made, index);
    return made;
}

QWidget *ReadyContent::makeControl(qsizetype index, bool granted)
{
    QWidget *control = nullptr;
    if (granted) {
        control = smallPrint(QStringLiteral("done"), GRANTED_WORD);
    } else if (const QString text = buttonText(index); text.isEmpty()) {
        // Nothing this user can open changes it: no button, and the row
        // says why.
        control = new QWidget;
        control->setObjectName(QStringLiteral("noPlace"));
    } else {
        auto *button = new QPushButton(text);
        button->setObjectName(QStringLiteral("openSettings"));
        button->setProperty("tag", index);
        // The small control size.
        button->setFont(platform::systemFont(11));
        button->setAutoDefault(false);
        if (m_onButton)
            m_onButton(*button);
        control = button;
    }
    keepNaturalWidth(*control);
    return control;
}

QPushButton *ReadyContent::button(qsizetype index) const
{
    const auto found = m_rows.constFind(index);
    return found == m_rows.constEnd() ? nullptr : qobject_cast<QPushButton *>(found->control);
}

std::optional<platform::AccessReason> ReadyContent::shownReason(qsizetype index) const
{
    if (index < 0 || index >= m_reasons.size() || m_shown.at(index))
        return std::nullopt;
    return m_reasons.at(index);
}

QString ReadyContent::buttonText(qsizetype index) const
{
    return ::buttonText(m_reasons.at(index));
}

QString ReadyContent::description(qsizetype index) const
{
    return rowDescription(m_items.at(index).why(), shownReason(index));
}

void ReadyContent::showReason(Row &row, qsizetype index)
{
    const std::optional<platform::AccessReason> &reason = m_reasons.at(index);
    const QString text = !m_shown.at(index) && reason ? reasonText(*reason) : QString();
    if (text.isEmpty()) {
        if (row.reason && !row.reason->isHidden())
            row.reason->hide();
    } else if (!row.reason) {
        row.reason = smallPrint(QStringLiteral("reason"), text);
        row.textColumn->layout()->addWidget(row.reason);
        // In a row on screen, now rather than on the layout's next turn.
        if (row.row->isVisible())
            row.reason->show();
    } else {
        if (row.reason->text() != text)
            row.reason->setText(text);
        if (row.reason->isHidden())
            row.reason->show();
    }
    if (const QString now = description(index); row.row->accessibleDescription() != now)
        row.row->setAccessibleDescription(now);
}

void ReadyContent::showReasonChange(qsizetype index)
{
    // A row not made shows its reason when it is made.
    const auto found = m_rows.find(index);
    if (found == m_rows.end())
        return;
    showReason(*found, index);
    QWidget *control = found->control;
    auto *button = qobject_cast<QPushButton *>(control);
    const QString text = buttonText(index);
    if (button && !text.isEmpty()) {
        // The same button, so that its focus and place stay.
        if (button->text() != text)
            button->setText(text);
        m_list->rowChanged(index);
        return;
    }
    if (!button && text.isEmpty()) {
        m_list->rowChanged(index);
        return;
    }
    if (control->hasFocus())
        focusNextMissing(index);
    // Moving the focus may have scrolled the row out of the list.
    if (m_rows.contains(index))
        showRow(index, false);
}

void ReadyContent::showInstruction()
{
    QList<platform::AccessPlace> places;
    bool settingsPage = false;
    for (qsizetype i = 0; i < m_items.size(); ++i) {
        if (m_shown.at(i))
            continue;
        if (const std::optional<platform::AccessReason> &reason = m_reasons.at(i)) {
            if (const platform::AccessPlace place = platform::accessPlaceFor(*reason); !places.contains(place))
                places.append(place);
        } else {
            settingsPage = true;
        }
    }
    if (const QString text = instructionText(m_appName, places, settingsPage); m_instruction->text() != text)
        m_instruction->setText(text);
}

bool ReadyContent::showGrants(const QList<bool> &granted)
{
    return showStates(granted, {});
}

bool ReadyContent::showStates(const QList<bool> &granted, const Reasons &reasons)
{
    if (granted.size() != m_shown.size())
        return false;
    QList<qsizetype> newReasons;
    for (qsizetype i = 0; i < reasons.size() && i < m_reasons.size(); ++i) {
        if (reasons.at(i) && reasons.at(i) != m_reasons.at(i)) {
            m_reasons[i] = reasons.at(i);
            newReasons.append(i);
        }
    }
    if (granted == m_shown) {
        if (newReasons.isEmpty())
            return false;
        for (const qsizetype index : newReasons) {
            if (!m_shown.at(index))
                showReasonChange(index);
        }
        showInstruction();
        return true;
    }
    const qsizetype count = std::count(granted.begin(), granted.end(), true);
    if (count != m_granted) {
        m_granted = count;
        m_progress->setText(progressText(count, m_items.size()));
    }
    // The focused button's row, when that row is granted now.
    qsizetype focusedGranted = -1;
    for (qsizetype i = 0; i < granted.size(); ++i) {
        if (granted.at(i) == m_shown.at(i))
            continue;
        if (granted.at(i)) {
            if (QPushButton *focused = button(i); focused && focused->hasFocus())
                focusedGranted = i;
        }
        m_shown[i] = granted.at(i);
    }
    if (focusedGranted >= 0)
        focusNextMissing(focusedGranted);
    // Rows not made show the state when they are made.
    QList<qsizetype> changed;
    for (auto row = m_rows.cbegin(); row != m_rows.cend(); ++row) {
        if (granted.at(row.key()) != row->mark->granted())
            changed.append(row.key());
    }
    for (const qsizetype index : changed) {
        // Showing one row may scroll another out of the list.
        if (m_rows.contains(index))
            showRow(index, granted.at(index));
    }
    for (const qsizetype index : newReasons) {
        if (!granted.at(index) && !changed.contains(index))
            showReasonChange(index);
    }
    showInstruction();
    return true;
}

qsizetype ReadyContent::nextMissing(qsizetype from, bool forward) const
{
    const qsizetype count = m_shown.size();
    for (qsizetype step = 1; step <= count; ++step) {
        const qsizetype i = ((from + (forward ? step : -step)) % count + count) % count;
        if (!m_shown.at(i))
            return i;
    }
    return -1;
}

void ReadyContent::focusMissing(qsizetype index, Qt::FocusReason reason)
{
    m_list->showRow(index);
    if (QPushButton *target = button(index))
        target->setFocus(reason);
}

void ReadyContent::focusNextMissing(qsizetype after)
{
    // On from the granted row, and round to the first, as Tab goes.
    const qsizetype next = nextMissing(after, true);
    if (next >= 0 && next != after)
        focusMissing(next, Qt::TabFocusReason);
}

bool ReadyContent::event(QEvent *event)
{
    const bool handled = QWidget::event(event);
    // Told before the application looks for a control to focus.
    if (event->type() == QEvent::WindowActivate && !window()->focusWidget() && !m_shown.isEmpty()) {
        if (const qsizetype first = nextMissing(m_shown.size() - 1, true); first >= 0)
            focusMissing(first, Qt::ActiveWindowFocusReason);
    }
    return handled;
}

bool ReadyContent::focusNextPrevChild(bool next)
{
    const qsizetype from = m_list->indexOf(QApplication::focusWidget());
    if (from < 0)
        return QWidget::focusNextPrevChild(next);
    const qsizetype to = nextMissing(from, next);
    if (to >= 0)
        focusMissing(to, next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return true;
}

void ReadyContent::showRow(qsizetype index, bool granted)
{
    Row &row = m_rows[index];
    row.mark->setGranted(granted);
    QWidget *control = makeControl(index, granted);
    if (auto *made = qobject_cast<QPushButton *>(control)) {
        // In the keyboard's order of the list, not after the last button.
        QPushButton *before = nullptr;
        QPushButton *after = nullptr;
        qsizetype beforeIndex = -1;
        qsizetype afterIndex = m_shown.size();
        for (auto row = m_rows.cbegin(); row != m_rows.cend(); ++row) {
            auto *other = qobject_cast<QPushButton *>(row->control);
            if (!other || row.key() == index)
                continue;
            if (row.key() < index && row.key() > beforeIndex) {
                beforeIndex = row.key();
                before = other;
            } else if (row.key() > index && row.key() < afterIndex) {
                afterIndex = row.key();
                after = other;
            }
        }
        if (before)
            QWidget::setTabOrder(before, made);
        else if (after)
            QWidget::setTabOrder(made, after);
    }
    delete row.row->layout()->replaceWidget(row.control, control);
    delete row.control;
    row.control = control;
    // Now, rather than on the layout's next turn: the change is told in
    // one go.
    control->show();
    showReason(row, index);
    m_list->rowChanged(index);
}

int ReadyContent::fitHeight(int limit)
{
    // What the header, the closing lines, insets and spacing take.
    const int rest = heightForWidth(width()) - m_list->minimumHeight();
    return rest + m_list->fitHeight(limit - rest);
}
