#include "KeloReady/ReadyContent.h"

#include "KeloReady/ItemListBox.h"
#include "KeloReady/StatusMark.h"
#include "KeloReady/WrappingLabel.h"
#include "platform/drawing/ApplicationIcon.h"
#include "platform/drawing/Colors.h"
#include "platform/drawing/Fonts.h"
#include "platform/drawing/Separator.h"
#include "platform/desktop/SettingsOpener.h"
#include "platform/windows/Accessibility.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

using platform::FontWeight;
using platform::SystemColor;

namespace {

constexpr int IconSize = 44;
constexpr int SideInset = 20;

WrappingLabel *label(const QString &name, const QString &text, qreal size, FontWeight weight, SystemColor color)
{
    auto *label = new WrappingLabel(text);
    label->setObjectName(name);
    label->setFont(platform::systemFont(size, weight));
    platform::setTextColor(*label, color);
    return label;
}

// A secondary-coloured regular label: most of the window's small print.
WrappingLabel *smallPrint(const QString &name, const QString &text)
{
    return label(name, text, 12, FontWeight::Regular, SystemColor::SecondaryLabel);
}

template <typename Box>
Box *stack(QWidget &owner, int spacing, QMargins insets = {})
{
    auto *box = new Box(&owner);
    box->setSpacing(spacing);
    box->setContentsMargins(insets);
    return box;
}

void keepNaturalWidth(QWidget &widget)
{
    widget.setSizePolicy(QSizePolicy::Fixed, widget.sizePolicy().verticalPolicy());
}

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

QWidget *headerRow(const ReadyTexts &texts, const QList<ReadyItem> &items, qsizetype granted)
{
    const qsizetype required = std::count_if(items.begin(), items.end(), [](const ReadyItem &item) {
        return !item.recommended();
    });

    auto *headingColumn = new QWidget;
    headingColumn->setObjectName(QStringLiteral("headingColumn"));
    auto *column = stack<QVBoxLayout>(*headingColumn, 2);
    column->addWidget(label(QStringLiteral("heading"), texts.appName + QStringLiteral("を使う準備"), 14,
                            FontWeight::Semibold, SystemColor::Label));
    column->addWidget(smallPrint(QStringLiteral("purpose"), purposeText(texts.purpose, required, items.size() - required)));

    WrappingLabel *progress = smallPrint(QStringLiteral("progress"), progressText(granted, items.size()));
    keepNaturalWidth(*progress);

    auto *header = new QWidget;
    header->setObjectName(QStringLiteral("header"));
    auto *row = stack<QHBoxLayout>(*header, 12);
    row->addWidget(iconView(texts.appName), 0, Qt::AlignVCenter);
    row->addWidget(headingColumn, 1, Qt::AlignVCenter);
    row->addWidget(progress, 0, Qt::AlignVCenter);
    return header;
}

QWidget *titleLine(const ReadyItem &item)
{
    WrappingLabel *name = label(QStringLiteral("name"), item.name(), 13, FontWeight::Medium, SystemColor::Label);
    if (!item.recommended())
        return name;
    auto *line = new QWidget;
    line->setObjectName(QStringLiteral("titleLine"));
    auto *box = stack<QHBoxLayout>(*line, 6);
    // Box layouts have no baseline alignment; bottoms sit on one line, and
    // the two sizes' descents differ by a fraction of a point.
    box->addWidget(name, 0, Qt::AlignBottom);
    box->addWidget(label(QStringLiteral("badge"), QStringLiteral("おすすめ！"), 11, FontWeight::Bold, SystemColor::Accent),
                   0, Qt::AlignBottom);
    box->addStretch(1);
    return line;
}

QWidget *actionControl(qsizetype index, bool granted, const std::function<void(QPushButton &)> &onButton)
{
    QWidget *control = nullptr;
    if (granted) {
        control = smallPrint(QStringLiteral("done"), QStringLiteral("済み"));
    } else {
        auto *button = new QPushButton(QStringLiteral("設定を開く"));
        button->setObjectName(QStringLiteral("openSettings"));
        button->setProperty("tag", index);
        // The small control size.
        button->setFont(platform::systemFont(11));
        button->setAutoDefault(false);
        onButton(*button);
        control = button;
    }
    keepNaturalWidth(*control);
    return control;
}

QWidget *itemRow(const ReadyItem &item, qsizetype index, const std::function<void(QPushButton &)> &onButton)
{
    const bool granted = item.isGranted();

    auto *textColumn = new QWidget;
    textColumn->setObjectName(QStringLiteral("textColumn"));
    auto *column = stack<QVBoxLayout>(*textColumn, 1);
    column->addWidget(titleLine(item));
    column->addWidget(smallPrint(QStringLiteral("why"), item.why()));

    // Takes up the free width, which puts the action control at the right.
    auto *spacer = new QWidget;
    spacer->setObjectName(QStringLiteral("spacer"));
    spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Minimum);

    auto *row = new QWidget;
    row->setObjectName(QStringLiteral("row"));
    // A screen reader names the row by its item; its status mark says
    // whether the item is granted.
    platform::setAccessibleRole(*row, QAccessible::Grouping);
    row->setAccessibleName(item.name());
    row->setAccessibleDescription(item.why());
    auto *box = stack<QHBoxLayout>(*row, 10, QMargins(12, 10, 12, 10));
    box->addWidget(new StatusMark(granted), 0, Qt::AlignVCenter);
    box->addWidget(textColumn, 0, Qt::AlignVCenter);
    box->addWidget(spacer, 1);
    box->addWidget(actionControl(index, granted, onButton), 0, Qt::AlignVCenter);
    return row;
}

QWidget *separator()
{
    QWidget *line = platform::makeSeparator();
    line->setObjectName(QStringLiteral("separator"));
    platform::setAccessibleRole(*line, QAccessible::Separator);
    line->setFixedHeight(1);
    platform::setTextColor(*line, SystemColor::Separator);
    return line;
}

QWidget *itemList(const QList<ReadyItem> &items, const std::function<void(QPushButton &)> &onButton)
{
    auto *list = new ItemListBox;
    list->setObjectName(QStringLiteral("itemList"));
    auto *box = stack<QVBoxLayout>(*list, 0);
    for (qsizetype i = 0; i < items.size(); ++i) {
        if (i > 0)
            box->addWidget(separator());
        box->addWidget(itemRow(items.at(i), i, onButton));
    }
    return list;
}

} // namespace

QString purposeText(const QString &purpose, qsizetype required, qsizetype recommended)
{
    QString text = purpose + QStringLiteral("ために、PC の許可が") + QString::number(required) + QStringLiteral("つ要ります");
    if (recommended >= 1)
        text += QStringLiteral("（ほかに、おすすめが") + QString::number(recommended) + QStringLiteral("つ）");
    return text;
}

QString progressText(qsizetype granted, qsizetype total)
{
    return QString::number(granted) + QStringLiteral(" / ") + QString::number(total);
}

QString instructionText(const QString &appName)
{
    return platform::settingsPageInstruction(appName);
}

QWidget *buildReadyContent(const ReadyTexts &texts, const QList<ReadyItem> &items, int width,
                           const std::function<void(QPushButton &)> &onButton)
{
    const qsizetype granted = std::count_if(items.begin(), items.end(), [](const ReadyItem &item) {
        return item.isGranted();
    });

    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("readyContent"));
    content->setFixedWidth(width);
    // Children without an alignment span the width inside the side insets.
    auto *box = stack<QVBoxLayout>(*content, 12, QMargins(SideInset, 16, SideInset, 18));
    box->addWidget(headerRow(texts, items, granted));
    box->addWidget(itemList(items, onButton));
    box->addWidget(smallPrint(QStringLiteral("instruction"), instructionText(texts.appName)));
    box->addWidget(smallPrint(QStringLiteral("safeLine"), QStringLiteral("🔒 ") + texts.safeLine));
    return content;
}
