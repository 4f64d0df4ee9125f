// The function graph's paint, offscreen:
//
//   tavora_graph_bench
//
// Graph/Paint: one repaint of a graph block holding 10 functions into a QImage of the block's
// plot (1999 × 320 logical pixels, so that each function is sampled 2,000 times), with the grid
// on and the compiled functions and analysis already resolved, as on every repaint that follows
// an edit or a pointer movement. Goal: at most 8 ms.
// Graph/PaintAnalysis: the same with roots and intersections switched on and the hover trace
// drawn; the analysis is cached, so it adds only the dots and the readout.
// Graph/HoverRepaint: what the block does for a pointer movement over the plot: the plot kept
// as a picture since the last edit is drawn, and the trace and readout over it.
// Graph/Resolve: what an edit adds before the repaint: parameters synced, compiled functions
// bound and roots and intersections of the 10 functions found again (45 pairs).

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <benchmark/benchmark.h>

#include "src/features/notes/canvas/graph_editing.h"
#include "src/features/notes/canvas/graph_painter.h"

namespace tavora::notes::canvas {
namespace {

constexpr QSize kPlot(1999, 320);

void fill(GraphContent& content, GraphEditor& editor)
{
    const char* expressions[] = {"sin(x)",       "cos(2x)",   "x^2/10 - 3",   "a*x + 1",
                                 "sqrt(abs(x))", "tan(x/3)",  "exp(x/5) - 4", "ln(abs(x)+1)",
                                 "x^3/50 - x/2", "b*sin(x/2)"};
    for (const char* e : expressions)
        editor.addFunction().expression = QString::fromLatin1(e);
    content.parameters.insert(QStringLiteral("a"), 0.5);
    content.parameters.insert(QStringLiteral("b"), 2);
}

void paintOnce(const ResolvedGraph& graph, QImage& image, std::optional<double> hover)
{
    QPainter painter(&image);
    paintGraph(painter, QRectF(QPointF(0, 0), QSizeF(kPlot)), graph, hover);
}

void paint(benchmark::State& state, bool hover)
{
    GraphContent content(QStringLiteral("g"));
    GraphEditor editor(content, QStringLiteral("b"));
    fill(content, editor);
    content.showRoots = hover;
    content.showIntersections = hover;
    QImage image(kPlot, QImage::Format_ARGB32_Premultiplied);
    const ResolvedGraph& graph = editor.resolved();
    double x = 100;
    for (auto _ : state) {
        paintOnce(editor.resolved(), image, hover ? std::optional<double>(x) : std::nullopt);
        x = x > 1900 ? 100 : x + 7;
    }
    state.counters["functions"] = double(graph.functions.size());
    state.counters["analysis_runs"] = editor.analysisRuns();
}

void hoverRepaint(benchmark::State& state)
{
    GraphContent content(QStringLiteral("g"));
    GraphEditor editor(content, QStringLiteral("b"));
    fill(content, editor);
    content.showRoots = true;
    content.showIntersections = true;
    const ResolvedGraph& graph = editor.resolved();
    QImage layer(kPlot, QImage::Format_ARGB32_Premultiplied);
    paintOnce(graph, layer, std::nullopt);
    QImage image(kPlot, QImage::Format_ARGB32_Premultiplied);
    double x = 100;
    for (auto _ : state) {
        QPainter painter(&image);
        painter.drawImage(QPointF(0, 0), layer);
        paintGraphTrace(painter, QRectF(QPointF(0, 0), QSizeF(kPlot)), editor.resolved(), x);
        x = x > 1900 ? 100 : x + 7;
    }
    state.counters["analysis_runs"] = editor.analysisRuns();
}

void resolve(benchmark::State& state)
{
    GraphContent content(QStringLiteral("g"));
    GraphEditor editor(content, QStringLiteral("b"));
    fill(content, editor);
    content.showRoots = true;
    content.showIntersections = true;
    double shift = 0;
    for (auto _ : state) {
        content.xMin = -10 + shift;
        content.xMax = 10 + shift;
        shift = shift > 1 ? 0 : shift + 0.01;
        benchmark::DoNotOptimize(editor.resolved().roots.size());
    }
}

} // namespace
} // namespace tavora::notes::canvas

int main(int argc, char** argv)
{
    using namespace tavora::notes::canvas;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RegisterBenchmark("Graph/Paint", [](benchmark::State& s) {
        paint(s, false);
    })->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("Graph/PaintAnalysis", [](benchmark::State& s) {
        paint(s, true);
    })->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("Graph/HoverRepaint", hoverRepaint)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("Graph/Resolve", resolve)->Unit(benchmark::kMillisecond);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
