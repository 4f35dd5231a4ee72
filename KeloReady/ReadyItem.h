#pragma once

#include "platform/files/AccessBlock.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>

// One permission the readiness window asks for. A value: copies share the
// same callbacks (and whatever those capture), so a copy answers
// isGranted() exactly like the item it came from.
class ReadyItem {
public:
    using Check = std::function<bool()>;
    using Action = std::function<void()>;
    using Reason = std::function<std::optional<platform::AccessReason>()>;

    ReadyItem(QString name, QString why, QString settingsURL, Check isGranted, Action askOnce = {},
              bool recommended = false, Reason whyMissing = {});

    const QString &name() const { return m_name; }
    const QString &why() const { return m_why; }
    const QString &settingsURL() const { return m_settingsURL; }

    // Whether the permission is there now. Called often on the main thread.
    bool isGranted() const { return (*m_isGranted)(); }

    // Why the permission is missing, for an item that can tell (a
    // folder): its place, not the settings page, is where it is given.
    // Empty while granted or not yet known. Called often on the main thread.
    bool tellsWhyMissing() const { return m_whyMissing != nullptr; }
    std::optional<platform::AccessReason> whyMissing() const;

    // The step offered once per item name before its settings first open.
    bool hasAskOnce() const { return m_askOnce != nullptr; }
    void askOnce() const;

    // A recommended permission is counted and marked apart from required ones.
    bool recommended() const { return m_recommended; }
    void setRecommended(bool recommended) { m_recommended = recommended; }

private:
    QString m_name;
    QString m_why;
    QString m_settingsURL;
    std::shared_ptr<const Check> m_isGranted;
    std::shared_ptr<const Action> m_askOnce;
    std::shared_ptr<const Reason> m_whyMissing;
    bool m_recommended;
};
