#pragma once

#include <QAbstractScrollArea>
#include <QList>

#include <functional>
#include <map>
#include <vector>

class ItemListBox;
class ReadyRow;

// The scrolling list of the readiness window's rows, one hairline
// separator between two rows. Only the rows in view are made as widgets
// (and the one that holds the keyboard focus); rows are made as they
// scroll into view and dropped as they leave it, so a list of any length
// costs what its visible rows cost. A row never made counts as tall as the
// first one made until it is made and measured. The list holds the rows
// made: row() finds one by its item's index.
//
// The rows and separators are children of box(), in row order.
class RowList : public QAbstractScrollArea {
    Q_OBJECT

public:
    // Makes row `index`; the list owns it from then on.
    using MakeRow = std::function<ReadyRow *(qsizetype index)>;

    RowList(qsizetype count, int width, MakeRow makeRow, QWidget *parent = nullptr);
    ~RowList() override;

    // The box the rows are drawn in: the list's viewport.
    ItemListBox *box() const;

    qsizetype count() const { return qsizetype(m_heights.size()); }
    // Row `index` while it is made; nullptr otherwise.
    ReadyRow *row(qsizetype index) const;
    // The row that holds `widget` (or is it); -1 when none.
    qsizetype indexOf(const QWidget *widget) const;
    // The rows made now, by index in order.
    QList<qsizetype> madeRows() const;

    // Scrolls the least that brings all of row `index` into view (as much
    // of it as the view can hold), making it. Returns the row.
    ReadyRow *showRow(qsizetype index);

    // Measures row `index` again after its content changed.
    void rowChanged(qsizetype index);

    // Makes the list as tall as its rows when they fit in `limit`, else
    // `limit` tall with a scroll bar, also where one row alone is taller.
    // Returns the height.
    int fitHeight(int limit);

protected:
    void scrollContentsBy(int dx, int dy) override;
    bool viewportEvent(QEvent *event) override;

private:
    struct Made {
        ReadyRow *row = nullptr;
        QWidget *separator = nullptr;
    };

    int heightOf(qsizetype index) const;
    int measure(ReadyRow &row) const;
    void ensureTops();
    // The first row whose bottom lies below `y`.
    qsizetype rowAt(int y);
    int total();
    Made &make(qsizetype index);
    void drop(qsizetype index);
    void setRowWidth(int width);
    void updateRange();
    void layoutRows();
    void placeRows();

    MakeRow m_makeRow;
    int m_width;
    int m_rowWidth;
    // Measured heights; -1 for a row not measured yet.
    std::vector<int> m_heights;
    int m_estimate = -1;
    // The height of the view, as fitted.
    int m_view = 0;
    // The top of each row, and after the last the end of the list.
    std::vector<int> m_tops;
    bool m_topsDirty = true;
    std::map<qsizetype, Made> m_made;
    bool m_laying = false;
};
