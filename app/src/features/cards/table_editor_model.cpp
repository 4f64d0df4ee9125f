/*
 * Keeps the table editor's state in maps and sets keyed by position, loads it from a FlashTable
 * and writes it back with save(). Edits at the end of the grid change the count, sizes and
 * visibility but leave texts, styles and permanent marks in place, so entries can lie beyond the
 * grid. Edits at an index go through remap(), which renumbers everything along that axis. The
 * selection steers styling, copying and pasting, and is not saved.
 */
#include "table_editor_model.h"

#include <algorithm>
#include <cmath>

#include "src/core/csv.h"

namespace tavora::cards {

namespace {

// Reads a key of the form "row,col": "2,5" gives (2, 5), while "2" or "a,1" gives nothing.
std::optional<std::pair<std::int64_t, std::int64_t>> splitKey(const QString& key)
{
    const QStringList parts = key.split(u',');
    if (parts.size() != 2)
        return std::nullopt;
    bool rowOk = false;
    bool colOk = false;
    const std::int64_t row = parts[0].toLongLong(&rowOk);
    const std::int64_t col = parts[1].toLongLong(&colOk);
    if (!rowOk || !colOk)
        return std::nullopt;
    return std::pair{row, col};
}

// Re-keys a cell-keyed map; `f` maps (row, col) to the new position or drops the entry.
template <typename V, typename F>
OrderedMap<QString, V> rekeyed(const OrderedMap<QString, V>& map, F f)
{
    // Filling a new map keeps moved entries from overwriting ones not yet visited: when row 1
    // moves to 2, the old row 2 is still waiting to move to 3. Entries with an unreadable key are
    // dropped.
    OrderedMap<QString, V> out;
    for (const auto& [key, value] : map)
        if (const auto at = splitKey(key))
            if (const auto moved = f(at->first, at->second))
                out.insert(FlashTable::cellKey(moved->first, moved->second), value);
    return out;
}

template <typename F>
OrderedSet<QString> rekeyed(const OrderedSet<QString>& set, F f)
{
    OrderedSet<QString> out;
    for (const QString& key : set)
        if (const auto at = splitKey(key))
            if (const auto moved = f(at->first, at->second))
                out.insert(FlashTable::cellKey(moved->first, moved->second));
    return out;
}

// The same renumbering for sets and maps keyed by a bare row or column index.
template <typename F>
OrderedSet<std::int64_t> remapped(const OrderedSet<std::int64_t>& set, F f)
{
    OrderedSet<std::int64_t> out;
    for (const std::int64_t index : set)
        if (const auto moved = f(index))
            out.insert(*moved);
    return out;
}

template <typename F>
OrderedMap<std::int64_t, double> remapped(const OrderedMap<std::int64_t, double>& map, F f)
{
    OrderedMap<std::int64_t, double> out;
    for (const auto& [index, value] : map)
        if (const auto moved = f(index))
            out.insert(*moved, value);
    return out;
}

template <typename T>
void toggle(OrderedSet<T>& set, const T& item)
{
    // remove() tells whether the item was in the set; only when it was not is it inserted.
    if (!set.remove(item))
        set.insert(item);
}

} // namespace

TableEditorModel::TableEditorModel(const std::optional<FlashTable>& table)
{
    // Without a table the counts keep their defaults of 3 by 3, and these sets make all of those
    // rows and columns visible.
    if (!table) {
        m_visibleRows = {0, 1, 2};
        m_visibleCols = {0, 1, 2};
    } else {
        m_rows = table->rows;
        m_cols = table->cols;
        m_cells = table->cells;
        m_visibleRows = table->visibleRows;
        m_visibleCols = table->visibleCols;
        m_rowHeights = table->rowHeights;
        m_colWidths = table->columnWidths;
        // A stored zoom outside the limits is pulled in: 3.5 opens as 2.0.
        m_zoom = std::clamp(table->zoomLevel, kMinZoom, kMaxZoom);
        m_permanentCells = table->permanentlyVisibleCells;
        m_permanentRows = table->permanentlyVisibleRows;
        m_permanentCols = table->permanentlyVisibleCols;
        for (const auto& [key, json] : table->cellStyles)
            m_styles.insert(key, CellStyle::fromJsonOrPlain(json));
        // The bold and italic sets are an older form of the same styles.
        for (const QString& key : table->boldCells) {
            // Starts from the style already loaded, so the flag is added and the cell's other
            // attributes survive. The sets can only turn a flag on, never off.
            CellStyle style = m_styles.value(key);
            style.bold = true;
            m_styles.insert(key, style);
        }
        for (const QString& key : table->italicCells) {
            CellStyle style = m_styles.value(key);
            style.italic = true;
            m_styles.insert(key, style);
        }
    }
    // Gives each index in the grid a size without touching stored ones: with 3 rows and a height
    // only for row 1, rows 0 and 2 get 44.
    for (std::int64_t r = 0; r < m_rows; ++r)
        if (!m_rowHeights.contains(r))
            m_rowHeights.insert(r, kDefaultRowHeight);
    for (std::int64_t c = 0; c < m_cols; ++c)
        if (!m_colWidths.contains(c))
            m_colWidths.insert(c, kDefaultColumnWidth);
}

// Copies the maps whole, including entries beyond the grid's edge that removeRow() or removeCol()
// left behind. Bold and italic are written twice, in the style and in the older sets, matching
// what the constructor reads.
FlashTable TableEditorModel::save() const
{
    FlashTable table;
    table.rows = m_rows;
    table.cols = m_cols;
    table.cells = m_cells;
    table.visibleRows = m_visibleRows;
    table.visibleCols = m_visibleCols;
    for (const auto& [key, style] : m_styles) {
        table.cellStyles.insert(key, style.toJson());
        if (style.bold)
            table.boldCells.insert(key);
        if (style.italic)
            table.italicCells.insert(key);
    }
    table.columnWidths = m_colWidths;
    table.rowHeights = m_rowHeights;
    table.zoomLevel = m_zoom;
    table.permanentlyVisibleCells = m_permanentCells;
    table.permanentlyVisibleRows = m_permanentRows;
    table.permanentlyVisibleCols = m_permanentCols;
    return table;
}

QString TableEditorModel::cellValue(std::int64_t row, std::int64_t col) const
{
    return m_cells.value(FlashTable::cellKey(row, col));
}

void TableEditorModel::setCellValue(std::int64_t row, std::int64_t col, const QString& text)
{
    if (text.isEmpty())
        m_cells.remove(FlashTable::cellKey(row, col));
    else
        m_cells.insert(FlashTable::cellKey(row, col), text);
}

CellStyle TableEditorModel::cellStyle(std::int64_t row, std::int64_t col) const
{
    return m_styles.value(FlashTable::cellKey(row, col));
}

void TableEditorModel::selectCell(std::int64_t row, std::int64_t col)
{
    m_selection = SelectionRange::fromCell(row, col);
}

void TableEditorModel::selectAll()
{
    // The corners are inclusive, hence the minus one. The bottom right cell becomes the active
    // one.
    m_selection = SelectionRange{0, 0, m_rows - 1, m_cols - 1};
}

void TableEditorModel::addRow()
{
    // m_rows is the new row's index until it is incremented. A row taken off by removeRow() and
    // added back has its text again, but the default height, and is visible.
    m_rowHeights.insert(m_rows, kDefaultRowHeight);
    m_visibleRows.insert(m_rows);
    ++m_rows;
}

void TableEditorModel::addCol()
{
    m_colWidths.insert(m_cols, kDefaultColumnWidth);
    m_visibleCols.insert(m_cols);
    ++m_cols;
}

void TableEditorModel::removeRow()
{
    if (m_rows <= 1)
        return;
    // Lowered first, so m_rows is now the index of the row removed: from 3 rows it becomes 2,
    // height 2 goes, and visible rows {0, 1, 2} become {0, 1}.
    --m_rows;
    m_rowHeights.remove(m_rows);
    m_visibleRows = remapped(m_visibleRows, [this](std::int64_t r) {
        return r < m_rows ? std::optional(r) : std::nullopt;
    });
}

void TableEditorModel::removeCol()
{
    if (m_cols <= 1)
        return;
    --m_cols;
    m_colWidths.remove(m_cols);
    m_visibleCols = remapped(m_visibleCols, [this](std::int64_t c) {
        return c < m_cols ? std::optional(c) : std::nullopt;
    });
}

// Renumbers one axis in every position-keyed container at once. Cell keys change only in the part
// that belongs to the axis; the marks and sizes of the other axis are left alone. A new container
// keyed by position has to be added here, or its entries will stay behind when rows or columns
// move. The counts are the caller's job.
void TableEditorModel::remap(Axis axis, const Remap& f)
{
    const bool rows = axis == Axis::rows;
    auto cell = [&f, rows](std::int64_t r,
                           std::int64_t c) -> std::optional<std::pair<std::int64_t, std::int64_t>> {
        const auto moved = f(rows ? r : c);
        if (!moved)
            return std::nullopt;
        return rows ? std::pair{*moved, c} : std::pair{r, *moved};
    };
    m_cells = rekeyed(m_cells, cell);
    m_styles = rekeyed(m_styles, cell);
    m_permanentCells = rekeyed(m_permanentCells, cell);
    auto& permanent = rows ? m_permanentRows : m_permanentCols;
    permanent = remapped(permanent, f);
    auto& visible = rows ? m_visibleRows : m_visibleCols;
    visible = remapped(visible, f);
    auto& sizes = rows ? m_rowHeights : m_colWidths;
    sizes = remapped(sizes, f);
}

namespace {

// Closes the gap at index: with index 1, 0 stays, 1 is dropped, 2 becomes 1 and 3 becomes 2.
TableEditorModel::Remap dropAt(std::int64_t index)
{
    return [index](std::int64_t i) -> std::optional<std::int64_t> {
        if (i == index)
            return std::nullopt;
        return i > index ? i - 1 : i;
    };
}

// Frees the position at index: with index 1, 0 stays, 1 becomes 2 and 2 becomes 3, so nothing is
// left on 1.
TableEditorModel::Remap openAt(std::int64_t index)
{
    return
        [index](std::int64_t i) -> std::optional<std::int64_t> { return i >= index ? i + 1 : i; };
}

} // namespace

// Unlike removeRow(), this discards the row's text, styles and marks and moves the later rows up.
// An index outside the grid is ignored.
void TableEditorModel::deleteRow(std::int64_t index)
{
    if (m_rows <= 1 || index < 0 || index >= m_rows)
        return;
    remap(Axis::rows, dropAt(index));
    --m_rows;
}

void TableEditorModel::deleteColumn(std::int64_t index)
{
    if (m_cols <= 1 || index < 0 || index >= m_cols)
        return;
    remap(Axis::cols, dropAt(index));
    --m_cols;
}

void TableEditorModel::insertRow(std::int64_t at)
{
    // m_rows itself is allowed and appends a row. Unlike addRow(), that row is empty, since
    // content left beyond the edge is shifted on by one.
    at = std::clamp<std::int64_t>(at, 0, m_rows);
    remap(Axis::rows, openAt(at));
    // Must follow remap(): inserted earlier, the new row's height and visibility would be shifted
    // along with the old row at this index.
    m_rowHeights.insert(at, kDefaultRowHeight);
    m_visibleRows.insert(at);
    ++m_rows;
}

void TableEditorModel::insertColumn(std::int64_t at)
{
    at = std::clamp<std::int64_t>(at, 0, m_cols);
    remap(Axis::cols, openAt(at));
    m_colWidths.insert(at, kDefaultColumnWidth);
    m_visibleCols.insert(at);
    ++m_cols;
}

void TableEditorModel::toggleRowVisibility(std::int64_t row)
{
    toggle(m_visibleRows, row);
}

void TableEditorModel::toggleColumnVisibility(std::int64_t col)
{
    toggle(m_visibleCols, col);
}

void TableEditorModel::toggleRowPermanentVisibility(std::int64_t row)
{
    toggle(m_permanentRows, row);
}

void TableEditorModel::toggleColPermanentVisibility(std::int64_t col)
{
    toggle(m_permanentCols, col);
}

void TableEditorModel::toggleCellPermanentVisibility(std::int64_t row, std::int64_t col)
{
    toggle(m_permanentCells, FlashTable::cellKey(row, col));
}

bool TableEditorModel::isCellMarkedPermanent(std::int64_t row, std::int64_t col) const
{
    return m_permanentCells.contains(FlashTable::cellKey(row, col));
}

void TableEditorModel::applyStyleToSelection(const std::function<CellStyle(CellStyle)>& f)
{
    if (!m_selection)
        return;
    for (std::int64_t r = m_selection->startRow; r <= m_selection->endRow; ++r)
        for (std::int64_t c = m_selection->startCol; c <= m_selection->endCol; ++c)
            m_styles.insert(FlashTable::cellKey(r, c), f(cellStyle(r, c)));
}

// Inverts the flag cell by cell, not for the selection as a whole: a bold and a plain cell become
// a plain and a bold one.
void TableEditorModel::flip(bool CellStyle::*flag)
{
    applyStyleToSelection([flag](CellStyle s) {
        s.*flag = !(s.*flag);
        return s;
    });
}

void TableEditorModel::toggleBold()
{
    flip(&CellStyle::bold);
}

void TableEditorModel::toggleItalic()
{
    flip(&CellStyle::italic);
}

void TableEditorModel::toggleUnderline()
{
    flip(&CellStyle::underline);
}

void TableEditorModel::setTextColor(std::uint32_t argb)
{
    applyStyleToSelection([argb](CellStyle s) {
        s.textColor = argb;
        return s;
    });
}

CellStyle TableEditorModel::activeStyle() const
{
    return m_selection ? cellStyle(m_selection->endRow, m_selection->endCol) : CellStyle{};
}

QString TableEditorModel::zoomText() const
{
    // Rounding hides the drift of repeated 0.1 steps: 0.7 + 0.1 lands just below 0.8 and still
    // shows as 80%.
    return QString::number(std::lround(m_zoom * 100)) + u'%';
}

void TableEditorModel::zoomIn()
{
    m_zoom = std::clamp(m_zoom + 0.1, kMinZoom, kMaxZoom);
}

void TableEditorModel::zoomOut()
{
    m_zoom = std::clamp(m_zoom - 0.1, kMinZoom, kMaxZoom);
}

void TableEditorModel::resetZoom()
{
    m_zoom = 1.0;
}

double TableEditorModel::rowHeight(std::int64_t row) const
{
    return m_rowHeights.value(row, kDefaultRowHeight);
}

double TableEditorModel::columnWidth(std::int64_t col) const
{
    return m_colWidths.value(col, kDefaultColumnWidth);
}

void TableEditorModel::setRowHeight(std::int64_t row, double height)
{
    m_rowHeights.insert(row, height);
}

void TableEditorModel::setColumnWidth(std::int64_t col, double width)
{
    m_colWidths.insert(col, width);
}

// A 2 by 2 selection of a, b over c, d gives "a\tb\nc\td". Empty cells still give a field, so the
// columns stay aligned.
QString TableEditorModel::copySelection() const
{
    if (!m_selection)
        return {};
    QStringList lines;
    for (std::int64_t r = m_selection->startRow; r <= m_selection->endRow; ++r) {
        QStringList fields;
        for (std::int64_t c = m_selection->startCol; c <= m_selection->endCol; ++c)
            fields.append(cellValue(r, c));
        lines.append(fields.join(u'\t'));
    }
    return lines.join(u'\n');
}

// Only the start corner of the selection counts, not its size. In a 3 by 3 grid with (1, 1)
// selected, "a\tb\tc\r\nd\r\n" puts a at (1, 1), b at (1, 2) and d at (2, 1); c would fall in
// column 3 and is skipped.
void TableEditorModel::paste(const QString& text)
{
    if (text.isEmpty() || !m_selection)
        return;
    QStringList lines = text.split(u'\n');
    // Spreadsheets end the copied block with a line break, often CRLF: it is no row of its own.
    if (lines.size() > 1 && lines.last().isEmpty())
        lines.removeLast();
    for (qsizetype k = 0; k < lines.size(); ++k) {
        const std::int64_t row = m_selection->startRow + k;
        if (row >= m_rows)
            break;
        QString line = lines[k];
        if (line.endsWith(u'\r'))
            line.chop(1);
        const QStringList fields = line.split(u'\t');
        for (qsizetype m = 0; m < fields.size(); ++m) {
            const std::int64_t col = m_selection->startCol + m;
            if (col >= m_cols)
                break;
            // An empty field clears the cell it lands on.
            setCellValue(row, col, fields[m]);
        }
    }
}

// Goes by the grid's size, so hidden rows and columns are written too, while content beyond the
// edge is not.
QString TableEditorModel::exportCsv() const
{
    QString out;
    for (std::int64_t r = 0; r < m_rows; ++r) {
        QStringList fields;
        for (std::int64_t c = 0; c < m_cols; ++c)
            fields.append(cellValue(r, c));
        out += csv::formatRow(fields) + u'\n';
    }
    return out;
}

bool TableEditorModel::applyCsvContent(const QString& text)
{
    const QList<QStringList> lines = csv::parse(text, u',');
    QList<QStringList> kept;
    for (const QStringList& fields : lines)
        if (std::any_of(fields.begin(), fields.end(),
                        [](const QString& f) { return !f.trimmed().isEmpty(); }) ||
            fields.size() > 1)
            kept.append(fields);
    // Has to come before the clearing below, so that a text without rows leaves the table as it
    // was.
    if (kept.isEmpty())
        return false;
    m_rows = kept.size();
    m_cols = 0;
    m_cells.clear();
    m_rowHeights.clear();
    m_colWidths.clear();
    m_visibleRows.clear();
    m_visibleCols.clear();
    m_styles.clear();
    for (qsizetype i = 0; i < kept.size(); ++i) {
        m_rowHeights.insert(i, kDefaultRowHeight);
        m_visibleRows.insert(i);
        for (qsizetype j = 0; j < kept[i].size(); ++j) {
            // The grid becomes as wide as the longest row: "a,b" followed by "c,d,e" gives 3
            // columns, and the first row's third cell reads as empty. j rises by one at a time, so
            // each new column gets its width and visibility exactly once.
            if (j >= m_cols) {
                m_cols = j + 1;
                m_colWidths.insert(j, kDefaultColumnWidth);
                m_visibleCols.insert(j);
            }
            setCellValue(i, j, kept[i][j].trimmed());
        }
    }
    return true;
}

} // namespace tavora::cards
