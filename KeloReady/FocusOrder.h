#pragma once

#include "KeloReady/ShownStates.h"

#include <Qt>

class QWidget;
class RowList;

// The keyboard's way through the readiness list, whose rows are made only
// while in view: Tab and Shift+Tab go from missing item to missing item,
// round the list, whether or not the next one's row is made yet; whatever
// takes the focus in the list, by Tab, by a screen reader or by a granted
// row handing it on, is scrolled into view with its whole row.
class FocusOrder {
public:
    // The order through `list` of `content`, for the states `states`; all
    // three outlive it.
    FocusOrder(QWidget &content, const ShownStates &states, RowList &list);

    // Tab (Shift+Tab when not `forward`) from the focused widget. False
    // when the focus is not in the list.
    bool step(bool forward);
    // A window activated without a focused control gives the focus to the
    // first missing item's button, as to the first control of a window,
    // made and scrolled into view when it was not.
    void windowActivated();
    // From row `after`, whose button goes, on to the next missing item's,
    // and round to the first, as Tab goes.
    void focusNextMissing(qsizetype after);

private:
    // The next missing item after `from` (before it when not `forward`),
    // round the list; -1 when none is missing.
    qsizetype nextMissing(qsizetype from, bool forward) const;
    void focusMissing(qsizetype index, Qt::FocusReason reason);

    QWidget &m_content;
    const ShownStates &m_states;
    RowList &m_list;
};
