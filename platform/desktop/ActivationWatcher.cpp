/*
 * Passes application switches to handlers through one signal of a single process-wide object.
 * Whichever comes first, a registration or a post, creates that object and starts the desktop's
 * watcher.
 */
#include "platform/desktop/ActivationWatcher.h"

#include "platform/desktop/ActivationSources.h"

#include <QGuiApplication>

namespace platform {

namespace {

class ActivationCenter : public QObject {
    Q_OBJECT

public:
    static ActivationCenter &instance();

signals:
    void activated(const platform::Activation &activation);
};

ActivationCenter &ActivationCenter::instance()
{
    static ActivationCenter *center = [] {
        auto *made = new ActivationCenter;
        // Runs while the static is still being initialized: an activation posted from inside this
        // call would re-enter instance() before it has a value.
        watchDesktopActivations();
        return made;
    }();
    return *center;
}

} // namespace

void onApplicationActivated(QObject &context, std::function<void(const Activation &)> handler)
{
    QObject::connect(&ActivationCenter::instance(), &ActivationCenter::activated, &context, std::move(handler));
}

void postApplicationActivation(const std::optional<QString> &name)
{
    emit ActivationCenter::instance().activated(name ? activationIdentifier(*name) : std::nullopt);
}

} // namespace platform

#include "ActivationWatcher.moc"
