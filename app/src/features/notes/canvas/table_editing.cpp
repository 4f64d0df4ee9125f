/*
 * Keeps a table view's column widths and row heights in step with the table's content, which the
 * editor points to but does not own. syncLayout brings both lists to the content's counts, and the
 * row and column edits then change content and list together at the same index. Fitted heights
 * come from a measuring callback, so the code needs no widget. Structural edits and automatic
 * sizing raise the revision through bump; sizes typed by hand do not.
 */
#include "table_editing.h"

#include <algorithm>
#include <cmath>

namespace tavora::notes::canvas {

// Letters act as digits 1 to 26 with no zero, hence the n - 1 in both steps. Column 27 starts with
// n = 28: the rest 1 gives B, n becomes 1, the rest 0 gives A, and the name is AB.
QString tableColumnName(int column)
{
    if (column < 0)
        return QString();
    QString name;
    int n = column + 1;
    while (n > 0) {
        const int rest = (n - 1) % 26;
        name.prepend(QChar(u'A' + rest));
        n = (n - 1) / 26;
    }
    return name;
}

int tableColumnAtX(const std::vector<double>& widths, double x)
{
    // Written as !(x >= 0) so that a NaN position also lands on column 0.
    if (widths.empty() || !(x >= 0))
        return 0;
    double sum = 0;
    for (std::size_t c = 0; c < widths.size(); ++c) {
        sum += widths[c];
        if (sum > x)
            return int(c);
    }
    return int(widths.size()) - 1;
}

std::optional<double> parseTableSize(const QString& text, double min, double max)
{
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(value) || value <= 0)
        return std::nullopt;
    return std::clamp(value, min, max);
}

double TableEditor::syncLayout(double availableWidth)
{
    if (!std::isfinite(availableWidth) || availableWidth < 0)
        availableWidth = 0;
    const auto columns = std::size_t(m_content->columns());
    const auto rows = std::size_t(m_content->rows());
    const double d = columns == 0 ? kTableEmptyColumnWidth : availableWidth / double(columns);
    auto fresh = [](const std::vector<double>& list) {
        return std::all_of(list.begin(), list.end(), [](double v) { return v == 0; });
    };
    // Zeros throughout mean no size was set yet, and an empty list counts as fresh too. One
    // non-zero entry is enough to keep the list, so resize then only cuts the tail or appends
    // defaults.
    if (fresh(m_widths))
        std::fill(m_widths.begin(), m_widths.end(), d);
    m_widths.resize(columns, d);
    if (fresh(m_heights))
        std::fill(m_heights.begin(), m_heights.end(), kTableFreshRowHeight);
    m_heights.resize(rows, kTableFreshRowHeight);
    double sum = kTableCornerWidth;
    for (double w : m_widths)
        sum += w;
    return std::max(availableWidth, sum);
}

bool TableEditor::insertRow(int at)
{
    const int before = m_content->rows();
    at = std::clamp(at, 0, before);
    m_content->insertRow(at);
    // An unchanged count is how a refusal by the content shows; heights and revision must then
    // stay as they were.
    if (m_content->rows() == before)
        return false;
    // The heights may lag behind the content before a syncLayout, and inserting past their end
    // would be undefined.
    if (std::size_t(at) <= m_heights.size())
        m_heights.insert(m_heights.begin() + at, kTableAddedRowHeight);
    bump();
    return true;
}

bool TableEditor::deleteRow(int row)
{
    if (row < 0 || row >= m_content->rows() || m_content->rows() <= 1)
        return false;
    m_content->removeRow(row);
    if (std::size_t(row) < m_heights.size())
        m_heights.erase(m_heights.begin() + row);
    // Cleared whichever row went, since the indexes below it have shifted; the selected column
    // stays valid.
    selectedRow.reset();
    bump();
    return true;
}

bool TableEditor::insertColumn(int at)
{
    const int before = m_content->columns();
    at = std::clamp(at, 0, before);
    m_content->insertColumn(at);
    if (m_content->columns() == before)
        return false;
    if (std::size_t(at) <= m_widths.size())
        m_widths.insert(m_widths.begin() + at, kTableAddedColumnWidth);
    bump();
    return true;
}

bool TableEditor::deleteColumn(int column)
{
    if (column < 0 || column >= m_content->columns() || m_content->columns() <= 1)
        return false;
    m_content->removeColumn(column);
    if (std::size_t(column) < m_widths.size())
        m_widths.erase(m_widths.begin() + column);
    selectedColumn.reset();
    // The hovered index may now name another column or none.
    hoverColumn.reset();
    bump();
    return true;
}

bool TableEditor::setRowHeight(int row, const QString& text)
{
    const auto size = parseTableSize(text, kTableMinRowHeight, kTableMaxRowHeight);
    if (!size || row < 0 || std::size_t(row) >= m_heights.size())
        return false;
    m_heights[std::size_t(row)] = *size;
    return true;
}

bool TableEditor::setColumnWidth(int column, const QString& text)
{
    const auto size = parseTableSize(text, kTableMinColumnWidth, kTableMaxColumnWidth);
    if (!size || column < 0 || std::size_t(column) >= m_widths.size())
        return false;
    m_widths[std::size_t(column)] = *size;
    return true;
}

std::optional<double> TableEditor::fittedRowHeight(int row, const std::vector<double>& widths,
                                                   const Measure& measure) const
{
    if (row < 0 || row >= m_content->rows() || widths.empty() || !measure)
        return std::nullopt;
    const auto& texts = m_content->cells[std::size_t(row)];
    // The shortest of the three lengths bounds the loop, so stale widths or a short row cannot be
    // read past their end.
    const std::size_t n = std::min({std::size_t(m_content->columns()), widths.size(), texts.size()});
    double need = 0;
    for (std::size_t c = 0; c < n; ++c) {
        // The floor of 24 keeps a narrow column from asking for a zero or negative text width: 30
        // - 16 would leave 14.
        const double maxWidth = std::max(widths[c] - 2 * kTableCellPadding, 24.0);
        const double h = measure(texts[c], maxWidth);
        if (std::isfinite(h))
            need = std::max(need, h + 2 * kTableCellPadding);
    }
    return std::clamp(need, kTableMinFittedRow, kTableMaxFittedRow);
}

bool TableEditor::autoSizeRow(int row, const std::vector<double>& widths, const Measure& measure)
{
    if (row < 0 || std::size_t(row) >= m_heights.size())
        return false;
    const auto fitted = fittedRowHeight(row, widths, measure);
    // The tolerance stops tiny measuring differences from raising the revision again and again.
    if (!fitted || std::abs(*fitted - m_heights[std::size_t(row)]) <= 0.5)
        return false;
    m_heights[std::size_t(row)] = *fitted;
    bump();
    return true;
}

void TableEditor::selectCell(int row, int column)
{
    selectedRow = row;
    selectedColumn = column;
}

std::optional<TableEditor::CellMove> TableEditor::tabMove(int row, int column, bool forward) const
{
    const int rows = m_content->rows();
    const int columns = m_content->columns();
    if (row < 0 || row >= rows || column < 0 || column >= columns)
        return std::nullopt;
    if (forward) {
        if (column + 1 < columns)
            return CellMove{row, column + 1, false};
        // With 3 rows, Tab in the last cell gives row 3, which exists only after the caller has
        // acted on addRow.
        return CellMove{row + 1, 0, row + 1 >= rows};
    }
    if (column > 0)
        return CellMove{row, column - 1, false};
    if (row > 0)
        return CellMove{row - 1, columns - 1, false};
    return CellMove{row, column, false};
}

bool TableEditor::growRowsToText(const std::vector<double>& widths, const Measure& measure)
{
    bool grew = false;
    for (int row = 0; row < int(m_heights.size()); ++row) {
        const auto fitted = fittedRowHeight(row, widths, measure);
        if (fitted && *fitted > m_heights[std::size_t(row)] + 0.5) {
            m_heights[std::size_t(row)] = *fitted;
            grew = true;
        }
    }
    // One bump covers all rows grown in this pass.
    if (grew)
        bump();
    return grew;
}

} // namespace tavora::notes::canvas
