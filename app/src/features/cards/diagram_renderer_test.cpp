/*
 * Builds renderers from JSON literals and counts their descendants by object name, so the names
 * set while drawing are part of what these tests rely on. One test runs a table of sequential
 * kinds, the other looks at the comparison columns and the concept map's centre.
 */
#include "diagram_renderer.h"

#include <QLabel>
#include <gtest/gtest.h>

namespace tavora::cards {
namespace {

// Text that fails to parse silently becomes a default Diagram, so a typo in a literal shows up as
// a wrong header or count.
Diagram diagramOf(const char* json)
{
    return Diagram::parse(QString::fromUtf8(json)).value_or(Diagram{});
}

// The search is recursive and leaves out the root itself.
qsizetype named(const QWidget& root, const char* name)
{
    return root.findChildren<QWidget*>(QString::fromLatin1(name)).size();
}

TEST(DiagramRendererView, LayoutsFollowTheNodes)
{
    struct Case {
        const char* json;
        const char* header;
        qsizetype arrows, decisions, connectors, left, right;
    };
    // Arrows number one less than the nodes, so three steps give 2; a timeline has connectors
    // instead.
    const Case cases[] = {
        {"{}", "Steps", 0, 0, 0, 0, 0},
        {R"({"nodes":[{"id":1},{"id":2},{"id":3}]})", "Steps", 2, 0, 0, 0, 0},
        {R"({"type":"Flowchart","title":"","nodes":[{"id":1},{"id":2}]})", "", 1, 0, 0, 0, 0},
        {R"({"type":"flowchart","nodes":[{"id":1},{"id":2},{"id":3}],"edges":[{"from":1,"to":3,"label":"yes"}]})",
         "Flowchart", 2, 1, 0, 0, 0},
        {R"({"type":"timeline","nodes":[{"id":1}]})", "Timeline", 0, 0, 0, 0, 0},
        {R"({"type":"timeline","nodes":[{"id":1},{"id":2},{"id":3}]})", "Timeline", 0, 0, 2, 0, 0},
    };
    for (const Case& c : cases) {
        DiagramRenderer renderer(diagramOf(c.json), false);
        EXPECT_EQ(renderer.headerText(), QString::fromUtf8(c.header)) << c.json;
        EXPECT_EQ(named(renderer, "diagramArrow"), c.arrows) << c.json;
        EXPECT_EQ(named(renderer, "diagramDecision"), c.decisions) << c.json;
        EXPECT_EQ(named(renderer, "timelineConnector"), c.connectors) << c.json;
    }
}

TEST(DiagramRendererView, ComparisonColumnsAndConceptCentre)
{
    DiagramRenderer comparison(
        diagramOf(R"({"type":"comparison","nodes":[{"label":"a"},{"label":"b"},
        {"label":"c"},{"label":"d"},{"label":"e"}]})"),
        true);
    auto* left = comparison.findChild<QWidget*>(QStringLiteral("comparisonLeft"));
    auto* right = comparison.findChild<QWidget*>(QStringLiteral("comparisonRight"));
    ASSERT_TRUE(left && right);
    // Five nodes split with the odd one on the left: a, b, c against d, e.
    EXPECT_EQ(left->findChildren<QWidget*>(QStringLiteral("diagramBox")).size(), 3);
    EXPECT_EQ(right->findChildren<QWidget*>(QStringLiteral("diagramBox")).size(), 2);

    DiagramRenderer single(
        diagramOf(R"({"type":"concept_map","nodes":[{"id":"c","label":"Cell"}]})"), false);
    EXPECT_EQ(single.findChildren<QWidget*>(QStringLiteral("diagramBox")).size(), 1);
    // Without nodes even the centre box is left out.
    DiagramRenderer empty(diagramOf(R"({"type":"concept_map"})"), false);
    EXPECT_EQ(empty.findChildren<QWidget*>(QStringLiteral("diagramBox")).size(), 0);
}

} // namespace
} // namespace tavora::cards
