#include "KeloReady/FocusOrder.h"

#include "KeloReady/RowList.h"

#include <QApplication>
#include <QPushButton>

FocusOrder::FocusOrder(QWidget &content, const ShownStates &states, const MadeRows &rows, RowList &list)
    : m_content(content), m_states(states), m_rows(rows), m_list(list)
{
    QObject::connect(qApp, &QApplication::focusChanged, &content, [list = &list](QWidget *, QWidget *now) {
        if (const qsizetype index = list->indexOf(now); index >= 0)
            list->showRow(index);
    });
}

qsizetype FocusOrder::nextMissing(qsizetype from, bool forward) const
{
    const qsizetype count = m_states.count();
    for (qsizetype step = 1; step <= count; ++step) {
        const qsizetype i = ((from + (forward ? step : -step)) % count + count) % count;
        if (!m_states.granted(i))
            return i;
    }
    return -1;
}

void FocusOrder::focusMissing(qsizetype index, Qt::FocusReason reason)
{
    m_list.showRow(index);
    if (QPushButton *target = buttonOf(m_rows, index))
        target->setFocus(reason);
}

void FocusOrder::focusNextMissing(qsizetype after)
{
    const qsizetype next = nextMissing(after, true);
    if (next >= 0 && next != after)
        focusMissing(next, Qt::TabFocusReason);
}

void FocusOrder::windowActivated()
{
    if (m_content.window()->focusWidget() || m_states.count() == 0)
        return;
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
    return true;
}

void FocusOrder::placeInTabOrder(QPushButton &button, qsizetype index) const
{
    QPushButton *before = nullptr;
    QPushButton *after = nullptr;
    qsizetype beforeIndex = -1;
    qsizetype afterIndex = m_states.count();
    for (auto row = m_rows.cbegin(); row != m_rows.cend(); ++row) {
        QPushButton *other = row->button();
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
        QWidget::setTabOrder(before, &button);
    else if (after)
        QWidget::setTabOrder(&button, after);
}
