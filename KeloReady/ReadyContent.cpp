#include "KeloReady/ReadyContent.h"

#include "KeloReady/ContentPieces.h"
#include "KeloReady/ReadyHeader.h"
#include "KeloReady/ReadyRow.h"
#include "KeloReady/RowList.h"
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

// The result runs index for index with the items. An entry is empty for a granted item, for one
// that does not tell why it is missing, and for one whose reason names no block.
ReadyContent::Reasons ReadyContent::reasonsOf(const QList<ReadyItem> &items, const QList<bool> &granted)
{
    Reasons reasons;
    reasons.reserve(items.size());
    for (qsizetype i = 0; i < items.size(); ++i) {
        std::optional<platform::AccessReason> reason;
        // An index beyond the end of `granted` counts as granted, so no reason is asked for it.
        if (!granted.value(i, true) && items.at(i).tellsWhyMissing()) {
            reason = items.at(i).whyMissing();
            // The grant was read first: a folder that became listable
            // between the two asks answers None. That is no reason to show;
            // the next tick reads it granted.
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

ReadyContent::ReadyContent(const ReadyTexts &texts, const QList<ReadyItem> &items, int width, QWidget *parent)
    : QWidget(parent)
    , m_items(items)
    , m_states(statesOf(items))
    , m_appName(texts.appName)
{
    setObjectName(QStringLiteral("readyContent"));
    setFixedWidth(width);
    // Children without an alignment span the width inside the side insets.
    auto *box = stack<QVBoxLayout>(*this, 12, QMargins(SideInset, 16, SideInset, 18));
    m_header = new ReadyHeader(texts, items, m_states.grantedCount());
    box->addWidget(m_header);

    m_list = new RowList(items.size(), width - 2 * SideInset, [this](qsizetype index) { return makeRow(index); });
    box->addWidget(m_list);
    m_focus.emplace(*this, m_states, *m_list);

    m_instruction = smallPrint(QStringLiteral("instruction"), QString());
    showInstruction();
    box->addWidget(m_instruction);
    box->addWidget(smallPrint(QStringLiteral("safeLine"), safeLineText(texts.safeLine)));
}

ReadyRow *ReadyContent::makeRow(qsizetype index)
{
    auto *row = new ReadyRow(m_items.at(index), m_states.granted(index), m_states.shownReason(index));
    connect(row, &ReadyRow::openPressed, this, [this, index] { emit openPressed(index); });
    return row;
}

std::optional<platform::AccessReason> ReadyContent::shownReason(qsizetype index) const
{
    return m_states.shownReason(index);
}

void ReadyContent::showReasonChange(qsizetype index)
{
    // A row not made shows its reason when it is made.
    const ReadyRow *row = m_list->row(index);
    if (!row)
        return;
    if (const QPushButton *going = row->button();
        going && going->hasFocus() && buttonText(m_states.shownReason(index)).isEmpty())
        m_focus->focusNextMissing(index);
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

bool ReadyContent::showStates(const QList<bool> &granted, const Reasons &reasons)
{
    const qsizetype countBefore = m_states.grantedCount();
    const ShownStates::Changes changes = m_states.take(granted, reasons);
    // The words for a place may change with nothing else: a file manager
    // that answered on the bus became known.
    if (!changes.any())
        return showInstruction();
    if (m_states.grantedCount() != countBefore)
        m_header->showCount(m_states.grantedCount(), m_states.count());
    // The focused button's row, when that row is granted now.
    qsizetype focusedGranted = -1;
    for (const qsizetype index : changes.grants) {
        if (!m_states.granted(index))
            continue;
        const ReadyRow *row = m_list->row(index);
        if (const QPushButton *focused = row ? row->button() : nullptr; focused && focused->hasFocus())
            focusedGranted = index;
    }
    if (focusedGranted >= 0)
        m_focus->focusNextMissing(focusedGranted);
    // Rows not made show the state when they are made.
    QList<qsizetype> changed;
    for (const qsizetype index : m_list->madeRows()) {
        if (m_states.granted(index) != m_list->row(index)->granted())
            changed.append(index);
    }
    for (const qsizetype index : changed)
        showRow(index);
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
    // Showing one row may have scrolled this one out of the list, and so
    // may moving the focus.
    ReadyRow *row = m_list->row(index);
    if (!row)
        return;
    row->show(m_states.granted(index), m_states.shownReason(index));
    m_list->rowChanged(index);
}

// Everything but the list keeps its height, and the list is offered what is left: with a total of
// 500 of which the list's minimum is 300, the rest is 200, and a limit of 450 offers the list 250.
int ReadyContent::fitHeight(int limit)
{
    // What the header, the closing lines, insets and spacing take.
    const int rest = heightForWidth(width()) - m_list->minimumHeight();
    return rest + m_list->fitHeight(limit - rest);
}
