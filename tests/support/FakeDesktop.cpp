/*
 * Calls that would open something end as list entries, while chooser and colour scheme calls are
 * counted and then passed on to the system's desktop. Handlers collect in m_handlers in order of
 * registration and run inside activate(), in the caller's thread. That call also drops the entries
 * whose context has died.
 */
#include "tests/support/FakeDesktop.h"

#include "platform/files/FolderAccess.h"
#include "platform/linux/LinuxDesktop.h"

void FakeDesktop::activate(const std::optional<QString> &name)
{
    // Without a name the handlers still run, with an empty activation.
    const platform::Activation activation = name ? platform::activationIdentifier(*name) : std::nullopt;
    // A handler may register another, or end a context: those registered
    // now hear this one, and a context gone hears nothing more.
    const QList<Handler> handlers = m_handlers;
    for (const Handler &handler : handlers) {
        // The copied QPointers also clear when an earlier handler deletes a context, so test each
        // just before its call.
        if (handler.context)
            handler.call(activation);
    }
    // Prunes the member list, not the copy: if A's handler deletes B's context and registers C, A
    // and C remain.
    m_handlers.removeIf([](const Handler &handler) { return handler.context.isNull(); });
}

bool FakeDesktop::canRead(const char *path) const
{
    return probe ? probe(path) : platform::canRead(path);
}

void FakeDesktop::openAccessPlace(const platform::AccessReason &reason)
{
    placesOpened.append(reason);
}

void FakeDesktop::openSettingsPage(const QUrl &url)
{
    settingsOpened.append(url);
}

void FakeDesktop::onApplicationActivated(QObject &context, std::function<void(const platform::Activation &)> handler)
{
    // Duplicates are kept: a context registered twice is called twice per activation.
    m_handlers.append({&context, std::move(handler)});
}

platform::DesktopFolderChooser *FakeDesktop::askFolderChooser(QWidget &window,
                                                              const platform::FolderChooserRequest &request,
                                                              QObject *parent)
{
    ++choosersAsked;
    return platform::systemDesktop().askFolderChooser(window, request, parent);
}

std::chrono::milliseconds FakeDesktop::folderChooserAnswerLimit() const
{
    return chooserAnswerLimit;
}

void FakeDesktop::followColorScheme()
{
    ++colorSchemesFollowed;
    platform::systemDesktop().followColorScheme();
}
