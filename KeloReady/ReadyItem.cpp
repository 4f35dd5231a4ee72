#include "KeloReady/ReadyItem.h"

ReadyItem::ReadyItem(QString name, QString why, QString settingsURL, Check isGranted, Action askOnce,
                     bool recommended)
    : m_name(std::move(name))
    , m_why(std::move(why))
    , m_settingsURL(std::move(settingsURL))
    , m_isGranted(std::make_shared<const Check>(isGranted ? std::move(isGranted) : Check([] { return false; })))
    , m_askOnce(askOnce ? std::make_shared<const Action>(std::move(askOnce)) : nullptr)
    , m_recommended(recommended)
{
}

void ReadyItem::askOnce() const
{
    if (m_askOnce)
        (*m_askOnce)();
}
