/*
 * Searches the shown states for the next missing row, has the list show it so that the row is
 * made, then focuses its button.
 */
#include "KeloReady/FocusOrder.h"

#include "KeloReady/ReadyRow.h"
#include "KeloReady/RowList.h"

#include <QApplication>
#include <QPushButton>

FocusOrder::FocusOrder(QWidget &content, const ShownStates &states, RowList &list)
    : m_content(content), m_states(states), m_list(list)
{
    // Catches focus set elsewhere too; with `content` as context, the connection ends with it.
    QObject::connect(qApp, &QApplication::focusChanged, &content, [list = &list](QWidget *, QWidget *now) {
        if (const qsizetype index = list->indexOf(now); index >= 0)
            list->showRow(index);
    });
}

qsizetype FocusOrder::nextMissing(qsizetype from, bool forward) const
{
    const qsizetype count = m_states.count();
    for (qsizetype step = 1; step <= count; ++step) {
        // Adding count keeps backward steps in range: from 0 of 5, -1 becomes 4. The last step
        // tests `from` itself.
        const qsizetype i = ((from + (forward ? step : -step)) % count + count) % count;
        if (!m_states.granted(i))
            return i;
    }
    return -1;
}

void FocusOrder::focusMissing(qsizetype index, Qt::FocusReason reason)
{
    const ReadyRow *row = m_list.showRow(index);
    if (QPushButton *target = row ? row->button() : nullptr)
        target->setFocus(reason);
}

void FocusOrder::focusNextMissing(qsizetype after)
{
    // This returns `after` when it alone is still missing; focus then stays.
    const qsizetype next = nextMissing(after, true);
    if (next >= 0 && next != after)
        focusMissing(next, Qt::TabFocusReason);
}

void FocusOrder::windowActivated()
{
    if (m_content.window()->focusWidget() || m_states.count() == 0)
        return;
    // Starting from the last index tests item 0 first.
    if (const qsizetype first = nextMissing(m_states.count() - 1, true); first >= 0)
        focusMissing(first, Qt::ActiveWindowFocusReason);
}

bool FocusOrder::step(bool forward)
{
    const qsizetype from = m_list.indexOf(QApplication::focusWidget());
    if (from < 0)
        return false;
    const qsizetype to = nextMissing(from, forward);
    if (to >= 0)
        focusMissing(to, forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    // True even with nothing missing, so the caller skips Qt's own focus chain.
    return true;
}
