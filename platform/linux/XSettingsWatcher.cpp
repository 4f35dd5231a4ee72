/*
 * Keeps a callback supplied with the XSETTINGS of one X screen. Construction listens on the root
 * window, looks up the selection's owner and reports at once; after that Qt passes native events
 * to the filter, which either reads the property again or repeats the search for an owner. Both
 * ways end in the callback, with no settings when there is no owner or the read fails. The search
 * sets m_manager, and the filter and the reader go by it.
 */
#include "platform/linux/XSettingsWatcher.h"

#include "platform/linux/XcbReply.h"

#include <QAbstractNativeEventFilter>
#include <QGuiApplication>

#include <X11/Xlib.h>
#include <string>
#include <xcb/xcb.h>

namespace platform {

namespace {

// More than any daemon publishes (a few kilobytes); a property larger
// than this counts as unreadable.
constexpr uint32_t MaxSettingsBytes = 1 << 20;

class XcbSettingsWatcher final : public XSettingsWatcher, public QAbstractNativeEventFilter {
public:
    // The callback already runs in here, through findManager(), so it cannot count on the pointer
    // that onQtScreen() has yet to return.
    XcbSettingsWatcher(xcb_connection_t *connection, xcb_window_t root, int screenNumber, Changed changed)
        : m_connection(connection)
        , m_root(root)
        , m_selection(internAtom(connection, ("_XSETTINGS_S" + std::to_string(screenNumber)).c_str(), false))
        , m_settingsAtom(internAtom(connection, "_XSETTINGS_SETTINGS", false))
        , m_managerAtom(internAtom(connection, "MANAGER", false))
        , m_changed(std::move(changed))
    {
        // A new daemon announces itself to the root window's structure
        // listeners. Listening before asking for the owner: one that comes
        // between the two is not missed.
        addEvents(m_root, XCB_EVENT_MASK_STRUCTURE_NOTIFY);
        qGuiApp->installNativeEventFilter(this);
        findManager();
    }

    ~XcbSettingsWatcher() override
    {
        if (qGuiApp)
            qGuiApp->removeNativeEventFilter(this);
    }

    // Returns false for every event, those acted on too, so that Qt still handles them.
    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *) override
    {
        if (eventType != "xcb_generic_event_t")
            return false;
        const auto *event = static_cast<const xcb_generic_event_t *>(message);
        // The top bit marks an event sent by another client with SendEvent, as a MANAGER message
        // is: it arrives as 161 (33 + 128) and would match no case with the bit left in.
        switch (event->response_type & ~0x80) {
        case XCB_CLIENT_MESSAGE: {
            // MANAGER messages announce the owners of other selections as well; the second data
            // word names the selection, so only this screen's counts.
            const auto *announcement = static_cast<const xcb_client_message_event_t *>(message);
            if (announcement->window == m_root && announcement->type == m_managerAtom && announcement->format == 32
                && announcement->data.data32[1] == m_selection)
                findManager();
            break;
        }
        case XCB_PROPERTY_NOTIFY: {
            const auto *change = static_cast<const xcb_property_notify_event_t *>(message);
            if (m_manager != XCB_NONE && change->window == m_manager && change->atom == m_settingsAtom)
                m_changed(readSettings());
            break;
        }
        case XCB_DESTROY_NOTIFY:
            // The server clears a selection whose owner window is destroyed, so this search
            // reports no settings unless another daemon has already taken over.
            if (m_manager != XCB_NONE && static_cast<const xcb_destroy_notify_event_t *>(message)->window == m_manager)
                findManager();
            break;
        default: break;
        }
        return false;
    }

private:
    // Adds `events` to what this connection hears of `window`, keeping
    // what Qt listens to there; false when the window is gone.
    bool addEvents(xcb_window_t window, uint32_t events)
    {
        const XcbReply<xcb_get_window_attributes_reply_t> attributes(
            xcb_get_window_attributes_reply(m_connection, xcb_get_window_attributes(m_connection, window), nullptr));
        if (!attributes)
            return false;
        // Setting an event mask replaces this client's former one for the window, and Qt shares
        // the connection: without the old bits Qt would stop getting its own events.
        const uint32_t mask = attributes->your_event_mask | events;
        // The checked request waits for the server's verdict, which catches a window destroyed
        // since its attributes were read.
        const XcbReply<xcb_generic_error_t> error(xcb_request_check(
            m_connection, xcb_change_window_attributes_checked(m_connection, window, XCB_CW_EVENT_MASK, &mask)));
        return !error;
    }

    void findManager()
    {
        // Cleared first, so that a failure at any step below leaves no manager and the callback
        // gets none.
        m_manager = XCB_NONE;
        if (m_selection != XCB_ATOM_NONE) {
            const XcbReply<xcb_get_selection_owner_reply_t> owner(xcb_get_selection_owner_reply(
                m_connection, xcb_get_selection_owner(m_connection, m_selection), nullptr));
            // Its window ending, or its settings changing, from here on.
            if (owner && owner->owner != XCB_NONE
                && addEvents(owner->owner, XCB_EVENT_MASK_STRUCTURE_NOTIFY | XCB_EVENT_MASK_PROPERTY_CHANGE))
                m_manager = owner->owner;
        }
        // Read only after listening has begun: a change before the read is in its result, and a
        // later one brings a property event.
        m_changed(readSettings());
    }

    std::optional<XSettings> readSettings() const
    {
        if (m_manager == XCB_NONE)
            return std::nullopt;
        const XcbReply<xcb_get_property_reply_t> reply(
            xcb_get_property_reply(m_connection,
                                   xcb_get_property(m_connection, 0, m_manager, m_settingsAtom, m_settingsAtom, 0,
                                                    MaxSettingsBytes / 4),
                                   nullptr));
        // With bytes left over the list is larger than MaxSettingsBytes (262144 units of four
        // bytes asked for) and is refused whole, not parsed in part.
        if (!reply || reply->type != m_settingsAtom || reply->format != 8 || reply->bytes_after != 0)
            return std::nullopt;
        // The view points into the reply, which lives until the return; the parser copies the
        // names and strings it keeps.
        return parseXSettings(QByteArrayView(static_cast<const char *>(xcb_get_property_value(reply.get())),
                                             xcb_get_property_value_length(reply.get())));
    }

    xcb_connection_t *m_connection;
    xcb_window_t m_root;
    xcb_atom_t m_selection;
    xcb_atom_t m_settingsAtom;
    xcb_atom_t m_managerAtom;
    Changed m_changed;
    // XCB_NONE while no daemon is followed.
    xcb_window_t m_manager = XCB_NONE;
};

} // namespace

std::unique_ptr<XSettingsWatcher> XSettingsWatcher::onQtScreen(Changed changed)
{
    auto *x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!x11 || !x11->connection() || !x11->display())
        return nullptr;
    xcb_connection_t *connection = x11->connection();
    // The screen Qt opened the display on (the display name's ".n").
    const int screenNumber = DefaultScreen(x11->display());
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection));
    // The screens can only be stepped through in order: display ":0.1" takes one step, and its
    // selection is _XSETTINGS_S1.
    for (int i = 0; i < screenNumber && screens.rem > 0; ++i)
        xcb_screen_next(&screens);
    if (screens.rem == 0 || !screens.data)
        return nullptr;
    return std::make_unique<XcbSettingsWatcher>(connection, screens.data->root, screenNumber, std::move(changed));
}

} // namespace platform
