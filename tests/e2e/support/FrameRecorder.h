#pragma once

#include <QList>
#include <QRect>

#include <map>

struct xcb_connection_t;

namespace e2e {

// Watches the test display's top-level windows (window managers' frames
// among them) from the moment it is made, and keeps every geometry each
// had while mapped: what a user saw, frame by frame.
class FrameRecorder {
public:
    FrameRecorder();
    ~FrameRecorder();
    FrameRecorder(const FrameRecorder &) = delete;
    FrameRecorder &operator=(const FrameRecorder &) = delete;

    // The top-level window that holds `client` (its frame), while the
    // client exists; 0 when none.
    quint64 topLevelOf(quint64 client);

    // The geometries `topLevel` had while mapped, borders included, from
    // its first map on, as far as the X server has told by now.
    QList<QRect> shownGeometries(quint64 topLevel);

private:
    void collect();

    struct TopLevel {
        QRect geometry;
        bool mapped = false;
        QList<QRect> shown;
    };

    xcb_connection_t *m_connection = nullptr;
    quint32 m_root = 0;
    std::map<quint32, TopLevel> m_topLevels;
};

} // namespace e2e
