#pragma once

#include "KeloReady/FocusOrder.h"
#include "KeloReady/ReadyItem.h"
#include "KeloReady/ReadyTexts.h"
#include "KeloReady/ShownStates.h"
#include "platform/files/AccessBlock.h"

#include <QList>
#include <QString>
#include <QWidget>

#include <optional>

class ReadyHeader;
class ReadyRow;
class RowList;
class WrappingLabel;

// The readiness window's content: the header with icon, heading, purpose
// line and count; the bordered list with one row per item (separators
// between rows) and, for every missing item, why it is missing where the
// item tells, and a button to the place where that is changed (the
// settings page where it tells no reason; none where nothing this user can
// open changes it), whose press the content tells (openPressed) with the
// item's index; the instruction for the places the buttons open, and the
// reassurance line. The list scrolls inside the content when the content
// is given less height than it needs; nothing else does.
//
// Made once for the grant state the items report then; later states are
// shown in place, row by row, so that what did not change stays the same
// widgets (and the same objects to a screen reader). Rows are made only
// while in view, and held by the list (RowList); Tab, and a granted row handing on
// the focus, bring the next missing item's row into view and make it.
//
// The content puts together its parts: the header (ReadyHeader), the rows
// (ReadyRow), what is shown and what a tick changes of it (ShownStates),
// the keyboard's way through the list (FocusOrder); its words are those of
// ReadyTexts.
class ReadyContent : public QWidget {
    Q_OBJECT

public:
    // The inset of the content from the window's sides.
    static constexpr int SideInset = 20;

    using Reasons = ShownStates::Reasons;

    // The content is `width` wide.
    ReadyContent(const ReadyTexts &texts, const QList<ReadyItem> &items, int width, QWidget *parent = nullptr);

    // The grant state of every item, asked now, in item order.
    static QList<bool> grantsOf(const QList<ReadyItem> &items);
    // Why each item that `granted` marks missing is missing, asked now.
    static Reasons reasonsOf(const QList<ReadyItem> &items, const QList<bool> &granted);

    // Shows `granted` (one entry per item) and `reasons`: changes the rows
    // whose state differs from the one shown and the count when it
    // differs, and leaves every other widget alone. A focused button whose
    // row is granted hands the focus to the next missing item's button. A
    // missing row whose reason changed says the new one, and its button
    // what it opens now, in place; a reason not known at the moment (none
    // given) leaves the one shown. The instruction follows what the places
    // opened offer now, also when nothing else changed. Returns true when
    // anything changed.
    bool showStates(const QList<bool> &granted, const Reasons &reasons);
    const QList<bool> &shownGrants() const { return m_states.grants(); }

    // The reason row `index` shows; empty while it shows none.
    std::optional<platform::AccessReason> shownReason(qsizetype index) const;

    // The scrolling list of rows, which holds the rows made.
    RowList *list() const { return m_list; }

    // Gives the content at most `limit` in height: the list takes what
    // the rest leaves and scrolls when its rows need more. Returns the
    // content's height.
    int fitHeight(int limit);

signals:
    // The settings button of item `index` was pressed.
    void openPressed(qsizetype index);

protected:
    // Tab and Shift+Tab in the list, and the window's activation, go to
    // the focus order.
    bool focusNextPrevChild(bool next) override;
    bool event(QEvent *event) override;

private:
    // Row `index` for the state shown now.
    ReadyRow *makeRow(qsizetype index);
    // Row `index`, where it is made, for the state shown now, in place.
    void showRow(qsizetype index);
    // The same for a missing row whose reason changed: where its button
    // goes, the focus on it first goes on to the next missing item's.
    void showReasonChange(qsizetype index);
    // Sets the instruction where its text changed; true when it did.
    bool showInstruction();

    QList<ReadyItem> m_items;
    ShownStates m_states;
    QString m_appName;
    WrappingLabel *m_instruction = nullptr;
    ReadyHeader *m_header = nullptr;
    RowList *m_list = nullptr;
    // Made with the list.
    std::optional<FocusOrder> m_focus;
};
