/*
 * Checks ink at three levels. InkGesturesTest drives InkGestures directly with pointer and pan
 * calls and watches the page's strokes and the hook counters. InkPainterTest paints strokes into
 * an image and reads pixels back. InkCanvasTest sends mouse events to a shown CanvasArea, which
 * covers the route from widget to page, including which widget gets the pointer. Expected values
 * are worked out from the default pen width of 3 unless a case sets its own.
 */
#include <QImage>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <deque>
#include <gtest/gtest.h>

#include "block_chrome.h"
#include "canvas_area.h"
#include "ink_gestures.h"
#include "ink_layer.h"
#include "ink_painter.h"

namespace tavora::notes::canvas {
namespace {

// Opaque black at width 3, so cases that care only about position can leave out the look.
InkStroke strokeOf(std::vector<Point> points, bool highlight = false)
{
    return InkStroke{std::move(points), 0xFF000000u, 3, highlight};
}

// Gestures over one page, counting what they report.
class InkGesturesTest : public ::testing::Test {
protected:
    InkGesturesTest()
        : gestures(InkGestures::Hooks{
              .repaint = [this] { ++repaints; },
              .inkChanged = [this] { ++inkChanges; },
              .scrollByDrag = [this](double dy) { scrolls.push_back(dy); },
          })
    {
        gestures.setPage(&page);
    }
    void use(InkTools tools) { gestures.setTools(tools); }
    static InkTools pen() { return InkTools{.drawingMode = true}; }
    static InkTools lasso() { return InkTools{.lassoMode = true}; }
    // One finger from `from` through `path`, each step reported with its delta.
    void drag(Point from, std::vector<Point> path)
    {
        // Same call order as InkInput's press, move and release. An empty path is a tap:
        // panStart() is followed directly by panEnd().
        gestures.pointerDown();
        gestures.panStart(from);
        Point last = from;
        for (const Point& p : path) {
            gestures.panUpdate(p, Point{p.x - last.x, p.y - last.y});
            last = p;
        }
        gestures.panEnd();
        gestures.pointerUp();
    }

    DocumentPageData page{QStringLiteral("p"), QStringLiteral("Page")};
    int repaints = 0;
    int inkChanges = 0;
    std::vector<double> scrolls;
    // Declared last, so it is built after the page and counters its hooks write to, and destroyed
    // before them.
    InkGestures gestures;
};

TEST_F(InkGesturesTest, PenAndHighlighterStoreTheirStrokes)
{
    InkTools tools = pen();
    tools.penColor = 0xFF2563EBu;
    use(tools);
    // A tap still leaves a stroke, holding the single point it started at.
    drag({5, 5}, {});
    ASSERT_EQ(page.inkStrokes.size(), 1u);
    EXPECT_EQ(page.inkStrokes[0], (InkStroke{{{5, 5}}, 0xFF2563EBu, 3, false}));
    EXPECT_EQ(inkChanges, 1);
    EXPECT_FALSE(gestures.currentStroke());

    tools.highlighter = true;
    use(tools);
    drag({0, 0}, {{10, 0}, {20, 5}});
    ASSERT_EQ(page.inkStrokes.size(), 2u);
    // The stroke keeps the effective width, not the pen's: 3 becomes 12 for the highlighter, and
    // below 4 becomes 16.
    EXPECT_EQ(page.inkStrokes[1],
              (InkStroke{{{0, 0}, {10, 0}, {20, 5}}, 0xFF2563EBu, 12, true}));
    tools.penWidth = 4;
    use(tools);
    EXPECT_EQ(gestures.effectiveWidth(), 16);
    // Changing tools is no ink change, so the count still stands at the two stored strokes.
    EXPECT_EQ(inkChanges, 2);
}

TEST_F(InkGesturesTest, InactiveInkMakesNoStrokeUntilThePageIsHandwritten)
{
    use(InkTools{});
    EXPECT_FALSE(gestures.isActive());
    drag({1, 1}, {{2, 2}});
    EXPECT_TRUE(page.inkStrokes.empty());
    EXPECT_EQ(inkChanges, 0);

    // The flag is set on the page without another setPage(), so the gestures have to read it from
    // the page each time they are asked.
    page.handwritten = true;
    EXPECT_TRUE(gestures.isActive());
    EXPECT_TRUE(gestures.sharesPointersWithBlocks());
    drag({1, 1}, {{2, 2}});
    EXPECT_EQ(page.inkStrokes.size(), 1u);
    // Choosing the pen ends the sharing: strokes may then start on top of blocks.
    use(pen());
    EXPECT_FALSE(gestures.sharesPointersWithBlocks());

    // A document that cannot be edited takes no ink, handwritten or not.
    InkTools locked = pen();
    locked.enabled = false;
    use(locked);
    EXPECT_FALSE(gestures.isActive());
    drag({1, 1}, {{2, 2}});
    EXPECT_EQ(page.inkStrokes.size(), 1u);
}

TEST_F(InkGesturesTest, EraserRemovesWholeStrokesWithinItsRadius)
{
    // Radius with width 3: 13, also with the highlighter on.
    page.inkStrokes = {strokeOf({{100, 0}, {12.9, 0}}), strokeOf({{13, 0}, {50, 50}}),
                       strokeOf({{0, -12.95}}, true), strokeOf({{0, 13}})};
    InkTools tools = pen();
    tools.eraser = true;
    tools.highlighter = true;
    use(tools);
    gestures.eraseAt({0, 0});
    ASSERT_EQ(page.inkStrokes.size(), 2u);
    EXPECT_EQ(page.inkStrokes[0].points.front(), (Point{13, 0}));
    EXPECT_EQ(page.inkStrokes[1].points.front(), (Point{0, 13}));
    EXPECT_EQ(inkChanges, 1);
    // Nothing in reach: no report.
    gestures.eraseAt({500, 500});
    EXPECT_EQ(inkChanges, 1);

    // A drag reports each erasing step that removed something, and never draws.
    drag({13, 1}, {{300, 300}, {1, 13}});
    EXPECT_TRUE(page.inkStrokes.empty());
    EXPECT_EQ(inkChanges, 3);
}

TEST_F(InkGesturesTest, LassoSelectsAndMovesStrokes)
{
    page.inkStrokes = {strokeOf({{10, 10}, {20, 20}}), strokeOf({{200, 200}, {210, 210}})};
    use(lasso());
    // A lasso around empty paper selects nothing.
    drag({500, 500}, {{600, 500}, {600, 600}, {500, 600}});
    EXPECT_TRUE(gestures.selectedStrokes().empty());
    EXPECT_FALSE(gestures.lassoPoints());
    // Two points make no polygon.
    drag({0, 0}, {{30, 30}});
    EXPECT_TRUE(gestures.selectedStrokes().empty());

    // The square from 0 to 40 holds the stroke from 10 to 20 but not the one at 200. Selecting
    // changes no ink, so nothing is reported.
    drag({0, 0}, {{40, 0}, {40, 40}, {0, 40}});
    EXPECT_EQ(gestures.selectedStrokes(), (std::set<int>{0}));
    EXPECT_EQ(inkChanges, 0);

    // 15 past the selection's right edge still grabs it.
    drag({35, 15}, {{40, 20}, {45, 25}});
    EXPECT_EQ(page.inkStrokes[0].points, (std::vector<Point>{{20, 20}, {30, 30}}));
    EXPECT_EQ(page.inkStrokes[1].points, (std::vector<Point>{{200, 200}, {210, 210}}));
    EXPECT_EQ(inkChanges, 1);
    EXPECT_EQ(gestures.selectedStrokes(), (std::set<int>{0}));
    EXPECT_FALSE(gestures.draggedStrokes());

    // Farther away a new lasso starts and the selection goes.
    gestures.pointerDown();
    // After the move the selection's right edge is at 30, so 47 is 17 past it and out of reach.
    gestures.panStart({47, 20});
    EXPECT_TRUE(gestures.selectedStrokes().empty());
    ASSERT_TRUE(gestures.lassoPoints());
    gestures.panEnd();
    gestures.pointerUp();

    // Switching the lasso off, or another page, drops the selection.
    drag({0, 0}, {{100, 0}, {100, 100}, {0, 100}});
    EXPECT_EQ(gestures.selectedStrokes(), (std::set<int>{0}));
    use(pen());
    EXPECT_TRUE(gestures.selectedStrokes().empty());
    use(lasso());
    drag({0, 0}, {{100, 0}, {100, 100}, {0, 100}});
    DocumentPageData other(QStringLiteral("q"), QStringLiteral("Other"));
    gestures.setPage(&other);
    EXPECT_TRUE(gestures.selectedStrokes().empty());
}

TEST_F(InkGesturesTest, SelectionLeftOverAfterTheStrokesShrankMovesOnlyWhatIsLeft)
{
    page.inkStrokes = {strokeOf({{10, 10}}), strokeOf({{20, 20}})};
    use(lasso());
    drag({0, 0}, {{40, 0}, {40, 40}, {0, 40}});
    ASSERT_EQ(gestures.selectedStrokes(), (std::set<int>{0, 1}));
    // The selection still names index 1, which no longer exists. The drag by (5, 0) has to pass
    // over it and move only index 0, from (10, 10) to (15, 10).
    page.inkStrokes.pop_back(); // cleared elsewhere while the lasso was on
    drag({10, 10}, {{15, 10}});
    ASSERT_EQ(page.inkStrokes.size(), 1u);
    EXPECT_EQ(page.inkStrokes[0].points, (std::vector<Point>{{15, 10}}));
}

TEST_F(InkGesturesTest, TwoFingersScrollInsteadOfDrawing)
{
    use(pen());
    gestures.pointerDown();
    gestures.panStart({0, 0});
    // With one finger down the movement goes into the stroke, so these 10 do not appear among the
    // scrolls.
    gestures.panUpdate({0, 10}, {0, 10});
    ASSERT_TRUE(gestures.currentStroke());
    // The second finger discards the unfinished stroke; from here each step's vertical delta is
    // handed to scrollByDrag with its sign.
    gestures.pointerDown();
    EXPECT_TRUE(gestures.multiTouch());
    EXPECT_FALSE(gestures.currentStroke());
    gestures.panUpdate({0, 30}, {0, 20});
    gestures.panUpdate({0, 25}, {0, -5});
    EXPECT_EQ(scrolls, (std::vector<double>{20, -5}));
    // Lifting one finger ends the scrolling; the drag's end makes no stroke.
    gestures.pointerUp();
    EXPECT_FALSE(gestures.multiTouch());
    // The remaining finger neither scrolls nor takes up drawing again: the 15 is dropped and the
    // list stays at two entries.
    gestures.panUpdate({0, 40}, {0, 15});
    gestures.panEnd();
    gestures.pointerUp();
    EXPECT_EQ(scrolls.size(), 2u);
    EXPECT_TRUE(page.inkStrokes.empty());
    EXPECT_EQ(inkChanges, 0);
    EXPECT_EQ(gestures.activePointers(), 0);
    // More ups than downs never go below zero.
    gestures.pointerUp();
    EXPECT_EQ(gestures.activePointers(), 0);
}

// Paints stored strokes alone, with no lasso, selection or current stroke, on white paper of 60 by
// 60. The painter is ended before the image is handed out.
QImage paintedInk(const std::vector<InkStroke>& strokes)
{
    QImage image(60, 60, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    InkPicture picture;
    picture.strokes = &strokes;
    paintInk(painter, picture);
    painter.end();
    return image;
}

TEST(InkPainterTest, DotsHighlighterOpacityAndOrder)
{
    // A one-point stroke is a dot as wide as the stroke.
    const QImage dot = paintedInk({InkStroke{{{30, 30}}, 0xFF000000u, 10, false}});
    EXPECT_EQ(dot.pixel(30, 30), 0xFF000000u);
    EXPECT_EQ(dot.pixel(33, 30), 0xFF000000u);
    EXPECT_EQ(dot.pixel(37, 30), 0xFFFFFFFFu);

    // The highlighter comes later in the list yet lies under the pen; on white it shows at
    // 32 % of its colour whatever the colour's own alpha.
    const QImage both = paintedInk({
        InkStroke{{{30, 5}, {30, 55}}, 0xFF000000u, 6, false},
        InkStroke{{{5, 30}, {55, 30}}, 0x80FF0000u, 12, true},
    });
    EXPECT_EQ(both.pixel(30, 30), 0xFF000000u);
    // Taken at x = 10, clear of the pen line around x = 30. Red over white keeps red at 255, while
    // green falls to 68 % of 255, about 173; the tolerance allows for rounding.
    const QColor tint = both.pixelColor(10, 30);
    EXPECT_EQ(tint.red(), 255);
    EXPECT_NEAR(tint.green(), 255 * 0.68, 3);
    // Square caps reach half the width past the ends.
    EXPECT_NEAR(both.pixelColor(1, 30).green(), 255 * 0.68, 3);
}

// A canvas over a page, recording ink reports.
class InkCanvasTest : public ::testing::Test {
protected:
    // The state is set before the window appears, and the wait for exposure comes before any mouse
    // event is sent. Settings on page and tools that matter from the start must be made before
    // this call.
    void show()
    {
        CanvasCallbacks callbacks;
        callbacks.onInkChanged = [this] { ++inkChanges; };
        callbacks.onTapEmptyArea = [this] { ++emptyTaps; };
        callbacks.onSelectBlock = [this](const QString& id) { selected = id; };
        canvas = std::make_unique<CanvasArea>(&controller, callbacks);
        canvas->resize(900, 700);
        refresh();
        canvas->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(canvas.get(), 60000));
        QCoreApplication::processEvents();
    }
    // The canvas gets a pointer to the page but is told of the tools only here, so a case that
    // changes tools must call this again.
    void refresh()
    {
        CanvasState state;
        state.page = &page;
        state.ink = tools;
        canvas->refresh(state);
        QCoreApplication::processEvents();
    }
    // A mouse stroke on the widget under `at` (sheet coordinates), through the steps.
    void stroke(QPoint at, const std::vector<QPoint>& steps)
    {
        QWidget* sheet = canvas->inkInput()->parentWidget();
        // childAt() passes over widgets that are transparent to the mouse and places cut out by a
        // mask, so the stroke goes to the widget a real pointer would hit. With no child there,
        // the sheet itself gets it.
        QWidget* target = sheet->childAt(at);
        if (!target)
            target = sheet;
        auto local = [&](QPoint p) { return target->mapFrom(sheet, p); };
        // Press, moves and release all go to the widget found at the start, as they would under
        // Qt's mouse grab, each mapped to its coordinates.
        QTest::mousePress(target, Qt::LeftButton, {}, local(at));
        for (const QPoint& p : steps)
            QTest::mouseMove(target, local(p));
        QTest::mouseRelease(target, Qt::LeftButton, {}, local(steps.empty() ? at : steps.back()));
    }
    QPoint emptyPaper() const
    {
        QWidget* sheet = canvas->inkInput()->parentWidget();
        return QPoint(sheet->width() / 2, sheet->height() - 60);
    }

    DocumentPageData page{QStringLiteral("p"), QStringLiteral("Page")};
    InkTools tools;
    CanvasController controller;
    // Declared after the page and controller it points to, so it is destroyed before them.
    std::unique_ptr<CanvasArea> canvas;
    int inkChanges = 0;
    int emptyTaps = 0;
    std::optional<QString> selected;
};

TEST_F(InkCanvasTest, AMouseStrokeInPenModeAddsAStroke)
{
    tools.drawingMode = true;
    show();
    // Well above the bottom of the sheet; the press and the two moves give the three points
    // expected below.
    const QPoint start = emptyPaper() - QPoint(0, 200);
    stroke(start, {start + QPoint(20, 0), start + QPoint(40, 10)});
    ASSERT_EQ(page.inkStrokes.size(), 1u);
    const InkStroke& made = page.inkStrokes[0];
    ASSERT_EQ(made.points.size(), 3u);
    EXPECT_EQ(made.points.front(), (Point{double(start.x()), double(start.y())}));
    EXPECT_EQ(made.points.back(), (Point{start.x() + 40.0, start.y() + 10.0}));
    EXPECT_EQ(made.width, 3);
    EXPECT_FALSE(made.highlight);
    EXPECT_EQ(inkChanges, 1);
    // The ink layer took the press, so the sheet saw no tap.
    EXPECT_EQ(emptyTaps, 0);
    // The ink is drawn on screen.
    const QImage shot = canvas->inkSurface()->parentWidget()->grab().toImage();
    // The pen colour was left at its default, so the middle point of the stroke must show that
    // colour.
    EXPECT_EQ(QColor(shot.pixel(start + QPoint(20, 0))).rgb() & 0xFFFFFF, 0x1A1A1Au);
}

TEST_F(InkCanvasTest, WithInkInactiveTheSheetGetsTheDrag)
{
    show();
    // No ink layer is in the way, and the sheet reports this 30 pixel drag as one tap on empty
    // paper.
    stroke(emptyPaper(), {emptyPaper() + QPoint(30, 0)});
    EXPECT_TRUE(page.inkStrokes.empty());
    EXPECT_EQ(inkChanges, 0);
    EXPECT_EQ(emptyTaps, 1);
    // Typed pages are plain paper.
    QWidget* sheet = canvas->inkInput()->parentWidget();
    const QImage paper = sheet->grab().toImage();
    // 72 is 3 times 24, where squared paper would have a vertical line.
    EXPECT_NE(paper.pixel(72, emptyPaper().y()), kGridPaperLine);
}

TEST_F(InkCanvasTest, OnAHandwrittenPageBlocksKeepTheirPointers)
{
    auto content = std::make_unique<TextContent>(QStringLiteral("t-data"), QStringLiteral("Hi"));
    page.nodes.push_back(BlockNode(QStringLiteral("t"), std::move(content)));
    page.handwritten = true;
    show();
    BlockChrome* chrome = canvas->chromeFor(QStringLiteral("t"));
    ASSERT_NE(chrome, nullptr);
    QWidget* sheet = canvas->inkInput()->parentWidget();
    const QPoint onBlock = chrome->mapTo(sheet, chrome->rect().center());
    // On a handwritten page without a pen the blocks' places are cut out of the input layer's
    // mask, so the block is found here instead.
    EXPECT_NE(sheet->childAt(onBlock), canvas->inkInput());
    stroke(onBlock, {onBlock + QPoint(5, 0)});
    EXPECT_TRUE(page.inkStrokes.empty());

    // Squared paper: a line every 24 across and down, none between.
    const QImage paper = sheet->grab().toImage();
    const QPoint empty = emptyPaper();
    // Integer division rounds down to the nearest line: a y of 500 gives 20 * 24 = 480.
    const int below = (empty.y() / 24) * 24;
    EXPECT_EQ(paper.pixel(empty.x(), below), kGridPaperLine);
    EXPECT_EQ(paper.pixel(72, empty.y()), kGridPaperLine);
    // Half a square across and down from a crossing, so it is as far from the lines as a pixel can
    // be.
    EXPECT_NE(paper.pixel(72 + 12, below + 12), kGridPaperLine);

    // The paper around them takes the pen.
    stroke(emptyPaper(), {emptyPaper() + QPoint(30, 0)});
    EXPECT_EQ(page.inkStrokes.size(), 1u);
    // With the pen on, the ink layer takes the blocks' places too.
    tools.drawingMode = true;
    // Only the refresh lets the canvas see the pen; then the input layer covers the block as well.
    refresh();
    EXPECT_EQ(sheet->childAt(onBlock), canvas->inkInput());
    stroke(onBlock, {onBlock + QPoint(5, 0)});
    EXPECT_EQ(page.inkStrokes.size(), 2u);
    // One report for the stroke on paper and one for the stroke over the block; the earlier drag
    // on the block made none.
    EXPECT_EQ(inkChanges, 2);
}

} // namespace
} // namespace tavora::notes::canvas
