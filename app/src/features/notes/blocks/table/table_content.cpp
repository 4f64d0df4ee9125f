/*
 * Keeps the cell grid rectangular while rows and columns come and go. The column count is stored
 * apart from the cells, so a table without rows still has a width, and column edits must change
 * both together.
 */
#include "src/features/notes/blocks/table/table_content.h"

namespace tavora::notes {

TableContent::TableContent(QString id, int rows, int columns)
    : BlockContent(std::move(id)), m_columns(std::clamp(columns, 0, kMaxColumns))
{
    cells.assign(std::size_t(std::clamp(rows, 0, kMaxRows)),
                 std::vector<QString>(std::size_t(m_columns)));
}

void TableContent::insertRow(int at)
{
    if (rows() >= kMaxRows)
        return;
    // Out-of-range positions go to the nearest end: 99 in a table of three rows appends.
    at = std::clamp(at, 0, rows());
    cells.insert(cells.begin() + at, std::vector<QString>(std::size_t(m_columns)));
}

void TableContent::removeRow(int at)
{
    if (at >= 0 && at < rows())
        cells.erase(cells.begin() + at);
}

void TableContent::insertColumn(int at)
{
    if (m_columns >= kMaxColumns)
        return;
    at = std::clamp(at, 0, m_columns);
    for (auto& row : cells)
        row.insert(row.begin() + at, QString());
    ++m_columns;
}

void TableContent::removeColumn(int at)
{
    if (at < 0 || at >= m_columns)
        return;
    for (auto& row : cells)
        row.erase(row.begin() + at);
    --m_columns;
}

} // namespace tavora::notes
