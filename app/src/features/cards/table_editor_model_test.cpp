/*
 * Checks the table editor's model on its own: how a grid keeps contents, styles, marks and sizes
 * together while rows and columns come and go, and how it trades text with the clipboard and with
 * CSV. The shift tests run a list of operations over one prepared grid, and the paste tests run a
 * list of clipboard texts over a 3 x 3 grid of filler. The remaining tests build a model, drive it
 * and read it back through its getters or through the table that save() returns.
 */
#include "table_editor_model.h"

#include <gtest/gtest.h>

namespace tavora::cards {
namespace {

// A 4 x 3 grid whose cell (r, c) holds "rc", with a style, a cell mark, a row mark and a
// column mark on known positions.
TableEditorModel marked()
{
    FlashTable table;
    table.rows = 4;
    table.cols = 3;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 3; ++c)
            table.cells.insert(FlashTable::cellKey(r, c), QString::number(r) + QString::number(c));
    table.visibleRows = {0, 1, 2, 3};
    table.visibleCols = {0, 1, 2};
    // The marks all sit on row 2 and column 2, so one expected position says where each of them
    // has to be after an operation. Bold is given only as a style, which leaves boldCells empty
    // for save() to fill.
    table.cellStyles.insert(QStringLiteral("2,2"), CellStyle{.bold = true}.toJson());
    table.permanentlyVisibleCells.insert(QStringLiteral("2,2"));
    table.permanentlyVisibleRows.insert(2);
    table.permanentlyVisibleCols.insert(2);
    // Both sizes differ from the defaults of 44 and 120, so a size left behind on its old index
    // shows up.
    table.rowHeights.insert(2, 60);
    table.columnWidths.insert(2, 200);
    return TableEditorModel(table);
}

// One operation on the grid from marked() and the place where its cell (2, 2) must be found
// afterwards.
struct ShiftCase {
    // Becomes the last part of the test's name, so it has to be unique in the list and free of
    // spaces and punctuation.
    const char* name;
    std::function<void(TableEditorModel&)> op;
    std::int64_t row; // where the content "22" and its marks end up
    std::int64_t col;
};

class TableShiftTest : public ::testing::TestWithParam<ShiftCase> {};

TEST_P(TableShiftTest, StylesAndMarksMoveWithTheirText)
{
    TableEditorModel model = marked();
    GetParam().op(model);
    const std::int64_t r = GetParam().row;
    const std::int64_t c = GetParam().col;
    EXPECT_EQ(model.cellValue(r, c), QStringLiteral("22"));
    EXPECT_TRUE(model.cellStyle(r, c).bold);
    EXPECT_TRUE(model.isCellMarkedPermanent(r, c));
    EXPECT_TRUE(model.isRowPermanent(r));
    EXPECT_TRUE(model.isColPermanent(c));
    EXPECT_EQ(model.rowHeight(r), 60);
    EXPECT_EQ(model.columnWidth(c), 200);
    const FlashTable saved = model.save();
    int shown = 0; // what study shows of the marked cell's neighbourhood stays with it
    for (std::int64_t rr = 0; rr < saved.rows; ++rr)
        for (std::int64_t cc = 0; cc < saved.cols; ++cc)
            shown += saved.isCellPermanentlyVisible(rr, cc);
    // Row r and column c are permanent, which shows a cross of cells whose crossing is counted
    // once. A 4 x 3 grid gives 4 + 3 - 1 = 6, and with one row less it is 3 + 3 - 1 = 5. The
    // cell's own mark adds nothing, as it lies on the cross.
    EXPECT_EQ(shown, saved.rows + saved.cols - 1);
    // The source table had no boldCells, so this entry is derived from the cell's style.
    EXPECT_EQ(saved.boldCells.items(), QList<QString>{FlashTable::cellKey(r, c)});
    // Nothing else is bold or marked.
    for (std::int64_t rr = 0; rr < saved.rows; ++rr)
        for (std::int64_t cc = 0; cc < saved.cols; ++cc)
            if (rr != r || cc != c) {
                // A cell counts as marked here by its own mark alone. Its neighbours on the
                // permanent row and column are shown in study but must not report a mark.
                EXPECT_FALSE(model.cellStyle(rr, cc).bold) << rr << "," << cc;
                EXPECT_FALSE(model.isCellMarkedPermanent(rr, cc)) << rr << "," << cc;
            }
}

// Starting from row 2, deleting row 0 gives row 1 and inserting at 1 gives row 3, while work at
// row 3 lies below the marks and leaves them in place. insertColumn(3) uses an index equal to the
// column count, which appends.
INSTANTIATE_TEST_SUITE_P(
    Operations, TableShiftTest,
    ::testing::Values(
        ShiftCase{"DeleteRowAbove", [](TableEditorModel& m) { m.deleteRow(0); }, 1, 2},
        ShiftCase{"DeleteRowBelow", [](TableEditorModel& m) { m.deleteRow(3); }, 2, 2},
        ShiftCase{"DeleteColumnBefore", [](TableEditorModel& m) { m.deleteColumn(1); }, 2, 1},
        ShiftCase{"InsertRowAbove", [](TableEditorModel& m) { m.insertRow(1); }, 3, 2},
        ShiftCase{"InsertRowBelow", [](TableEditorModel& m) { m.insertRow(3); }, 2, 2},
        ShiftCase{"InsertColumnBefore", [](TableEditorModel& m) { m.insertColumn(0); }, 2, 3},
        ShiftCase{"InsertColumnAtEnd", [](TableEditorModel& m) { m.insertColumn(3); }, 2, 2},
        ShiftCase{"AddAndRemoveAtEnd",
                  [](TableEditorModel& m) {
                      // Each removal takes back what was just added. The marked cell lies in the
                      // last original column, so removing one column too many would lose it.
                      m.addRow();
                      m.removeRow();
                      m.addCol();
                      m.removeCol();
                  },
                  2, 2}),
    [](const auto& info) { return std::string(info.param.name); });

// Row 3 moves up into the gap, so (2, 2) now holds "32" and must not inherit the marks of the row
// that went. The column mark stays, since column 2 was not touched.
TEST(TableEditorModel, DeletingTheMarkedRowTakesItsMarksAlong)
{
    TableEditorModel model = marked();
    model.deleteRow(2);
    EXPECT_EQ(model.rows(), 3);
    EXPECT_EQ(model.cellValue(2, 2), QStringLiteral("32"));
    EXPECT_FALSE(model.cellStyle(2, 2).bold);
    EXPECT_FALSE(model.isCellMarkedPermanent(2, 2));
    EXPECT_FALSE(model.isRowPermanent(2));
    EXPECT_TRUE(model.isColPermanent(2));
    // The visible set is renumbered too: 2 drops out of {0, 1, 2, 3} and 3 becomes 2.
    EXPECT_EQ(model.save().visibleRows.items(), (QList<std::int64_t>{0, 1, 2}));
}

// The new row takes index 1 and the old row 1 moves to 2, which is why "10" is looked for at (2,
// 0).
TEST(TableEditorModel, InsertedRowIsEmptyVisibleAndDefaultSized)
{
    TableEditorModel model = marked();
    model.insertRow(1);
    EXPECT_EQ(model.rows(), 5);
    for (int c = 0; c < 3; ++c)
        EXPECT_EQ(model.cellValue(1, c), QString());
    EXPECT_EQ(model.cellValue(2, 0), QStringLiteral("10"));
    EXPECT_EQ(model.rowHeight(1), 44);
    EXPECT_TRUE(model.isRowVisible(1));
    // Index 4 is the old row 3. If the visible set did not follow the shift, the last row would
    // count as hidden.
    EXPECT_TRUE(model.isRowVisible(4));
}

// A grid keeps at least one row and one column, so on a 1 x 1 grid these four calls change
// nothing.
TEST(TableEditorModel, DeleteStopsAtOneRowAndColumn)
{
    TableEditorModel model(FlashTable{.rows = 1, .cols = 1});
    model.deleteRow(0);
    model.deleteColumn(0);
    model.removeRow();
    model.removeCol();
    EXPECT_EQ(model.rows(), 1);
    EXPECT_EQ(model.cols(), 1);
}

TEST(TableEditorModel, DefaultGridAndZoomBounds)
{
    TableEditorModel model;
    EXPECT_EQ(model.rows(), 3);
    EXPECT_EQ(model.cols(), 3);
    EXPECT_EQ(model.zoomText(), QStringLiteral("100%"));
    EXPECT_EQ(model.columnWidth(2), 120);
    EXPECT_FALSE(model.selection());
    // Seven steps down are enough to reach the lower limit, and twenty up then reach the upper
    // one.
    for (int i = 0; i < 7; ++i)
        model.zoomOut();
    EXPECT_EQ(model.zoomText(), QStringLiteral("50%"));
    for (int i = 0; i < 20; ++i)
        model.zoomIn();
    EXPECT_EQ(model.zoomText(), QStringLiteral("200%"));
    // A stored zoom is held to the same limits on loading: 3.0 becomes 2.0 and 0.2 becomes 0.5.
    EXPECT_EQ(TableEditorModel(FlashTable{.rows = 1, .cols = 1, .zoomLevel = 3.0}).zoom(), 2.0);
    EXPECT_EQ(TableEditorModel(FlashTable{.rows = 1, .cols = 1, .zoomLevel = 0.2}).zoom(), 0.5);
}

// Bold given only through boldCells must appear in cellStyles after a load and a save, and still
// be listed in boldCells.
TEST(TableEditorModel, OldBoldSetBecomesAStyleEntry)
{
    FlashTable table{.rows = 1, .cols = 2};
    table.boldCells.insert(QStringLiteral("0,1"));
    // A string where a style object is expected must not break the load; the saved entry reads
    // back as the default style.
    table.cellStyles.insert(QStringLiteral("0,0"), toJson(QStringLiteral("not a style")));
    const FlashTable saved = TableEditorModel(table).save();
    EXPECT_EQ(saved.boldCells.items(), QList<QString>{QStringLiteral("0,1")});
    EXPECT_EQ(CellStyle::fromJson(*saved.cellStyles.find(QStringLiteral("0,1"))),
              CellStyle{.bold = true});
    EXPECT_EQ(CellStyle::fromJson(*saved.cellStyles.find(QStringLiteral("0,0"))), CellStyle{});
}

// With (0, 0) already bold, toggling the whole grid clears that cell and sets the other eight,
// because each one flips from its own state instead of taking a common value.
TEST(TableEditorModel, BoldFlipsEachCellOnItsOwn)
{
    TableEditorModel model;
    model.toggleBold(); // no selection yet
    // A toggle without a selection must not leave a style entry behind.
    EXPECT_EQ(model.save().cellStyles.size(), 0);
    model.selectCell(0, 0);
    model.toggleBold();
    model.selectAll();
    model.toggleBold();
    EXPECT_FALSE(model.cellStyle(0, 0).bold);
    EXPECT_TRUE(model.cellStyle(0, 1).bold);
    model.setTextColor(0xFFF44336);
    EXPECT_EQ(model.cellStyle(2, 2).textColor, 0xFFF44336u);
    EXPECT_EQ(model.activeStyle().textColor, 0xFFF44336u);
}

// Empty cells still count in a copy: row 0 is "A" and two empty fields, hence its two tabs, and
// the last row is tabs alone. Line feeds stand between rows, not after the last one. Without a
// selection the copy is empty.
TEST(TableEditorModel, CopyJoinsWithTabsAndLineFeeds)
{
    TableEditorModel model;
    model.setCellValue(0, 0, QStringLiteral("A"));
    model.setCellValue(1, 0, QStringLiteral("C"));
    model.setCellValue(1, 1, QStringLiteral("D"));
    EXPECT_EQ(model.copySelection(), QString());
    model.selectAll();
    EXPECT_EQ(model.copySelection(), QStringLiteral("A\t\t\nC\tD\t\n\t\t"));
}

struct PasteCase {
    const char* name;
    QString clipboard;
    std::int64_t row;
    std::int64_t col;
    QList<QStringList> expected; // the whole 3 x 3 grid afterwards
};

class TablePasteTest : public ::testing::TestWithParam<PasteCase> {};

// The filler tells a cell that was cleared, now empty, from one that was left alone, still "x".
TEST_P(TablePasteTest, FillsFromTheSelectionCorner)
{
    TableEditorModel model;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            model.setCellValue(r, c, QStringLiteral("x"));
    model.selectCell(GetParam().row, GetParam().col);
    model.paste(GetParam().clipboard);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            EXPECT_EQ(model.cellValue(r, c), GetParam().expected[r][c]) << r << "," << c;
}

// A line feed ends a row and does not open another, so "a\tb\n" is one row and row 1 keeps its
// filler. A lone line feed is therefore one row with one empty field, which clears one cell.
// Pasting two by two at (2, 2) leaves room for "a" alone.
INSTANTIATE_TEST_SUITE_P(
    Clipboards, TablePasteTest,
    ::testing::Values(PasteCase{"TrailingLineFeedClearsNothing",
                                QStringLiteral("a\tb\n"),
                                0,
                                0,
                                {{"a", "b", "x"}, {"x", "x", "x"}, {"x", "x", "x"}}},
                      PasteCase{"CrlfLeavesNoCarriageReturn",
                                QStringLiteral("a\tb\r\nc\td\r\n"),
                                0,
                                1,
                                {{"x", "a", "b"}, {"x", "c", "d"}, {"x", "x", "x"}}},
                      PasteCase{"EmptyFieldClearsItsCell",
                                QStringLiteral("a\t\tc"),
                                1,
                                0,
                                {{"x", "x", "x"}, {"a", "", "c"}, {"x", "x", "x"}}},
                      PasteCase{"OutsideTheGridIsDropped",
                                QStringLiteral("a\tb\nc\td"),
                                2,
                                2,
                                {{"x", "x", "x"}, {"x", "x", "x"}, {"x", "x", "a"}}},
                      PasteCase{"LoneLineFeedClearsOneCell",
                                QStringLiteral("\n"),
                                0,
                                0,
                                {{"", "x", "x"}, {"x", "x", "x"}, {"x", "x", "x"}}}),
    [](const auto& info) { return std::string(info.param.name); });

// The selection's corner is where a paste starts, so with none the text has nowhere to go.
TEST(TableEditorModel, PasteWithoutSelectionChangesNothing)
{
    TableEditorModel model;
    model.paste(QStringLiteral("a"));
    EXPECT_EQ(model.cellValue(0, 0), QString());
}

TEST(TableEditorModel, ExportQuotesCommasQuotesAndLineBreaks)
{
    TableEditorModel model(FlashTable{.rows = 2, .cols = 3});
    model.setCellValue(0, 0, QStringLiteral("a,b"));
    model.setCellValue(0, 1, QStringLiteral("say \"hi\""));
    model.setCellValue(0, 2, QStringLiteral("two\nlines"));
    model.setCellValue(1, 1, QStringLiteral("plain"));
    // Inner quotes are doubled and the field is wrapped in quotes, while plain and empty fields
    // are written bare. The second row, filled only in the middle, becomes ",plain,", and each row
    // ends with a line feed.
    EXPECT_EQ(model.exportCsv(),
              QStringLiteral("\"a,b\",\"say \"\"hi\"\"\",\"two\nlines\"\n,plain,\n"));
    // What is exported reads back as the same grid.
    TableEditorModel back;
    // The receiving model starts as 3 x 3, so two rows afterwards show that an import also sets
    // the size.
    ASSERT_TRUE(back.applyCsvContent(model.exportCsv()));
    EXPECT_EQ(back.cellValue(0, 2), QStringLiteral("two\nlines"));
    EXPECT_EQ(back.rows(), 2);
    EXPECT_EQ(back.cols(), 3);
}

TEST(TableEditorModel, CsvImportSkipsBlankLinesAndKeepsPermanentMarks)
{
    TableEditorModel model;
    model.toggleCellPermanentVisibility(1, 1);
    model.selectCell(0, 0);
    model.toggleBold();
    // The empty line and the one with two spaces are skipped, which leaves two rows. The row "f"
    // has a single field and is filled up with empty cells to three columns. Inside the quoted
    // field, four quote characters stand for two.
    ASSERT_TRUE(model.applyCsvContent(QStringLiteral("a,\"b,c\",\"d\"\"\"\"e\"\n\n  \nf\n")));
    EXPECT_EQ(model.rows(), 2);
    EXPECT_EQ(model.cols(), 3);
    EXPECT_EQ(model.cellValue(0, 1), QStringLiteral("b,c"));
    EXPECT_EQ(model.cellValue(0, 2), QStringLiteral("d\"\"e"));
    EXPECT_EQ(model.cellValue(1, 0), QStringLiteral("f"));
    EXPECT_EQ(model.cellValue(1, 1), QString());
    // The permanent mark is kept by position, while the bold style set before the import is
    // dropped.
    EXPECT_TRUE(model.isCellMarkedPermanent(1, 1));
    EXPECT_FALSE(model.cellStyle(0, 0).bold);
    // Blank lines alone make the import return false and leave the grid as it was.
    EXPECT_FALSE(model.applyCsvContent(QStringLiteral("\n  \n\n")));
    EXPECT_EQ(model.rows(), 2);
}

} // namespace
} // namespace tavora::cards
