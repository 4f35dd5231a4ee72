#include "platform/linux/ActivationSequence.h"

namespace platform {

ActivationSequence::ActivationSequence(Report report, std::chrono::milliseconds grace, QObject *parent)
    : QObject(parent), m_report(std::move(report))
{
    m_leaving.setSingleShot(true);
    m_leaving.setInterval(grace);
    connect(&m_leaving, &QTimer::timeout, this, [this] {
        m_active.reset();
        m_report(std::nullopt);
    });
}

void ActivationSequence::windowActivated(const QString &application)
{
    m_leaving.stop();
    if (m_active == application)
        return;
    m_active = application;
    m_report(application);
}

void ActivationSequence::windowDeactivated(const QString &application)
{
    // Another application's late report: the switch away from it is already
    // known from the window that took over.
    if (m_active == application)
        m_leaving.start();
}

} // namespace platform
