#include "src/features/notes/model/ink_selection.h"

#include <gtest/gtest.h>

namespace tavora::notes {
namespace {

const std::vector<Point> kSquare{{0, 0}, {10, 0}, {10, 10}, {0, 10}};
// A "U" open at the top: the notch x 4..6, y 0..6 lies outside.
const std::vector<Point> kCup{{0, 0}, {4, 0}, {4, 6}, {6, 6}, {6, 0}, {10, 0}, {10, 10}, {0, 10}};

InkStroke stroke(std::vector<Point> points)
{
    return InkStroke{std::move(points), 0xFF000000u, 3, false};
}

TEST(InkSelectionTest, PointInPolygonFollowsEvenOddRule)
{
    struct Case {
        const char* name;
        Point point;
        const std::vector<Point>* polygon;
        bool inside;
    };
    const std::vector<Point> twoPoints{{0, 0}, {10, 10}};
    const std::vector<Point> flat{{0, 5}, {10, 5}, {20, 5}};
    const Case cases[] = {
        {"centre of square", {5, 5}, &kSquare, true},
        {"right of square", {15, 5}, &kSquare, false},
        {"left of square", {-1, 5}, &kSquare, false},
        {"above square", {5, -1}, &kSquare, false},
        // Edges follow the strict comparisons: the left and top edges count as inside, the
        // right and bottom ones do not.
        {"on left edge", {0, 5}, &kSquare, true},
        {"on right edge", {10, 5}, &kSquare, false},
        {"on top edge", {5, 0}, &kSquare, true},
        {"on bottom edge", {5, 10}, &kSquare, false},
        {"inside cup notch", {5, 3}, &kCup, false},
        {"cup left arm", {2, 3}, &kCup, true},
        {"cup right arm", {8, 3}, &kCup, true},
        {"cup bottom", {5, 8}, &kCup, true},
        {"two-point polygon", {5, 5}, &twoPoints, false},
        {"degenerate flat polygon", {5, 5}, &flat, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(InkSelection::pointInPolygon(c.point, *c.polygon), c.inside) << c.name;
}

TEST(InkSelectionTest, StrokesAreCaughtWhenAtLeastHalfTheirPointsAreInside)
{
    const std::vector<InkStroke> strokes{
        stroke({{1, 1}, {2, 2}, {20, 20}, {30, 30}}), // 2 of 4 inside
        stroke({{1, 1}, {20, 20}, {30, 30}, {40, 40}}), // 1 of 4
        stroke({}),                                     // no points: skipped
        stroke({{5, 5}}),                               // 1 of 1
        stroke({{5, 3}, {5, 4}, {2, 3}}),               // 1 of 3: two in the cup's notch
        stroke({{50, 50}}),
    };
    EXPECT_EQ(InkSelection::strokesInLasso(strokes, kSquare), (std::vector<int>{0, 3, 4}));
    // The dot at (5,5) lies in the cup's notch.
    EXPECT_EQ(InkSelection::strokesInLasso(strokes, kCup), (std::vector<int>{0}));
    // A lasso of two points catches nothing, even across strokes.
    EXPECT_TRUE(InkSelection::strokesInLasso(strokes, {{0, 0}, {10, 10}}).empty());
    EXPECT_TRUE(InkSelection::strokesInLasso(strokes, {}).empty());
}

TEST(InkSelectionTest, BoundsCoverTheGivenStrokesOnly)
{
    const std::vector<InkStroke> strokes{
        stroke({{3, 4}, {-2, 8}}),
        stroke({{100, 100}}),
        stroke({}),
        stroke({{7, -1}, {5, 5}}),
    };
    EXPECT_EQ(InkSelection::boundsOf(strokes, {0, 3}), (InkBounds{-2, -1, 7, 8}));
    EXPECT_EQ(InkSelection::boundsOf(strokes, {1}), (InkBounds{100, 100, 100, 100}));
    EXPECT_EQ(InkSelection::boundsOf(strokes, {}), std::nullopt);
    EXPECT_EQ(InkSelection::boundsOf(strokes, {2}), std::nullopt);
    // Indexes left over from a longer list are passed over.
    EXPECT_EQ(InkSelection::boundsOf(strokes, {1, 9, -1}), (InkBounds{100, 100, 100, 100}));
}

} // namespace
} // namespace tavora::notes
