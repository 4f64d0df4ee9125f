#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

#include "src/shared/models/flash_entities.h"

namespace tavora::cards {

// A rectangle of cells, both corners inclusive. The end corner is the active cell.
struct SelectionRange {
    std::int64_t startRow = 0;
    std::int64_t startCol = 0;
    std::int64_t endRow = 0;
    std::int64_t endCol = 0;

    static SelectionRange fromCell(std::int64_t row, std::int64_t col)
    {
        return {row, col, row, col};
    }
    bool contains(std::int64_t row, std::int64_t col) const
    {
        return startRow <= row && row <= endRow && startCol <= col && col <= endCol;
    }
    bool operator==(const SelectionRange&) const = default;
};

// Everything the table editor edits, without widgets. Cell texts, styles and every mark are
// keyed by position; inserting or deleting a row or column re-keys all of them together so a
// mark stays on the content it was put on.
class TableEditorModel {
public:
    static constexpr double kMinZoom = 0.5;
    static constexpr double kMaxZoom = 2.0;
    static constexpr double kDefaultRowHeight = 44;
    static constexpr double kDefaultColumnWidth = 120;

    explicit TableEditorModel(const std::optional<FlashTable>& table = std::nullopt);

    FlashTable save() const;

    std::int64_t rows() const { return m_rows; }
    std::int64_t cols() const { return m_cols; }

    QString cellValue(std::int64_t row, std::int64_t col) const;
    // An empty text removes the cell's entry.
    void setCellValue(std::int64_t row, std::int64_t col, const QString& text);
    CellStyle cellStyle(std::int64_t row, std::int64_t col) const;

    const std::optional<SelectionRange>& selection() const { return m_selection; }
    void selectCell(std::int64_t row, std::int64_t col);
    void selectAll();

    void addRow();
    void addCol();
    // The last row or column; its content stays and shows again when one is added back.
    void removeRow();
    void removeCol();
    void insertRow(std::int64_t at);
    void insertColumn(std::int64_t at);
    // Nothing when only one row (column) is left.
    void deleteRow(std::int64_t index);
    void deleteColumn(std::int64_t index);

    bool isRowVisible(std::int64_t row) const { return m_visibleRows.contains(row); }
    bool isColVisible(std::int64_t col) const { return m_visibleCols.contains(col); }
    void toggleRowVisibility(std::int64_t row);
    void toggleColumnVisibility(std::int64_t col);
    void toggleRowPermanentVisibility(std::int64_t row);
    void toggleColPermanentVisibility(std::int64_t col);
    void toggleCellPermanentVisibility(std::int64_t row, std::int64_t col);
    bool isCellMarkedPermanent(std::int64_t row, std::int64_t col) const;
    bool isRowPermanent(std::int64_t row) const { return m_permanentRows.contains(row); }
    bool isColPermanent(std::int64_t col) const { return m_permanentCols.contains(col); }

    // Each cell of the selection gets f(its style); nothing without a selection.
    void applyStyleToSelection(const std::function<CellStyle(CellStyle)>& f);
    void toggleBold();
    void toggleItalic();
    void toggleUnderline();
    void setTextColor(std::uint32_t argb);
    // The active cell's style, for the toolbar.
    CellStyle activeStyle() const;

    double zoom() const { return m_zoom; }
    QString zoomText() const;
    void zoomIn();
    void zoomOut();
    void resetZoom();

    double rowHeight(std::int64_t row) const;
    double columnWidth(std::int64_t col) const;
    void setRowHeight(std::int64_t row, double height);
    void setColumnWidth(std::int64_t col, double width);

    // Tab-separated rows of the selection, no line feed after the last; empty without one.
    QString copySelection() const;
    // A spreadsheet's clipboard text from the selection's corner on; the table never grows.
    void paste(const QString& text);
    // Every row of the grid, each ending with a line feed.
    QString exportCsv() const;
    // Replaces the grid with the CSV's rows; false (and no change) when it has none.
    bool applyCsvContent(const QString& text);

    // Where an index goes when a row or column is inserted or deleted; none drops it.
    using Remap = std::function<std::optional<std::int64_t>(std::int64_t)>;

private:
    enum class Axis { rows, cols };
    void remap(Axis axis, const Remap& f);
    void flip(bool CellStyle::*flag);

    std::int64_t m_rows = 3;
    std::int64_t m_cols = 3;
    OrderedMap<QString, QString> m_cells;
    OrderedSet<std::int64_t> m_visibleRows;
    OrderedSet<std::int64_t> m_visibleCols;
    OrderedMap<std::int64_t, double> m_rowHeights;
    OrderedMap<std::int64_t, double> m_colWidths;
    OrderedMap<QString, CellStyle> m_styles;
    double m_zoom = 1.0;
    OrderedSet<QString> m_permanentCells;
    OrderedSet<std::int64_t> m_permanentRows;
    OrderedSet<std::int64_t> m_permanentCols;
    std::optional<SelectionRange> m_selection;
};

} // namespace tavora::cards
