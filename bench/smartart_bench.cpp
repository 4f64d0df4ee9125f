// A SmartArt diagram laid out and painted, offscreen:
//
//   tavora_smartart_bench
//
// SmartArt/<layout>: what the block does for each edit of a diagram of 100 items: the layout
// built at the render width for a 900-wide block and painted into an image of the result's
// size. The list layouts and the org chart hold 25 top-level items of 3 children each, the
// others 100 top-level items; titles are "Step 12" and every other item has a note. Goal: at
// most 5 ms per layout.

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <benchmark/benchmark.h>

#include "src/features/notes/canvas/smartart_painter.h"
#include "src/features/notes/model/smartart/smartart_layout.h"

namespace tavora::notes::smartart {
namespace {

constexpr double kBlockWidth = 900;

SmartArtNode step(int number, const QString& label)
{
    std::optional<QString> note;
    if (number % 2 == 0)
        note = QStringLiteral("Check the results of %1 before going on").arg(label);
    return SmartArtNode(QStringLiteral("Step %1").arg(label), {}, std::move(note));
}

SmartArtContent content(SmartArtLayout layout)
{
    const bool nested =
        layout == SmartArtLayout::orgChart || smartArtInfo(layout).family == SmartArtFamily::list;
    std::vector<SmartArtNode> nodes;
    int number = 0;
    if (nested) {
        for (int i = 1; i <= 25; ++i) {
            SmartArtNode top = step(++number, QString::number(i));
            for (int j = 1; j <= 3; ++j)
                top.children.push_back(step(++number, QStringLiteral("%1.%2").arg(i).arg(j)));
            nodes.push_back(std::move(top));
        }
    } else {
        for (int i = 1; i <= 100; ++i)
            nodes.push_back(step(++number, QString::number(i)));
    }
    return SmartArtContent(QStringLiteral("bench"), layout, QStringLiteral("colorful"),
                           std::move(nodes));
}

void layOutAndPaint(benchmark::State& state, SmartArtLayout layout)
{
    const SmartArtContent diagram = content(layout);
    const double width = smartArtRenderWidth(diagram, kBlockWidth);
    QImage image;
    for (auto _ : state) {
        notes::canvas::SmartArtPainter painter(buildSmartArt(diagram, width));
        const QSize size = painter.result().size.toSize().expandedTo(QSize(1, 1));
        // Cleared once: clearing a 9,000-pixel-tall image on every round would measure memory
        // bandwidth rather than the diagram.
        if (image.size() != size) {
            image = QImage(size, QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::transparent);
        }
        QPainter canvas(&image);
        painter.paint(canvas);
    }
    state.counters["width"] = width;
    state.counters["height"] = image.height();
}

} // namespace
} // namespace tavora::notes::smartart

int main(int argc, char** argv)
{
    using namespace tavora::notes::smartart;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    for (const SmartArtLayoutInfo& info : smartArtCatalogue()) {
        const SmartArtLayout layout = info.layout;
        const std::string name = "SmartArt/" + smartArtLayoutName(layout).toStdString();
        benchmark::RegisterBenchmark(name.c_str(), [layout](benchmark::State& s) {
            layOutAndPaint(s, layout);
        })->Unit(benchmark::kMillisecond);
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
