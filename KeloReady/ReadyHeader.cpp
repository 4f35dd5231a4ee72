/*
 * Lays out the top of the readiness content: icon, then heading over purpose line, then the
 * granted count. The constructor works out the numbers from the items once. After that showCount()
 * rewrites the progress label alone, so the purpose line keeps the counts it was built with.
 */
#include "KeloReady/ReadyHeader.h"

#include "KeloReady/ContentPieces.h"
#include "KeloReady/WrappingLabel.h"
#include "platform/drawing/ApplicationIcon.h"
#include "platform/drawing/TextLabel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <algorithm>

using platform::FontWeight;
using platform::SystemColor;

namespace {

constexpr int IconSize = 44;

// The product's application icon where it is installed, looked up by its
// freedesktop icon name: the display name in lower case ("brindol").
QWidget *iconView(const QString &appName)
{
    auto *icon = new QLabel;
    icon->setObjectName(QStringLiteral("icon"));
    icon->setFixedSize(IconSize, IconSize);
    platform::showApplicationIcon(*icon, appName.toLower(), IconSize);
    return icon;
}

} // namespace

ReadyHeader::ReadyHeader(const ReadyTexts &texts, const QList<ReadyItem> &items, qsizetype granted, QWidget *parent)
    : QWidget(parent)
{
    // Whatever isn't recommended counts as required, so the two numbers add up to items.size():
    // five items, two of them recommended, give 3 and 2.
    const qsizetype required = std::count_if(items.begin(), items.end(), [](const ReadyItem &item) {
        return !item.recommended();
    });

    auto *headingColumn = new QWidget;
    headingColumn->setObjectName(QStringLiteral("headingColumn"));
    auto *column = stack<QVBoxLayout>(*headingColumn, 2);
    column->addWidget(platform::textLabel<WrappingLabel>(QStringLiteral("heading"), headingText(texts.appName), 14,
                                                         FontWeight::Semibold, SystemColor::Label));
    column->addWidget(smallPrint(QStringLiteral("purpose"), purposeText(texts.purpose, required, items.size() - required)));

    // The total includes recommended items: with 3 required, 2 recommended and 1 granted it reads
    // "1 / 5".
    m_progress = smallPrint(QStringLiteral("progress"), progressText(granted, items.size()));
    keepNaturalWidth(*m_progress);

    setObjectName(QStringLiteral("header"));
    auto *row = stack<QHBoxLayout>(*this, 12);
    row->addWidget(iconView(texts.appName), 0, Qt::AlignVCenter);
    // The one nonzero stretch: spare width goes to the heading, which keeps the count at the right
    // edge.
    row->addWidget(headingColumn, 1, Qt::AlignVCenter);
    row->addWidget(m_progress, 0, Qt::AlignVCenter);
}

void ReadyHeader::showCount(qsizetype granted, qsizetype count)
{
    m_progress->setText(progressText(granted, count));
}
