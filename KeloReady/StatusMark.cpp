#include "KeloReady/StatusMark.h"

#include "platform/Accessibility.h"
#include "platform/Colors.h"
#include "platform/Fonts.h"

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
    setAccessibleName(granted ? GrantedWord : MissingWord);
    if (!granted)
        return;
    auto *check = new QLabel(QStringLiteral("✓"), this);
    check->setObjectName(QStringLiteral("check"));
    check->setFont(platform::systemFont(11, platform::FontWeight::Bold));
    platform::setTextColor(*check, SystemColor::White);
    check->setAlignment(Qt::AlignCenter);
    auto *centre = new QVBoxLayout(this);
    centre->setContentsMargins(0, 0, 0, 0);
    centre->addWidget(check, 0, Qt::AlignCenter);
}

void StatusMark::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (m_granted) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(systemColor(SystemColor::Green));
        painter.drawRoundedRect(QRectF(rect()), Radius, Radius);
    } else {
        // The border lies inside the mark, as a layer border does.
        const qreal half = BorderWidth / 2;
        painter.setPen(QPen(systemColor(SystemColor::TertiaryLabel), BorderWidth));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(QRectF(rect()).adjusted(half, half, -half, -half), Radius - half, Radius - half);
    }
}
