/*
 * Checks the column naming, hit testing and size parsing as free functions, then the editor on a
 * table of 3 rows and 4 columns. Most editor tests call syncLayout first, because the width and
 * height lists start empty and the expected sizes build on its defaults. Text measuring is
 * replaced by small lambdas with simple arithmetic, so fitted heights can be worked out by hand
 * and no fonts are involved.
 */
#include <gtest/gtest.h>

#include "table_editing.h"
#include "tests/support/test_support.h"

namespace tavora::notes::canvas {
namespace {

TEST(TableEditing, ColumnNamesRunLikeFormulaReferences)
{
    // The pairs sit on both sides of each change in length: 25 to 26 goes from one letter to two,
    // 701 to 702 from two to three.
    const std::vector<std::pair<int, QString>> cases = {
        {0, "A"}, {1, "B"}, {25, "Z"}, {26, "AA"}, {27, "AB"}, {51, "AZ"},
        {52, "BA"}, {701, "ZZ"}, {702, "AAA"}, {-1, ""},
    };
    for (const auto& [column, name] : cases)
        EXPECT_EQ(tableColumnName(column), name) << column;
}

TEST(TableEditing, ColumnUnderXIsTheFirstWhoseRunningWidthPassesIt)
{
    const std::vector<double> widths = {100, 50, 100};
    // The running widths are 100, 150 and 250. A position exactly on an edge belongs to the column
    // on its right, so 100 gives 1, while 250 has no column to its right and stays on 2.
    const std::vector<std::pair<double, int>> cases = {
        {-5, 0}, {0, 0}, {99.9, 0}, {100, 1}, {149, 1}, {150, 2}, {249.9, 2}, {250, 2}, {5000, 2},
    };
    for (const auto& [x, column] : cases)
        EXPECT_EQ(tableColumnAtX(widths, x), column) << x;
    EXPECT_EQ(tableColumnAtX({}, 40), 0);
}

TEST(TableEditing, SizeDialogsRefuseWhatIsNotAPositiveFiniteNumberAndClampTheRest)
{
    // The refusals cover zero, negatives, non-finite values, overflow, and text with a trailing
    // unit. Surrounding blanks are fine, and positive sizes outside 24..800 are moved to the
    // nearer bound.
    const std::vector<std::pair<QString, std::optional<double>>> cases = {
        {"0", std::nullopt},     {"-40", std::nullopt}, {"nan", std::nullopt},
        {"inf", std::nullopt},   {"-inf", std::nullopt}, {"1e400", std::nullopt},
        {"abc", std::nullopt},   {"", std::nullopt},     {"12px", std::nullopt},
        {"10", 24.0},            {" 60 ", 60.0},         {"60.5", 60.5},
        {"100000", 800.0},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(parseTableSize(text, kTableMinRowHeight, kTableMaxRowHeight), expected)
            << text.toStdString();
    EXPECT_EQ(parseTableSize("5", kTableMinColumnWidth, kTableMaxColumnWidth), 32.0);
    EXPECT_EQ(parseTableSize("9999", kTableMinColumnWidth, kTableMaxColumnWidth), 1200.0);
}

class TableEditorTest : public ::testing::Test {
protected:
    // Must be declared before the editor, which is built from it and keeps a pointer to it.
    TableContent table{QStringLiteral("t"), 3, 4};
    TableEditor editor{table};
};

TEST_F(TableEditorTest, AFreshViewSharesTheBoxWidthOverTheColumnsAndGrowsOnlyNewEntries)
{
    // A 540-pixel box (600 × 0.9): four columns of 135, rows of 44, the grid 32 wider.
    EXPECT_DOUBLE_EQ(editor.syncLayout(540), 572);
    EXPECT_EQ(editor.columnWidths(), (std::vector<double>{135, 135, 135, 135}));
    EXPECT_EQ(editor.rowHeights(), (std::vector<double>{44, 44, 44}));

    // Widths once set are kept; a column added from outside gets the default of the moment.
    table.insertColumn(4);
    // The new column gets 1000 / 5 = 200. The grid needs only 32 + 540 + 200 = 772, so the
    // available width is the larger and is returned.
    EXPECT_DOUBLE_EQ(editor.syncLayout(1000), 1000);
    EXPECT_EQ(editor.columnWidths(), (std::vector<double>{135, 135, 135, 135, 200}));
    // Removed behind the editor's back, so only the next syncLayout can shorten the heights.
    table.removeRow(2);
    editor.syncLayout(1000);
    EXPECT_EQ(editor.rowHeights(), (std::vector<double>{44, 44}));

    TableContent empty(QStringLiteral("e"), 2, 0);
    TableEditor none(empty);
    // Without columns the sum is just the corner's 32, which still exceeds the 10 available.
    EXPECT_DOUBLE_EQ(none.syncLayout(10), 32);
    EXPECT_TRUE(none.columnWidths().empty());
}

TEST_F(TableEditorTest, MenuInsertionsTakeTheirOwnSizesAndRaiseTheRevision)
{
    editor.syncLayout(540);
    table.cells[0][0] = QStringLiteral("top");
    ASSERT_TRUE(editor.insertRow(0));
    EXPECT_EQ(table.rows(), 4);
    // The old first row must move down with its text, and the row put in its place has four empty
    // cells.
    EXPECT_EQ(table.cells[1][0], QStringLiteral("top"));
    EXPECT_EQ(table.cells[0], std::vector<QString>(4));
    // Index 4 equals the row count after the first insertion, so this appends; its 40 ends up
    // behind the three original rows of 44.
    ASSERT_TRUE(editor.insertRow(4));
    EXPECT_EQ(editor.rowHeights(), (std::vector<double>{40, 44, 44, 44, 40}));
    ASSERT_TRUE(editor.insertColumn(1));
    EXPECT_EQ(table.columns(), 5);
    EXPECT_EQ(editor.columnWidths(), (std::vector<double>{135, 120, 135, 135, 135}));
    EXPECT_EQ(editor.layoutRevision(), 3);
    // A column insertion has to widen every row, including the two added above.
    for (const auto& row : table.cells)
        EXPECT_EQ(row.size(), 5u);
}

TEST_F(TableEditorTest, DeletingKeepsTheLastRowAndColumn)
{
    editor.syncLayout(540);
    editor.selectCell(1, 2);
    ASSERT_TRUE(editor.deleteRow(1));
    EXPECT_FALSE(editor.selectedRow);
    ASSERT_TRUE(editor.deleteColumn(2));
    EXPECT_FALSE(editor.selectedColumn);
    EXPECT_TRUE(editor.deleteRow(0));
    EXPECT_EQ(table.rows(), 1);
    EXPECT_TRUE(editor.deleteColumn(0));
    EXPECT_TRUE(editor.deleteColumn(0));
    EXPECT_EQ(table.columns(), 1);
    // Taken after five successful deletions, to show that the refused ones below leave the
    // revision alone.
    const int revision = editor.layoutRevision();

    // The only row and the only column stay: without them no header would bring them back.
    EXPECT_FALSE(editor.deleteRow(0));
    EXPECT_FALSE(editor.deleteColumn(0));
    EXPECT_FALSE(editor.deleteRow(5));
    EXPECT_FALSE(editor.deleteColumn(-1));
    EXPECT_EQ(table.rows(), 1);
    EXPECT_EQ(table.columns(), 1);
    EXPECT_EQ(editor.rowHeights().size(), 1u);
    EXPECT_EQ(editor.columnWidths().size(), 1u);
    EXPECT_EQ(editor.layoutRevision(), revision);
}

TEST_F(TableEditorTest, InsertionsStopAtTheContentsLimits)
{
    // Starts at both limits, so the content itself turns the insertions down and the editor has to
    // notice from the unchanged counts.
    TableContent full(QStringLiteral("f"), TableContent::kMaxRows, TableContent::kMaxColumns);
    TableEditor big(full);
    big.syncLayout(500);
    EXPECT_FALSE(big.insertRow(0));
    EXPECT_FALSE(big.insertColumn(0));
    EXPECT_EQ(big.rowHeights().size(), std::size_t(TableContent::kMaxRows));
    EXPECT_EQ(big.layoutRevision(), 0);
}

TEST_F(TableEditorTest, SizeDialogsChangeOnlyAcceptedSizes)
{
    editor.syncLayout(540);
    EXPECT_FALSE(editor.setRowHeight(0, QStringLiteral("nan")));
    EXPECT_FALSE(editor.setRowHeight(0, QStringLiteral("-3")));
    EXPECT_FALSE(editor.setColumnWidth(1, QStringLiteral("0")));
    // The text is valid here; it is the column that lies outside the four.
    EXPECT_FALSE(editor.setColumnWidth(9, QStringLiteral("100")));
    EXPECT_EQ(editor.rowHeights()[0], 44);
    EXPECT_EQ(editor.columnWidths()[1], 135);
    // Out of range is still accepted and returns true: 5000 is stored as 800, and 2 below as 32.
    EXPECT_TRUE(editor.setRowHeight(0, QStringLiteral("5000")));
    EXPECT_TRUE(editor.setColumnWidth(1, QStringLiteral("2")));
    EXPECT_EQ(editor.rowHeights()[0], kTableMaxRowHeight);
    EXPECT_EQ(editor.columnWidths()[1], kTableMinColumnWidth);
}

TEST_F(TableEditorTest, RowsFitTheirTallestCellWithinBounds)
{
    editor.syncLayout(540);
    // Records the width passed for each cell; compared after the first fitting, before later calls
    // append more.
    std::vector<double> asked;
    // 20 pixels per started 100 characters per 100 pixels of width.
    const TableEditor::Measure measure = [&](const QString& text, double maxWidth) {
        asked.push_back(maxWidth);
        return 20.0 * std::max<qsizetype>(1, (text.size() * 100 / qsizetype(maxWidth) + 99) / 100);
    };
    const std::vector<double> narrow = {120, 120, 30, 120};
    table.cells[0][1] = QString(200, QLatin1Char('x'));
    // In 104 pixels, 200 characters come to 200 * 100 / 104 = 192, which rounds up to two lines of
    // 20, plus 16 of padding: 56.
    EXPECT_EQ(editor.fittedRowHeight(0, narrow, measure), 2 * 20.0 + 16);
    // The cell's padding comes off each width, never below 24.
    EXPECT_EQ(asked, (std::vector<double>{104, 104, 24, 104}));

    // 49 lines would need 996 pixels, so the upper bound of 320 applies.
    table.cells[0][1] = QString(5000, QLatin1Char('x'));
    EXPECT_EQ(editor.fittedRowHeight(0, narrow, measure), kTableMaxFittedRow);
    table.cells[0][1].clear();
    EXPECT_EQ(editor.fittedRowHeight(0, narrow, measure), kTableMinFittedRow);
    EXPECT_FALSE(editor.fittedRowHeight(0, {}, measure));
    EXPECT_FALSE(editor.fittedRowHeight(7, narrow, measure));
}

TEST_F(TableEditorTest, AutomaticSizingIgnoresHalfPixelChanges)
{
    editor.syncLayout(540);
    double height = 44.4;
    // Takes off the padding that the fitting adds back, so the fitted height equals the variable,
    // which is captured by reference and changed between calls.
    const TableEditor::Measure measure = [&](const QString&, double) { return height - 16; };
    // 44.4 is only 0.4 away from the stored 44; 44.6 further down is 0.6 away and gets stored.
    EXPECT_FALSE(editor.autoSizeRow(1, editor.columnWidths(), measure));
    EXPECT_EQ(editor.rowHeights()[1], 44);
    height = 44.6;
    EXPECT_TRUE(editor.autoSizeRow(1, editor.columnWidths(), measure));
    EXPECT_DOUBLE_EQ(editor.rowHeights()[1], 44.6);
    EXPECT_EQ(editor.layoutRevision(), 1);
    // A row deleted while its sizing was pending is left alone.
    EXPECT_FALSE(editor.autoSizeRow(3, editor.columnWidths(), measure));
}

TEST_F(TableEditorTest, TabWalksTheCellsInReadingOrderAndAddsARowAfterTheLast)
{
    using Move = TableEditor::CellMove;
    struct Case {
        int row;
        int column;
        bool forward;
        std::optional<Move> move;
    };
    const std::vector<Case> cases = {
        {0, 0, true, Move{0, 1, false}},
        {0, 3, true, Move{1, 0, false}}, // the end of a row: the next row's first cell
        {2, 3, true, Move{3, 0, true}},  // the last cell: a new row, its first cell
        {1, 2, false, Move{1, 1, false}},
        {1, 0, false, Move{0, 3, false}}, // the start of a row: the row above's last cell
        {0, 0, false, Move{0, 0, false}}, // the first cell stays
        {3, 0, true, std::nullopt},
        {0, 4, false, std::nullopt},
        {-1, 0, true, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(editor.tabMove(c.row, c.column, c.forward), c.move)
            << c.row << "," << c.column << (c.forward ? " Tab" : " Shift+Tab");
    // In a single cell, the first cell is also the last, so Tab asks for a row at once.
    TableContent single{QStringLiteral("s"), 1, 1};
    EXPECT_EQ(TableEditor(single).tabMove(0, 0, true), (Move{1, 0, true}));
}

TEST_F(TableEditorTest, RowsGrowToTheirTextWithoutShrinking)
{
    editor.syncLayout(400); // four columns of 100, rows of 44
    // Three lines of 20 plus 16 make 76. The short text needs only 36, yet its row keeps 44.
    table.cells[0][1] = QString(30, u'x');
    table.cells[2][0] = QStringLiteral("short");
    // One line of 20 per 10 characters at any width.
    const TableEditor::Measure measure = [](const QString& text, double) {
        return 20.0 * std::max<qsizetype>(1, (text.size() + 9) / 10);
    };
    const int revision = editor.layoutRevision();
    EXPECT_TRUE(editor.growRowsToText(editor.columnWidths(), measure));
    EXPECT_EQ(editor.rowHeights(), (std::vector<double>{3 * 20.0 + 16, 44, 44}));
    EXPECT_GT(editor.layoutRevision(), revision);
    // The row already has the 76 it needs, so a second pass finds nothing to grow.
    EXPECT_FALSE(editor.growRowsToText(editor.columnWidths(), measure));
    // Without widths no row can be fitted, which counts as no growth.
    EXPECT_FALSE(editor.growRowsToText({}, measure));
}

} // namespace
} // namespace tavora::notes::canvas
