#include "KeloReady/ReadyContent.h"

#include "KeloReady/ContentPieces.h"
#include "KeloReady/RowList.h"
#include "KeloReady/StatusMark.h"
#include "KeloReady/WrappingLabel.h"

#include <QApplication>
#include <QEvent>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr int SideInset = 20;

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
    m_header = makeHeader(texts, items, m_granted);
    box->addWidget(m_header.widget);

    m_list = new RowList(
        items.size(), width - 2 * SideInset,
        [this](qsizetype index) {
            QWidget *control = makeControl(index);
            const ReadyRow made = makeRow(m_items.at(index), m_shown.at(index), shownReason(index), control);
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

QWidget *ReadyContent::makeControl(qsizetype index)
{
    QWidget *control = makeRowControl(index, m_shown.at(index), shownReason(index));
    if (auto *button = qobject_cast<QPushButton *>(control); button && m_onButton)
        m_onButton(*button);
    return control;
}

QPushButton *ReadyContent::button(qsizetype index) const
{
    const auto found = m_rows.constFind(index);
    return found == m_rows.constEnd() ? nullptr : found->button();
}

std::optional<platform::AccessReason> ReadyContent::shownReason(qsizetype index) const
{
    if (index < 0 || index >= m_reasons.size() || m_shown.at(index))
        return std::nullopt;
    return m_reasons.at(index);
}

void ReadyContent::showReasonChange(qsizetype index)
{
    // A row not made shows its reason when it is made.
    const auto found = m_rows.find(index);
    if (found == m_rows.end())
        return;
    QWidget *control = found->control;
    found->showReason(m_items.at(index).why(), shownReason(index));
    auto *button = qobject_cast<QPushButton *>(control);
    const QString text = buttonText(shownReason(index));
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
        showRow(index);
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
        m_header.progress->setText(progressText(count, m_items.size()));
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
            showRow(index);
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

void ReadyContent::showRow(qsizetype index)
{
    ReadyRow &row = m_rows[index];
    row.mark->setGranted(m_shown.at(index));
    QWidget *control = makeControl(index);
    if (auto *made = qobject_cast<QPushButton *>(control)) {
        // In the keyboard's order of the list, not after the last button.
        QPushButton *before = nullptr;
        QPushButton *after = nullptr;
        qsizetype beforeIndex = -1;
        qsizetype afterIndex = m_shown.size();
        for (auto other = m_rows.cbegin(); other != m_rows.cend(); ++other) {
            QPushButton *otherButton = other->button();
            if (!otherButton || other.key() == index)
                continue;
            if (other.key() < index && other.key() > beforeIndex) {
                beforeIndex = other.key();
                before = otherButton;
            } else if (other.key() > index && other.key() < afterIndex) {
                afterIndex = other.key();
                after = otherButton;
            }
        }
        if (before)
            QWidget::setTabOrder(before, made);
        else if (after)
            QWidget::setTabOrder(made, after);
    }
    row.replaceControl(control);
    row.showReason(m_items.at(index).why(), shownReason(index));
    m_list->rowChanged(index);
}

int ReadyContent::fitHeight(int limit)
{
    // What the header, the closing lines, insets and spacing take.
    const int rest = heightForWidth(width()) - m_list->minimumHeight();
    return rest + m_list->fitHeight(limit - rest);
}
