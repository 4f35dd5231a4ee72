/*
 * Stores a permission's texts together with its callbacks, which sit behind shared pointers so
 * that copies call the same function objects.
 */
#include "KeloReady/ReadyItem.h"

// An empty check becomes one that answers false, since isGranted() calls it untested; the other
// two callbacks stay null when empty.
ReadyItem::ReadyItem(QString name, QString why, QString settingsURL, Check isGranted, Action askOnce,
                     bool recommended, Reason whyMissing)
    : m_name(std::move(name))
    , m_why(std::move(why))
    , m_settingsURL(std::move(settingsURL))
    , m_isGranted(std::make_shared<const Check>(isGranted ? std::move(isGranted) : Check([] { return false; })))
    , m_askOnce(askOnce ? std::make_shared<const Action>(std::move(askOnce)) : nullptr)
    , m_whyMissing(whyMissing ? std::make_shared<const Reason>(std::move(whyMissing)) : nullptr)
    , m_recommended(recommended)
{
}

std::optional<platform::AccessReason> ReadyItem::whyMissing() const
{
    return m_whyMissing ? (*m_whyMissing)() : std::nullopt;
}

void ReadyItem::askOnce() const
{
    if (m_askOnce)
        (*m_askOnce)();
}
