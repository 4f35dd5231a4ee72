#include "KeloReady/RowList.h"

#include "KeloReady/ItemListBox.h"
#include "KeloReady/ReadyRow.h"
#include "platform/drawing/Colors.h"
#include "platform/drawing/Separator.h"
#include "platform/windows/Accessibility.h"

#include <QApplication>
#include <QScrollBar>

#include <algorithm>

namespace {

// The hairline between two rows.
constexpr int SeparatorHeight = 1;

QWidget *separator(QWidget &parent)
{
    QWidget *line = platform::makeSeparator(&parent);
    line->setObjectName(QStringLiteral("separator"));
    platform::setAccessibleRole(*line, QAccessible::Separator);
    line->setFixedHeight(SeparatorHeight);
    platform::setTextColor(*line, platform::SystemColor::Separator);
    return line;
}

} // namespace

RowList::RowList(qsizetype count, int width, MakeRow makeRow, QWidget *parent)
    : QAbstractScrollArea(parent)
    , m_makeRow(std::move(makeRow))
    , m_width(width)
    , m_rowWidth(width)
    , m_heights(size_t(count), -1)
{
    setObjectName(QStringLiteral("itemScroll"));
    // The list scrolls without a frame or a background of its own.
    setFrameShape(QFrame::NoFrame);
    setFocusPolicy(Qt::NoFocus);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFixedWidth(width);
    setFixedHeight(0);
    auto *box = new ItemListBox;
    box->setObjectName(QStringLiteral("itemList"));
    box->setAutoFillBackground(false);
    setViewport(box);
    viewport()->setAutoFillBackground(false);
    verticalScrollBar()->setSingleStep(20);
}

RowList::~RowList() = default;

ItemListBox *RowList::box() const
{
    // The cast holds because the constructor installs an ItemListBox as the viewport.
    return static_cast<ItemListBox *>(viewport());
}

ReadyRow *RowList::row(qsizetype index) const
{
    const auto found = m_made.find(index);
    return found == m_made.end() ? nullptr : found->second.row;
}

// Climbs to the direct child of the viewport and looks that up among the made rows. A separator is
// such a child too, but matches no row and gives -1.
qsizetype RowList::indexOf(const QWidget *widget) const
{
    while (widget && widget->parentWidget() != viewport())
        widget = widget->parentWidget();
    if (!widget)
        return -1;
    for (const auto &[index, made] : m_made) {
        if (made.row == widget)
            return index;
    }
    return -1;
}

QList<qsizetype> RowList::madeRows() const
{
    QList<qsizetype> indexes;
    indexes.reserve(qsizetype(m_made.size()));
    for (const auto &[index, made] : m_made)
        indexes.append(index);
    return indexes;
}

int RowList::measure(ReadyRow &row) const
{
    return row.hasHeightForWidth() ? row.heightForWidth(m_rowWidth) : row.sizeHint().height();
}

// An unmeasured row counts as the estimate, or as 0 while there is no estimate either.
int RowList::heightOf(qsizetype index) const
{
    const int height = m_heights[size_t(index)];
    return height >= 0 ? height : std::max(m_estimate, 0);
}

// Heights 40, 40 and 60 give the tops 0, 41 and 82, and 143 as the end. That end includes a
// separator after the last row, which total() takes off again: 142.
void RowList::ensureTops()
{
    if (!m_topsDirty)
        return;
    m_tops.resize(m_heights.size() + 1);
    int top = 0;
    for (size_t i = 0; i < m_heights.size(); ++i) {
        m_tops[i] = top;
        top += heightOf(qsizetype(i)) + SeparatorHeight;
    }
    m_tops[m_heights.size()] = top;
    m_topsDirty = false;
}

int RowList::total()
{
    ensureTops();
    return m_heights.empty() ? 0 : m_tops.back() - SeparatorHeight;
}

// The end entry is left out of the search, so a `y` past the list gives the last row. A
// separator's pixel counts to the row above it: with tops 0 and 41, 40 gives row 0 and 41 gives
// row 1.
qsizetype RowList::rowAt(int y)
{
    ensureTops();
    // The first row whose top lies beyond `y`, less one.
    const auto after = std::upper_bound(m_tops.begin(), m_tops.end() - 1, y);
    return std::max<qsizetype>(0, qsizetype(after - m_tops.begin()) - 1);
}

RowList::Made &RowList::make(qsizetype index)
{
    Made &made = m_made[index];
    if (made.row)
        return made;
    made.row = m_makeRow(index);
    made.row->setParent(viewport());
    if (index > 0)
        made.separator = separator(*viewport());
    const int height = measure(*made.row);
    if (m_estimate < 0)
        m_estimate = height;
    // A height that differs from the stored one, -1 included, shifts the rows below, so the tops
    // have to be summed again.
    if (m_heights[size_t(index)] != height) {
        m_heights[size_t(index)] = height;
        m_topsDirty = true;
    }
    return made;
}

void RowList::drop(qsizetype index)
{
    const auto found = m_made.find(index);
    if (found == m_made.end())
        return;
    delete found->second.row;
    delete found->second.separator;
    m_made.erase(found);
}

void RowList::setRowWidth(int width)
{
    if (width == m_rowWidth)
        return;
    m_rowWidth = width;
    // Heights at the old width say nothing about the new one.
    std::fill(m_heights.begin(), m_heights.end(), -1);
    m_estimate = -1;
    for (auto &[index, made] : m_made) {
        const int height = measure(*made.row);
        m_heights[size_t(index)] = height;
        if (m_estimate < 0)
            m_estimate = height;
    }
    m_topsDirty = true;
}

void RowList::rowChanged(qsizetype index)
{
    ReadyRow *widget = row(index);
    if (!widget)
        return;
    const int height = measure(*widget);
    if (height == m_heights[size_t(index)])
        return;
    m_heights[size_t(index)] = height;
    m_topsDirty = true;
    updateRange();
    layoutRows();
}

int RowList::fitHeight(int limit)
{
    int height = 0;
    if (m_rowWidth < m_width && total() > limit) {
        // Scrolling already, and still more rows than room: the rows keep
        // their width, their heights and the place scrolled to.
        height = std::max(limit, 0);
    } else {
        setRowWidth(m_width);
        // The rows from the top, until they are more than the limit holds.
        int rows = 0;
        for (qsizetype index = 0; index < count() && rows <= limit; ++index) {
            make(index);
            rows += (index > 0 ? SeparatorHeight : 0) + m_heights[size_t(index)];
        }
        height = rows;
        if (rows > limit) {
            // The scroll bar takes its width from the rows.
            setRowWidth(m_width - verticalScrollBar()->sizeHint().width());
            setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
            // Never more than the room, not even for one row taller than
            // it: the list scrolls through that row too, and the window
            // stays on screen.
            height = std::max(limit, 0);
        } else {
            setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        }
    }
    m_view = height;
    setFixedHeight(height);
    updateRange();
    layoutRows();
    return height;
}

void RowList::updateRange()
{
    verticalScrollBar()->setPageStep(m_view);
    verticalScrollBar()->setRange(0, std::max(0, total() - m_view));
}

// The distances are not needed: placeRows() works from the scroll bar's value, so positions can't
// drift.
void RowList::scrollContentsBy(int, int)
{
    layoutRows();
}

// Returning false leaves the paint event unconsumed, so it goes on to the viewport widget.
bool RowList::viewportEvent(QEvent *event)
{
    // The box draws itself.
    if (event->type() == QEvent::Paint)
        return false;
    return QAbstractScrollArea::viewportEvent(event);
}

void RowList::layoutRows()
{
    // A new range can move the scroll bar's value, which comes back here through
    // scrollContentsBy(); the flag stops that nested call.
    if (m_laying || m_heights.empty())
        return;
    m_laying = true;
    // Making a row measures it, which may move the rows below: until the
    // rows in view are the ones made.
    qsizetype first = 0;
    qsizetype last = -1;
    // With rows counted as 40, a view of 100 at the top holds rows 0 to 2. If row 1 then measures
    // 10, the tops become 0, 41, 52 and 93, and row 3 is in view too, which the next round makes.
    for (int round = 0; round < 4; ++round) {
        const int offset = verticalScrollBar()->value();
        first = rowAt(offset);
        last = rowAt(offset + std::max(m_view, 1) - 1);
        for (qsizetype i = first; i <= last; ++i)
            make(i);
        if (!m_topsDirty)
            break;
        updateRange();
    }
    // The focused row stays made, wherever it is: the focus stays on it.
    const qsizetype focused = indexOf(QApplication::focusWidget());
    // Collected first, since drop() erases from m_made and would break the loop over it.
    std::vector<qsizetype> gone;
    for (const auto &[index, made] : m_made) {
        if ((index < first || index > last) && index != focused)
            gone.push_back(index);
    }
    for (const qsizetype index : gone)
        drop(index);
    placeRows();
    m_laying = false;
}

void RowList::placeRows()
{
    ensureTops();
    const int offset = verticalScrollBar()->value();
    bool inOrder = true;
    qsizetype before = -1;
    for (const auto &[index, made] : m_made) {
        const int top = m_tops[size_t(index)] - offset;
        made.row->setGeometry(0, top, m_rowWidth, m_heights[size_t(index)]);
        if (made.separator)
            made.separator->setGeometry(0, top - SeparatorHeight, m_rowWidth, SeparatorHeight);
        if (made.row->isHidden())
            made.row->show();
        if (made.separator && made.separator->isHidden())
            made.separator->show();
        // New rows join the end of the child list, so scrolling up from row 3 to row 2 leaves the
        // order 3, 2. Raising each in index order moves it to the end in turn and restores the
        // sequence.
        inOrder = inOrder && viewport()->children().indexOf(made.row) > before;
        before = viewport()->children().indexOf(made.row);
    }
    // A screen reader walks the rows in the order of the box's children.
    if (!inOrder) {
        for (const auto &[index, made] : m_made) {
            if (made.separator)
                made.separator->raise();
            made.row->raise();
        }
    }
    box()->setSpan(-offset, total());
}

ReadyRow *RowList::showRow(qsizetype index)
{
    if (index < 0 || index >= count())
        return nullptr;
    // Twice: the row measured when made may be taller than it was counted.
    for (int round = 0; round < 2; ++round) {
        ensureTops();
        const int top = m_tops[size_t(index)];
        const int bottom = top + heightOf(index);
        QScrollBar *bar = verticalScrollBar();
        int value = bar->value();
        if (bottom > value + m_view)
            value = bottom - m_view;
        if (top < value)
            value = top;
        if (value != bar->value())
            bar->setValue(value);
        else
            layoutRows();
        if (row(index) && !m_topsDirty)
            break;
    }
    return row(index);
}
