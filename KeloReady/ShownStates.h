#pragma once

#include "platform/desktop/AccessPlace.h"
#include "platform/files/AccessBlock.h"

#include <QList>

#include <optional>

// What the readiness content shows of its items: whether each is granted
// and, as far as known, why each missing one is missing; and what a new
// answer of the items changes of that, so that only what changed is shown
// anew (and told to a screen reader).
class ShownStates {
public:
    // Why each item is missing, as far as known; empty for the others.
    using Reasons = QList<std::optional<platform::AccessReason>>;

    ShownStates(QList<bool> granted, Reasons reasons);

    // The items whose grant state changed, and those whose reason did
    // (missing or not), in item order.
    struct Changes {
        QList<qsizetype> grants;
        QList<qsizetype> reasons;

        bool any() const { return !grants.isEmpty() || !reasons.isEmpty(); }
    };
    // Takes `granted` (one entry per item; a list of another length changes
    // nothing) and `reasons`; a reason not known leaves the one shown.
    Changes take(const QList<bool> &granted, const Reasons &reasons);

    const QList<bool> &grants() const { return m_granted; }
    bool granted(qsizetype index) const { return m_granted.at(index); }
    qsizetype grantedCount() const { return m_grantedCount; }
    qsizetype count() const { return m_granted.size(); }

    // The reason item `index` shows; empty while it is granted or its
    // reason is not known.
    std::optional<platform::AccessReason> shownReason(qsizetype index) const;

    // The places the missing items' buttons open, each once, in item order,
    // and whether a missing item that says no reason opens the settings page.
    struct Opened {
        QList<platform::AccessPlace> places;
        bool settingsPage = false;
    };
    Opened opened() const;

private:
    QList<bool> m_granted;
    Reasons m_reasons;
    qsizetype m_grantedCount;
};
