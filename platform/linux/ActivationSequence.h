#pragma once

#include <QObject>
#include <QString>
#include <QTimer>

#include <chrono>
#include <functional>
#include <optional>

namespace platform {

// Turns the window activations and deactivations that applications report
// of themselves (over the accessibility bus, each application on its own)
// into application switches, in the order the switches happened:
// - a window of another application becoming active is a switch to it;
//   more windows of the same application (a dialog, a second report of the
//   same change) are none;
// - a window of the active application losing the activation is a switch
//   to an application that did not say so (reported without a name), once
//   `grace` has passed without another window becoming active. Within that
//   time a window of the same application taking over (its own dialog) is
//   no switch, and one of another application is a switch to that one,
//   whichever of the two reports arrived first.
class ActivationSequence : public QObject {
public:
    using Report = std::function<void(const std::optional<QString> &application)>;

    ActivationSequence(Report report, std::chrono::milliseconds grace, QObject *parent = nullptr);

    void windowActivated(const QString &application);
    void windowDeactivated(const QString &application);

    // A deactivation waits out its grace (for inspection).
    bool switchPending() const { return m_leaving.isActive(); }

    // The wait before a deactivation without a successor counts as a
    // switch: long enough for the next window's report to arrive, short
    // next to a person's switch.
    static constexpr std::chrono::milliseconds DefaultGrace{250};

private:
    Report m_report;
    QTimer m_leaving;
    std::optional<QString> m_active;
};

} // namespace platform
