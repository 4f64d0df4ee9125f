/*
 * Drives the table block view with simulated mouse and key events and checks what ends up in the
 * TableContent, in the editor's sizes and in the host's callbacks. All tests but the last build a
 * lone view over a 3 × 4 table, where an edit passes from the cell editor into table->cells and
 * out through onChanged. The last one puts the view in an editor page, so edits also go through
 * saving, loading and undo. Work that may finish later, such as row sizing, is awaited with
 * qWaitFor before its result is read.
 */
#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include "src/core/clock.h"
#include "src/features/notes/blocks/table/table_block_view.h"
#include "src/features/notes/canvas/block_chrome.h"
#include "src/features/notes/canvas/block_renderer.h"
#include "src/features/notes/canvas/canvas_area.h"
#include "src/features/notes/canvas/editor_page_fixture.h"
#include "src/features/notes/editor/notes_editor_page.h"
#include "src/features/notes/editor/notes_editor_state.h"
#include "src/features/notes/library/app_settings.h"
#include "src/features/notes/library/document_library.h"
#include "src/shared/data/storage/library_file_hub.h"
#include "src/shared/widgets/dialogs.h"
#include "src/shared/widgets/menu.h"
#include "tests/support/test_support.h"

namespace tavora::notes::canvas {
namespace {

// A 3 × 4 table shown by the renderer in a 600-pixel column, with a host that records what
// the view reports.
class TableViewFixture : public ::testing::Test {
protected:
    // The view works on the block's content in place, so tests can write to table->cells directly
    // and see it shown. A failed ASSERT here makes gtest skip the test body, which is why the
    // tests use view without checking it.
    void SetUp() override
    {
        block.emplace(QStringLiteral("b1"),
                      std::make_unique<TableContent>(QStringLiteral("t1"), 3, 4), BlockType::table);
        table = TableContent::of(*block);
        BlockViewInputs in;
        in.isSelected = true;
        in.mathTypesetter = &typesetter;
        in.onSelect = [this] { ++selects; };
        // Each report becomes "id=text": an untitled table gives "b1=" and one titled Data gives
        // "b1=Data".
        in.onChanged = [this](const QString& id, const QString& t) {
            changes.append(id + QLatin1Char('=') + t);
        };
        in.onTableResize = [this](double dw, double dh) { resizes.push_back({dw, dh}); };
        host.resize(600, 400);
        widget = makeBlockView(*block, std::move(in), &host);
        view = qobject_cast<TableBlockView*>(widget);
        ASSERT_TRUE(view);
        // Only the width is imposed. The height stays the one the view chose for itself, which the
        // checks for rows in sight depend on.
        view->setGeometry(0, 0, 600, view->height());
        host.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&host, 60000));
    }

    TableGridView* grid() const { return view->area()->grid(); }
    QPoint cellCentre(TableGridView* g, int row, int column) const
    {
        return g->cellRect(row, column).center().toPoint();
    }
    // Clicks the cell to open its editor, then sends the text key by key, so each character is an
    // edit of its own. A failed ASSERT leaves only this helper, not the test that called it.
    void typeInto(TableGridView* g, int row, int column, const QString& text)
    {
        QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, cellCentre(g, row, column));
        ASSERT_TRUE(g->cellEditor());
        ASSERT_TRUE(g->cellEditor()->isVisible());
        QTest::keyClicks(g->cellEditor(), text);
    }

    // The typesetter and the block are declared before host so that they outlive it: members are
    // destroyed in reverse order, and the widgets under host go while what they were built on
    // still exists.
    math::MathTypesetter typesetter;
    std::optional<BlockNode> block;
    TableContent* table = nullptr;
    QWidget host;
    QWidget* widget = nullptr;
    TableBlockView* view = nullptr;
    int selects = 0;
    QStringList changes;
    std::vector<std::pair<double, double>> resizes;
};

TEST_F(TableViewFixture, AFreshViewSharesTheTableWidthAndScrollsTheWiderGrid)
{
    // The 600-pixel column times the default widthFraction of 0.9.
    EXPECT_EQ(view->area()->width(), 540);
    // Every row in sight: the box is as tall as its rows ask, more than the stored 200.
    EXPECT_GT(view->area()->height(), 200);
    EXPECT_EQ(grid()->verticalScrollBar()->maximum(), 0);
    EXPECT_LE(grid()->cellRect(2, 3).bottom(), grid()->viewport()->height());
    // 540 shared by four columns is 135 each. The row headers come on top, 32 + 4 × 135 = 572,
    // which is wider than the 540 box, so the grid has to scroll sideways.
    EXPECT_EQ(view->editor().columnWidths(), (std::vector<double>{135, 135, 135, 135}));
    EXPECT_EQ(view->editor().rowHeights(), (std::vector<double>{44, 44, 44}));
    EXPECT_DOUBLE_EQ(grid()->gridWidth(), 572);
    EXPECT_GT(grid()->horizontalScrollBar()->maximum(), 0);
    EXPECT_EQ(view->titleField()->placeholderText(), QStringLiteral("Add table title"));
    EXPECT_EQ(view->titleField()->objectName(), QStringLiteral("table-title-b1"));
    EXPECT_TRUE(view->area()->fullScreenButton());
    EXPECT_FALSE(view->area()->closeButton());
}

TEST_F(TableViewFixture, AFormulaShowsItsValueOnceTheCellLosesFocus)
{
    table->cells[0][0] = QStringLiteral("1");
    table->cells[1][0] = QStringLiteral("2");
    typeInto(grid(), 2, 0, QStringLiteral("=SUM(A1:A2)"));
    EXPECT_EQ(table->cells[2][0], QStringLiteral("=SUM(A1:A2)"));
    EXPECT_EQ(grid()->editedCell(), (std::pair{2, 0}));
    EXPECT_EQ(view->editor().selectedRow, 2);
    EXPECT_EQ(view->editor().selectedColumn, 0);
    EXPECT_GE(selects, 1);
    // Every keystroke is reported, with the title as the block's text.
    EXPECT_EQ(changes.size(), 11);
    EXPECT_EQ(changes.last(), QStringLiteral("b1="));

    // Moving the focus to the title ends the cell edit; the wait allows for the editor closing in
    // a later event. A1 and A2 are the top two cells of the first column, so the shown value is 1
    // + 2 = 3, while the cell itself keeps the formula.
    view->titleField()->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !grid()->editedCell(); }, 60000));
    EXPECT_FALSE(grid()->cellEditor()->isVisible());
    EXPECT_EQ(grid()->shownText(2, 0), QStringLiteral("3"));

    // Focus again shows the formula text.
    QTest::mouseClick(grid()->viewport(), Qt::LeftButton, {}, cellCentre(grid(), 2, 0));
    EXPECT_EQ(grid()->cellEditor()->toPlainText(), QStringLiteral("=SUM(A1:A2)"));
}

TEST_F(TableViewFixture, DollarCellsTypesetAndFallBackToTheirText)
{
    // typesetCell takes the formula without its dollar signs and returns an empty optional when it
    // can't be typeset.
    EXPECT_TRUE(view->typesetCell(QStringLiteral("x^2")).has_value());
    EXPECT_FALSE(view->typesetCell(QStringLiteral("\\notacommand{")).has_value());
    table->cells[0][1] = QStringLiteral("$x^2$");
    table->cells[0][2] = QStringLiteral("$\\notacommand{$");
    // Two dollars with nothing between them are expected to stay plain text, not to count as a
    // refused formula.
    table->cells[0][3] = QStringLiteral("$$");
    EXPECT_EQ(grid()->shownText(0, 3), QStringLiteral("$$"));
    // Only the refused formula is painted in red.
    const QImage image = grid()->viewport()->grab().toImage();
    // Counts clearly red pixels in one cell of row 0. Black, grey and white never match, because
    // their green and blue are as strong as their red. The cell is shrunk by 2 pixels on each side
    // to keep its borders out of the count.
    const auto redPixels = [&](int column) {
        const QRect cell = grid()->cellRect(0, column).toRect().adjusted(2, 2, -2, -2);
        int count = 0;
        // The last column ends near 572 while the viewport is at most 540 wide, so x is also held
        // below the image width.
        for (int y = cell.top(); y <= cell.bottom(); ++y)
            for (int x = cell.left(); x <= cell.right() && x < image.width(); ++x) {
                const QColor c = image.pixelColor(x, y);
                count += c.red() > 180 && c.green() < 140 && c.blue() < 140;
            }
        return count;
    };
    EXPECT_GT(redPixels(2), 0);
    EXPECT_EQ(redPixels(1), 0);
    EXPECT_EQ(redPixels(3), 0);
}

TEST_F(TableViewFixture, RowsGrowAfterTypingStopsAndShrinkWhenEmptied)
{
    // 300 letters without a space can only wrap in mid-word, so the row needs several lines. The
    // new height is pending while typing goes on, so it is read only after the pending mark has
    // cleared.
    typeInto(grid(), 1, 1, QString(300, QLatin1Char('w')));
    EXPECT_TRUE(view->hasPendingRowSizing(1));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !view->hasPendingRowSizing(1); }, 60000));
    const double grown = view->editor().rowHeights()[1];
    EXPECT_GT(grown, 44);
    EXPECT_LE(grown, kTableMaxFittedRow);
    EXPECT_EQ(view->editor().rowHeights()[0], 44);

    // Emptying the cell starts a second round of sizing. With no text left in the row, its height
    // falls to the fitted minimum.
    grid()->cellEditor()->selectAll();
    QTest::keyClick(grid()->cellEditor(), Qt::Key_Delete);
    EXPECT_TRUE(table->cells[1][1].isEmpty());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !view->hasPendingRowSizing(1); }, 60000));
    EXPECT_EQ(view->editor().rowHeights()[1], kTableMinFittedRow);
}

TEST_F(TableViewFixture, TabMovesBetweenCellsAndAddsARowAfterTheLast)
{
    typeInto(grid(), 0, 2, QStringLiteral("a"));
    QTest::keyClick(grid()->cellEditor(), Qt::Key_Tab);
    EXPECT_EQ(grid()->editedCell(), (std::pair{0, 3}));
    // Column 3 is the last, so Tab goes on from (0, 3) to (1, 0), and Backtab later takes the same
    // step back.
    QTest::keyClick(grid()->cellEditor(), Qt::Key_Tab);
    EXPECT_EQ(grid()->editedCell(), (std::pair{1, 0}));
    EXPECT_EQ(view->editor().selectedRow, 1);
    EXPECT_EQ(view->editor().selectedColumn, 0);
    QTest::keyClicks(grid()->cellEditor(), QStringLiteral("b"));
    QTest::keyClick(grid()->cellEditor(), Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(grid()->editedCell(), (std::pair{0, 3}));
    EXPECT_EQ(table->cells[0][2], QStringLiteral("a")); // no tab typed into any cell
    EXPECT_EQ(table->cells[1][0], QStringLiteral("b"));
    EXPECT_TRUE(grid()->cellEditor()->hasFocus());

    // From the last cell Tab adds a row and goes on in its first cell, in sight.
    typeInto(grid(), 2, 3, QStringLiteral("end"));
    // Cleared so that a report found after Tab can come only from the added row, not from typing
    // "end".
    changes.clear();
    QTest::keyClick(grid()->cellEditor(), Qt::Key_Tab);
    EXPECT_EQ(table->rows(), 4);
    EXPECT_EQ(grid()->editedCell(), (std::pair{3, 0}));
    EXPECT_FALSE(changes.isEmpty()) << "the new row is saved like other edits";
    EXPECT_EQ(grid()->verticalScrollBar()->maximum(), 0);
    EXPECT_EQ(table->cells[2][3], QStringLiteral("end"));
}

TEST_F(TableViewFixture, WrappedCellTextShowsWholeWithoutTyping)
{
    // As an imported table comes: long texts already in its cells.
    BlockNode imported(QStringLiteral("b2"),
                       std::make_unique<TableContent>(QStringLiteral("t2"), 2, 3),
                       BlockType::table);
    const QString long_ = QStringLiteral("Osmosis moves water across a membrane from the "
                                         "dilute side to the concentrated side.");
    TableContent::of(imported)->cells[1][2] = long_;
    BlockViewInputs in;
    // Declared after imported and so destroyed before it, which takes the view down while its
    // block still exists.
    QWidget other;
    other.resize(600, 400);
    auto* shown = qobject_cast<TableBlockView*>(makeBlockView(imported, std::move(in), &other));
    ASSERT_TRUE(shown);
    shown->setGeometry(0, 0, 600, shown->height());
    other.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&other, 60000));
    TableGridView* g = shown->area()->grid();
    // Works out separately what row 1 needs. The callback gets a text and a width and returns the
    // wrapped height in a 14-pixel font; 1e6 is just a height that doesn't limit the text.
    const double fits = *shown->editor().fittedRowHeight(
        1, shown->editor().columnWidths(), [](const QString& text, double width) {
            QFont font;
            font.setPixelSize(14);
            return QFontMetricsF(font)
                .boundingRect(QRectF(0, 0, width, 1e6), Qt::TextWordWrap | Qt::TextWrapAnywhere,
                              text)
                .height();
        });
    EXPECT_GT(shown->editor().rowHeights()[1], 44);
    // One pixel of slack leaves room for rounding between this measurement and the view's own.
    EXPECT_GE(shown->editor().rowHeights()[1], fits - 1);
    EXPECT_EQ(shown->editor().rowHeights()[0], 44);
    EXPECT_LE(g->cellRect(1, 2).bottom(), g->viewport()->height());
    EXPECT_EQ(g->verticalScrollBar()->maximum(), 0);
}

TEST_F(TableViewFixture, HeaderClicksOpenMenusWhoseEntriesEditTheTable)
{
    // Through the window, as a real click comes: the release must not close the menu.
    const QPoint header =
        grid()->viewport()->mapTo(&host, grid()->columnHeaderRect(1).center().toPoint());
    // The event goes to host's window rather than to the viewport, so the position had to be
    // mapped into host's coordinates.
    QTest::mouseClick(host.windowHandle(), Qt::LeftButton, {}, header);
    EXPECT_EQ(view->editor().selectedColumn, 1);
    auto* columnMenu = view->window()->findChild<PopupMenu*>(QStringLiteral("table-column-menu"));
    ASSERT_TRUE(columnMenu);
    EXPECT_TRUE(columnMenu->isVisible());
    EXPECT_EQ(columnMenu->count(), 4);
    columnMenu->close();

    QTest::mouseClick(grid()->viewport(), Qt::LeftButton, {},
                      grid()->rowHeaderRect(2).center().toPoint());
    EXPECT_EQ(view->editor().selectedRow, 2);
    ASSERT_TRUE(view->window()->findChild<PopupMenu*>(QStringLiteral("table-row-menu")));

    changes.clear();
    // Index 3 is one past the last of three rows, so this appends, while column 0 goes in front.
    // New rows are 40 high and new columns 120 wide, unlike the 44 and 135 of a fresh view.
    view->insertRow(3);
    view->insertColumn(0);
    EXPECT_EQ(table->rows(), 4);
    EXPECT_EQ(table->columns(), 5);
    EXPECT_EQ(view->editor().rowHeights().back(), 40);
    EXPECT_EQ(view->editor().columnWidths().front(), 120);
    EXPECT_EQ(changes.size(), 2) << "structural edits are saved like cell edits";
    // Ten rounds are more than the 4 rows and 5 columns, which shows that the view stops at a 1 ×
    // 1 table. TableContent itself would go down to zero.
    for (int i = 0; i < 10; ++i) {
        view->deleteRow(0);
        view->deleteColumn(0);
    }
    EXPECT_EQ(table->rows(), 1);
    EXPECT_EQ(table->columns(), 1);
}

TEST_F(TableViewFixture, SizeDialogsIgnoreNonsenseAndClampSizes)
{
    // Answers an open dialog and then runs pending events, so the outcome is settled before the
    // next one is asked for. This works because the ask methods return the dialog instead of
    // blocking until it closes.
    const auto answer = [&](PromptDialog* dialog, const QString& text) {
        ASSERT_TRUE(dialog);
        dialog->field()->setText(text);
        dialog->confirmButton()->click();
        QCoreApplication::processEvents();
    };
    // Not a number, negative and infinite: each answer has to leave the size as it was.
    answer(view->askRowHeight(0), QStringLiteral("nan"));
    answer(view->askRowHeight(0), QStringLiteral("-20"));
    answer(view->askColumnWidth(0), QStringLiteral("inf"));
    EXPECT_EQ(view->editor().rowHeights()[0], 44);
    EXPECT_EQ(view->editor().columnWidths()[0], 135);
    answer(view->askRowHeight(0), QStringLiteral("90"));
    answer(view->askColumnWidth(0), QStringLiteral("99999"));
    EXPECT_EQ(view->editor().rowHeights()[0], 90);
    EXPECT_EQ(view->editor().columnWidths()[0], kTableMaxColumnWidth);
    // The row headers, the clamped column and three untouched ones make 1637. The other columns
    // don't shrink to make room.
    EXPECT_DOUBLE_EQ(grid()->gridWidth(), 32 + 1200 + 3 * 135);
}

TEST_F(TableViewFixture, TheHandleReportsDragStepsAsShareOfTheWidth)
{
    QWidget* handle = view->resizeHandle();
    const QRect area = view->area()->geometry();
    EXPECT_EQ(handle->geometry().right(), area.right() + TableBlockView::kHandleOverhang);
    // The drag goes 30 across and 20 down. The width is reported as a share of the 600-pixel
    // column, 30 / 600 = 0.05, but the height in plain pixels. The release at the same point adds
    // no second report.
    QTest::mousePress(handle, Qt::LeftButton, {}, QPoint(10, 10));
    QTest::mouseMove(handle, QPoint(40, 30));
    QTest::mouseRelease(handle, Qt::LeftButton, {}, QPoint(40, 30));
    ASSERT_EQ(resizes.size(), 1u);
    EXPECT_DOUBLE_EQ(resizes[0].first, 30.0 / 600);
    EXPECT_DOUBLE_EQ(resizes[0].second, 20);
}

TEST_F(TableViewFixture, TheFullScreenViewSharesCellsAndLayout)
{
    view->area()->fullScreenButton()->click();
    TableArea* full = view->fullScreenArea();
    ASSERT_TRUE(full);
    EXPECT_TRUE(full->closeButton());
    EXPECT_FALSE(full->fullScreenButton());
    ASSERT_TRUE(QTest::qWaitFor([&] { return full->isVisible(); }, 60000));

    // Typed into the full-screen grid and read back from the inline one, since both draw from the
    // same table.
    typeInto(full->grid(), 0, 0, QStringLiteral("shared"));
    EXPECT_EQ(table->cells[0][0], QStringLiteral("shared"));
    EXPECT_EQ(grid()->shownText(0, 0), QStringLiteral("shared"));
    // The new row is 40 high and pushes the old last row, still 44, to index 3. Reading each
    // height from a different grid shows that both follow the same layout.
    view->insertRow(0);
    EXPECT_EQ(full->grid()->cellRect(3, 0).height(), 44);
    EXPECT_EQ(grid()->cellRect(0, 0).height(), 40);

    full->closeButton()->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !view->fullScreenArea(); }, 60000));
}

TEST_F(TableViewFixture, TheTitleIsWrittenAndReported)
{
    QTest::keyClicks(view->titleField(), QStringLiteral("Data"));
    EXPECT_EQ(table->title, QStringLiteral("Data"));
    EXPECT_EQ(changes.last(), QStringLiteral("b1=Data"));
    // Changes the title without the view's knowledge, then has it catch up. Focus is dropped
    // first, so the field isn't being edited when its text is replaced.
    table->title = QStringLiteral("Other");
    view->titleField()->clearFocus();
    view->syncFromContent();
    EXPECT_EQ(view->titleField()->text(), QStringLiteral("Other"));
}

// The editor screen over a real document library.
class TablePageTest : public EditorPageFixture {};

TEST_F(TablePageTest, CellEditsAndResizesAreSavedAndUndoable)
{
    ASSERT_TRUE(openPage(1000, 700));
    state->inserting().insertTableInline();
    ASSERT_TRUE(savedNow());
    TableBlockView* view = findView<TableBlockView>();
    ASSERT_TRUE(view);
    TableGridView* grid = view->area()->grid();
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                      grid->cellRect(0, 1).center().toPoint());
    ASSERT_TRUE(grid->cellEditor() && grid->cellEditor()->hasFocus());
    QTest::keyClicks(grid->cellEditor(), QStringLiteral("42"));
    // The page brought itself up to date after each report; the cell kept the keyboard.
    EXPECT_EQ(findView<TableBlockView>(), view);
    EXPECT_TRUE(grid->cellEditor()->hasFocus());
    // A drag starts from the height shown, which the rows made taller than the stored one.
    const double height = view->area()->height();
    EXPECT_GT(height, view->content()->height);
    QTest::mousePress(view->resizeHandle(), Qt::LeftButton, {}, QPoint(10, 10));
    QTest::mouseMove(view->resizeHandle(), QPoint(10, 50));
    QTest::mouseRelease(view->resizeHandle(), Qt::LeftButton, {}, QPoint(10, 50));
    // The pointer moved 40 down, and this is added to the height shown, not to the smaller one
    // stored before.
    EXPECT_DOUBLE_EQ(view->content()->height, height + 40);
    ASSERT_TRUE(savedNow());

    // Read back from the library and not from the editor state, so the checks cover what was
    // really written.
    const auto stored = tavora::test::await(library.load(std::nullopt, *state->openDocumentId()));
    ASSERT_TRUE(stored);
    const TableContent* saved = nullptr;
    for (const DocumentPageData& p : *stored)
        for (const BlockNode& node : p.nodes)
            if (auto* t = dynamic_cast<const TableContent*>(node.content.get()))
                saved = t;
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->cells[0][1], QStringLiteral("42"));
    EXPECT_DOUBLE_EQ(saved->height, height + 40);

    ASSERT_TRUE(state->canUndo());
    // One undo is enough to take the text back, even though the drag came after the typing. The
    // table is then looked up again through the state, so the test doesn't rely on the old object
    // surviving the undo.
    state->triggerUndo();
    QCoreApplication::processEvents();
    const TableContent* shown = nullptr;
    for (const BlockNode& node : state->currentPage()->nodes)
        if (auto* t = dynamic_cast<const TableContent*>(node.content.get()))
            shown = t;
    ASSERT_TRUE(shown);
    EXPECT_NE(shown->cells[0][1], QStringLiteral("42"));
}

} // namespace
} // namespace tavora::notes::canvas
