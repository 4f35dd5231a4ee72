#pragma once
// Waits for a window of a given process to become viewable on the X server,
// as a user would see it. Shared by the timers that start programs.
#include "Runs.h"
#include "platform/linux/XcbReply.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <set>

#include <poll.h>
#include <sys/types.h>
#include <xcb/xcb.h>

namespace bench {

// Watches the root window for new windows from the moment it is made.
class Watcher {
public:
    Watcher()
        : m_c(xcb_connect(nullptr, nullptr))
    {
        if (xcb_connection_has_error(m_c)) {
            std::fprintf(stderr, "window_run: no X server\n");
            std::exit(1);
        }
        m_root = xcb_setup_roots_iterator(xcb_get_setup(m_c)).data->root;
        m_pidAtom = platform::internAtom(m_c, "_NET_WM_PID", false);
        const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_change_window_attributes(m_c, m_root, XCB_CW_EVENT_MASK, &mask);
        xcb_flush(m_c);
    }

    // Waits until a window of `pid` is viewable; false after `timeoutMs`.
    bool waitViewable(pid_t pid, int timeoutMs)
    {
        m_candidates.clear();
        const auto start = std::chrono::steady_clock::now();
        for (;;) {
            while (const platform::XcbReply<xcb_generic_event_t> event{xcb_poll_for_event(m_c)}) {
                const uint8_t type = event->response_type & ~0x80;
                if (type == XCB_CREATE_NOTIFY) {
                    const auto *create = reinterpret_cast<const xcb_create_notify_event_t *>(event.get());
                    if (create->parent == m_root)
                        track(create->window);
                }
                // Any map may be the last step that makes a window viewable
                // (the window manager maps its frame after the client).
                if (type == XCB_CREATE_NOTIFY || type == XCB_MAP_NOTIFY || type == XCB_REPARENT_NOTIFY) {
                    if (anyViewable(pid))
                        return true;
                }
            }
            const double left = timeoutMs - bench::msSince(start);
            if (left <= 0)
                return false;
            pollfd fd{xcb_get_file_descriptor(m_c), POLLIN, 0};
            ::poll(&fd, 1, static_cast<int>(left) + 1);
        }
    }

private:
    void track(xcb_window_t window)
    {
        // The window's own map and reparent events, wherever it ends up.
        const uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
        xcb_change_window_attributes(m_c, window, XCB_CW_EVENT_MASK, &mask);
        m_candidates.insert(window);
    }

    bool anyViewable(pid_t pid)
    {
        for (const xcb_window_t window : m_candidates) {
            const platform::XcbReply<xcb_get_window_attributes_reply_t> attributes(
                xcb_get_window_attributes_reply(m_c, xcb_get_window_attributes(m_c, window), nullptr));
            const bool viewable = attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
            if (viewable && pidOf(window) == pid)
                return true;
        }
        return false;
    }

    long pidOf(xcb_window_t window)
    {
        const platform::XcbReply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
            m_c, xcb_get_property(m_c, 0, window, m_pidAtom, XCB_ATOM_CARDINAL, 0, 1), nullptr));
        if (!reply || xcb_get_property_value_length(reply.get()) != 4)
            return -1;
        return *static_cast<uint32_t *>(xcb_get_property_value(reply.get()));
    }

    xcb_connection_t *m_c;
    xcb_window_t m_root;
    xcb_atom_t m_pidAtom;
    std::set<xcb_window_t> m_candidates;
};

} // namespace bench
