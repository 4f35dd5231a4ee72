/*
 * Records the rectangles that the root window's direct children had while mapped, using a
 * connection of its own to the test display. The constructor subscribes to the root's substructure
 * events, then fills the table from the windows already there. Nothing runs in the background:
 * later events wait on the connection until shownGeometries() has collect() replay them into the
 * table. topLevelOf() asks the server directly and doesn't touch the table, so its result can be
 * passed to shownGeometries().
 */
#include "FrameRecorder.h"

#include "XSession.h"
#include "platform/linux/XcbReply.h"

#include <xcb/xcb.h>

namespace e2e {

namespace {

using platform::XcbReply;

// X counts x and y to the border's outer corner but width and height without the border, so only
// the size grows: 100x50 with a border of 2 becomes 104x54 at the same position.
QRect withBorder(int x, int y, int width, int height, int border)
{
    return QRect(x, y, width + 2 * border, height + 2 * border);
}

} // namespace

FrameRecorder::FrameRecorder()
    : m_connection(xcb_connect(display().toUtf8().constData(), nullptr))
{
    // xcb_connect() returns a connection object even on failure, so the error has to be asked for.
    // The table then stays empty.
    if (xcb_connection_has_error(m_connection))
        return;
    m_root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
    const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    // Subscribed before the tree is read, so that a window made in between isn't missed. If it is
    // in the tree as well, its queued create event enters it afresh and the events after it
    // rebuild its state.
    xcb_change_window_attributes(m_connection, m_root, XCB_CW_EVENT_MASK, &mask);
    // Whatever is there already, as it stands now.
    const XcbReply<xcb_query_tree_reply_t> tree(
        xcb_query_tree_reply(m_connection, xcb_query_tree(m_connection, m_root), nullptr));
    if (!tree)
        return;
    const xcb_window_t *children = xcb_query_tree_children(tree.get());
    for (int i = 0; i < xcb_query_tree_children_length(tree.get()); ++i) {
        const XcbReply<xcb_get_geometry_reply_t> geometry(
            xcb_get_geometry_reply(m_connection, xcb_get_geometry(m_connection, children[i]), nullptr));
        const XcbReply<xcb_get_window_attributes_reply_t> attributes(xcb_get_window_attributes_reply(
            m_connection, xcb_get_window_attributes(m_connection, children[i]), nullptr));
        // A window can be destroyed between the tree query and these two.
        if (!geometry || !attributes)
            continue;
        TopLevel &top = m_topLevels[children[i]];
        top.geometry = withBorder(geometry->x, geometry->y, geometry->width, geometry->height, geometry->border_width);
        top.mapped = attributes->map_state != XCB_MAP_STATE_UNMAPPED;
        if (top.mapped)
            top.shown.append(top.geometry);
    }
}

FrameRecorder::~FrameRecorder()
{
    xcb_disconnect(m_connection);
}

void FrameRecorder::collect()
{
    for (;;) {
        const XcbReply<xcb_generic_event_t> event(xcb_poll_for_event(m_connection));
        if (!event)
            return;
        // The top bit only marks events sent by another client; without the mask those would match
        // no case.
        switch (event->response_type & ~0x80) {
        case XCB_CREATE_NOTIFY: {
            const auto *create = reinterpret_cast<const xcb_create_notify_event_t *>(event.get());
            if (create->parent == m_root)
                m_topLevels[create->window] = {withBorder(create->x, create->y, create->width, create->height,
                                                          create->border_width),
                                               false,
                                               {}};
            break;
        }
        case XCB_CONFIGURE_NOTIFY: {
            const auto *configure = reinterpret_cast<const xcb_configure_notify_event_t *>(event.get());
            const auto found = m_topLevels.find(configure->window);
            if (configure->event != m_root || found == m_topLevels.end())
                break;
            found->second.geometry = withBorder(configure->x, configure->y, configure->width, configure->height,
                                                configure->border_width);
            // A change while unmapped is kept but not recorded; the next map event appends the
            // geometry that holds by then.
            if (found->second.mapped)
                found->second.shown.append(found->second.geometry);
            break;
        }
        case XCB_MAP_NOTIFY: {
            const auto *map = reinterpret_cast<const xcb_map_notify_event_t *>(event.get());
            const auto found = m_topLevels.find(map->window);
            if (map->event != m_root || found == m_topLevels.end())
                break;
            found->second.mapped = true;
            found->second.shown.append(found->second.geometry);
            break;
        }
        case XCB_UNMAP_NOTIFY: {
            const auto *unmap = reinterpret_cast<const xcb_unmap_notify_event_t *>(event.get());
            if (const auto found = m_topLevels.find(unmap->window); unmap->event == m_root && found != m_topLevels.end())
                found->second.mapped = false;
            break;
        }
        default:
            break;
        }
    }
}

quint64 FrameRecorder::topLevelOf(quint64 client)
{
    auto window = static_cast<xcb_window_t>(client);
    for (;;) {
        const XcbReply<xcb_query_tree_reply_t> tree(
            xcb_query_tree_reply(m_connection, xcb_query_tree(m_connection, window), nullptr));
        if (!tree)
            return 0;
        if (tree->parent == m_root)
            return window;
        // Climbs one parent at a time until the parent is the root. The root itself has parent 0,
        // whose query fails and ends the loop with 0.
        window = tree->parent;
    }
}

QList<QRect> FrameRecorder::shownGeometries(quint64 topLevel)
{
    collect();
    const auto found = m_topLevels.find(static_cast<quint32>(topLevel));
    return found == m_topLevels.end() ? QList<QRect>() : found->second.shown;
}

} // namespace e2e
