/*
 * Checks the chart data functions without widgets: reading numbers, editing the inline grid,
 * importing CSV text and charting a linked table. Small builders make the charts and table blocks,
 * and each test compares the complete result, colours included where they matter. The last test
 * hands data with gaps and non-finite values to the painter for each chart kind and looks for the
 * first series' colour in the image.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <cmath>
#include <limits>

#include "src/features/notes/blocks/chart/chart_data.h"
#include "src/features/notes/canvas/chart_painter.h"

namespace tavora::notes::chart {
namespace {

// The type is fixed to bar because the data functions do not look at it.
ChartContent makeChart(QStringList categories, std::vector<ChartSeries> series)
{
    return ChartContent(QStringLiteral("c"), ChartType::bar, std::move(categories),
                        std::move(series));
}

BlockNode tableBlock(const QString& id, const std::vector<std::vector<QString>>& cells,
                     const QString& title = QString())
{
    // The table is created with the size of the given cells, its width taken from the first row,
    // before the cells replace its own.
    const int rows = int(cells.size());
    const int columns = rows ? int(cells[0].size()) : 0;
    auto table = std::make_unique<TableContent>(id + QStringLiteral("-data"), rows, columns);
    table->cells = cells;
    table->title = title;
    return BlockNode(id, std::move(table), BlockType::table);
}

TEST(ChartData, FieldTextsReadAsFiniteNumbersOrZero)
{
    // Includes text that parses but is not finite, an exponent too large for a double, and a
    // number with a group comma; these give 0 like plain text does.
    const std::pair<const char*, double> cases[] = {
        {"3", 3},   {" 2.5 ", 2.5}, {"1e3", 1000}, {"-4", -4},   {"abc", 0},   {"", 0},
        {"nan", 0}, {"inf", 0},     {"-inf", 0},   {"1e999", 0}, {"1,200", 0}, {".5", 0.5},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(readValue(QString::fromUtf8(text)), expected) << text;

    // Two values under three categories, so row 2 exists in the grid but has no value in the
    // series.
    const ChartContent chart = makeChart({"a", "b", "c"}, {ChartSeries{"S", 1, {3, 2.5}}});
    EXPECT_EQ(valueFieldText(chart, 0, 0), QStringLiteral("3"));
    EXPECT_EQ(valueFieldText(chart, 1, 0), QStringLiteral("2.5"));
    EXPECT_EQ(valueFieldText(chart, 2, 0), QStringLiteral("0")) << "no value at that row";
    EXPECT_EQ(valueFieldText(chart, 0, 5), QStringLiteral("0"));
}

TEST(ChartData, InlineGridEditsKeepEverySeriesAlongsideTheRows)
{
    // Starts empty, so what is found afterwards comes from the seeding.
    ChartContent chart = makeChart({}, {});
    seedInline(chart);
    EXPECT_EQ(chart.categories, QStringList({"A", "B", "C"}));
    ASSERT_EQ(chart.series.size(), 1u);
    EXPECT_EQ(chart.series[0], (ChartSeries{"Series 1", 0xFF2563EBu, {3, 5, 2}}));

    addSeries(chart);
    ASSERT_EQ(chart.series.size(), 2u);
    EXPECT_EQ(chart.series[1], (ChartSeries{"Series 2", 0xFFDC2626u, {0, 0, 0}}));
    addRow(chart);
    EXPECT_EQ(chart.categories, QStringList({"A", "B", "C", ""}));
    EXPECT_EQ(chart.series[0].values, (std::vector<double>{3, 5, 2, 0}));
    // Both series grow with the new category, which keeps one value for each row.
    EXPECT_EQ(chart.series[1].values, (std::vector<double>{0, 0, 0, 0}));

    // Row comes before series in the arguments: this writes to the second value of the second
    // series.
    setValue(chart, 1, 1, u"1e3");
    setValue(chart, 0, 0, u"abc");
    setCategory(chart, 3, QStringLiteral("D "));
    setSeriesName(chart, 1, QStringLiteral(" Costs"));
    EXPECT_EQ(chart.series[1].values[1], 1000);
    EXPECT_EQ(chart.series[0].values[0], 0);
    // Grid edits store names and labels untrimmed, unlike the CSV import, which trims both.
    EXPECT_EQ(chart.categories[3], QStringLiteral("D ")) << "kept as typed";
    EXPECT_EQ(chart.series[1].name, QStringLiteral(" Costs"));

    // A short series grows with zeros up to the edited row.
    ChartContent shortSeries = makeChart({"A", "B", "C"}, {ChartSeries{"S", 1, {7}}});
    // Rows 0 to 2 are needed, so the missing value at row 1 becomes 0 before 4 is written.
    setValue(shortSeries, 2, 0, u"4");
    EXPECT_EQ(shortSeries.series[0].values, (std::vector<double>{7, 0, 4}));

    // Deleting row 1 keeps a series that has no value there.
    ChartContent rows =
        makeChart({"A", "B", "C"}, {ChartSeries{"S", 1, {1, 2, 3}}, ChartSeries{"T", 2, {9}}});
    // S loses its 2, while T ends before row 1 and keeps its 9.
    deleteRow(rows, 1);
    EXPECT_EQ(rows.categories, QStringList({"A", "C"}));
    EXPECT_EQ(rows.series[0].values, (std::vector<double>{1, 3}));
    EXPECT_EQ(rows.series[1].values, (std::vector<double>{9}));
    // Rows outside the grid are ignored, so the count below stays at 2.
    deleteRow(rows, 7);
    deleteRow(rows, -1);
    EXPECT_EQ(rows.categories.size(), 2);
}

// Quoted commas and line breaks, a CRLF ending, blank lines and a row of blank fields,
// a text where a number belongs, a byte that is no UTF-8, a byte-order mark.
const char kSalesCsv[] = "\xEF\xBB\xBFMonth,Sales,,Costs\r\n"
                         "Jan,\"1,200\",5,800\r\n"
                         "\r\n"
                         " , ,\r\n"
                         "\"Feb\nend\",900,n/a\r\n"
                         "\"Mar \"\"x\"\"\xFF\",,7,\"1,2\",extra\n";

TEST(ChartData, CsvImportReplacesTheInlineDataAndUnlinks)
{
    // The header and three data rows remain. The empty line and the row of blank fields go, while
    // the line break inside the quoted "Feb" field does not start a new row.
    const QList<QStringList> rows = parseCsv(QByteArrayView(kSalesCsv));
    ASSERT_EQ(rows.size(), 4) << "blank rows are dropped";
    ChartContent chart = makeChart({"old"}, {ChartSeries{"Old", 1, {1}}});
    chart.linkedTableId = QStringLiteral("t1");
    ASSERT_TRUE(applyCsv(chart, rows));
    EXPECT_FALSE(chart.linkedTableId);
    // The doubled quotes come out as single ones, and the byte that is not UTF-8 becomes the
    // replacement character.
    EXPECT_EQ(chart.categories,
              QStringList({"Jan", QStringLiteral("Feb\nend"), QStringLiteral("Mar \"x\"\uFFFD")}));
    ASSERT_EQ(chart.series.size(), 3u);
    // Sales reads "1,200" as 1200, then 900, then an empty field as 0.
    EXPECT_EQ(chart.series[0], (ChartSeries{"Sales", 0xFF2563EBu, {1200, 900, 0}}));
    // The third header field is blank, so its name comes from its position. "n/a" is no number and
    // gives 0.
    EXPECT_EQ(chart.series[1], (ChartSeries{"Series 2", 0xFFDC2626u, {5, 0, 7}}));
    // The Feb row stops before this column and gives 0; the quoted "1,2" loses its comma and gives
    // 12.
    EXPECT_EQ(chart.series[2], (ChartSeries{"Costs", 0xFF16A34Au, {800, 0, 12}}))
        << "fields beyond the header are ignored, short rows read as 0";

    // The three-line file of the import dialog's help.
    ChartContent simple = makeChart({}, {});
    ASSERT_TRUE(applyCsv(
        simple, parseCsv(QByteArrayView("Month,Sales,Costs\nJan,\"1,200\",800\r\nFeb,900"))));
    EXPECT_EQ(simple.categories, QStringList({"Jan", "Feb"}));
    EXPECT_EQ(simple.series[0].values, (std::vector<double>{1200, 900}));
    EXPECT_EQ(simple.series[1].values, (std::vector<double>{800, 0}));
}

TEST(ChartData, CsvWithoutRowsOrSeriesChangesNothing)
{
    // In turn: a header without rows, rows without a value column, an empty text, and lines that
    // are blank throughout. The second has three rows and fails on the header's width alone.
    for (const char* text : {"Month,Sales\n", "Month\nJan\nFeb\n", "", "\n , \n,\n"}) {
        ChartContent chart = makeChart({"A"}, {ChartSeries{"S", 1, {3}}});
        // Linked beforehand, so a refused import that still dropped the link would be noticed.
        chart.linkedTableId = QStringLiteral("t1");
        EXPECT_FALSE(applyCsv(chart, parseCsv(QByteArrayView(text)))) << text;
        EXPECT_EQ(chart.categories, QStringList({"A"}));
        EXPECT_EQ(chart.series.size(), 1u);
        EXPECT_EQ(chart.linkedTableId, QStringLiteral("t1"));
    }
}

TEST(ChartData, CsvImportsAreCapped)
{
    // Builds 60 value columns and 510 data rows, ten more than each cap, so the import has to cut
    // both ways. The rows carry one value each; the other columns read as 0.
    QByteArray text = "k";
    for (int i = 0; i < kMaxImportedSeries + 10; ++i)
        text += ",s";
    text += '\n';
    for (int r = 0; r < kMaxImportedRows + 10; ++r)
        text += "r,1\n";
    ChartContent chart = makeChart({}, {});
    ASSERT_TRUE(applyCsv(chart, parseCsv(text)));
    EXPECT_EQ(chart.series.size(), std::size_t(kMaxImportedSeries));
    EXPECT_EQ(chart.categories.size(), kMaxImportedRows);
}

TEST(ChartData, ALinkedTableChartsItsCellsAndFallsBackWhenGone)
{
    std::vector<BlockNode> page;
    page.push_back(tableBlock(QStringLiteral("t1"),
                              {{"", "Score", ""}, {"Ann", " 4 ", "x"}, {"Ben", "2.5", "1,200"}}));
    page.push_back(tableBlock(QStringLiteral("t2"), {{"only"}}, QStringLiteral("Tiny")));
    // The pointers are taken after both blocks are added, since a later `push_back` could move the
    // blocks and leave them dangling.
    const std::vector<const BlockNode*> tables{&page[0], &page[1]};

    ChartContent chart = makeChart({"inline"}, {ChartSeries{"Inline", 0xFF000000u, {7}}});
    chart.linkedTableId = QStringLiteral("t1");
    const ChartData data = resolve(chart, tables);
    EXPECT_EQ(data.categories, QStringList({"Ann", "Ben"}));
    ASSERT_EQ(data.series.size(), 2u);
    // " 4 " is read without its blanks, and the colours start at the first palette entry whatever
    // the inline series uses.
    EXPECT_EQ(data.series[0], (ResolvedSeries{"Score", 0xFF2563EBu, {4, 2.5}}));
    EXPECT_EQ(data.series[1].name, QStringLiteral("Series 2"));
    EXPECT_EQ(data.series[1].color, 0xFFDC2626u);
    EXPECT_EQ(data.series[1].values[0], 0) << "a text charts as 0";

    chart.linkedTableId = QStringLiteral("t2");
    // The table is found, so there is no fall back to the inline data even though it has nothing
    // to chart.
    EXPECT_TRUE(resolve(chart, tables).isEmpty()) << "fewer than 2 rows and columns";
    EXPECT_EQ(emptyChartText(resolve(chart, tables), {}), kNoDataText);

    chart.linkedTableId = QStringLiteral("gone");
    // An id that matches no block gives the inline data, and the chart keeps the link.
    EXPECT_EQ(resolve(chart, tables), inlineData(chart));
    EXPECT_EQ(resolve(chart, tables).series[0].name, QStringLiteral("Inline"));

    EXPECT_EQ(tableLabel(page[0]), QStringLiteral("Untitled table"));
    EXPECT_EQ(tableLabel(page[1]), QStringLiteral("Tiny"));
}

TEST(ChartData, ALinkedTableChartsTheComputedValuesOfFormulaCells)
{
    // Cell names count from A1, header included: B2 is "1,200" and B3 is 3. So C2 is 1200 * 2 =
    // 2400 and C3 is 3 + 1200 = 1203.
    std::vector<BlockNode> page;
    page.push_back(tableBlock(QStringLiteral("t1"), {{"", "Price", "Twice"},
                                                     {"a", "1,200", "=B2*2"},
                                                     {"b", "3", "=B3+B2"},
                                                     {"c", "=1/0", "=C9"}}));
    ChartContent chart = makeChart({}, {});
    chart.linkedTableId = QStringLiteral("t1");
    const ChartData data = resolve(chart, {&page[0]});
    ASSERT_EQ(data.series.size(), 2u);
    // In a table "1,200" counts as 1200, whereas `readValue` gives 0 for the same text.
    EXPECT_EQ(data.series[0].values, (std::vector<double>{1200, 3, 0}))
        << "a formula that fails charts as 0";
    // C9 lies outside the table, so the last formula gives 0.
    EXPECT_EQ(data.series[1].values, (std::vector<double>{2400, 1203, 0}));

    // Labels read as the table shows them.
    TableContent::of(page[0])->cells[0][2] = QStringLiteral("=2+3");
    TableContent::of(page[0])->cells[3][0] = QStringLiteral("=B3*2");
    // Resolved again after the cells changed, because the earlier result is a copy. The header
    // formula gives 5, and B3 * 2 gives 6 as a row label.
    const ChartData shown = resolve(chart, {&page[0]});
    EXPECT_EQ(shown.series[1].name, QStringLiteral("5"));
    EXPECT_EQ(shown.categories.last(), QStringLiteral("6"));
}

// Every kind paints without a fault from data holding values that are no numbers, and draws
// what it has.
TEST(ChartPainter, EveryKindPaintsFiniteDataAndSkipsTheRest)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    ChartData data;
    data.categories = {"A", "B", "C", "D"};
    // S mixes finite values with a NaN and an infinity; T is shorter than the categories and
    // starts below zero.
    data.series = {ResolvedSeries{"S", 0xFF2563EBu, {3, nan, 5, inf}},
                   ResolvedSeries{"T", 0xFFDC2626u, {-2, 1}}};
    for (ChartType type : {ChartType::bar, ChartType::line, ChartType::pie, ChartType::scatter,
                           ChartType::histogram, ChartType::box}) {
        // Names the chart kind in a failure message, as the checks are shared by the whole loop.
        SCOPED_TRACE(chartTypeName(type).toStdString());
        QImage image(400, 260, QImage::Format_ARGB32);
        image.fill(Qt::white);
        QPainter p(&image);
        ChartOptions options{type, 8, true, true};
        EXPECT_TRUE(emptyChartText(data, options).isEmpty());
        paintChart(p, QRectF(0, 0, 400, 260), data, options);
        // Painting has to be finished before the pixels are read.
        p.end();
        int blue = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QColor c = image.pixelColor(x, y);
                // Fits the first series' 0xFF2563EB, which is red 37, green 99 and blue 235, with
                // room for blending. White fails on red, and so does the second series with red
                // 220.
                blue += c.blue() > 180 && c.red() < 90 && c.green() < 140;
            }
        EXPECT_GT(blue, 20) << "the first series is drawn in its colour";
    }
}

} // namespace
} // namespace tavora::notes::chart
