/*
 * Keeps the grant states and reasons on show and works out what a new answer changes in them.
 * take() merges an answer into the stored lists and returns the changed indexes; shownReason() and
 * opened() then read those lists, so they reflect the last answer taken.
 */
#include "KeloReady/ShownStates.h"

#include <algorithm>

// The count reads the member, not the moved-from parameter, which works because m_granted is
// declared before m_grantedCount.
ShownStates::ShownStates(QList<bool> granted, Reasons reasons)
    : m_granted(std::move(granted))
    , m_reasons(std::move(reasons))
    , m_grantedCount(std::count(m_granted.begin(), m_granted.end(), true))
{
}

ShownStates::Changes ShownStates::take(const QList<bool> &granted, const Reasons &reasons)
{
    Changes changes;
    if (granted.size() != m_granted.size())
        return changes;
    // Reasons are stored for granted items too; shownReason() hides them until the item is missing
    // again.
    for (qsizetype i = 0; i < reasons.size() && i < m_reasons.size(); ++i) {
        if (reasons.at(i) && reasons.at(i) != m_reasons.at(i)) {
            m_reasons[i] = reasons.at(i);
            changes.reasons.append(i);
        }
    }
    // With {true, false} stored, an answer of {false, false} yields grants {0}.
    for (qsizetype i = 0; i < granted.size(); ++i) {
        if (granted.at(i) != m_granted.at(i)) {
            m_granted[i] = granted.at(i);
            changes.grants.append(i);
        }
    }
    if (!changes.grants.isEmpty())
        m_grantedCount = std::count(m_granted.begin(), m_granted.end(), true);
    return changes;
}

std::optional<platform::AccessReason> ShownStates::shownReason(qsizetype index) const
{
    if (index < 0 || index >= m_reasons.size() || m_granted.at(index))
        return std::nullopt;
    return m_reasons.at(index);
}

ShownStates::Opened ShownStates::opened() const
{
    Opened opened;
    for (qsizetype i = 0; i < m_granted.size(); ++i) {
        if (m_granted.at(i))
            continue;
        // Two missing items whose reasons lead to the same place add it once.
        if (const std::optional<platform::AccessReason> &reason = m_reasons.at(i)) {
            if (const platform::AccessPlace place = platform::accessPlaceFor(*reason); !opened.places.contains(place))
                opened.places.append(place);
        } else {
            opened.settingsPage = true;
        }
    }
    return opened;
}
