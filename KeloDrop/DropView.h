#pragma once

#include <QList>
#include <QUrl>
#include <QWidget>

class QLabel;
class QMimeData;

// The drop zone: an icon and two lines inside a dashed rounded frame. It
// lights up while a drag holds at least one acceptable item and hands the
// acceptable items of a drop on through urlsDropped, on a later turn of the
// event loop. The window's owner connects it to the hand-off.
class DropView : public QWidget {
    Q_OBJECT
    Q_PROPERTY(bool hot READ hot WRITE setHot)

public:
    explicit DropView(QWidget *parent = nullptr);

    bool hot() const { return m_hot; }
    // Every assignment repaints, also one that keeps the value.
    void setHot(bool hot);

    // The acceptable file URLs of a drag, in drag order, asked anew of the
    // file system on every call.
    QList<QUrl> urls(const QMimeData *data) const;

    QLabel *icon() const { return m_icon; }
    QLabel *mainLabel() const { return m_main; }
    QLabel *subLabel() const { return m_sub; }

    // Frame geometry, in points.
    static constexpr qreal FrameInset = 2;
    static constexpr qreal CornerRadius = 12;
    static constexpr qreal LineWidth = 2;
    static constexpr qreal DashOn = 8;
    static constexpr qreal DashOff = 6;

signals:
    // A drop with at least one acceptable item: `urls` are those items, in
    // drop order, duplicates kept.
    void urlsDropped(const QList<QUrl> &urls);

protected:
    void paintEvent(QPaintEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragLeaveEvent(QDragLeaveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    bool m_hot = false;
    QLabel *m_icon;
    QLabel *m_main;
    QLabel *m_sub;
};
