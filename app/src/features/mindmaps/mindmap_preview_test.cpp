// The preview on a mind map's tile: which nodes and links it shows, where and how large.

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

#include "mindmap_preview.h"
#include "mindmaps_look.h"
#include "src/features/mindmaps/model/mindmap_model.h"

using namespace Qt::Literals::StringLiterals;

namespace tavora::mindmaps {
namespace {

using mindmap::MindMapData;
using mindmap::MindMapNode;
using mindmap::NodeConnection;

// The root at (x0, y0) and further nodes, `w` by `h`; nodes without a position are left
// where their parent stands (unplaced).
MindMapData mapOf(QList<std::tuple<QString, std::optional<double>, std::optional<double>>> nodes,
                  double w = 100, double h = 40, const QString& color = u"#112233"_s)
{
    MindMapData map = MindMapData::withTitle(u"Map"_s);
    for (const auto& [id, x, y] : nodes) {
        MindMapNode node = id == u"root"_s ? map.rootNode() : MindMapNode{};
        node.id = id;
        if (id != u"root"_s)
            node.parentId = u"root"_s;
        node.xPosition = x;
        node.yPosition = y;
        node.style.width = w;
        node.style.height = h;
        node.style.backgroundColor = color;
        map.insertNode(node);
    }
    return map;
}

TEST(MindmapPreviewTest, NodeColoursReadSixOrEightDigitsAndFallBackOtherwise)
{
    const struct {
        QString text;
        QRgb expected;
    } cases[] = {
        {u"#112233"_s, 0xFF112233},         {u"112233"_s, 0xFF112233},
        {u"#80112233"_s, 0x80112233},       {u"red"_s, kPreviewNodeFallback},
        {u"#1234"_s, kPreviewNodeFallback}, {u"#-12345"_s, kPreviewNodeFallback},
        {u""_s, kPreviewNodeFallback},
    };
    for (const auto& c : cases)
        EXPECT_EQ(previewNodeColor(c.text), c.expected) << c.text.toStdString();
}

TEST(MindmapPreviewTest, PlacedNodesAreScaledIntoTheCoverWithTheirLinks)
{
    // Two nodes 200 apart (span 300 × 20 with their sizes) in a 324 × 100 cover: s = 0.9.
    MindMapData map =
        mapOf({{u"root"_s, 0.0, 0.0}, {u"a"_s, 200.0, 0.0}, {u"loose"_s, {}, {}}}, 100, 20);
    map.connections << NodeConnection({.sourceNodeId = u"root"_s, .targetNodeId = u"a"_s})
                    << NodeConnection({.sourceNodeId = u"root"_s, .targetNodeId = u"loose"_s});
    const MindmapPreview preview = mindmapPreview(map, QSizeF(324, 100));
    ASSERT_EQ(preview.dots.size(), 2);
    ASSERT_EQ(preview.lines.size(), 1); // the link to the unplaced node is left out
    const double s = 0.9;
    EXPECT_NEAR(preview.dots[0].centre.x(), (300 - 300 * s) / 2 + 12 + 50 * s, 1e-9);
    EXPECT_NEAR(preview.dots[1].centre.x() - preview.dots[0].centre.x(), 200 * s, 1e-9);
    EXPECT_NEAR(preview.dots[0].radius, 20 * s / 2, 1e-9);
    EXPECT_EQ(preview.dots[0].color, 0xFF112233u);
    EXPECT_EQ(preview.lines[0].p1(), preview.dots[0].centre);

    // Radii stay between 4 and 14.
    const MindmapPreview large = mindmapPreview(
        mapOf({{u"root"_s, 0.0, 0.0}, {u"a"_s, 400.0, 300.0}}, 200, 60), QSizeF(824, 624));
    EXPECT_DOUBLE_EQ(large.dots[0].radius, 14); // 60 × 1.2 / 2, clamped
    const MindmapPreview tiny = mindmapPreview(
        mapOf({{u"root"_s, 0.0, 0.0}, {u"a"_s, 5000.0, 5000.0}}, 2, 2), QSizeF(300, 160));
    EXPECT_DOUBLE_EQ(tiny.dots[0].radius, 4);
}

TEST(MindmapPreviewTest, AFlatOrUnplacedMapShowsTheBackgroundOnly)
{
    // On one line: the height span is the nodes' own height, 0 here.
    EXPECT_TRUE(mindmapPreview(mapOf({{u"root"_s, 0.0, 5.0}, {u"a"_s, 300.0, 5.0}}, 100, 0),
                               QSizeF(300, 160))
                    .dots.isEmpty());
    EXPECT_TRUE(mindmapPreview(mapOf({{u"root"_s, {}, {}}}), QSizeF(300, 160)).dots.isEmpty());

    QImage image(300, 160, QImage::Format_ARGB32);
    image.fill(Qt::black);
    QPainter painter(&image);
    paintMindmapPreview(painter, QRectF(0, 0, 300, 160), MindmapPreview{});
    painter.end();
    EXPECT_EQ(image.pixel(150, 80), kPreviewBackground);
}

TEST(MindmapPreviewTest, OnlyReadableNonEmptyContentGivesAMap)
{
    EXPECT_FALSE(previewMap(nullptr));
    const Json empty = Json::object();
    EXPECT_FALSE(previewMap(&empty));
    const Json broken{{"title", 5}};
    EXPECT_FALSE(previewMap(&broken));
    const Json stored = MindMapData::withTitle(u"Cells"_s).toJson();
    ASSERT_TRUE(previewMap(&stored));
    EXPECT_EQ(previewMap(&stored)->title, u"Cells"_s);
}

} // namespace
} // namespace tavora::mindmaps
