#include "KeloReady/ReadyRow.h"

#include "KeloReady/ContentPieces.h"
#include "KeloReady/ReadyTexts.h"
#include "KeloReady/ShownName.h"
#include "KeloReady/StatusMark.h"
#include "KeloReady/WrappingLabel.h"
#include "platform/drawing/TextLabel.h"
#include "platform/windows/Accessibility.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

using platform::FontWeight;
using platform::SystemColor;

namespace {

// A label that shows a name: a name's word wider than the line breaks at
// the line's end (wrapText), so the row may give the label less than that
// word, rather than run it over the edge.
void mayBreakWords(WrappingLabel &label)
{
    label.setMinimumWidth(1);
}

QWidget *titleLine(const ReadyItem &item)
{
    auto *name = platform::textLabel<WrappingLabel>(QStringLiteral("name"), shownName(item.name()), 13,
                                                    FontWeight::Medium, SystemColor::Label);
    mayBreakWords(*name);
    if (!item.recommended())
        return name;
    auto *line = new QWidget;
    line->setObjectName(QStringLiteral("titleLine"));
    auto *box = stack<QHBoxLayout>(*line, 6);
    // Box layouts have no baseline alignment; bottoms sit on one line, and
    // the two sizes' descents differ by a fraction of a point.
    box->addWidget(name, 0, Qt::AlignBottom);
    box->addWidget(platform::textLabel<WrappingLabel>(QStringLiteral("badge"), RECOMMENDED_BADGE, 11, FontWeight::Bold,
                                                      SystemColor::Accent),
                   0, Qt::AlignBottom);
    box->addStretch(1);
    return line;
}

} // namespace

ReadyRow makeRow(const ReadyItem &item, bool granted, const std::optional<platform::AccessReason> &reason,
                 QWidget *control)
{
    auto *textColumn = new QWidget;
    textColumn->setObjectName(QStringLiteral("textColumn"));
    auto *column = stack<QVBoxLayout>(*textColumn, 1);
    column->addWidget(titleLine(item));
    column->addWidget(smallPrint(QStringLiteral("why"), item.why()));

    // Takes up the free width, which puts the action control at the right.
    auto *spacer = new QWidget;
    spacer->setObjectName(QStringLiteral("spacer"));
    spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Minimum);

    ReadyRow made;
    made.row = new QWidget;
    made.row->setObjectName(QStringLiteral("row"));
    // A screen reader names the row by its item; its status mark says
    // whether the item is granted; its description why the item is needed
    // and, while it is missing, why it is.
    platform::setAccessibleRole(*made.row, QAccessible::Grouping);
    made.row->setAccessibleName(item.name());
    made.row->setAccessibleDescription(rowDescription(item.why(), reason));
    made.mark = new StatusMark(granted);
    made.control = control;
    made.textColumn = textColumn;
    auto *line = stack<QHBoxLayout>(*made.row, 10, QMargins(12, 10, 12, 10));
    line->addWidget(made.mark, 0, Qt::AlignVCenter);
    line->addWidget(textColumn, 0, Qt::AlignVCenter);
    line->addWidget(spacer, 1);
    line->addWidget(made.control, 0, Qt::AlignVCenter);
    made.showReason(item.why(), reason);
    return made;
}

QWidget *makeRowControl(qsizetype index, bool granted, const std::optional<platform::AccessReason> &reason)
{
    QWidget *control = nullptr;
    if (granted) {
        control = smallPrint(QStringLiteral("done"), GRANTED_WORD);
    } else if (const QString text = buttonText(reason); text.isEmpty()) {
        // Nothing this user can open changes it: no button, and the row
        // says why.
        control = new QWidget;
        control->setObjectName(QStringLiteral("noPlace"));
    } else {
        auto *button = new QPushButton(text);
        button->setObjectName(QStringLiteral("openSettings"));
        button->setProperty("tag", index);
        // The small control size.
        button->setFont(platform::systemFont(11));
        button->setAutoDefault(false);
        control = button;
    }
    keepNaturalWidth(*control);
    return control;
}

QPushButton *ReadyRow::button() const
{
    return qobject_cast<QPushButton *>(control);
}

QPushButton *buttonOf(const MadeRows &rows, qsizetype index)
{
    const auto found = rows.constFind(index);
    return found == rows.constEnd() ? nullptr : found->button();
}

void ReadyRow::showReason(const QString &why, const std::optional<platform::AccessReason> &shown)
{
    const QString text = shown ? reasonText(*shown) : QString();
    if (text.isEmpty()) {
        if (reason && !reason->isHidden())
            reason->hide();
    } else if (!reason) {
        reason = smallPrint(QStringLiteral("reason"), text);
        mayBreakWords(*reason);
        textColumn->layout()->addWidget(reason);
        // In a row on screen, now rather than on the layout's next turn.
        if (row->isVisible())
            reason->show();
    } else {
        if (reason->text() != text)
            reason->setText(text);
        if (reason->isHidden())
            reason->show();
    }
    if (const QString now = rowDescription(why, shown); row->accessibleDescription() != now)
        row->setAccessibleDescription(now);
}

void ReadyRow::replaceControl(QWidget *made)
{
    delete row->layout()->replaceWidget(control, made);
    delete control;
    control = made;
    // Now, rather than on the layout's next turn: the change is told in
    // one go.
    control->show();
}
