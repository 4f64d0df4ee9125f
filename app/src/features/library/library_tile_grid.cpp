/*
 * Lays library tiles out in wrapped rows, paints them through the delegate and turns mouse and key
 * input into the activated signal. place computes the columns and row tops for a width; relayout
 * stores them in m_placement, which cellRect and cellAt read, so it has to be renewed when the
 * rows, the tile width or the embedded widget change. The hovered, pressed and current rows are
 * plain row numbers into the model, with -1 for none. A data change in the model repaints cells,
 * while inserts, removals and resets lay the grid out again.
 */
#include "library_tile_grid.h"

#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QToolTip>
#include <algorithm>
#include <utility>

#include "library_tile_model.h"

namespace tavora::library {

LibraryTileGrid::LibraryTileGrid(LibraryTileModel* model, int gap, QWidget* parent)
    : QWidget(parent), m_model(model), m_delegate(new LibraryTileDelegate(this)), m_gap(gap)
{
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    // Hover needs move events while no button is held, which Qt sends only with tracking on.
    setMouseTracking(true);
    setFocusPolicy(Qt::TabFocus);
    connect(m_model, &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex& from, const QModelIndex& to) {
                for (int row = from.row(); row <= to.row(); ++row)
                    updateCell(row);
            });
    for (auto signal : {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved})
        connect(m_model, signal, this, &LibraryTileGrid::relayout);
    connect(m_model, &QAbstractItemModel::modelReset, this, &LibraryTileGrid::relayout);
    relayout();
}

void LibraryTileGrid::setLook(TileLook look)
{
    if (look == m_delegate->look())
        return;
    m_delegate->setLook(look);
    update();
}

void LibraryTileGrid::setTileWidth(int width)
{
    if (width == m_tileWidth)
        return;
    m_tileWidth = width;
    relayout();
}

void LibraryTileGrid::setEmbeddedWidget(QWidget* widget)
{
    m_embedded = widget;
    if (!widget)
        return;
    widget->setParent(this);
    // Read before relayout, because placeEmbedded gives the widget a fixed size and that
    // overwrites its minimum height; a later read would return the cell's height instead of the
    // widget's own need.
    m_embeddedMinHeight = widget->minimumHeight();
    relayout();
}

int LibraryTileGrid::cellHeight(int row) const
{
    switch (m_model->entryAt(row).kind) {
    case LibraryTileEntry::Kind::set:
        return LibraryTileDelegate::kSetHeight;
    case LibraryTileEntry::Kind::typing:
        return std::max(LibraryTileDelegate::kTileHeight, m_embeddedMinHeight);
    case LibraryTileEntry::Kind::folder:
    case LibraryTileEntry::Kind::add:
        return LibraryTileDelegate::kTileHeight;
    }
    return LibraryTileDelegate::kTileHeight;
}

LibraryTileGrid::Placement LibraryTileGrid::place(int width) const
{
    // As a wrap layout of fixed-size tiles places them: a row takes what fits, at least one.
    Placement placement;
    // n tiles need n widths and n - 1 gaps, so one gap is added before dividing: a width of 1000
    // with tiles of 300 and a gap of 20 gives 1020 / 320 = 3 columns. The inner max keeps the
    // divisor above zero; the outer one keeps a column even when the width is too small for a
    // tile.
    placement.columns = std::max(1, (width + m_gap) / std::max(1, m_tileWidth + m_gap));
    const int count = m_model->rowCount();
    const int rows = (count + placement.columns - 1) / placement.columns;
    placement.rowTops.reserve(size_t(rows) + 1);
    int y = 0;
    for (int row = 0; row < rows; ++row) {
        placement.rowTops.push_back(y);
        int height = 0;
        const int end = std::min(count, (row + 1) * placement.columns);
        for (int cell = row * placement.columns; cell < end; ++cell)
            height = std::max(height, cellHeight(cell));
        y += height + m_gap;
    }
    // The closing entry is the total height, without the gap added after the last row. Two rows of
    // 236 with a gap of 20 give 0, 256 and 492; an empty model gives just 0, so fewer than two
    // entries means there is nothing to paint or hit.
    placement.rowTops.push_back(rows > 0 ? y - m_gap : 0);
    return placement;
}

// Rows may have gone since the last layout, so the hovered and current rows are checked against
// the new count. The current row falls back to the last one, which is -1 for an empty model.
void LibraryTileGrid::relayout()
{
    m_placement = place(width());
    if (m_hoverRow >= m_model->rowCount())
        m_hoverRow = -1;
    if (m_current >= m_model->rowCount())
        m_current = m_model->rowCount() - 1;
    placeEmbedded();
    updateGeometry();
    update();
}

void LibraryTileGrid::placeEmbedded()
{
    if (!m_embedded)
        return;
    const int row = m_model->rowOf(LibraryTileEntry::Kind::typing);
    if (row < 0) {
        m_embedded->hide();
        return;
    }
    const QRect cell = cellRect(row);
    m_embedded->setFixedSize(cell.size());
    m_embedded->move(cell.topLeft());
    m_embedded->show();
}

QRect LibraryTileGrid::cellRect(int row) const
{
    if (row < 0 || row >= m_model->rowCount())
        return {};
    const int gridRow = row / m_placement.columns;
    // The model may already hold rows that the stored placement does not cover; those have no
    // place until relayout has run.
    if (size_t(gridRow) + 1 >= m_placement.rowTops.size())
        return {};
    const int column = row % m_placement.columns;
    return {column * (m_tileWidth + m_gap), m_placement.rowTops[size_t(gridRow)], m_tileWidth,
            cellHeight(row)};
}

int LibraryTileGrid::cellAt(const QPoint& pos) const
{
    const std::vector<int>& tops = m_placement.rowTops;
    if (tops.size() < 2 || pos.y() < 0 || pos.x() < 0)
        return -1;
    // The last grid row starting at or above the point.
    const auto after = std::upper_bound(tops.begin(), tops.end() - 1, pos.y());
    // The closing height is left out of the search. With tops 0, 256 and 492 and tiles 236 high, a
    // y of 250 gives grid row 0 and a y of 600 gives row 1; the contains test below then rejects
    // both, the first for lying in the gap and the second for lying under the grid.
    const int gridRow = int(after - tops.begin()) - 1;
    const int column = pos.x() / (m_tileWidth + m_gap);
    if (gridRow < 0 || column >= m_placement.columns)
        return -1;
    const int row = gridRow * m_placement.columns + column;
    return row < m_model->rowCount() && cellRect(row).contains(pos) ? row : -1;
}

TilePart LibraryTileGrid::partAt(int row, const QPoint& pos) const
{
    const QRect cell = cellRect(row);
    if (cell.isEmpty())
        return TilePart::none;
    return m_delegate->partAt(m_model->entryAt(row), cell.size(), pos - cell.topLeft());
}

QRect LibraryTileGrid::partRect(int row, TilePart part) const
{
    const QRect cell = cellRect(row);
    if (cell.isEmpty())
        return {};
    const QRect rect = m_delegate->partRect(m_model->entryAt(row), cell.size(), part);
    return rect.isEmpty() ? rect : rect.translated(cell.topLeft());
}

// Computes a trial placement and leaves the stored one alone, since a layout may ask about widths
// the grid never gets.
int LibraryTileGrid::heightForWidth(int width) const
{
    return place(width).rowTops.back();
}

QSize LibraryTileGrid::sizeHint() const
{
    const int columns = std::max(1, std::min(m_model->rowCount(), 3));
    const int width = columns * m_tileWidth + (columns - 1) * m_gap;
    return {width, heightForWidth(width)};
}

QSize LibraryTileGrid::minimumSizeHint() const
{
    return {m_tileWidth, 0};
}

void LibraryTileGrid::updateCell(int row)
{
    // A row of -1 or past the end gives an empty rectangle, so callers can pass an old row without
    // checking it.
    const QRect cell = cellRect(row);
    if (!cell.isEmpty())
        update(cell);
}

void LibraryTileGrid::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    const QRect area = event->rect();
    const std::vector<int>& tops = m_placement.rowTops;
    m_lastPainted = 0;
    if (tops.size() < 2)
        return;
    // Grid rows from the one holding the area's top until one starts below it.
    const auto after = std::upper_bound(tops.begin(), tops.end() - 1, area.top());
    const int firstRow = std::max(0, int(after - tops.begin()) - 1);
    const int count = m_model->rowCount();
    for (int gridRow = firstRow; size_t(gridRow) + 1 < tops.size(); ++gridRow) {
        if (tops[size_t(gridRow)] > area.bottom())
            break;
        const int end = std::min(count, (gridRow + 1) * m_placement.columns);
        for (int row = gridRow * m_placement.columns; row < end; ++row) {
            const QRect cell = cellRect(row);
            if (!cell.intersects(area))
                continue;
            // A pressed button looks pressed only while the pointer is still on it: dragged off it
            // looks idle, dragged back it looks pressed again.
            m_delegate->paintEntry(painter, cell, m_model->entryAt(row), font(),
                                   row == m_hoverRow ? m_hoverPart : TilePart::none,
                                   row == m_pressedRow && m_pressedPart == m_hoverPart &&
                                           row == m_hoverRow
                                       ? m_pressedPart
                                       : TilePart::none,
                                   hasFocus() && row == m_current);
            ++m_lastPainted;
        }
    }
}

void LibraryTileGrid::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The cells' places depend on the columns and row tops, so a resize that leaves both as they
    // were, such as a few pixels more width, needs no new layout.
    const Placement placement = place(width());
    if (placement.columns != m_placement.columns || placement.rowTops != m_placement.rowTops)
        relayout();
}

void LibraryTileGrid::setHover(int row, TilePart part)
{
    if (row == m_hoverRow && part == m_hoverPart)
        return;
    const int before = std::exchange(m_hoverRow, row);
    m_hoverPart = part;
    updateCell(before);
    updateCell(row);
    const bool typing = row >= 0 && m_model->entryAt(row).kind == LibraryTileEntry::Kind::typing;
    setCursor(row >= 0 && !typing ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

void LibraryTileGrid::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    const QPoint pos = event->position().toPoint();
    m_pressedRow = cellAt(pos);
    m_pressedPart = m_pressedRow >= 0 ? partAt(m_pressedRow, pos) : TilePart::none;
    updateCell(m_pressedRow);
}

void LibraryTileGrid::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    const QPoint pos = event->position().toPoint();
    // The press is cleared before anything else, so that a release outside the tiles still ends it
    // and the signal's receivers find no press in progress.
    const int pressedRow = std::exchange(m_pressedRow, -1);
    const TilePart pressedPart = std::exchange(m_pressedPart, TilePart::none);
    updateCell(pressedRow);
    // A tile acts on a release inside it; a button only on the press and release both in it.
    const int row = cellAt(pos);
    if (row < 0 || m_model->entryAt(row).kind == LibraryTileEntry::Kind::typing)
        return;
    const TilePart part = partAt(row, pos);
    if (part == TilePart::tile || (row == pressedRow && part == pressedPart))
        emit activated(row, part);
}

void LibraryTileGrid::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint pos = event->position().toPoint();
    const int row = cellAt(pos);
    setHover(row, row >= 0 ? partAt(row, pos) : TilePart::none);
    QWidget::mouseMoveEvent(event);
}

void LibraryTileGrid::leaveEvent(QEvent* event)
{
    setHover(-1, TilePart::none);
    QWidget::leaveEvent(event);
}

void LibraryTileGrid::setCurrent(int row)
{
    if (row < 0 || row >= m_model->rowCount())
        return;
    const int before = std::exchange(m_current, row);
    updateCell(before);
    updateCell(row);
    // Bring it into the page's view.
    for (QWidget* ancestor = parentWidget(); ancestor; ancestor = ancestor->parentWidget()) {
        // Only the nearest scroll area is scrolled. The margins reach half a cell plus 8 from the
        // centre: for a cell of 300 by 236 they are 158 and 126, so the whole tile shows with 8 to
        // spare if the view is large enough.
        if (auto* area = qobject_cast<QScrollArea*>(ancestor); area && area->widget()) {
            const QRect cell = cellRect(row);
            const QPoint centre = mapTo(area->widget(), cell.center());
            area->ensureVisible(centre.x(), centre.y(), cell.width() / 2 + 8,
                                cell.height() / 2 + 8);
            break;
        }
    }
}

void LibraryTileGrid::keyPressEvent(QKeyEvent* event)
{
    const int count = m_model->rowCount();
    if (count == 0) {
        QWidget::keyPressEvent(event);
        return;
    }
    // No current row (-1) counts as row 0, so a first Right goes to row 1.
    const int current = std::clamp(m_current, 0, count - 1);
    const int columns = m_placement.columns;
    switch (event->key()) {
    case Qt::Key_Left:
        setCurrent(std::max(0, current - 1));
        return;
    case Qt::Key_Right:
        setCurrent(std::min(count - 1, current + 1));
        return;
    case Qt::Key_Up:
        // Up and Down stay put when the column has no cell there: with 5 cells in 3 columns, Down
        // from cell 1 goes to cell 4, and from cell 2 it goes nowhere.
        setCurrent(current - columns >= 0 ? current - columns : current);
        return;
    case Qt::Key_Down:
        setCurrent(current + columns < count ? current + columns : current);
        return;
    case Qt::Key_Home:
        setCurrent(0);
        return;
    case Qt::Key_End:
        setCurrent(count - 1);
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        if (m_model->entryAt(current).kind != LibraryTileEntry::Kind::typing)
            emit activated(current, TilePart::tile);
        return;
    case Qt::Key_Menu:
        if (!partRect(current, TilePart::menu).isEmpty())
            emit activated(current, TilePart::menu);
        return;
    case Qt::Key_F10:
        if (event->modifiers() & Qt::ShiftModifier) {
            if (!partRect(current, TilePart::menu).isEmpty())
                emit activated(current, TilePart::menu);
            return;
        }
        break;
    default:
        break;
    }
    QWidget::keyPressEvent(event);
}

void LibraryTileGrid::focusInEvent(QFocusEvent* event)
{
    QWidget::focusInEvent(event);
    // The first focus makes the first tile current; later ones return to the tile that was current
    // before.
    if (m_current < 0 && m_model->rowCount() > 0)
        m_current = 0;
    updateCell(m_current);
}

void LibraryTileGrid::focusOutEvent(QFocusEvent* event)
{
    QWidget::focusOutEvent(event);
    updateCell(m_current);
}

bool LibraryTileGrid::event(QEvent* event)
{
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const int row = cellAt(help->pos());
        const TilePart part = row >= 0 ? partAt(row, help->pos()) : TilePart::none;
        const QString tip = row >= 0 ? m_delegate->toolTip(m_model->entryAt(row), part) : QString();
        if (tip.isEmpty()) {
            // Over a tile's body or a gap there is no tip; the event is ignored so that a parent
            // can offer its own.
            QToolTip::hideText();
            event->ignore();
        } else {
            // The tip is tied to the button's rectangle, so it goes away when the pointer leaves
            // the button.
            QToolTip::showText(help->globalPos(), tip, this, partRect(row, part));
        }
        return true;
    }
    return QWidget::event(event);
}

} // namespace tavora::library
