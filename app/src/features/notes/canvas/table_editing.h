#pragma once

#include <QString>
#include <functional>
#include <optional>
#include <vector>

#include "src/features/notes/model/document_model.h"

namespace tavora::notes::canvas {

// Sizes of the table view, in logical pixels.
inline constexpr double kTableCornerWidth = 32;
inline constexpr double kTableHeaderHeight = 25;
inline constexpr double kTableFreshRowHeight = 44;
inline constexpr double kTableAddedRowHeight = 40;
inline constexpr double kTableAddedColumnWidth = 120;
inline constexpr double kTableEmptyColumnWidth = 120;
inline constexpr double kTableCellPadding = 8;
// What a size dialog accepts; zero, negative and non-finite sizes are refused.
inline constexpr double kTableMinRowHeight = 24;
inline constexpr double kTableMaxRowHeight = 800;
inline constexpr double kTableMinColumnWidth = 32;
inline constexpr double kTableMaxColumnWidth = 1200;
// What automatic row sizing keeps to.
inline constexpr double kTableMinFittedRow = 36;
inline constexpr double kTableMaxFittedRow = 320;

// "A" for column 0, ..., "Z", "AA", "AB", ...: the names formula references use.
QString tableColumnName(int column);

// The column under x of the header row (x measured from the first column): the first whose
// running width passes x; the last one beyond the end; 0 for none or a negative x.
int tableColumnAtX(const std::vector<double>& widths, double x);

// The size typed into a size dialog, kept within [min, max]; nothing for text that is not a
// number or a number that is not finite and above zero.
std::optional<double> parseTableSize(const QString& text, double min, double max);

// Widget-free state and edits of one table view: column widths and row heights (view state,
// not stored), the selected cell, and the structural edits of the content in place. Every
// method that returns true changed something the views show; the caller repaints.
class TableEditor {
public:
    // Height of `text` laid out in the cell style at most `maxWidth` wide.
    using Measure = std::function<double(const QString& text, double maxWidth)>;

    explicit TableEditor(TableContent& content) : m_content(&content) {}

    TableContent& content() const { return *m_content; }
    const std::vector<double>& columnWidths() const { return m_widths; }
    const std::vector<double>& rowHeights() const { return m_heights; }
    // Raised after every structural change and every automatic row sizing.
    int layoutRevision() const { return m_revision; }

    std::optional<int> selectedRow;
    std::optional<int> selectedColumn;
    std::optional<int> hoverColumn;

    // Brings the widths and heights to the content's counts (fresh lists get even columns
    // over `availableWidth` and rows of 44) and answers the width of the grid.
    double syncLayout(double availableWidth);

    // Row and column menu effects. A table keeps at least one row and one column: with none
    // left it could not be reached again, since the menus hang on the headers.
    bool insertRow(int at);
    bool deleteRow(int row);
    bool insertColumn(int at);
    bool deleteColumn(int column);
    // Size dialogs: unchanged unless parseTableSize accepts the text.
    bool setRowHeight(int row, const QString& text);
    bool setColumnWidth(int column, const QString& text);

    // The height that fits row `row`'s texts in columns of `widths`: the tallest cell plus
    // its padding, within 36..320; nothing when the row or the widths are gone.
    std::optional<double> fittedRowHeight(int row, const std::vector<double>& widths,
                                          const Measure& measure) const;
    // Stores the fitted height when it differs by more than half a pixel.
    bool autoSizeRow(int row, const std::vector<double>& widths, const Measure& measure);

    void selectCell(int row, int column);

    // Where Tab (forward) or Shift+Tab moves from cell (row, column): the next cell in reading
    // order. Tab in the last cell asks for a new row first; Shift+Tab in the first cell stays
    // there. Nothing for a cell outside the table.
    struct CellMove {
        int row = 0;
        int column = 0;
        bool addRow = false;
        bool operator==(const CellMove&) const = default;
    };
    std::optional<CellMove> tabMove(int row, int column, bool forward) const;
    // Grows every row whose texts need more room in columns of `widths`, never shrinking one
    // (a row keeps the height a user or the last edit gave it); true when one grew.
    bool growRowsToText(const std::vector<double>& widths, const Measure& measure);

private:
    void bump() { ++m_revision; }

    TableContent* m_content;
    std::vector<double> m_widths;
    std::vector<double> m_heights;
    int m_revision = 0;
};

} // namespace tavora::notes::canvas
