/*
 * Draws a row's grant mark in two layers: paintEvent() paints the disc or ring from m_granted, and
 * a child label on top carries the check. The label exists only while the mark is granted, so
 * setGranted() creates or deletes it, renames the mark for accessibility and asks for a repaint.
 */
#include "KeloReady/StatusMark.h"

#include "KeloReady/ReadyTexts.h"
#include "platform/drawing/Colors.h"
#include "platform/drawing/Fonts.h"
#include "platform/windows/Accessibility.h"

#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

using platform::SystemColor;
using platform::systemColor;

StatusMark::StatusMark(bool granted, QWidget *parent)
    : QWidget(parent), m_granted(granted)
{
    setFixedSize(Size, Size);
    // Read out as a word; the check inside is only its look.
    platform::setAccessibleRole(*this, QAccessible::Graphic, true);
    setAccessibleName(granted ? GRANTED_WORD : MISSING_WORD);
    auto *centre = new QVBoxLayout(this);
    centre->setContentsMargins(0, 0, 0, 0);
    if (granted)
        showCheck();
}

void StatusMark::showCheck()
{
    auto *check = new QLabel(QStringLiteral("✓"), this);
    check->setObjectName(QStringLiteral("check"));
    check->setFont(platform::systemFont(11, platform::FontWeight::Bold));
    platform::setTextColor(*check, SystemColor::White);
    check->setAlignment(Qt::AlignCenter);
    layout()->addWidget(check);
    layout()->setAlignment(check, Qt::AlignCenter);
    m_check = check;
}

void StatusMark::setGranted(bool granted)
{
    // Going on with an unchanged true would add a second check and lose the pointer to the first.
    if (granted == m_granted)
        return;
    m_granted = granted;
    setAccessibleName(granted ? GRANTED_WORD : MISSING_WORD);
    if (granted) {
        showCheck();
        // A child added to a parent already on screen stays hidden until shown; one made in the
        // constructor appears along with the mark.
        m_check->show();
    } else {
        // Deleting the label also takes it out of the layout, leaving room for the next one.
        delete m_check;
        m_check = nullptr;
    }
    update();
}

namespace {

void drawMark(QPainter &painter, const QRectF &rect, bool granted, const QColor &color)
{
    painter.setRenderHint(QPainter::Antialiasing);
    if (granted) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(color);
        painter.drawRoundedRect(rect, StatusMark::Radius, StatusMark::Radius);
    } else {
        // The border lies inside the mark, as a layer border does.
        const qreal half = StatusMark::BorderWidth / 2;
        painter.setPen(QPen(color, StatusMark::BorderWidth));
        painter.setBrush(Qt::NoBrush);
        // The pen is centred on its path, so the path moves in by half its width: 0.75 a side
        // turns 18 into 16.5 and radius 9 into 8.25, and the stroke's outer edge meets the mark's
        // bounds instead of being clipped.
        painter.drawRoundedRect(rect.adjusted(half, half, -half, -half), StatusMark::Radius - half,
                                StatusMark::Radius - half);
    }
}

} // namespace

void StatusMark::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    drawMark(painter, QRectF(rect()), m_granted, systemColor(m_granted ? SystemColor::Green : SystemColor::TertiaryLabel));
}
