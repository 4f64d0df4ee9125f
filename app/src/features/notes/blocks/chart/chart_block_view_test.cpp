/*
 * Tests drive the chart block's widget through its own buttons and fields, then compare three
 * things: the stored content, the change reports sent to the host, and the visible or painted
 * result. Most tests start from a fixture that encodes and decodes a page, shows the view alone
 * and records its callbacks; the last two run the whole editor page over a library to cover
 * saving, undo and linked tables. A test that writes to the content directly must call
 * `syncFromContent()` before it looks at the view, and dialogs need the event loop to run before
 * their outcome is checked.
 */
#include <QAbstractButton>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include "src/core/clock.h"
#include "src/features/notes/blocks/chart/chart_block_view.h"
#include "src/features/notes/canvas/block_chrome.h"
#include "src/features/notes/canvas/block_renderer.h"
#include "src/features/notes/canvas/canvas_area.h"
#include "src/features/notes/canvas/editor_page_fixture.h"
#include "src/features/notes/editor/notes_editor_page.h"
#include "src/features/notes/editor/notes_editor_state.h"
#include "src/features/notes/library/app_settings.h"
#include "src/features/notes/library/document_library.h"
#include "src/features/notes/model/persistence_service.h"
#include "src/shared/data/storage/library_file_hub.h"
#include "src/shared/widgets/dialogs.h"
#include "tests/support/test_support.h"
#include "tests/support/file_dialogs.h"

namespace tavora::notes::canvas {
namespace {

// Pixels near `colour`: antialiased edges blend it a little with the ground.
int pixelsOf(const QImage& image, QRgb colour, int tolerance = 30)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = image.pixel(x, y);
            // The three channel distances are summed and alpha is ignored. For 0xFF2563EB, a pixel
            // off by 10, 7 and 3 sums to 20 and counts at the default tolerance, while one off by
            // 10 in each channel sums to 30 and does not.
            n += std::abs(qRed(p) - qRed(colour)) + std::abs(qGreen(p) - qGreen(colour)) +
                     std::abs(qBlue(p) - qBlue(colour)) <
                 tolerance;
        }
    return n;
}

// A page with a table and a chart, read back from storage, the chart shown by the renderer
// with a host that records what the view reports.
class ChartViewFixture : public ::testing::Test {
protected:
    // The tests work on decoded pages, so a field lost in encoding or decoding would show up here
    // as a wrong view.
    void SetUp() override
    {
        DocumentPages pages;
        pages.emplace_back(QStringLiteral("p1"), QStringLiteral("Page"), std::vector<BlockNode>{});
        auto table = std::make_unique<TableContent>(QStringLiteral("t1-data"), 3, 2);
        table->cells = {{"", "Score"}, {"Ann", "4"}, {"Ben", "6"}};
        table->title = QStringLiteral("Scores");
        pages.back().nodes.emplace_back(QStringLiteral("t1"), std::move(table), BlockType::table);
        auto content = std::make_unique<ChartContent>(
            QStringLiteral("c1"), ChartType::bar, QStringList{"A", "B", "C"},
            std::vector<ChartSeries>{{QStringLiteral("Series 1"), 0xFF2563EBu, {3, 5, 2}}});
        // Differs from the content's default of 300, so a view that ignored the stored height
        // would be caught.
        content->height = 220;
        content->title = QStringLiteral("Sales");
        pages.back().nodes.emplace_back(QStringLiteral("b1"), std::move(content), BlockType::chart);
        auto decoded = PersistenceService::decode(PersistenceService::encode(pages));
        ASSERT_TRUE(decoded);
        stored = std::move(*decoded);
        // Borrowed from `stored`, which keeps ownership. The chart is node 1 because the table was
        // added first.
        chart = dynamic_cast<ChartContent*>(stored[0].nodes[1].content.get());
        ASSERT_TRUE(chart);

        BlockViewInputs in;
        // Selected from the start, because the editor panel shows for a selected block.
        in.isSelected = true;
        in.onSelect = [this] { ++selects; };
        // Each report becomes one "id=text" entry, so the tests can check both how often the view
        // reports and for which block.
        in.onChanged = [this](const QString& id, const QString& t) {
            changes.append(id + QLatin1Char('=') + t);
        };
        // The list is built afresh at each call, so a table erased from `stored` is gone the next
        // time the view asks.
        in.tableBlocks = [this] {
            std::vector<const BlockNode*> out;
            for (const BlockNode& node : stored[0].nodes)
                if (dynamic_cast<const TableContent*>(node.content.get()))
                    out.push_back(&node);
            return out;
        };
        // The view comes from the general factory, so this also checks that a chart node gets a
        // chart view; with another widget class the cast below gives null and setup stops.
        widget.reset(makeBlockView(stored[0].nodes[1], std::move(in), nullptr));
        view = qobject_cast<ChartBlockView*>(widget.get());
        ASSERT_TRUE(view);
        view->resize(640, 600);
        view->show();
        // Visibility checks, key presses and grabs in the tests need a window that is really on
        // screen.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view, 60000));
    }

    // Field names end in the grid's generation: "v1_0_" in generation 2 becomes "v1_0_2". A
    // rebuild changes the number, so call this again after each structural edit rather than
    // keeping a name.
    QString g(const char* prefix) const
    {
        return QString::fromLatin1(prefix) + QString::number(view->gridGeneration());
    }

    // Declared before `widget`, so the view is destroyed before the content it shows.
    DocumentPages stored;
    ChartContent* chart = nullptr;
    std::unique_ptr<QWidget> widget;
    ChartBlockView* view = nullptr;
    int selects = 0;
    QStringList changes;
};

// Covers the three states of the block in turn: selected, unselected and read-only.
TEST_F(ChartViewFixture, PaintsTheStoredChartWithItsTitleAndEditor)
{
    EXPECT_TRUE(view->titleLabel()->isVisible());
    EXPECT_EQ(view->titleLabel()->text(), QStringLiteral("Sales"));
    EXPECT_EQ(view->chartArea()->height(), 220);
    EXPECT_GT(pixelsOf(view->chartArea()->grab().toImage(), 0xFF2563EBu), 100)
        << "the bars are drawn in the series colour";
    EXPECT_FALSE(view->legend()->isVisible()) << "one series has no legend";
    EXPECT_TRUE(view->editorPanel()->isVisible());
    // The name gives the row, then the series: row 1 of series 0 in {3, 5, 2} is 5.
    EXPECT_EQ(view->field(g("v1_0_"))->text(), QStringLiteral("5"));
    EXPECT_EQ(view->titleField()->text(), QStringLiteral("Sales"));
    EXPECT_FALSE(view->binsRow()->isVisible());
    EXPECT_FALSE(view->tablePicker()->isVisible());

    view->setSelected(false);
    EXPECT_FALSE(view->editorPanel()->isVisible());
    // The click reports through `onSelect` and leaves selecting to the host. The fixture merely
    // counts, so the panel has to be reopened by hand below.
    QTest::mouseClick(view->chartArea(), Qt::LeftButton);
    EXPECT_EQ(selects, 1);
    EXPECT_TRUE(changes.isEmpty()) << "selecting is no edit";

    // Reading mode: no editor and no selecting, also for a selected block.
    view->setSelected(true);
    view->setReadOnly(true);
    EXPECT_FALSE(view->editorPanel()->isVisible());
    QTest::mouseClick(view->chartArea(), Qt::LeftButton);
    EXPECT_EQ(selects, 1);
    // Read-only also holds for calls that bypass the hidden editor: the link is refused although
    // table t1 exists.
    view->applyDataSource(QStringLiteral("link:t1"));
    EXPECT_FALSE(chart->linkedTableId);
}

// Separates two sorts of edit: typing must keep the field, or the cursor would be lost between
// keys, while adding or deleting rows and series builds a new grid.
TEST_F(ChartViewFixture, TypingStoresValuesAndStructuralEditsRebuildTheGrid)
{
    QLineEdit* field = view->field(g("v1_0_"));
    ASSERT_TRUE(field);
    // With the old "5" selected, the first key replaces it instead of adding to it.
    field->selectAll();
    QTest::keyClicks(field, QStringLiteral("1e3"));
    EXPECT_EQ(chart->series[0].values[1], 1000);
    EXPECT_EQ(view->field(g("v1_0_")), field) << "typing keeps the field";
    EXPECT_EQ(field->text(), QStringLiteral("1e3"));
    // One report for each of the three keys, so values are stored while typing and not when the
    // field loses focus.
    EXPECT_EQ(changes.size(), 3);
    EXPECT_EQ(changes.last(), QStringLiteral("b1="));

    // Kept for comparison, since a larger generation is the sign that the grid was rebuilt.
    const int before = view->gridGeneration();
    view->addSeriesButton()->click();
    EXPECT_GT(view->gridGeneration(), before);
    ASSERT_EQ(chart->series.size(), 2u);
    EXPECT_EQ(chart->series[1], (ChartSeries{"Series 2", 0xFFDC2626u, {0, 0, 0}}));
    // The rebuilt field takes its text from the stored number, so the typed "1e3" comes back as
    // "1000".
    EXPECT_EQ(view->field(g("v1_0_"))->text(), QStringLiteral("1000"));
    EXPECT_EQ(view->field(g("sname1_"))->text(), QStringLiteral("Series 2"));
    EXPECT_TRUE(view->field(g("sname1_"))->isVisible()) << "the new grid shows at once";
    EXPECT_TRUE(view->legend()->isVisible()) << "two series show a legend";
    // The chips stand in the order of `ChartType`: 0 is bar, 2 pie, 4 histogram and 5 box.
    view->kindChips()[2]->click();
    EXPECT_FALSE(view->legend()->isVisible()) << "never for a pie";
    chart->showLegend = false;
    view->kindChips()[0]->click();
    EXPECT_FALSE(view->legend()->isVisible()) << "the stored switch keeps it off";
    // Set behind the view's back, so the view has to be told to read the content again.
    chart->showLegend = true;
    view->syncFromContent();
    EXPECT_TRUE(view->legend()->isVisible());

    view->addRowButton()->click();
    EXPECT_EQ(chart->categories.size(), 4);
    EXPECT_EQ(chart->series[1].values.size(), 4u);
    ASSERT_TRUE(view->field(g("cat3_")));
    // Removing row 1 takes out "B" and moves the later rows up, so "C" is now found under row 1 of
    // the new grid.
    view->deleteRowButton(1)->click();
    EXPECT_EQ(chart->categories, QStringList({"A", "C", ""}));
    EXPECT_EQ(view->field(g("cat1_"))->text(), QStringLiteral("C"));
}

TEST_F(ChartViewFixture, KindsStatsAndBinsAreEditedAndPainted)
{
    view->kindChips()[4]->click();
    EXPECT_EQ(chart->type, ChartType::histogram);
    EXPECT_TRUE(view->binsRow()->isVisible());
    chart->bins = 1; // as stored: shown as it is until stepped
    view->syncFromContent();
    EXPECT_EQ(view->binsLabel()->text(), QStringLiteral("1"));
    // Stepping down from 1 gives 2, the lower bound, so a step also pulls an outlying stored value
    // into range.
    view->binsMinus()->click();
    EXPECT_EQ(chart->bins, 2);
    // Forty steps from 2 would reach 42; the count stops at the upper bound of 30.
    for (int i = 0; i < 40; ++i)
        view->binsPlus()->click();
    EXPECT_EQ(chart->bins, 30);
    // For the values 3, 5 and 2 the mean is about 3.33 and the median 3, so the two lines lie
    // close together and are told apart by colour.
    view->meanChip()->click();
    view->medianChip()->click();
    EXPECT_TRUE(chart->showMean);
    EXPECT_TRUE(chart->showMedian);
    const QImage histogram = view->chartArea()->grab().toImage();
    // A thin dashed line: its pixels are blended with the ground.
    EXPECT_GT(pixelsOf(histogram, 0xFF7C3AEDu, 150), 40) << "the mean line";
    EXPECT_GT(pixelsOf(histogram, 0xFF0D9488u, 150), 40) << "the median line";

    view->kindChips()[2]->click();
    // A pie of zeros has no slices to draw, so the chart area must show the text and keep no pixel
    // of the series colour.
    chart->series[0].values = {0, 0, 0};
    view->syncFromContent();
    EXPECT_EQ(chart::emptyChartText(view->resolved(), view->options()), QStringLiteral("No data"));
    EXPECT_EQ(pixelsOf(view->chartArea()->grab().toImage(), 0xFF2563EBu), 0);

    // The cursor stands at the end of the field's text, so the key is appended.
    QTest::keyClicks(view->titleField(), QStringLiteral("!"));
    EXPECT_EQ(chart->title, QStringLiteral("Sales!"));
}

TEST_F(ChartViewFixture, LinkingATableChartsItAndALostTableFallsBackToInlineData)
{
    view->linkChip()->click();
    DialogCard* dialog = view->dataSourceDialog();
    ASSERT_TRUE(dialog);
    dialog->dismiss();
    // Lets the code waiting on the dialog finish before the content is checked.
    QCoreApplication::processEvents();
    EXPECT_FALSE(chart->linkedTableId) << "a cancelled dialog changes nothing";

    // Picking the table in the dialog enables "Link table", which links it.
    view->linkChip()->click();
    dialog = view->dataSourceDialog();
    ASSERT_TRUE(dialog);
    QPushButton* link = nullptr;
    // Searched by its text, as the dialog holds other buttons too.
    for (QPushButton* b : dialog->findChildren<QPushButton*>())
        if (b->text() == QStringLiteral("Link table"))
            link = b;
    ASSERT_TRUE(link);
    EXPECT_FALSE(link->isEnabled());
    const QList<QRadioButton*> radios = dialog->findChildren<QRadioButton*>();
    // One radio button for the page's one table; the chart block itself is not offered.
    ASSERT_EQ(radios.size(), 1);
    EXPECT_EQ(radios[0]->text(), QStringLiteral("Scores"));
    radios[0]->click();
    EXPECT_FALSE(chart->linkedTableId) << "picking only moves the dialog's choice";
    ASSERT_TRUE(link->isEnabled());
    link->click();
    QCoreApplication::processEvents();
    EXPECT_EQ(chart->linkedTableId, QStringLiteral("t1"));
    // A single report: neither the cancelled dialog nor the picking counted as an edit.
    EXPECT_EQ(changes, QStringList({QStringLiteral("b1=")}));
    EXPECT_EQ(view->resolved().categories, QStringList({"Ann", "Ben"}));
    EXPECT_EQ(view->resolved().series[0].values, (std::vector<double>{4, 6}));
    EXPECT_TRUE(view->tablePicker()->isVisible());
    EXPECT_EQ(view->tablePicker()->currentText(), QStringLiteral("Scores"));
    EXPECT_FALSE(view->grid()->isVisible());

    // With the table gone the drawing falls back to A, B, C, but the stored link stays. Hence the
    // link chip is still active while the picker has no current entry.
    stored[0].nodes.erase(stored[0].nodes.begin());
    view->syncFromContent();
    EXPECT_EQ(view->resolved().categories, QStringList({"A", "B", "C"}));
    EXPECT_EQ(view->tablePicker()->currentIndex(), -1);
    EXPECT_TRUE(view->linkChip()->property("active").toBool());

    view->inlineChip()->click();
    EXPECT_FALSE(chart->linkedTableId);
    EXPECT_TRUE(view->grid()->isVisible());
}

TEST_F(ChartViewFixture, CsvImportReplacesTheDataThroughThePicker)
{
    // Linked at first, so that the import has a link to remove.
    chart->linkedTableId = QStringLiteral("t1");
    // Answers in place of a file dialog. The text mixes line endings, quotes a number with a comma
    // and leaves the last row one field short.
    view->setCsvPicker([](QWidget*) -> QCoro::Task<std::optional<QByteArray>> {
        co_return std::optional<QByteArray>("Month,Sales,Costs\nJan,\"1,200\",800\r\nFeb,900");
    });
    view->linkChip()->click();
    ASSERT_TRUE(view->dataSourceDialog());
    QPushButton* csv =
        view->dataSourceDialog()->findChild<QPushButton*>(QStringLiteral("chart-import-csv"));
    ASSERT_TRUE(csv);
    csv->click();
    QCoreApplication::processEvents();
    EXPECT_FALSE(chart->linkedTableId);
    EXPECT_EQ(chart->categories, QStringList({"Jan", "Feb"}));
    ASSERT_EQ(chart->series.size(), 2u);
    // Feb has no third field, so its cost reads as 0.
    EXPECT_EQ(chart->series[1].values, (std::vector<double>{800, 0}));
    EXPECT_EQ(view->field(g("v0_0_"))->text(), QStringLiteral("1200"));
    EXPECT_EQ(changes, QStringList({QStringLiteral("b1=")}));

    view->setCsvPicker([](QWidget*) -> QCoro::Task<std::optional<QByteArray>> {
        co_return std::optional<QByteArray>("Month,Sales\n");
    });
    // Awaited directly, without the dialog, so the refusal is complete when the checks below run.
    tavora::test::await(view->importCsv());
    EXPECT_EQ(chart->categories, QStringList({"Jan", "Feb"})) << "a header alone changes nothing";
    EXPECT_EQ(changes.size(), 1);
}

TEST_F(ChartViewFixture, TheRealCsvPickerAnswersLaterWithTheChosenFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("sales.csv"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("Month,Sales\nJan,7\nFeb,9\n");
    // Closing flushes the text to disk before the import reads it.
    file.close();

    // Started but not awaited: the task stays suspended on the file dialog, and the test must run
    // the event loop itself to see that dialog appear.
    auto importing = view->importCsv();
    QFileDialog* dialog = nullptr;
    ASSERT_TRUE(tavora::test::runUntil([&] {
        dialog = view->findChild<QFileDialog*>();
        return dialog && dialog->isVisible();
    }));
    EXPECT_EQ(chart->categories, QStringList({"A", "B", "C"})) << "the page goes on meanwhile";
    EXPECT_EQ(dialog->nameFilters(), QStringList{QStringLiteral("CSV (*.csv *.txt)")});
    tavora::test::acceptFileDialog(dialog, path);
    // Accepting the dialog lets the task go on; awaiting it makes sure the file has been read and
    // applied.
    tavora::test::await(std::move(importing));
    EXPECT_EQ(chart->categories, QStringList({"Jan", "Feb"}));
    ASSERT_EQ(chart->series.size(), 1u);
    EXPECT_EQ(chart->series[0].values, (std::vector<double>{7, 9}));
    EXPECT_EQ(changes, QStringList({QStringLiteral("b1=")}));
}

// The editor screen over a real document library.
class ChartPageTest : public EditorPageFixture {};

TEST_F(ChartPageTest, AnInsertedChartsEditsAreSavedAndUndoable)
{
    ASSERT_TRUE(openPage(1000, 800));
    state->inserting().insertChartBlock(ChartType::bar);
    // Saved before the edits, so the second save below has to pick up the changes made through the
    // view.
    ASSERT_TRUE(savedNow());
    ChartBlockView* view = findView<ChartBlockView>();
    ASSERT_TRUE(view);
    view->kindChips()[5]->click(); // box
    view->addSeriesButton()->click();
    ASSERT_EQ(view->content().series.size(), 2u);

    ASSERT_TRUE(savedNow());
    // Loaded from the library again rather than taken from the editor's state, which would hold
    // the edits even if saving failed.
    const auto stored =
        tavora::test::await(library.load(std::nullopt, *state->document().openDocumentId()));
    ASSERT_TRUE(stored);
    const ChartContent* saved = nullptr;
    for (const DocumentPageData& p : *stored)
        for (const BlockNode& node : p.nodes)
            if (auto* c = dynamic_cast<const ChartContent*>(node.content.get()))
                saved = c;
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->type, ChartType::box);
    ASSERT_EQ(saved->series.size(), 2u);
    EXPECT_EQ(saved->series[1].name, QStringLiteral("Series 2"));

    ASSERT_TRUE(state->document().canUndo());
    state->document().triggerUndo();
    QCoreApplication::processEvents();
    // Stays 0 if the undo removed the chart itself, so a result of 1 shows that the chart survived
    // and lost just the added series.
    std::size_t series = 0;
    for (const BlockNode& node : state->currentPage()->nodes)
        if (auto* c = dynamic_cast<const ChartContent*>(node.content.get()))
            series = c->series.size();
    EXPECT_EQ(series, 1u);
}

TEST_F(ChartPageTest, ALinkedChartFollowsTheEditsOfATableOnItsPage)
{
    ASSERT_TRUE(openPage(1000, 800));
    state->inserting().insertTableInline();
    state->inserting().insertChartBlock(ChartType::bar);
    QCoreApplication::processEvents();
    // Points into the open page, so the edits below change the very cells that the linked chart
    // reads.
    TableContent* table = nullptr;
    QString tableId;
    for (const BlockNode& node : state->currentPage()->nodes)
        if (auto* t = dynamic_cast<TableContent*>(node.content.get()))
            table = t, tableId = node.id;
    ASSERT_TRUE(table);
    ASSERT_GE(table->rows(), 2);
    ASSERT_GE(table->columns(), 2);
    // Looked up anew each time, because rebuilding the page can replace the view and leave an old
    // pointer dangling.
    const auto chartView = [&] { return findView<ChartBlockView>(); };
    ASSERT_TRUE(chartView());
    chartView()->applyDataSource(QStringLiteral("link:") + tableId);
    QCoreApplication::processEvents();
    ASSERT_TRUE(chartView());
    EXPECT_EQ(chartView()->tablePicker()->count(), 1) << "the page's one table is offered";

    // The table's view edits its cells in place and reports; the page is rebuilt.
    table->cells[0][1] = QStringLiteral("Marks");
    table->cells[1][0] = QStringLiteral("Ann");
    // A formula, so the chart has to show its result, 42, and not its text.
    table->cells[1][1] = QStringLiteral("=2*21");
    state->blocks().onBlockTextChanged(tableId, QString());
    // The rebuild comes through the event loop, so the test polls until the new series name
    // arrives. The view may be missing for a moment, hence the null check.
    ASSERT_TRUE(tavora::test::runUntil([&] {
        ChartBlockView* view = chartView();
        return view && !view->resolved().series.empty() &&
               view->resolved().series[0].name == QStringLiteral("Marks");
    }));
    const chart::ChartData& data = chartView()->resolved();
    EXPECT_EQ(data.categories.value(0), QStringLiteral("Ann"));
    EXPECT_EQ(data.series[0].values.at(0), 42);
}

} // namespace
} // namespace tavora::notes::canvas
