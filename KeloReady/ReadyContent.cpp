#include "KeloReady/ReadyContent.h"

#include "KeloReady/ContentPieces.h"
#include "KeloReady/RowList.h"
#include "KeloReady/StatusMark.h"
#include "KeloReady/WrappingLabel.h"

#include <QEvent>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The items' states as they answer now, each asked once.
ShownStates statesOf(const QList<ReadyItem> &items)
{
    QList<bool> granted = ReadyContent::grantsOf(items);
    ShownStates::Reasons reasons = ReadyContent::reasonsOf(items, granted);
    return ShownStates(std::move(granted), std::move(reasons));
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
    , m_states(statesOf(items))
    , m_appName(texts.appName)
{
    setObjectName(QStringLiteral("readyContent"));
    setFixedWidth(width);
    // Children without an alignment span the width inside the side insets.
    auto *box = stack<QVBoxLayout>(*this, 12, QMargins(SideInset, 16, SideInset, 18));
    m_header = makeHeader(texts, items, m_states.grantedCount());
    box->addWidget(m_header.widget);

    m_list = new RowList(
        items.size(), width - 2 * SideInset,
        [this](qsizetype index) {
            QWidget *control = makeControl(index);
            const ReadyRow made =
                makeRow(m_items.at(index), m_states.granted(index), m_states.shownReason(index), control);
            m_rows.insert(index, made);
            return made.row;
        },
        [this](qsizetype index) { m_rows.remove(index); });
    box->addWidget(m_list);
    m_focus.emplace(*this, m_states, m_rows, *m_list);

    m_instruction = smallPrint(QStringLiteral("instruction"), QString());
    showInstruction();
    box->addWidget(m_instruction);
    box->addWidget(smallPrint(QStringLiteral("safeLine"), safeLineText(texts.safeLine)));
}

QWidget *ReadyContent::makeControl(qsizetype index)
{
    QWidget *control = makeRowControl(index, m_states.granted(index), m_states.shownReason(index));
    if (auto *button = qobject_cast<QPushButton *>(control); button && m_onButton)
        m_onButton(*button);
    return control;
}

QPushButton *ReadyContent::button(qsizetype index) const
{
    return buttonOf(m_rows, index);
}

std::optional<platform::AccessReason> ReadyContent::shownReason(qsizetype index) const
{
    return m_states.shownReason(index);
}

void ReadyContent::showReasonChange(qsizetype index)
{
    // A row not made shows its reason when it is made.
    const auto found = m_rows.find(index);
    if (found == m_rows.end())
        return;
    QWidget *control = found->control;
    found->showReason(m_items.at(index).why(), m_states.shownReason(index));
    auto *button = qobject_cast<QPushButton *>(control);
    const QString text = buttonText(m_states.shownReason(index));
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
        m_focus->focusNextMissing(index);
    // Moving the focus may have scrolled the row out of the list.
    if (m_rows.contains(index))
        showRow(index);
}

bool ReadyContent::showInstruction()
{
    const ShownStates::Opened opened = m_states.opened();
    const QString text = instructionText(m_appName, opened.places, opened.settingsPage);
    if (m_instruction->text() == text)
        return false;
    m_instruction->setText(text);
    return true;
}

bool ReadyContent::showGrants(const QList<bool> &granted)
{
    return showStates(granted, {});
}

bool ReadyContent::showStates(const QList<bool> &granted, const Reasons &reasons)
{
    const qsizetype countBefore = m_states.grantedCount();
    const ShownStates::Changes changes = m_states.take(granted, reasons);
    // The words for a place may change with nothing else: a file manager
    // that answered on the bus became known.
    if (!changes.any())
        return showInstruction();
    if (m_states.grantedCount() != countBefore)
        m_header.progress->setText(progressText(m_states.grantedCount(), m_states.count()));
    // The focused button's row, when that row is granted now.
    qsizetype focusedGranted = -1;
    for (const qsizetype index : changes.grants) {
        if (!m_states.granted(index))
            continue;
        if (QPushButton *focused = button(index); focused && focused->hasFocus())
            focusedGranted = index;
    }
    if (focusedGranted >= 0)
        m_focus->focusNextMissing(focusedGranted);
    // Rows not made show the state when they are made.
    QList<qsizetype> changed;
    for (auto row = m_rows.cbegin(); row != m_rows.cend(); ++row) {
        if (m_states.granted(row.key()) != row->mark->granted())
            changed.append(row.key());
    }
    for (const qsizetype index : changed) {
        // Showing one row may scroll another out of the list.
        if (m_rows.contains(index))
            showRow(index);
    }
    for (const qsizetype index : changes.reasons) {
        if (!m_states.granted(index) && !changed.contains(index))
            showReasonChange(index);
    }
    showInstruction();
    return true;
}

bool ReadyContent::event(QEvent *event)
{
    const bool handled = QWidget::event(event);
    // Told before the application looks for a control to focus.
    if (event->type() == QEvent::WindowActivate)
        m_focus->windowActivated();
    return handled;
}

bool ReadyContent::focusNextPrevChild(bool next)
{
    return m_focus->step(next) || QWidget::focusNextPrevChild(next);
}

void ReadyContent::showRow(qsizetype index)
{
    ReadyRow &row = m_rows[index];
    row.mark->setGranted(m_states.granted(index));
    QWidget *control = makeControl(index);
    if (auto *made = qobject_cast<QPushButton *>(control))
        m_focus->placeInTabOrder(*made, index);
    row.replaceControl(control);
    row.showReason(m_items.at(index).why(), m_states.shownReason(index));
    m_list->rowChanged(index);
}

int ReadyContent::fitHeight(int limit)
{
    // What the header, the closing lines, insets and spacing take.
    const int rest = heightForWidth(width()) - m_list->minimumHeight();
    return rest + m_list->fitHeight(limit - rest);
}
