/*
 * Filters what a drag carries and answers its source from the result. Entering and dropping both
 * go through urls(), so the highlight and the final choice follow the same test, each at its own
 * moment. The drag handlers record the outcome in m_hot, which is all that paintEvent knows of the
 * drag.
 */
#include "KeloDrop/DropView.h"

#include "KeloDrop/Filter.h"
#include "platform/application/Application.h"
#include "platform/drawing/Colors.h"
#include "platform/drawing/Fonts.h"
#include "platform/drawing/Symbols.h"
#include "platform/drawing/TextLabel.h"
#include "platform/windows/Accessibility.h"

#include <QDragEnterEvent>
#include <QLabel>
#include <QMimeData>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QVBoxLayout>

using platform::SystemColor;
using platform::systemColor;

DropView::DropView(QWidget *parent)
    : QWidget(parent)
    , m_icon(new QLabel(this))
    , m_main(platform::textLabel(QString(), QStringLiteral("ここに画像かフォルダをドラッグしてください"), 15,
                                 platform::FontWeight::Semibold, SystemColor::Label, this))
    , m_sub(platform::textLabel(QString(), QStringLiteral("PNG・JPG・WebP（いくつでもまとめてドラッグできます）"), 12,
                                platform::FontWeight::Regular, SystemColor::SecondaryLabel, this))
{
    m_main->setAlignment(Qt::AlignCenter);
    m_sub->setAlignment(Qt::AlignCenter);
    setAcceptDrops(true);
    // To a screen reader the zone is one group named and described by its
    // two lines; there is no drop target role to give it.
    platform::setAccessibleRole(*this, QAccessible::Grouping);
    setAccessibleName(m_main->text());
    setAccessibleDescription(m_sub->text());
    platform::showArrowDownDocSymbol(*m_icon, 40, platform::FontWeight::Light, SystemColor::SecondaryLabel);
    m_icon->setAlignment(Qt::AlignCenter);

    // The three sit centred as one block and keep their natural sizes.
    auto *stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(8);
    stack->addStretch(1);
    stack->addWidget(m_icon, 0, Qt::AlignHCenter);
    stack->addWidget(m_main, 0, Qt::AlignHCenter);
    stack->addWidget(m_sub, 0, Qt::AlignHCenter);
    stack->addStretch(1);
}

void DropView::setHot(bool hot)
{
    m_hot = hot;
    update();
}

QList<QUrl> DropView::urls(const QMimeData *data) const
{
    if (!data || !data->hasUrls())
        return {};
    return acceptableOf(data->urls());
}

void DropView::paintEvent(QPaintEvent *)
{
    const QRectF frame = QRectF(rect()).adjusted(FrameInset, FrameInset, -FrameInset, -FrameInset);
    QPainterPath path;
    path.addRoundedRect(frame, CornerRadius, CornerRadius);

    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor accent = systemColor(SystemColor::Accent);
    // The fill is a copy of the accent, so making it translucent leaves the pen below at full
    // strength.
    QColor fill = m_hot ? accent : systemColor(SystemColor::ControlBackground);
    if (m_hot)
        fill.setAlphaF(0.1);
    painter.fillPath(path, fill);

    // Dash lengths count in line widths; flat caps keep them exact.
    QPen pen(m_hot ? accent : systemColor(SystemColor::TertiaryLabel), LineWidth, Qt::CustomDashLine, Qt::FlatCap);
    // 8 on and 6 off at a width of 2 become 4 and 3 in the pen's units.
    pen.setDashPattern({DashOn / LineWidth, DashOff / LineWidth});
    painter.strokePath(path, pen);
}

void DropView::dragEnterEvent(QDragEnterEvent *event)
{
    const bool any = !urls(event->mimeData()).isEmpty();
    setHot(any);
    if (any) {
        // Copy is the answer whatever action the source proposed: after a move, a source may
        // delete its originals.
        event->setDropAction(Qt::CopyAction);
        event->accept();
    } else {
        event->ignore();
    }
}

void DropView::dragLeaveEvent(QDragLeaveEvent *)
{
    setHot(false);
}

void DropView::dropEvent(QDropEvent *event)
{
    // Tested again, since files can vanish or change between the enter and the drop.
    const QList<QUrl> chosen = urls(event->mimeData());
    if (chosen.isEmpty()) {
        setHot(false);
        event->ignore();
        return;
    }
    event->setDropAction(Qt::CopyAction);
    event->accept();
    // Handed on after the drop has returned, so that the drag's source gets
    // its answer first.
    platform::postToMainLoop([view = QPointer<DropView>(this), chosen] {
        // The view may be destroyed before this runs, and the QPointer is then null. `chosen` is
        // captured by value because the event's data need not outlive the handler.
        if (view)
            emit view->urlsDropped(chosen);
    });
}
