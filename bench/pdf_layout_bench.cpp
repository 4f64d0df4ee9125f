// The PDF block layout of a long note, offscreen:
//
//   tavora_pdf_layout_bench
//
// PdfLayout/Build: the elements of a 50-page note (text, headings, bullet items, tables, three
// charts, two graphs, ten formulas shown as their source) laid out and paginated on A4.
// PdfLayout/Write: the same, painted into a PDF held in memory, fonts embedded.
// QtPrint/Text: Qt printing the same text (no charts, graphs or tables) from one QTextDocument
// into a PDF: the yardstick. Goal: Write at most twice QtPrint/Text, and well under 2 s.

#include <QApplication>
#include <QBuffer>
#include <QPainter>
#include <QPdfWriter>
#include <QTextCursor>
#include <QTextDocument>
#include <benchmark/benchmark.h>

#include "src/features/notes/export/pdf_block_layout.h"

namespace tavora::notes::exporting {
namespace {

// Times the PDF layout stage on a generated 50-page note, without preparing any pictures. makeNote
// builds the pages, layOut turns each into flow items and their placements, and write paints these
// page by page into a PDF in memory. build stops after layOut, so the gap between the two times is
// the cost of painting and writing. qtPrint sends the same texts through a QTextDocument for
// comparison. Notes and theme are made before the timed loops.
constexpr int kPages = 50;

// Word numbers advance by 7 modulo 503. Seed 10, the first paragraph of page 1, starts at word310
// and wraps after word499 to word3. The same seed gives the same text, so line breaks do not
// change between runs.
QString paragraph(int seed)
{
    QStringList words;
    for (int i = 0; i < 110; ++i)
        words.append(QStringLiteral("word%1").arg((seed * 31 + i * 7) % 503));
    return words.join(QLatin1Char(' '));
}

// Block kinds are placed by remainders of the page number, so heavy blocks are spread out and the
// note is the same each time it is built.
DocumentPages makeNote()
{
    DocumentPages pages;
    int charts = 0, graphs = 0, formulas = 0;
    for (int p = 0; p < kPages; ++p) {
        std::vector<BlockNode> nodes;
        const QString id = QStringLiteral("p%1").arg(p);
        TextContent::Style heading;
        heading.headingLevel = 1;
        nodes.emplace_back(id + "h",
                           std::make_unique<TextContent>(id + "hc", "Section " + id, heading));
        for (int i = 0; i < 6; ++i)
            nodes.emplace_back(id + "t" + QString::number(i),
                               std::make_unique<TextContent>(id + "tc" + QString::number(i),
                                                             paragraph(p * 10 + i)));
        TextContent::Style bullet;
        bullet.blockType = TextBlockType::bulletList;
        for (int i = 0; i < 3; ++i)
            nodes.emplace_back(id + "b" + QString::number(i),
                               std::make_unique<TextContent>(id + "bc" + QString::number(i),
                                                             QStringLiteral("A point to remember"),
                                                             bullet));
        // Ten pages, 0 to 45 in steps of five. A cell holds the product of its row and column, so
        // row 3, column 2 reads cell 6.
        if (p % 5 == 0) {
            auto table = std::make_unique<TableContent>(id + "tab", 8, 4);
            for (int r = 0; r < 8; ++r)
                for (int c = 0; c < 4; ++c)
                    table->cells[std::size_t(r)][std::size_t(c)] =
                        QStringLiteral("cell %1").arg(r * c);
            nodes.emplace_back(id + "table", std::move(table));
        }
        // Matches pages 3, 19 and 35, with ChartType values 1, 2 and 0, as the counter is raised
        // first.
        if (p % 16 == 3 && charts < 3) {
            ++charts;
            auto chart = std::make_unique<ChartContent>(
                id + "ch", ChartType(charts % 3), QStringList{"Q1", "Q2", "Q3", "Q4"},
                std::vector<ChartSeries>{{"A", 0xFF2563EBu, {3, 5, 2, 6}},
                                         {"B", 0xFFDC2626u, {1, 4, 6, 2}}});
            chart->title = QStringLiteral("Chart");
            nodes.emplace_back(id + "chart", std::move(chart));
        }
        // Matches pages 7, 27 and 47, of which the cap lets the first two through.
        if (p % 20 == 7 && graphs < 2) {
            ++graphs;
            auto graph = std::make_unique<GraphContent>(id + "g");
            graph->functions = {{"f", "sin(x)*3", 0xFF2563EBu, true},
                                {"g", "x^2/10", 0xFFDC2626u, true}};
            nodes.emplace_back(id + "graph", std::move(graph));
        }
        if (p % 5 == 2 && formulas < 10) {
            ++formulas;
            nodes.emplace_back(id + "m",
                               std::make_unique<MathContent>(id + "mc", "\\frac{a}{b} + x^2"));
        }
        pages.emplace_back(id, "Page " + id, std::move(nodes));
    }
    return pages;
}

// Two lists in step: index i in both stands for note page i. Painting needs the items together
// with their placements, so they travel as a pair.
struct Laid {
    std::vector<std::vector<PdfFlowItem>> items;
    std::vector<std::vector<PdfPlacement>> placements;
};

Laid layOut(const DocumentPages& pages, const PdfTheme& theme, const PdfRasterMap& rasters)
{
    Laid laid;
    const PdfBlockLayout layout(theme, rasters);
    for (const DocumentPageData& page : pages) {
        laid.items.push_back(layout.pageItems(page));
        // Paginates the items just added, one note page at a time, so the content of a note page
        // never shares a PDF page with the next one.
        laid.placements.push_back(paginateFlow(laid.items.back(), kContentHeight));
    }
    return laid;
}

void build(benchmark::State& state)
{
    const DocumentPages pages = makeNote();
    const PdfTheme theme = PdfTheme::load();
    // Left empty: no picture has been prepared, so the layout gets no raster for any block.
    const PdfRasterMap rasters;
    for (auto _ : state)
        benchmark::DoNotOptimize(layOut(pages, theme, rasters).placements.size());
}

void write(benchmark::State& state)
{
    const DocumentPages pages = makeNote();
    const PdfTheme theme = PdfTheme::load();
    const PdfRasterMap rasters;
    int pdfPages = 0;
    qsizetype bytesOut = 0;
    for (auto _ : state) {
        // The layout is redone inside the loop, so the time of write includes the work that build
        // measures.
        const Laid laid = layOut(pages, theme, rasters);
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QPdfWriter writer(&buffer);
        writer.setPageSize(QPageSize(QPageSize::A4));
        // The margin comes from the offset passed to paintFlowPage. With a writer margin as well,
        // the content would be shifted twice.
        writer.setPageMargins(QMarginsF(0, 0, 0, 0));
        QPainter painter(&writer);
        // Turns layout units of 1/72 inch into device units. At QPdfWriter's usual 1200 dpi the
        // factor is 1200 / 72, about 16.7.
        const double scale = writer.resolution() / 72.0;
        bool first = true;
        // Reset in each pass, so the counter reports the pages of one PDF and not the sum over all
        // passes.
        pdfPages = 0;
        for (std::size_t i = 0; i < laid.items.size(); ++i) {
            for (int p = 0; p < flowPageCount(laid.placements[i]); ++p) {
                // Starting the painter already opens the first page; calling newPage for it too
                // would put a blank page in front.
                if (!first)
                    writer.newPage();
                first = false;
                ++pdfPages;
                // scale multiplies onto the current transform, so without save and restore the
                // second page would be drawn about 16.7 times too large.
                painter.save();
                painter.scale(scale, scale);
                paintFlowPage(painter, laid.items[i], laid.placements[i], p,
                              QPointF(kPageMargin, kPageMargin));
                painter.restore();
            }
        }
        // Ending the painter writes the closing part of the PDF, so the size must be read after
        // it.
        painter.end();
        bytesOut = bytes.size();
    }
    state.counters["pages"] = pdfPages;
    state.counters["bytes"] = double(bytesOut);
}

void qtPrint(benchmark::State& state)
{
    const DocumentPages pages = makeNote();
    const PdfTheme theme = PdfTheme::load();
    for (auto _ : state) {
        // Built inside the loop, so that text layout is timed here as it is in write.
        QTextDocument document;
        document.setDefaultFont(theme.sans(12));
        QTextCursor cursor(&document);
        for (const DocumentPageData& page : pages)
            for (const BlockNode& block : page.nodes)
                if (const TextContent* text = TextContent::of(block)) {
                    cursor.insertText(text->plainText());
                    cursor.insertBlock();
                }
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QPdfWriter writer(&buffer);
        writer.setPageSize(QPageSize(QPageSize::A4));
        document.print(&writer);
        benchmark::DoNotOptimize(bytes.size());
    }
}

} // namespace
} // namespace tavora::notes::exporting

int main(int argc, char** argv)
{
    using namespace tavora::notes::exporting;
    // Has to come before QApplication, which picks its platform plugin when constructed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    // Arguments that neither QApplication nor Initialize took stop the run before anything is
    // measured.
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RegisterBenchmark("PdfLayout/Build", build)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("PdfLayout/Write", write)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("QtPrint/Text", qtPrint)->Unit(benchmark::kMillisecond);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
