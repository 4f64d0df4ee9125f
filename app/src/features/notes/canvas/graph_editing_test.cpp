/*
 * Exercises the graph editor without any widget, by changing a GraphContent through the editor or
 * directly and checking the content, the compiled forms and the resolved graph. The fixture's
 * clock stands still, which makes ids predictable and forces the collision handling to work. Tests
 * that read compiled forms or set parameters first call refresh() or resolved(), since edits alone
 * do not update them. References from resolved() all name one object inside the editor, so a later
 * call can change what an earlier reference shows.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "graph_editing.h"
#include "graph_look.h"
#include "src/features/notes/model/expression_eval.h"

namespace tavora::notes::canvas {
namespace {

// The editor keeps a pointer to content and its clock reads micros, so both are declared before it
// and are ready when it is constructed.
struct GraphEditing : ::testing::Test {
    GraphContent content{QStringLiteral("g1")};
    std::int64_t micros = 5'000'000;
    GraphEditor editor{content, QStringLiteral("b1"), [this] { return micros; }};

    PlotFunction& addWith(const QString& expression)
    {
        // The reference points into the function vector and may dangle after the next add; tests
        // that need the function later copy its id.
        PlotFunction& f = editor.addFunction();
        f.expression = expression;
        return f;
    }
};

TEST_F(GraphEditing, NewFunctionsTakeThePaletteInTurnAndDistinctIds)
{
    // With the clock fixed at 5000000, the ids must count up to 5000006 to stay distinct, and the
    // seventh colour wraps round to the first.
    for (int i = 0; i < 7; ++i)
        editor.addFunction();
    ASSERT_EQ(content.functions.size(), 7u);
    EXPECT_EQ(content.functions[0].expression, QStringLiteral("x^2"));
    EXPECT_EQ(content.functions[0].color, 0xFF2563EBu);
    EXPECT_EQ(content.functions[0].id, QStringLiteral("b1-fn-5000000"));
    EXPECT_EQ(content.functions[1].expression, QString());
    EXPECT_EQ(content.functions[1].color, 0xFFDC2626u);
    EXPECT_EQ(content.functions[6].color, 0xFF2563EBu); // 6 mod 6
    QSet<QString> ids;
    for (const PlotFunction& f : content.functions) {
        EXPECT_TRUE(f.visible);
        ids.insert(f.id);
    }
    EXPECT_EQ(ids.size(), 7);
    // A blank expression is valid: no message, and it is drawn (as 0).
    editor.refresh();
    EXPECT_FALSE(editor.isInvalid(content.functions[1]));
    EXPECT_EQ(editor.resolved().functions.size(), 7u);
}

TEST_F(GraphEditing, ColoursCycleThroughThePalette)
{
    EXPECT_EQ(nextGraphColour(kGraphPalette[0]), kGraphPalette[1]);
    EXPECT_EQ(nextGraphColour(kGraphPalette[5]), kGraphPalette[0]);
    // A colour outside the palette counts as index -1, so its successor is entry 0.
    EXPECT_EQ(nextGraphColour(0xFF123456u), kGraphPalette[0]);
    const QString id = editor.addFunction().id;
    EXPECT_TRUE(editor.cycleFunctionColour(id));
    EXPECT_EQ(content.functions[0].color, kGraphPalette[1]);
    EXPECT_FALSE(editor.cycleFunctionColour(QStringLiteral("gone")));
}

TEST_F(GraphEditing, ParametersFollowTheFreeNamesOfTheExpressions)
{
    PlotFunction& f = addWith(QStringLiteral("a*x^2 + b"));
    const QString id = f.id;
    editor.refresh();
    EXPECT_EQ(content.parameters.keys(), (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
    EXPECT_EQ(content.parameters.value(QStringLiteral("a")), 1.0);
    // Works only because the refresh above has created the parameter; b keeps its default of 1,
    // which gives 2 * 9 + 1 = 19 at x = 3.
    ASSERT_TRUE(editor.setParameter(QStringLiteral("a"), 2));
    editor.refresh();
    EXPECT_DOUBLE_EQ(*editor.compiled(id)->evalAt(3), 2 * 9 + 1);
    // A hidden function still counts; a removed name goes with its value.
    ASSERT_TRUE(editor.toggleVisible(id));
    ASSERT_TRUE(editor.setExpression(id, QStringLiteral("a*x^2")));
    editor.refresh();
    EXPECT_EQ(content.parameters.keys(), QStringList{QStringLiteral("a")});
    // The 2 set earlier survives an edit of the expression, because a is still used in it.
    EXPECT_EQ(content.parameters.value(QStringLiteral("a")), 2.0);
    // A blank expression contributes no names, so the last parameter goes as well.
    ASSERT_TRUE(editor.setExpression(id, QStringLiteral("   ")));
    editor.refresh();
    EXPECT_TRUE(content.parameters.isEmpty());
}

TEST_F(GraphEditing, SliderValuesStayInTheSliderRange)
{
    addWith(QStringLiteral("k*x"));
    editor.refresh();
    // An out-of-range value is clamped to 10 and still reported as a change, while NaN and the
    // unknown name q are refused.
    EXPECT_TRUE(editor.setParameter(QStringLiteral("k"), 25));
    EXPECT_EQ(content.parameters.value(QStringLiteral("k")), 10.0);
    EXPECT_TRUE(editor.setParameter(QStringLiteral("k"), -3.5));
    EXPECT_EQ(content.parameters.value(QStringLiteral("k")), -3.5);
    EXPECT_FALSE(editor.setParameter(QStringLiteral("k"), std::nan("")));
    EXPECT_FALSE(editor.setParameter(QStringLiteral("q"), 1));
    EXPECT_FALSE(content.parameters.contains(QStringLiteral("q")));
}

TEST_F(GraphEditing, ZoomResetAndFitChangeOnlyTheWindow)
{
    editor.zoom(0.8);
    editor.zoom(0.8);
    // Two zooms by 0.8 scale the default window by 0.64: 10 becomes 6.4 and -7 becomes -4.48.
    EXPECT_NEAR(content.xMax, 6.4, 1e-12);
    EXPECT_NEAR(content.yMin, -4.48, 1e-12);
    editor.resetView();
    EXPECT_EQ(windowOf(content), kDefaultGraphWindow);

    addWith(QStringLiteral("x^2"));
    ASSERT_TRUE(editor.fitY());
    // On -10 to 10, x^2 runs from 0 to 100; the fitted axis leaves 10.5 free on either side.
    EXPECT_DOUBLE_EQ(content.yMin, -10.5);
    EXPECT_DOUBLE_EQ(content.yMax, 110.5);
    EXPECT_EQ(content.xMin, -10);
    EXPECT_EQ(content.xMax, 10);

    // Only hidden or constant functions: nothing changes.
    editor.resetView();
    // Hiding x^2 leaves only the constant 4, which has no height to fit.
    ASSERT_TRUE(editor.toggleVisible(content.functions[0].id));
    addWith(QStringLiteral("4"));
    EXPECT_FALSE(editor.fitY());
    EXPECT_EQ(windowOf(content), kDefaultGraphWindow);
}

TEST_F(GraphEditing, ABrokenStoredWindowIsEditedFromTheDefault)
{
    // An x axis of zero width and a NaN bound make the window unusable, so the zoom starts from
    // the default: -10 to 10 and -7 to 7, halved.
    content.xMin = content.xMax = 3;
    content.yMin = std::numeric_limits<double>::quiet_NaN();
    editor.zoom(0.5);
    EXPECT_EQ(windowOf(content), (GraphWindow{-5, 5, -3.5, 3.5}));
    content.xMin = content.xMax = 3;
    editor.toggleTangent();
    // The middle of the default axis is 0; taking the stored bounds would have given 3.
    EXPECT_EQ(content.tangentX, 0.0);
}

TEST_F(GraphEditing, TangentAndAreaTogglesAndTheirFields)
{
    editor.toggleTangent();
    EXPECT_EQ(content.tangentX, 0.0);
    EXPECT_EQ(graphNumberText(*content.tangentX), QStringLiteral("0"));
    editor.toggleArea();
    EXPECT_EQ(content.areaFrom, 1.0);
    EXPECT_EQ(content.areaTo, 3.0);
    EXPECT_TRUE(editor.setTangentX(QStringLiteral(" 2.5")));
    EXPECT_EQ(content.tangentX, 2.5);
    // Besides empty and non-numeric text, the words for infinity and NaN are refused, and so is
    // 1e999, which overflows a double. The value 2.5 must survive all of them.
    for (const char* bad : {"", "abc", "inf", "nan", "1e999"})
        EXPECT_FALSE(editor.setTangentX(QString::fromLatin1(bad))) << bad;
    EXPECT_EQ(content.tangentX, 2.5);
    EXPECT_TRUE(editor.setAreaFrom(QStringLiteral("-1")));
    EXPECT_TRUE(editor.setAreaTo(QStringLiteral("4")));
    EXPECT_EQ(content.areaFrom, -1.0);
    EXPECT_EQ(content.areaTo, 4.0);
    editor.toggleTangent();
    editor.toggleArea();
    EXPECT_FALSE(content.tangentX);
    EXPECT_FALSE(content.areaFrom);
    EXPECT_FALSE(content.areaTo);
}

TEST_F(GraphEditing, TheAngleUnitRecompilesEveryFunction)
{
    const QString id = addWith(QStringLiteral("sin(x)")).id;
    editor.refresh();
    // 90 is read as radians here, giving about 0.894; after the switch to degrees the same text
    // gives 1.
    EXPECT_NEAR(*editor.compiled(id)->evalAt(90), std::sin(90.0), 1e-12);
    editor.toggleDegrees();
    editor.refresh();
    EXPECT_TRUE(content.degrees);
    EXPECT_NEAR(*editor.compiled(id)->evalAt(90), 1, 1e-12);
    // Switching the unit empties the cache, so only the entry compiled for degrees is left.
    EXPECT_EQ(editor.cachedExpressions(), 1);
}

TEST_F(GraphEditing, TheCompileCacheIsBounded)
{
    const QString id = addWith(QString()).id;
    // 768 different texts fill the cache several times over; the 257th one already forces a clear.
    for (int i = 0; i < 3 * GraphEditor::kMaxCachedExpressions; ++i) {
        editor.setExpression(id, QStringLiteral("x + ") + QString::number(i));
        editor.refresh();
        ASSERT_LE(editor.cachedExpressions(), GraphEditor::kMaxCachedExpressions);
    }
    // The last text is "x + 767", so the value at 1 is 768: the function in use still evaluates
    // correctly after the clears.
    EXPECT_DOUBLE_EQ(*editor.compiled(id)->evalAt(1),
                     1 + 3 * GraphEditor::kMaxCachedExpressions - 1);
}

TEST_F(GraphEditing, AnalysisRunsOnlyWhenItsInputsChange)
{
    addWith(QStringLiteral("x^2 - 1"));
    addWith(QStringLiteral("a*x"));
    content.showRoots = true;
    content.showIntersections = true;
    const ResolvedGraph& first = editor.resolved();
    EXPECT_EQ(editor.analysisRuns(), 1);
    const std::int64_t evaluations = editor.analysisEvaluations();
    EXPECT_GT(evaluations, 600);
    // Roots come in the order of the functions, then by x, which is why the 0 of the second
    // function is last.
    ASSERT_EQ(first.roots.size(), 3u); // -1 and 1, then 0 of a*x
    EXPECT_DOUBLE_EQ(first.roots[0].x, -1);
    EXPECT_DOUBLE_EQ(first.roots[1].x, 1);
    EXPECT_EQ(first.roots[0].color, content.functions[0].color);
    // The parameter a was created with value 1 by resolved(), so both solutions, (1 ± sqrt(5)) /
    // 2, lie inside the window.
    EXPECT_EQ(first.intersections.size(), 2u); // x^2 - 1 = x

    // What a hover or a repaint asks for: the same answer, no solver run.
    for (int i = 0; i < 20; ++i)
        editor.resolved();
    EXPECT_EQ(editor.analysisRuns(), 1);
    EXPECT_EQ(editor.analysisEvaluations(), evaluations);

    // The window, a parameter and an expression each run it again.
    editor.zoom(0.8);
    editor.resolved();
    EXPECT_EQ(editor.analysisRuns(), 2);
    editor.setParameter(QStringLiteral("a"), 3);
    // This is the same object as `first`, now holding the graph for a = 3, where x^2 - 3x - 1 = 0
    // has the solutions (3 ± sqrt(13)) / 2.
    const ResolvedGraph& moved = editor.resolved();
    EXPECT_EQ(editor.analysisRuns(), 3);
    ASSERT_EQ(moved.intersections.size(), 2u);
    EXPECT_NEAR(moved.intersections[0].x, (3 - std::sqrt(13.0)) / 2, 1e-9);
    editor.setExpression(content.functions[0].id, QStringLiteral("x^2 - 4"));
    editor.resolved();
    EXPECT_EQ(editor.analysisRuns(), 4);
}

TEST_F(GraphEditing, PolesAndJumpsAreNeitherRootsNorIntersections)
{
    addWith(QStringLiteral("tan(x)"));
    addWith(QStringLiteral("1/x"));
    addWith(QStringLiteral("sgn(x-0.5)"));
    content.showRoots = true;
    content.showIntersections = true;
    const ResolvedGraph& g = editor.resolved();
    // tan x has its zeros at multiples of pi in [-10, 10]: -3pi .. 3pi; 1/x none; sgn only
    // where a sample meets its value 0 at 0.5.
    std::vector<double> roots;
    for (const ResolvedGraphRoot& r : g.roots)
        if (r.color == content.functions[0].color)
            roots.push_back(r.x);
    ASSERT_EQ(roots.size(), 7u);
    // Seven zeros of tan x and one of sgn. The window of 20 is sampled in steps of 1/30, so 0.5 is
    // step 315 from the left edge and the exact value 0 is met there.
    ASSERT_EQ(g.roots.size(), 8u);
    EXPECT_DOUBLE_EQ(g.roots.back().x, 0.5);
    EXPECT_EQ(g.roots.back().color, content.functions[2].color);
    for (int k = -3; k <= 3; ++k)
        EXPECT_NEAR(roots[std::size_t(k + 3)], k * M_PI, 1e-9) << k;
    // Crossings are real: tan x = 1/x lies where x tan x = 1.
    for (const Point& p : g.intersections)
        EXPECT_TRUE(std::abs(p.x * std::tan(p.x) - 1) < 1e-6 ||
                    std::abs(std::tan(p.x) - (p.x > 0.5 ? 1 : -1)) < 1e-6 ||
                    std::abs(1 / p.x - (p.x > 0.5 ? 1 : -1)) < 1e-6)
            << p.x;
    EXPECT_FALSE(g.intersections.empty());
    // Helper on its own: a root, a pole, a jump.
    const auto tan = [](double x) -> std::optional<double> { return std::tan(x); };
    EXPECT_TRUE(isGraphZero(tan, M_PI, 0.03));
    // At the double nearest pi/2 the tangent is huge, while 0.03 to either side it is only about
    // 33, so the neighbours are smaller and the point is rejected.
    EXPECT_FALSE(isGraphZero(tan, M_PI / 2, 0.03));
    const auto step = [](double x) -> std::optional<double> { return x < 0 ? -1.0 : 1.0; };
    // The step function has magnitude 1 everywhere; neighbours that are merely equal must not make
    // the jump a root.
    EXPECT_FALSE(isGraphZero(step, 0, 0.03));
}

TEST_F(GraphEditing, OverlaysBelongToTheFirstPlottableFunction)
{
    addWith(QStringLiteral("sqrt(x)"));
    addWith(QStringLiteral("(x+1")); // invalid: never plotted nor analysed
    content.tangentX = -1;           // sqrt is undefined there
    content.areaFrom = 4;
    content.areaTo = 0;
    content.showRoots = true;
    const ResolvedGraph& g = editor.resolved();
    ASSERT_EQ(g.functions.size(), 1u);
    EXPECT_TRUE(editor.isInvalid(content.functions[1]));
    EXPECT_FALSE(g.tangent);
    ASSERT_TRUE(g.area);
    // The integral of sqrt(x) from 0 to 4 is 16/3; the reversed bounds turn its sign.
    EXPECT_NEAR(g.area->integral, -16.0 / 3, 0.01); // from 4 down to 0
    content.tangentX = 4;
    ASSERT_TRUE(editor.resolved().tangent);
    // The slope of sqrt(x) at 4 is 1 / (2 * 2) = 0.25, and the point of contact is at y = 2.
    EXPECT_NEAR(editor.resolved().tangent->slope, 0.25, 1e-6);
    EXPECT_NEAR(editor.resolved().tangent->y, 2, 1e-12);

    // Nothing plottable: no overlay at all.
    editor.toggleVisible(content.functions[0].id);
    const ResolvedGraph& hidden = editor.resolved();
    EXPECT_TRUE(hidden.functions.empty());
    EXPECT_FALSE(hidden.area);
    EXPECT_FALSE(hidden.tangent);
    EXPECT_TRUE(hidden.roots.empty());
}

TEST_F(GraphEditing, DataSetsStartWithThreePointsAndAFit)
{
    GraphSeries& s = editor.addDataSeries();
    EXPECT_EQ(s.id, QStringLiteral("b1-ds-5000000"));
    EXPECT_EQ(s.name, QStringLiteral("Data 1"));
    EXPECT_EQ(s.color, 0xFFDC2626u);
    EXPECT_EQ(s.points, (std::vector<Point>{{1, 2}, {2, 3.5}, {3, 5}}));
    EXPECT_TRUE(s.fit && s.showDots && !s.showLine);
    // The id is copied because adding the next series may move the vector's elements and leave `s`
    // dangling.
    const QString id = s.id;
    EXPECT_EQ(editor.addDataSeries().name, QStringLiteral("Data 2"));
    EXPECT_EQ(content.dataSeries[1].color, kGraphPalette[2]);
    const ResolvedGraph& g = editor.resolved();
    ASSERT_EQ(g.series.size(), 2u);
    ASSERT_TRUE(g.series[0].fit);
    EXPECT_NEAR(g.series[0].fit->slope, 1.5, 1e-12);
    EXPECT_NEAR(g.series[0].fit->intercept, 0.5, 1e-12);
    EXPECT_NEAR(g.series[0].fit->r2, 1, 1e-12);
    // Only two lines yield a point: the blank line, the one with a word and the one with a single
    // number are skipped, and the third number in "3 4 5" is ignored.
    ASSERT_TRUE(editor.setSeriesPoints(id, QStringLiteral("1,2\n\n3 4 5\nabc, 6\n7")));
    EXPECT_EQ(content.dataSeries[0].points, (std::vector<Point>{{1, 2}, {3, 4}}));
    ASSERT_TRUE(editor.setSeriesPoints(id, QStringLiteral("1, 2")));
    EXPECT_FALSE(editor.resolved().series[0].fit); // one point: no fit
    EXPECT_TRUE(editor.deleteDataSeries(id));
    EXPECT_EQ(content.dataSeries.size(), 1u);
}

TEST(GraphSymbols, InsertionReplacesTheSelectionAndPlacesTheCaret)
{
    const struct {
        const char* text;
        int start, end;
        const char* symbol;
        const char* result;
        int caret;
    } cases[] = {
        {"", -1, -1, "sqrt()", "sqrt()", 5}, {"x", -1, -1, "^2", "x^2", 3},
        {"2x+1", 1, 1, "()", "2()x+1", 2},   {"sin(x)", 4, 5, "pi", "sin(pi)", 6},
        {"abc", 2, 0, "e", "ec", 1},   // a reversed selection
        {"ab", 10, 20, "/", "ab/", 3}, // bounds past the end
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // A bound of -1 means the end of the text, and so do bounds past it: for "ab" both 10 and
        // 20 become 2, which makes the insertion an append.
        const GraphSymbolInsertion out = insertGraphSymbol(QString::fromLatin1(c.text), c.start,
                                                           c.end, QString::fromLatin1(c.symbol));
        EXPECT_EQ(out.text, QString::fromLatin1(c.result));
        EXPECT_EQ(out.caret, c.caret);
    }
}

} // namespace
} // namespace tavora::notes::canvas
