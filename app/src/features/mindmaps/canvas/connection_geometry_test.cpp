/*
 * Checks the shape of the lines between nodes, then the lists of visuals built from a whole map.
 * The first tests feed bare points to single steps: a path of four points is built, flattened into
 * a FlatCurve, and that curve is measured for dashes, arrow heads, labels and hits. The later
 * tests start from a small map with a child on each side of the root, wrap it in a service, and
 * rebuild a ConnectionVisuals from the walked tree. Most tests loop over a table of named cases,
 * and the name is printed on failure to tell which row broke.
 */
#include "connection_geometry.h"

#include <QElapsedTimer>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <numbers>
#include <vector>

#include "canvas_viewport.h"
#include "connection_visuals.h"

namespace tavora::mindmaps {
namespace {

using mindmap::ConnectionArrowStyle;
using mindmap::ConnectionLinePattern;
using mindmap::MindMapData;
using mindmap::MindMapNode;
using mindmap::MindMapService;

// Tolerance for points found by plain arithmetic; the arrow heads read off a flattened curve are
// compared with 1e-3 instead.
constexpr double kNear = 1e-6;

// Compares x and y separately, so a failure shows which coordinate is off; both carry the case
// name.
void expectNear(QPointF actual, QPointF expected, double tolerance, const char* name)
{
    EXPECT_NEAR(actual.x(), expected.x(), tolerance) << name;
    EXPECT_NEAR(actual.y(), expected.y(), tolerance) << name;
}

// The longer of the two distances picks the axis, and both control points sit halfway along it,
// each keeping the other coordinate of its own end. From (0, 0) to (100, 40) the run is 100 wide,
// so they are (50, 0) and (50, 40). When both distances are 60 the horizontal axis wins.
TEST(ConnectionGeometry, CurvesBendHalfwayAlongTheLongerRun)
{
    struct Case {
        const char* name;
        QPointF a, b, c1, c2;
    };
    const std::vector<Case> cases = {
        {"wide", {0, 0}, {100, 40}, {50, 0}, {50, 40}},
        {"tall", {0, 0}, {40, 100}, {0, 50}, {40, 50}},
        {"tie is horizontal", {0, 0}, {-60, 60}, {-30, 0}, {-30, 60}},
    };
    for (const Case& c : cases) {
        const ConnectionPath path = buildConnectionPath(c.a, c.b);
        // Exact equality works here because halving these whole numbers leaves no rounding error.
        EXPECT_EQ(path, (ConnectionPath{c.a, c.c1, c.c2, c.b})) << c.name;
    }
}

// The sizes passed are half the width and half the height, 75 and 25. Toward (-100, -100) the
// height is used up first, at a quarter of the way, which gives (-25, -25). The target only sets a
// direction: (10, 0) lies inside the box and still yields (75, 0). With no direction at all the
// centre comes back.
TEST(ConnectionGeometry, EdgePointsWhereTheRayLeavesTheBox)
{
    struct Case {
        const char* name;
        QPointF toward;
        QPointF expected;
    };
    // A box 150 x 50 centred on (0, 0).
    const std::vector<Case> cases = {
        {"right", {300, 0}, {75, 0}},
        {"below", {0, 100}, {0, 25}},
        {"diagonal leaves by the top", {-100, -100}, {-25, -25}},
        {"point inside: beyond it", {10, 0}, {75, 0}},
        {"same point", {0, 0}, {0, 0}},
    };
    for (const Case& c : cases)
        expectNear(nodeEdgePoint({0, 0}, c.toward, 75, 25), c.expected, kNear, c.name);
}

// The start lies on the parent's border and follows the child's centre, held within the parent's
// extent: for a child at y -500 it stops at -20, the top edge. The end lies on the child's facing
// edge, so 300 less half of 80 gives 260. The stored side gives way when the child was moved
// across: a right child at x -300 is reached from x -50.
TEST(ConnectionGeometry, TreeLineEndsBySideAndCleanMode)
{
    // In clean mode a sideways line runs along the child's lower edge: 10 + 10 - 1.25 = 18.75,
    // with each end 2 further on, so 50 becomes 52 and 260 becomes 258. A root parent keeps its
    // ordinary start, (50, 10). On a vertical line the start is left as it was and only the end
    // moves by 2, from 190 to 188.
    struct Case {
        const char* name;
        Side side;
        QPointF child;
        bool clean;
        bool parentIsRoot;
        LineEnds expected;
    };
    // Parent 100 x 40 at (0, 0); child 80 x 20.
    const std::vector<Case> cases = {
        {"right, level", Side::right, {300, 10}, false, false, {{50, 10}, {260, 10}}},
        {"right, far above: top-right corner",
         Side::right,
         {300, -500},
         false,
         false,
         {{50, -20}, {260, -500}}},
        {"left", Side::left, {-300, 5}, false, false, {{-50, 5}, {-260, 5}}},
        {"bottom, far right: clamped x",
         Side::bottom,
         {400, 200},
         false,
         false,
         {{50, 20}, {400, 190}}},
        {"top", Side::top, {10, -200}, false, false, {{10, -20}, {10, -190}}},
        {"clean horizontal", Side::right, {300, 10}, true, false, {{52, 18.75}, {258, 18.75}}},
        {"clean horizontal from the root",
         Side::right,
         {300, 10},
         true,
         true,
         {{50, 10}, {258, 18.75}}},
        {"clean straight below: only the end",
         Side::bottom,
         {0, 200},
         true,
         false,
         {{0, 20}, {0, 188}}},
        {"right, moved round to the left: from the side that faces it",
         Side::right,
         {-300, 10},
         false,
         false,
         {{-50, 10}, {-260, 10}}},
        {"top, moved below", Side::top, {20, 200}, false, false, {{20, 20}, {20, 190}}},
        {"right, moved left level with the top edge: not along the edge",
         Side::right,
         {-300, -30},
         false,
         false,
         {{-50, -20}, {-260, -30}}},
        {"clean above, grouped right",
         Side::right,
         {10, -300},
         true,
         false,
         {{50, -20}, {10, -288}}},
    };
    for (const Case& c : cases) {
        const LineEnds ends =
            treeLineEnds(c.side, {0, 0}, {100, 40}, c.child, {80, 20}, c.clean, c.parentIsRoot);
        expectNear(ends.start, c.expected.start, kNear, c.name);
        expectNear(ends.end, c.expected.end, kNear, c.name);
    }
}

// Wherever a child was moved, at least 50 from its parent's box (closer, the two boxes nearly
// touch), and whatever its side, the line to it does not pass under the parent's box.
TEST(ConnectionGeometry, ATreeLineNeverRunsUnderItsParent)
{
    // Parent and child are the same size, so the gap between the boxes is the distance between
    // centres less one full width or height.
    const QSizeF parent(150, 50), child(150, 50);
    // The box and half the stroke around it: a line along the edge is half hidden.
    const QRectF box = QRectF(-75, -25, 150, 50).adjusted(-1.25, -1.25, 1.25, 1.25);
    // Child centres in this area are skipped, its border included. At x 200 the child's box begins
    // at 125, which is 50 from the parent's edge at 75; at y 100 it begins at 75, again 50 from
    // the parent's edge at 25.
    const QRectF near = QRectF(-200, -100, 400, 200);
    int lines = 0;
    for (Side side : kSides)
        for (bool clean : {false, true})
            for (double x = -400; x <= 400; x += 25)
                for (double y = -300; y <= 300; y += 25) {
                    // Skipping happens before the count, so the counter below holds the lines that
                    // were really examined.
                    if (near.contains(QPointF(x, y)))
                        continue;
                    // The last argument treats the parent as the root, whose start stays on the
                    // border in clean mode too.
                    const LineEnds ends =
                        treeLineEnds(side, {0, 0}, parent, {x, y}, child, clean, true);
                    // The flattened curve is tested rather than the two ends, since the bend can
                    // carry a line back over the box even when both ends are outside it.
                    const FlatCurve curve(buildConnectionPath(ends.start, ends.end));
                    ++lines;
                    // The loop leaves out the first and last points. Samples within 2.5 of the
                    // start are exempt as well, because a line that begins on the border must lie
                    // within the widened box for a moment.
                    const QPolygonF& points = curve.points();
                    // Not through the box, nor along its edge; the line starts on it.
                    for (qsizetype i = 1; i + 1 < points.size(); ++i)
                        if (const QPointF point = points[i];
                            box.contains(point) && QLineF(point, ends.start).length() > 2.5) {
                            ADD_FAILURE()
                                << sideWord(side).toStdString() << " child at " << x << ", " << y
                                << (clean ? " (clean)" : "") << " runs under the parent at "
                                << point.x() << ", " << point.y();
                            // One failure for a line is enough; the remaining samples of the same
                            // curve would only repeat it.
                            break;
                        }
                }
    // Guards against a pass with nothing tested. The grid has 33 x 25 = 825 positions, of which 17
    // x 9 = 153 are too near, so 672 remain for each side and mode.
    EXPECT_GT(lines, 1000);
}

// A dash is 10 long with a gap of 6, a dot 2.5 with the same gap, and the last piece is cut at the
// line's length. On a line of 25 the second dash starts at 16 and stops at 25 instead of 26, while
// a fourth dot would start at 25.5 and is dropped. A solid line gives no pieces, and neither does
// a length of zero or NaN.
TEST(ConnectionGeometry, PatternPiecesFromTheStart)
{
    struct Case {
        const char* name;
        double length;
        ConnectionLinePattern pattern;
        std::vector<PatternPiece> expected;
    };
    const std::vector<Case> cases = {
        {"solid", 25, ConnectionLinePattern::solid, {}},
        {"dashed 25", 25, ConnectionLinePattern::dashed, {{0, 10}, {16, 25}}},
        {"dotted 25", 25, ConnectionLinePattern::dotted, {{0, 2.5}, {8.5, 11}, {17, 19.5}}},
        {"dashed 5", 5, ConnectionLinePattern::dashed, {{0, 5}}},
        {"no length", 0, ConnectionLinePattern::dashed, {}},
        {"NaN", std::numeric_limits<double>::quiet_NaN(), ConnectionLinePattern::dotted, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(patternPieces(c.length, c.pattern), c.expected) << c.name;
}

// Cost must not grow with distance: cutting a huge line into dots of 2.5 would otherwise produce a
// list without a practical limit.
TEST(ConnectionGeometry, FarLinesStayBoundedEverywhere)
{
    // Ends as far apart as stored positions may lie, and farther.
    for (const double far : {2 * mindmap::kMaxCoordinate, 1e300}) {
        const ConnectionPath path = buildConnectionPath({-far, -far}, {far, far / 3});
        const FlatCurve curve(path);
        // Stored coordinates must always give a usable curve. At 1e300 either outcome is accepted,
        // so the checks that need a contour are guarded below.
        ASSERT_TRUE(curve.hasContour() || far == 1e300);
        const std::vector<PatternPiece> dots =
            patternPieces(curve.length(), ConnectionLinePattern::dotted);
        EXPECT_LE(dots.size(), size_t(kMaxPatternPieces));
        if (curve.hasContour()) {
            // Once the limit on pieces is reached the last one stretches to the end, so the far
            // part of the line is still drawn.
            EXPECT_EQ(dots.back().to, curve.length()) << "the rest is one stroke";
            // The curve's own middle must be found close to it, even at this size.
            EXPECT_LT(distanceToPath(curve, curve.pointAt(curve.length() / 2)), 1.0);
        }
        // Holds with or without a contour: a point far off the line must not count as a hit.
        EXPECT_GT(distanceToPath(curve, {0, 1e9}), kHitDistance);
    }
    const double inf = std::numeric_limits<double>::infinity();
    // An infinite end leaves no contour, and the functions that use the curve then answer with
    // nothing rather than with NaN points.
    const FlatCurve broken(buildConnectionPath({0, 0}, {inf, 0}));
    EXPECT_FALSE(broken.hasContour());
    EXPECT_TRUE(arrowHeads(broken, ConnectionArrowStyle::both).empty());
    EXPECT_FALSE(labelPlacement(broken, 0.5, 0));
}

// A tip sits 14 in from its end: on a line of 100 the forward one is at 86 with angle 0, the
// backward one at 14 with angle pi. On a line of 10 that distance does not fit, so each tip is
// held at the opposite end, 0 and 10. With both arrows the forward head comes first in the list.
TEST(ConnectionGeometry, ArrowHeadsSitInsideTheEnds)
{
    struct Case {
        const char* name;
        double length;
        ConnectionArrowStyle style;
        std::vector<std::pair<QPointF, double>> tips; // tip and pointing angle
    };
    const double pi = std::numbers::pi;
    const std::vector<Case> cases = {
        {"none", 100, ConnectionArrowStyle::none, {}},
        {"forward", 100, ConnectionArrowStyle::forward, {{{86, 0}, 0}}},
        {"backward", 100, ConnectionArrowStyle::backward, {{{14, 0}, pi}}},
        {"both", 100, ConnectionArrowStyle::both, {{{86, 0}, 0}, {{14, 0}, pi}}},
        {"short both: forward at the start, backward at the end",
         10,
         ConnectionArrowStyle::both,
         {{{0, 0}, 0}, {{10, 0}, pi}}},
    };
    for (const Case& c : cases) {
        const FlatCurve curve(buildConnectionPath({0, 0}, {c.length, 0}));
        const std::vector<QPolygonF> heads = arrowHeads(curve, c.style);
        // Must stop the test on a mismatch, because the loop below indexes the expected tips by
        // the same number.
        ASSERT_EQ(heads.size(), c.tips.size()) << c.name;
        for (size_t i = 0; i < heads.size(); ++i) {
            const auto [tip, angle] = c.tips[i];
            // The expected triangle comes from arrowHead itself, so this loop checks position and
            // direction; the corners are checked against plain numbers at the end of the test.
            const QPolygonF expected = arrowHead(tip, angle);
            ASSERT_EQ(heads[i].size(), 3) << c.name;
            for (int k = 0; k < 3; ++k)
                expectNear(heads[i][k], expected[k], 1e-3, c.name);
        }
    }
    // 12 long, 30 degrees either side, behind the tip.
    const QPolygonF head = arrowHead({0, 0}, 0);
    expectNear(head[1], {-12 * std::cos(pi / 6), 6}, kNear, "corner below");
    expectNear(head[2], {-12 * std::cos(pi / 6), -6}, kNear, "corner above");
}

// The position is a fraction of the line's length, not of the curve's parameter: a quarter of 200
// gives x 50, where the parameter 0.25 would give 59.375. Fractions outside 0 to 1 are held at the
// ends. The offset is taken across the direction of travel, so 8 moves the label down on a
// rightward line and up on a leftward one.
TEST(ConnectionGeometry, LabelsAlongTheCurve)
{
    struct Case {
        const char* name;
        QPointF from, to;
        double position, offset;
        QPointF anchor;
        double angle;
    };
    const double pi = std::numbers::pi;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const std::vector<Case> cases = {
        {"middle", {0, 0}, {200, 0}, 0.5, 0, {100, 0}, 0},
        {"past the end", {0, 0}, {200, 0}, 1.7, 0, {200, 0}, 0},
        {"before the start", {0, 0}, {200, 0}, -0.3, 0, {0, 0}, 0},
        {"positive offset moves down on a rightward line", {0, 0}, {200, 0}, 0.25, 8, {50, 8}, 0},
        {"leftward line turns the text over", {200, 0}, {0, 0}, 0.5, 8, {100, -8}, pi},
        {"NaN position is the middle", {0, 0}, {200, 0}, nan, 0, {100, 0}, 0},
        {"huge offset is held", {0, 0}, {200, 0}, 0.5, 1e300, {100, kMaxLabelOffset}, 0},
    };
    for (const Case& c : cases) {
        const auto at =
            labelPlacement(FlatCurve(buildConnectionPath(c.from, c.to)), c.position, c.offset);
        ASSERT_TRUE(at) << c.name;
        expectNear(at->anchor, c.anchor, 1e-6, c.name);
        // Pi and -pi are the same direction, so the sign is dropped before comparing.
        EXPECT_NEAR(std::abs(at->angle), c.angle, 1e-9) << c.name;
    }
    EXPECT_FALSE(labelPlacement(FlatCurve(buildConnectionPath({5, 5}, {5, 5})), 0.5, 0))
        << "a line of no length has no label";
    // Label text is brought onto a single line and cut short, however long the input is.
    EXPECT_EQ(labelLine(QStringLiteral("two\nlines")), QStringLiteral("two lines"));
    EXPECT_LE(labelLine(QString(1'000'000, u'x')).size(), 1000);
}

TEST(ConnectionGeometry, HitTestTakesTheNearestWithinTen)
{
    // Tree lines are known by their child's id and free ones by their connection id, so only the
    // matching field is filled.
    const auto line = [](QPointF a, QPointF b, bool tree, const char* id) {
        ConnectionVisual v;
        v.path = buildConnectionPath(a, b);
        v.isTree = tree;
        if (tree)
            v.childId = QString::fromLatin1(id);
        else
            v.connectionId = QString::fromLatin1(id);
        return v;
    };
    const std::vector<ConnectionVisual> tree = {line({0, 0}, {200, 0}, true, "t1"),
                                                line({0, 100}, {200, 100}, true, "t2")};
    const std::vector<ConnectionVisual> free = {line({0, 8}, {200, 8}, false, "c1"),
                                                line({0, 50}, {200, 50}, false, "c2"),
                                                line({300, 300}, {300, 300}, false, "self")};
    struct Case {
        const char* name;
        QPointF point;
        const char* expected; // nullptr: none
    };
    const std::vector<Case> cases = {
        {"on a sample", {100, 0}, "t1"},
        {"tie of 4: the tree line", {100, 4}, "t1"},
        {"nearer the free one", {100, 7}, "c1"},
        {"exactly 10 from a sample", {100, 60}, "c2"},
        {"10.01 away", {100, 60.01}, nullptr},
        {"nowhere", {1000, 1000}, nullptr},
        {"on a line of no length", {300, 300}, nullptr},
    };
    for (const Case& c : cases) {
        const ConnectionVisual* hit = hitTestConnections(tree, free, c.point);
        // A null expectation means no hit; the rest of the loop reads through the pointer and must
        // be skipped.
        if (!c.expected) {
            EXPECT_EQ(hit, nullptr) << c.name;
            continue;
        }
        ASSERT_NE(hit, nullptr) << c.name;
        EXPECT_EQ(hit->isTree ? *hit->childId : *hit->connectionId, QString::fromLatin1(c.expected))
            << c.name;
    }
}

// A missing arrow is not the same as the service's default: the default style says none, while a
// style without a known arrow name falls back to forward. Colours also have two fallbacks, grey
// 999999 when the value is missing or no string, and E0E0E0 when the text cannot be read. Clean
// mode ignores the stored colour and takes the border colour passed in.
TEST(ConnectionGeometry, TreeLinkStylesFallBack)
{
    struct Case {
        const char* name;
        const char* style;
        bool clean;
        ConnectionArrowStyle arrow;
        ConnectionLinePattern pattern;
        QRgb colour;
        double position;
    };
    const Json defaults = MindMapService::defaultTreeLinkStyle();
    const std::vector<Case> cases = {
        {"service default", nullptr, false, ConnectionArrowStyle::none,
         ConnectionLinePattern::solid, 0xFF999999, 0.5},
        {"unknown arrow name", R"({"arrowStyle":"sideways","linePattern":"dotted"})", false,
         ConnectionArrowStyle::forward, ConnectionLinePattern::dotted, 0xFF999999, 0.5},
        {"stored without arrow", R"({"color":"#123456","labelPosition":"x"})", false,
         ConnectionArrowStyle::forward, ConnectionLinePattern::solid, 0xFF123456, 0.5},
        {"wrong kinds", R"({"color":7,"linePattern":3,"labelPosition":0.25})", false,
         ConnectionArrowStyle::forward, ConnectionLinePattern::solid, 0xFF999999, 0.25},
        {"clean takes the child's border", R"({"color":"#123456","arrowStyle":"both"})", true,
         ConnectionArrowStyle::both, ConnectionLinePattern::solid, 0xFFAB0000, 0.5},
        {"unreadable colour", R"({"color":"red"})", false, ConnectionArrowStyle::forward,
         ConnectionLinePattern::solid, 0xFFE0E0E0, 0.5},
    };
    for (const Case& c : cases) {
        ConnectionVisual v;
        // A null style in the table stands for the service's own default; the others are parsed as
        // stored JSON.
        const Json style = c.style ? parseJson(QByteArray(c.style)) : defaults;
        applyTreeLinkStyle(v, style, c.clean, QStringLiteral("#AB0000"));
        EXPECT_EQ(v.arrowStyle, c.arrow) << c.name;
        EXPECT_EQ(v.linePattern, c.pattern) << c.name;
        EXPECT_EQ(v.color, c.colour) << c.name;
        EXPECT_EQ(v.labelPosition, c.position) << c.name;
        EXPECT_TRUE(v.isTree) << c.name;
    }
}

// The side is kept in the node's notes. Callers also give a position that agrees with it, so the
// two never contradict each other in these tests.
MindMapNode childOf(const QString& parent, const QString& id, const QString& side, QPointF at)
{
    MindMapNode node;
    node.id = id;
    node.parentId = parent;
    node.label = id;
    node.notes = side;
    node.xPosition = at.x();
    node.yPosition = at.y();
    return node;
}

// root with a child on each side; "r" has a child "r1".
MindMapData fourSidedMap()
{
    MindMapData map = MindMapData::withTitle(QStringLiteral("Plan"));
    map.rootNode().xPosition = 0;
    map.rootNode().yPosition = 0;
    // The parent must already be in the map, which is why "r" is added before "r1". The id is
    // appended to the parent's list first, because the node is moved away on the next line.
    const auto add = [&](MindMapNode node) {
        map.node(*node.parentId)->childrenIds.append(node.id);
        map.insertNode(std::move(node));
    };
    add(childOf(mindmap::kRootId, "l", "left", {-300, 0}));
    add(childOf(mindmap::kRootId, "r", "right", {300, 0}));
    add(childOf(mindmap::kRootId, "t", "top", {0, -200}));
    add(childOf(mindmap::kRootId, "b", "bottom", {0, 200}));
    add(childOf("r", "r1", "right", {600, 0}));
    return map;
}

// Reduces the visuals to "parent->child" texts in drawing order, so both a wrong order and a
// missing line show up in one comparison.
QStringList treeLineKeys(const ConnectionVisuals& visuals)
{
    QStringList keys;
    for (const ConnectionVisual& v : visuals.treeLineVisuals())
        keys << *v.parentId + "->" + *v.childId;
    return keys;
}

// Lines go top, right, bottom, left, although the map adds left first, and a child's own lines
// follow directly after the line to it. Hiding root->r or folding the right side therefore also
// takes away r->r1.
TEST(ConnectionVisuals, TreeLinesInSideOrderSkippingHiddenAndFolded)
{
    struct Case {
        const char* name;
        std::function<void(MindMapService&)> change;
        QStringList expected;
    };
    const std::vector<Case> cases = {
        {"all sides, subtree after its line",
         [](MindMapService&) {},
         {"root->t", "root->r", "r->r1", "root->b", "root->l"}},
        {"hidden line hides the lines below",
         [](MindMapService& s) { s.hideTreeConnection(mindmap::kRootId, "r"); },
         {"root->t", "root->b", "root->l"}},
        {"folded right side",
         [](MindMapService& s) {
             OrderedMap<QString, bool> folded;
             folded.insert(QStringLiteral("right"), true);
             s.updateNode(mindmap::kRootId, {.foldedDirections = folded});
         },
         {"root->t", "root->b", "root->l"}},
    };
    for (const Case& c : cases) {
        // A new service for each case keeps a hidden line or a folded side from reaching the next
        // one.
        MindMapService service(fourSidedMap());
        c.change(service);
        ConnectionVisuals visuals;
        // The tree is walked after the change, since the walk decides which nodes still have
        // lines.
        visuals.rebuild(service, walkDrawnTree(service.data()), {});
        EXPECT_EQ(treeLineKeys(visuals), c.expected) << c.name;
    }
}

// "l" has both a stored link colour and a border colour, so it shows which one wins: FF0000
// normally, 654321 in clean mode. "r" has only a border, which must not colour its line outside
// clean mode.
TEST(ConnectionVisuals, CleanModeColoursLinesByTheirChild)
{
    MindMapData map = fourSidedMap();
    map.node("r")->style.borderColor = "#123456";
    map.node("l")->style.borderColor = "#654321";
    MindMapService service(std::move(map));
    service.updateTreeLinkStyle(mindmap::kRootId, "l", {.color = "#FF0000"});
    for (const bool clean : {false, true}) {
        ConnectionVisuals visuals;
        visuals.rebuild(service, walkDrawnTree(service.data()), {.clean = clean});
        for (const ConnectionVisual& v : visuals.treeLineVisuals()) {
            QRgb expected = look::kDefaultLinkColour;
            if (*v.childId == "l")
                expected = clean ? 0xFF654321 : 0xFFFF0000;
            else if (*v.childId == "r" && clean)
                expected = 0xFF123456;
            else if (clean)
                expected = 0xFFCCCCCC; // the default border
            EXPECT_EQ(v.color, expected) << clean << " " << v.childId->toStdString();
        }
    }
}

// Of the two free connections one names a node that does not exist and must leave no visual
// behind, rather than a line to nowhere.
TEST(ConnectionVisuals, FreeConnectionsToMissingNodesAreSkippedAndFocusDims)
{
    MindMapData map = fourSidedMap();
    map.connections.append(
        mindmap::NodeConnection({.id = "lr", .sourceNodeId = "l", .targetNodeId = "r"}));
    map.connections.append(
        mindmap::NodeConnection({.id = "gone", .sourceNodeId = "l", .targetNodeId = "nobody"}));
    MindMapService service(std::move(map));
    ConnectionVisuals visuals;
    // Passed by address below, so it has to be a named variable that lives through the rebuild.
    const std::optional<QSet<QString>> focus = QSet<QString>{"root", "r", "r1"};
    visuals.rebuild(service, walkDrawnTree(service.data()), {.focusedNodeIds = &focus});
    // Stops the test unless there is exactly one visual, because the next line reads the first
    // element.
    ASSERT_EQ(visuals.connectionVisuals().size(), 1u);
    const ConnectionVisual& lr = visuals.connectionVisuals()[0];
    EXPECT_EQ(lr.connectionId, "lr");
    // Ends on the facing sides of the two boxes (150 wide).
    expectNear(lr.path.start, mapToCanvas({-225, 0}), kNear, "start");
    expectNear(lr.path.end, mapToCanvas({225, 0}), kNear, "end");
    // "r" is in focus but "l" is not; one end outside the focus is enough to dim a line.
    EXPECT_TRUE(lr.dimmed);
    // By the same rule root->r and r->r1 stay bright, while the lines to "t", "b" and "l" are
    // dimmed.
    for (const ConnectionVisual& v : visuals.treeLineVisuals())
        EXPECT_EQ(v.dimmed, !(focus->contains(*v.parentId) && focus->contains(*v.childId)))
            << v.childId->toStdString();
}

} // namespace
} // namespace tavora::mindmaps
