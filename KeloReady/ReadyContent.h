#pragma once

#include "KeloReady/ReadyItem.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QWidget>

#include <functional>

class QLabel;
class QPushButton;
class RowList;
class StatusMark;

// The texts the readiness window is built from.
struct ReadyTexts {
    QString appName;
    QString purpose;
    QString safeLine;
};

// The readiness window's content: the header with icon, heading, purpose
// line and count; the bordered list with one row per item (separators
// between rows) and a settings button for every missing item, tagged with
// the item's index in its "tag" property; the instruction and the
// reassurance line. The list scrolls inside the content when the content
// is given less height than it needs; nothing else does.
//
// Made once for the grant state the items report then; later states are
// shown in place, row by row, so that what did not change stays the same
// widgets (and the same objects to a screen reader). Rows are made as
// widgets only while in view (RowList); Tab, and a granted row handing on
// the focus, bring the next missing item's row into view and make it.
class ReadyContent : public QWidget {
    Q_OBJECT

public:
    using ButtonMade = std::function<void(QPushButton &)>;

    // The content is `width` wide. `onButton` is called for each settings
    // button made, now and later.
    ReadyContent(const ReadyTexts &texts, const QList<ReadyItem> &items, int width, ButtonMade onButton,
                 QWidget *parent = nullptr);

    // The grant state of every item, asked now, in item order.
    static QList<bool> grantsOf(const QList<ReadyItem> &items);

    // Shows `granted` (one entry per item): changes the rows whose state
    // differs from the one shown and the count when it differs, and leaves
    // every other widget alone. A focused button whose row is granted hands
    // the focus to the next missing item's button. Returns true when
    // anything changed.
    bool showGrants(const QList<bool> &granted);
    const QList<bool> &shownGrants() const { return m_shown; }

    // The settings button of item `index`, while the item is missing and
    // its row is made.
    QPushButton *button(qsizetype index) const;
    // The scrolling list of rows.
    RowList *list() const { return m_list; }

    // Gives the content at most `limit` in height: the list takes what
    // the rest leaves and scrolls when its rows need more. Returns the
    // content's height.
    int fitHeight(int limit);

protected:
    // Tab and Shift+Tab go from missing item to missing item, round the
    // list, whether or not the next one's row is made yet.
    bool focusNextPrevChild(bool next) override;
    // A window activated without a focused control gives the focus to the
    // first missing item's button, as to the first control of a window,
    // made and scrolled into view when it was not.
    bool event(QEvent *event) override;

private:
    struct Row {
        QWidget *row = nullptr;
        StatusMark *mark = nullptr;
        QWidget *control = nullptr;
    };

    // The row of item `index` as it stands now.
    Row makeRow(qsizetype index);
    QWidget *makeControl(qsizetype index, bool granted);
    void showRow(qsizetype index, bool granted);
    // The next missing item after `from` (before it when not `forward`),
    // round the list; -1 when none is missing.
    qsizetype nextMissing(qsizetype from, bool forward) const;
    void focusMissing(qsizetype index, Qt::FocusReason reason);
    void focusNextMissing(qsizetype after);

    QList<ReadyItem> m_items;
    ButtonMade m_onButton;
    QList<bool> m_shown;
    // The rows made now, by item index.
    QHash<qsizetype, Row> m_rows;
    qsizetype m_granted = 0;
    QLabel *m_progress = nullptr;
    RowList *m_list = nullptr;
};

// The texts that depend on counts or names, for the given counts.
QString purposeText(const QString &purpose, qsizetype required, qsizetype recommended);
QString progressText(qsizetype granted, qsizetype total);
QString instructionText(const QString &appName);
