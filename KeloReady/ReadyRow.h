#pragma once

#include "KeloReady/ReadyItem.h"
#include "platform/files/AccessBlock.h"

#include <QString>
#include <QWidget>

#include <optional>

class QPushButton;
class StatusMark;
class WrappingLabel;

// One item's row of the readiness list: the status mark, the text column
// (the name, with the badge for a recommended item; why the item is needed;
// why it is missing, where that is known) and the control at the right:
// while granted, the word for it; while missing, a button saying what it
// opens for the reason shown, or none where nothing this user can open
// changes it. A screen reader names the row by its item; its status mark
// says whether the item is granted; its description why the item is needed
// and, while it is missing, why it is.
class ReadyRow : public QWidget {
    Q_OBJECT

public:
    // The row of `item`, granted or not, saying `reason` (empty while
    // granted or not known).
    ReadyRow(const ReadyItem &item, bool granted, const std::optional<platform::AccessReason> &reason,
             QWidget *parent = nullptr);

    // Shows the item granted or not, saying `reason`, changing only what
    // differs: a button that still opens a place stays the same button,
    // with its focus, and only its words follow the reason.
    void show(bool granted, const std::optional<platform::AccessReason> &reason);
    using QWidget::show;

    bool granted() const;
    // The settings button, while the row has one.
    QPushButton *button() const;

signals:
    // The settings button was pressed.
    void openPressed();

private:
    QWidget *makeControl(bool granted, const std::optional<platform::AccessReason> &reason);
    // Puts `control` in the old control's place, and deletes that.
    void replaceControl(QWidget *control);
    // Shows `reason` (empty: none) under the item's why and in the row's
    // description to a screen reader.
    void showReason(const std::optional<platform::AccessReason> &reason);

    QString m_why;
    StatusMark *m_mark = nullptr;
    QWidget *m_textColumn = nullptr;
    QWidget *m_control = nullptr;
    // Made when a reason is first shown.
    WrappingLabel *m_reason = nullptr;
};
