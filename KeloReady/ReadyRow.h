#pragma once

#include "KeloReady/ReadyItem.h"
#include "platform/files/AccessBlock.h"

#include <QHash>
#include <QString>

#include <optional>

class QPushButton;
class QWidget;
class StatusMark;
class WrappingLabel;

// One item's row of the list while it is made: the status mark, the text
// column (the name, with the badge for a recommended item; why the item is
// needed; why it is missing, where that is known) and the control at the
// right. The list owns the widgets.
struct ReadyRow {
    QWidget *row = nullptr;
    StatusMark *mark = nullptr;
    QWidget *control = nullptr;
    QWidget *textColumn = nullptr;
    WrappingLabel *reason = nullptr; // made when a reason is first shown

    // The settings button, where the row has one.
    QPushButton *button() const;
    // Shows the reason `shown` (empty: none) under the item's `why` and in
    // the row's description to a screen reader, changing only what differs.
    void showReason(const QString &why, const std::optional<platform::AccessReason> &shown);
    // Puts `control` in the old control's place, and deletes that.
    void replaceControl(QWidget *control);
};

// The rows made now, by item index.
using MadeRows = QHash<qsizetype, ReadyRow>;
// The settings button of row `index`, while the row is made and has one.
QPushButton *buttonOf(const MadeRows &rows, qsizetype index);

// The row of `item`, granted or not, saying `reason` (empty while granted
// or not known), with `control` (makeRowControl) at the right.
ReadyRow makeRow(const ReadyItem &item, bool granted, const std::optional<platform::AccessReason> &reason,
                 QWidget *control);

// The control of item `index`'s row: while granted, the word for it; while
// missing, a button saying what it opens for `reason`, tagged with `index`
// in its "tag" property, or none where nothing this user can open changes
// it.
QWidget *makeRowControl(qsizetype index, bool granted, const std::optional<platform::AccessReason> &reason);
