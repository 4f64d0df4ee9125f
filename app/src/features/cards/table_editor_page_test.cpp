/*
 * Drives the whole editor page with simulated keys and clicks and checks what reaches the model,
 * the clipboard and the closing callback. The fixture builds and shows a page whose callback
 * records the result, and the tests then act on its grid and on buttons found by object name.
 * Selections are set straight in the model, which skips the wait that a real click on a cell goes
 * through.
 */
#include "table_editor_page.h"

#include <QApplication>
#include <QClipboard>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include "table_grid_widget.h"

namespace tavora::cards {
namespace {

class TableEditorPageTest : public ::testing::Test {
protected:
    // The callback writes to the fixture, so the page must not outlive it.
    std::unique_ptr<TableEditorPage> open(const std::optional<FlashTable>& table = std::nullopt)
    {
        auto page = std::make_unique<TableEditorPage>(table, [this](std::optional<FlashTable> t) {
            closed = true;
            result = std::move(t);
        });
        page->resize(900, 600);
        page->show();
        return page;
    }

    // Tells a page closed without a table from one still open, as result is empty in both cases.
    bool closed = false;
    std::optional<FlashTable> result;
};

// The editor takes the clipboard as plain text, tabs and line feed included, so it all ends up in
// (0, 0). Ctrl+A likewise selects text and leaves the grid's selection at one cell.
TEST_F(TableEditorPageTest, CtrlVInAnOpenCellPastesOnlyThere)
{
    auto page = open();
    page->model().selectCell(0, 0);
    page->grid()->startEditing(0, 0);
    QApplication::clipboard()->setText(QStringLiteral("a\tb\nc\td"));
    QTest::keyClick(page->grid()->editor(), Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(page->model().cellValue(0, 0), QStringLiteral("a\tb\nc\td"));
    EXPECT_EQ(page->model().cellValue(0, 1), QString());
    EXPECT_EQ(page->model().cellValue(1, 0), QString());
    QTest::keyClick(page->grid()->editor(), Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(page->model().selection(), SelectionRange::fromCell(0, 0));
}

TEST_F(TableEditorPageTest, CtrlVOnTheGridPastesTheBlock)
{
    auto page = open();
    page->model().selectCell(1, 1);
    page->grid()->setFocus();
    QApplication::clipboard()->setText(QStringLiteral("a\tb\r\nc\td\r\n"));
    QTest::keyClick(page->grid(), Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(page->model().cellValue(1, 1), QStringLiteral("a"));
    EXPECT_EQ(page->model().cellValue(1, 2), QStringLiteral("b"));
    EXPECT_EQ(page->model().cellValue(2, 2), QStringLiteral("d"));
    QTest::keyClick(page->grid(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(page->grid(), Qt::Key_C, Qt::ControlModifier);
    // Row 0 and column 0 stay empty because the block went in at (1, 1), and no carriage return is
    // left from the pasted text.
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("\t\t\n\ta\tb\n\tc\td"));
}

TEST_F(TableEditorPageTest, TypingInACellStoresItAndSaveReturnsTheTable)
{
    auto page = open();
    EXPECT_FALSE(page->findChild<QPushButton*>(QStringLiteral("Bold"))->isVisible());
    page->model().selectCell(2, 1);
    page->grid()->startEditing(2, 1);
    QTest::keyClicks(page->grid()->editor(), QStringLiteral("Paris"));
    // Typing has already stored the text, so adding a column must neither lose it nor drop the
    // selection that Bold then works on.
    QTest::mouseClick(page->findChild<QPushButton*>(QStringLiteral("addColumn")), Qt::LeftButton);
    QTest::mouseClick(page->findChild<QPushButton*>(QStringLiteral("Bold")), Qt::LeftButton);
    QTest::mouseClick(page->findChild<QPushButton*>(QStringLiteral("tableSave")), Qt::LeftButton);
    ASSERT_TRUE(closed);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->cols, 4);
    EXPECT_EQ(result->getCellValue(2, 1), QStringLiteral("Paris"));
    EXPECT_EQ(result->boldCells.items(), QList<QString>{QStringLiteral("2,1")});
}

TEST_F(TableEditorPageTest, BackReturnsNothing)
{
    auto page = open(FlashTable{.rows = 1, .cols = 1});
    page->model().setCellValue(0, 0, QStringLiteral("x"));
    // No cell is open, so one Escape closes the page, and the value set above is not handed on.
    QTest::keyClick(page.get(), Qt::Key_Escape);
    EXPECT_TRUE(closed);
    EXPECT_FALSE(result);
}

TEST_F(TableEditorPageTest, GridDrawsTheSpecifiedSizesAndColours)
{
    auto page = open();
    EXPECT_EQ(TableGridWidget::columnLabel(26), QStringLiteral("A"));
    EXPECT_EQ(TableGridWidget::columnLabel(2), QStringLiteral("C"));
    page->model().zoomIn();
    page->model().resetZoom();
    // Ten steps reach the upper zoom limit of 2, which turns the default 120 x 44 cell into 240 x
    // 88.
    for (int i = 0; i < 10; ++i)
        page->model().zoomIn();
    // The model was changed directly, so no signal has told the grid to resize.
    page->grid()->refresh();
    EXPECT_EQ(page->grid()->columnHeaderRect(0).width(), 240);
    EXPECT_EQ(page->grid()->cellRect(0, 0).height(), 88);
    // The grey of a permanent cell gives way to the selection's blue, and a cell's own background
    // wins over the selection.
    EXPECT_EQ(TableGridWidget::cellBackground({}, true, false, false, true), QColor(0xFFE0E0E0));
    EXPECT_EQ(TableGridWidget::cellBackground({}, true, false, true, true), QColor(0xFFBBDEFB));
    EXPECT_EQ(TableGridWidget::cellBackground(CellStyle{.backgroundColor = 0xFF00FF00}, false,
                                              false, true, false),
              QColor(0xFF00FF00));
}

} // namespace
} // namespace tavora::cards
