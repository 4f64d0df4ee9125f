// The mind-map canvas over a map of 5,000 nodes, offscreen:
//
//   tavora_mindmap_canvas_bench
//
// MindMapCanvas/PanRepaint/<zoom>: the view moved by 7 pixels and its 1280 x 800 viewport
// painted into an image. MindMapCanvas/ZoomRepaint/<zoom>: the view zoomed in or out by 1.1
// about its centre and painted. At zoom 1 a few dozen nodes are in view; the fitted view shows
// all 5,000. MindMapCanvas/DragStep: one pointer movement of a node drag (the map written
// through the service, the canvas brought up to date) and the repaint.
// MindMapCanvas/StyledPanRepaint/<zoom>: as PanRepaint with 1,000 free connections added, dashed
// and dotted, with arrow heads at both ends and boxed or inline labels. Goal: at most 16 ms per
// repaint.

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QWheelEvent>
#include <benchmark/benchmark.h>

#include "src/features/mindmaps/canvas/mindmap_canvas.h"

namespace tavora::mindmaps {
namespace {

using mindmap::MindMapData;
using mindmap::MindMapNode;

constexpr int kBranches = 50;
constexpr int kLeavesPerBranch = 99; // 1 + 50 + 50 * 99 = 5,000 nodes

MindMapData bigMap()
{
    MindMapData map = MindMapData::withTitle(QStringLiteral("Benchmark"));
    map.rootNode().xPosition = 0;
    map.rootNode().yPosition = 0;
    for (int b = 0; b < kBranches; ++b) {
        MindMapNode branch;
        branch.id = QStringLiteral("b%1").arg(b);
        branch.parentId = mindmap::kRootId;
        branch.label = QStringLiteral("Branch %1").arg(b);
        branch.notes = b % 2 ? QStringLiteral("left") : QStringLiteral("right");
        const double side = b % 2 ? -1 : 1;
        branch.xPosition = side * 400;
        branch.yPosition = (b / 2 - kBranches / 4) * 1300.0;
        map.rootNode().childrenIds.append(branch.id);
        for (int l = 0; l < kLeavesPerBranch; ++l) {
            MindMapNode leaf;
            leaf.id = QStringLiteral("b%1l%2").arg(b).arg(l);
            leaf.parentId = branch.id;
            leaf.label =
                l % 3 ? QStringLiteral("Leaf %1").arg(l)
                      : QStringLiteral("Bold leaf %1").arg(l) +
                            QStringLiteral("\u0000SPANS:[{\"s\":0,\"e\":4,\"attrs\":[\"b\"]}]");
            leaf.notes = branch.notes;
            leaf.xPosition = *branch.xPosition + side * (250 + (l % 9) * 170);
            leaf.yPosition = *branch.yPosition + (l / 9 - 5) * 110.0;
            branch.childrenIds.append(leaf.id);
            map.insertNode(leaf);
        }
        map.insertNode(branch);
    }
    return map;
}

constexpr int kStyledConnections = 1000;

MindMapData styledMap()
{
    MindMapData map = bigMap();
    for (int k = 0; k < kStyledConnections; ++k) {
        const int b = k % kBranches;
        const int l = (k * 7) % kLeavesPerBranch;
        map.connections.append(mindmap::NodeConnection(
            {.id = QStringLiteral("k%1").arg(k),
             .sourceNodeId = QStringLiteral("b%1l%2").arg(b).arg(l),
             .targetNodeId = QStringLiteral("b%1l%2").arg((b + 2) % kBranches).arg(l),
             .label = QStringLiteral("link %1").arg(k),
             .arrowStyle = mindmap::ConnectionArrowStyle::both,
             .linePattern = k % 2 ? mindmap::ConnectionLinePattern::dashed
                                  : mindmap::ConnectionLinePattern::dotted,
             .labelMode = k % 3 ? mindmap::ConnectionLabelMode::box
                                : mindmap::ConnectionLabelMode::inlineText}));
    }
    return map;
}

struct Scene {
    mindmap::MindMapService service;
    MindMapCanvas canvas{service};
    QImage image{1280, 800, QImage::Format_ARGB32_Premultiplied};
    explicit Scene(bool fitted, MindMapData map = bigMap()) : service(std::move(map))
    {
        canvas.resize(1280, 800);
        canvas.show();
        QApplication::processEvents();
        canvas.refresh();
        if (fitted)
            canvas.fitAllNodes();
        paint(); // first paint fills the item caches
    }
    void paint()
    {
        QPainter painter(&image);
        canvas.viewport()->render(&painter);
    }
};

void panRepaint(benchmark::State& state, bool styled)
{
    Scene scene(state.range(0) == 0, styled ? styledMap() : bigMap());
    int step = 0;
    for (auto _ : state) {
        const int dx = (step++ / 20) % 2 ? 7 : -7;
        QWheelEvent wheel(QPointF(640, 400), QPointF(640, 400), QPoint(dx, 0), QPoint(0, 0),
                          Qt::NoButton, {}, Qt::NoScrollPhase, false);
        QApplication::sendEvent(scene.canvas.viewport(), &wheel);
        scene.paint();
    }
    state.counters["nodes"] = scene.canvas.nodeItemCount();
}

void zoomRepaint(benchmark::State& state)
{
    Scene scene(state.range(0) == 0);
    int step = 0;
    for (auto _ : state) {
        scene.canvas.zoomBy((step++ / 4) % 2 ? 1 / 1.1 : 1.1);
        scene.paint();
    }
}

void dragStep(benchmark::State& state)
{
    Scene scene(false);
    mindmap::MindMapService& service = scene.service;
    service.saveToUndoStack();
    int step = 0;
    for (auto _ : state) {
        service.moveNodePosition(QStringLiteral("b1l1"), QPointF((step++ / 10) % 2 ? 3 : -3, 1));
        scene.canvas.refresh();
        scene.paint();
    }
}

} // namespace
} // namespace tavora::mindmaps

int main(int argc, char** argv)
{
    using namespace tavora::mindmaps;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    // Range 1: zoom 1; range 0: the whole map fitted.
    benchmark::RegisterBenchmark("MindMapCanvas/PanRepaint", panRepaint, false)
        ->Arg(1)
        ->Arg(0)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("MindMapCanvas/ZoomRepaint", zoomRepaint)
        ->Arg(1)
        ->Arg(0)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("MindMapCanvas/DragStep", dragStep)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("MindMapCanvas/StyledPanRepaint", panRepaint, true)
        ->Arg(1)
        ->Arg(0)
        ->Unit(benchmark::kMillisecond);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
