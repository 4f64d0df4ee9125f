// The whole PDF export of a long note, offscreen:
//
//   tavora_pdf_export_bench
//
// PdfExport/Document: a 50-page note (text, headings, bullet items, tables, three charts, two
// graphs, ten typeset formulas, five photos of 1600 x 1200 read from the image store, a mind
// map, a contents list) exported whole: every picture prepared, laid out, written to A4 pages in
// memory with the fonts embedded, the document information added.
// PdfExport/Rasters: the part of it that prepares the pictures (photos decoded, formulas
// typeset, the map drawn).
// QtPrint/Text: Qt printing the same text (no pictures, charts, graphs or tables) from one
// QTextDocument into a PDF: the yardstick. Goal: Document at most 2 s and at most twice
// QtPrint/Text.
// WordExport/Document: the same note as a Word file: every picture prepared (formulas, the map,
// drawings) and the photos embedded as they are, the body written and the package zipped.
// Goal: at most 1 s.

#include <QApplication>
#include <QBuffer>
#include <QPainter>
#include <QPdfWriter>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTextCursor>
#include <QTextDocument>
#include <benchmark/benchmark.h>

#include "src/core/clock.h"
#include "src/features/mindmaps/block/mindmap_card_preview.h"
#include "src/features/mindmaps/model/mindmap_model.h"
#include "src/features/notes/export/pdf_export.h"
#include "src/features/notes/export/word_export.h"
#include "src/features/notes/library/image_store.h"
#include "src/features/notes/math/math_typesetter.h"

namespace tavora::notes::exporting {
namespace {

// Times four exports of one generated note: to PDF, its pictures alone, plain text printed by Qt,
// and to Word. main registers the benchmark functions; when run, each sets up a Fixture before its
// loop, so making the note stays out of the timing. The Fixture encodes the photos, stores them,
// and passes the returned paths to makeNote. Its sources point at its own store and typesetter, so
// it must outlive the export calls. The content comes from page numbers and fixed seeds, which
// keeps runs comparable.
constexpr int kPages = 50;
constexpr int kPictures = 5;

// Steps through a vocabulary of 503 words, 7 at a time. As 503 is prime, the 110 words of one
// paragraph all differ: seed 0 gives word0, word7 and so on to word497, then wraps to word1. The
// seeds used here stay below 503, so no two paragraphs start with the same word.
QString paragraph(int seed)
{
    QStringList words;
    for (int i = 0; i < 110; ++i)
        words.append(QStringLiteral("word%1").arg((seed * 31 + i * 7) % 503));
    return words.join(QLatin1Char(' '));
}

// A photo-like picture: smooth colour with fine noise, which compresses as photos do.
QByteArray photoBytes(int seed)
{
    QImage image(1600, 1200, QImage::Format_RGB32);
    // Seeded by the picture number, so a given photo has the same pixels on every run.
    QRandomGenerator random{quint32(seed)};
    for (int y = 0; y < image.height(); ++y) {
        // RGB32 keeps a pixel in 32 bits, which is what lets a row be written as QRgb values.
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const int noise = int(random.bounded(24));
            // Red and green share the noise, blue has none. With seed 1, x 70, y 50 and noise 3
            // the pixel is (10 + 40 + 3, 10 + 3, 120 / 12) = (53, 13, 10). Red can reach 411 and
            // green 262 before the modulo, which wraps them into a byte.
            line[x] =
                qRgb((x / 7 + seed * 40 + noise) % 256, (y / 5 + noise) % 256, (x + y) / 12 % 256);
        }
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPG", 85);
    return bytes;
}

// Ten branches around one root. The link is written from both ends: parentId in the child and
// childrenIds in the root.
mindmap::MindMapData mindMap()
{
    mindmap::MindMapData map = mindmap::MindMapData::withTitle(QStringLiteral("Cell biology"));
    for (int i = 0; i < 10; ++i) {
        mindmap::MindMapNode node;
        node.parentId = QStringLiteral("root");
        node.label = QStringLiteral("Branch %1").arg(i);
        // 0.628 is about a tenth of a full turn in radians, so the branches spread evenly over an
        // ellipse 520 wide and 320 high; branch 5 lands near (-260, 0).
        node.xPosition = 260 * std::cos(i * 0.628);
        node.yPosition = 160 * std::sin(i * 0.628);
        map.rootNode().childrenIds.append(node.id);
        map.insertNode(node);
    }
    return map;
}

// Spreads the costly blocks over the pages by remainders of the page number, with counters as
// caps. picturePaths must hold at least kPictures entries, since it is indexed without a check.
// Block and content ids start with the page id, so they do not repeat between pages.
DocumentPages makeNote(const QStringList& picturePaths)
{
    DocumentPages pages;
    int charts = 0, graphs = 0, formulas = 0, pictures = 0;
    for (int p = 0; p < kPages; ++p) {
        std::vector<BlockNode> nodes;
        const QString id = QStringLiteral("p%1").arg(p);
        TextContent::Style heading;
        heading.headingLevel = 1 + p % 2;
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
        if (p % 5 == 0) {
            auto table = std::make_unique<TableContent>(id + "tab", 8, 4);
            for (int r = 0; r < 8; ++r)
                for (int c = 0; c < 4; ++c)
                    table->cells[std::size_t(r)][std::size_t(c)] =
                        QStringLiteral("cell %1").arg(r * c);
            nodes.emplace_back(id + "table", std::move(table));
        }
        // Pages 3, 19 and 35. The counter goes up before it picks the type, so the charts take
        // ChartType values 1, 2 and 0.
        if (p % 16 == 3 && charts < 3) {
            ++charts;
            auto chart = std::make_unique<ChartContent>(
                id + "ch", ChartType(charts % 3), QStringList{"Q1", "Q2", "Q3", "Q4"},
                std::vector<ChartSeries>{{"A", 0xFF2563EBu, {3, 5, 2, 6}},
                                         {"B", 0xFFDC2626u, {1, 4, 6, 2}}});
            chart->title = QStringLiteral("Chart");
            nodes.emplace_back(id + "chart", std::move(chart));
        }
        // Pages 7 and 27; page 47 would match too, but the cap of two stops it.
        if (p % 20 == 7 && graphs < 2) {
            ++graphs;
            auto graph = std::make_unique<GraphContent>(id + "g");
            graph->functions = {{"f", "sin(x)*3", 0xFF2563EBu, true},
                                {"g", "x^2/10", 0xFFDC2626u, true}};
            nodes.emplace_back(id + "graph", std::move(graph));
        }
        // Pages 2, 7 and so on to 47 make exactly ten. arg() fills both %1 marks with the page
        // number, so no two formulas are alike.
        if (p % 5 == 2 && formulas < 10) {
            ++formulas;
            nodes.emplace_back(
                id + "m",
                std::make_unique<MathContent>(
                    id + "mc", QStringLiteral("\\frac{a_%1}{b} + x^2 = \\sqrt{%1}").arg(p)));
        }
        // Pages 4, 14, 24, 34 and 44. The index goes up after use, so page 4 takes path 0 and is
        // captioned Figure 1.
        if (p % 10 == 4 && pictures < kPictures) {
            auto image = std::make_unique<ImageContent>(id + "img", picturePaths[pictures++]);
            image->caption = QStringLiteral("Figure %1").arg(pictures);
            nodes.emplace_back(id + "image", std::move(image));
        }
        if (p == 25)
            nodes.emplace_back(id + "map",
                               std::make_unique<MindmapContent>(id + "mapc", mindMap()));
        pages.emplace_back(id, "Page " + id, std::move(nodes));
    }
    return pages;
}

// Member order matters: the store is built from the clock and the directory, so both come before
// it, and they are destroyed after it.
struct Fixture {
    QTemporaryDir dir;
    SystemClock clock;
    ImageStore store{clock, dir.path()};
    math::MathTypesetter typesetter;
    PdfTheme theme = PdfTheme::load();
    DocumentPages pages;
    // Filled in the constructor with plain pointers to store and typesetter above, so it is valid
    // just as long as this Fixture.
    PdfRasterSources sources;

    Fixture()
    {
        QStringList paths;
        for (int i = 0; i < kPictures; ++i)
            paths.append(store.storeBytes(photoBytes(i), QStringLiteral("jpg")));
        pages = makeNote(paths);
        sources.imageStore = &store;
        sources.typesetter = &typesetter;
        sources.paintMindMap = &mindmaps::MindMapPreview::paintOnWhite;
    }
};

void exportDocument(benchmark::State& state)
{
    Fixture fixture;
    qsizetype bytes = 0;
    for (auto _ : state) {
        const PdfExportResult result = buildPdfDocument(fixture.pages, QStringLiteral("Long note"),
                                                        fixture.theme, fixture.sources);
        if (!result.ok()) {
            // SkipWithError does not leave the loop by itself, hence the break after it.
            state.SkipWithError(result.error.toStdString().c_str());
            break;
        }
        // Holds the size from the last pass; the counter is a plain value, not a sum over passes.
        bytes = result.bytes.size();
    }
    state.counters["bytes"] = double(bytes);
}

// Runs prerenderRasters on the same pages and sources that exportDocument gets, so the two times
// can be set side by side.
void rasters(benchmark::State& state)
{
    Fixture fixture;
    for (auto _ : state)
        benchmark::DoNotOptimize(prerenderRasters(fixture.pages, fixture.sources).size());
}

void wordDocument(benchmark::State& state)
{
    Fixture fixture;
    qsizetype bytes = 0;
    for (auto _ : state)
        bytes = WordExportService::buildDocument(fixture.pages, QStringLiteral("Long note"),
                                                 fixture.sources)
                    .size();
    state.counters["bytes"] = double(bytes);
}

void qtPrint(benchmark::State& state)
{
    Fixture fixture;
    for (auto _ : state) {
        // The document is made anew in every pass, so filling it and laying it out count as well
        // as the writing.
        QTextDocument document;
        document.setDefaultFont(fixture.theme.sans(12));
        QTextCursor cursor(&document);
        for (const DocumentPageData& page : fixture.pages)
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
    // Must be set before QApplication is constructed, since the platform plugin is chosen there;
    // this way no display is needed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    // Initialize takes the flags it knows out of argv, so whatever is left over ends the run with
    // exit code 1.
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RegisterBenchmark("PdfExport/Document", exportDocument)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("PdfExport/Rasters", rasters)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("QtPrint/Text", qtPrint)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("WordExport/Document", wordDocument)
        ->Unit(benchmark::kMillisecond);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
