/*
 * Drives a real canvas with synthetic mouse and key events and checks the result in the service,
 * the signals and the drawn items. Most of the tests build a CanvasFixture, whose map has the root
 * at (0, 0) and a child "a" labelled "Alpha" at (300, 0), each box 150 by 50. Positions are
 * written in map units and turned into viewport pixels just before use, because panning and
 * zooming change the mapping. Where an effect may come after the event returns, the test polls
 * with waitUntil instead of checking at once.
 */
#include <QAbstractButton>
#include <QApplication>
#include <QDeadlineTimer>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTextCursor>
#include <gtest/gtest.h>

#include "canvas_test_support.h"
#include "label_editor_item.h"
#include "mindmap_canvas.h"
#include "text_block_dialog.h"

namespace tavora::mindmaps {
namespace {

using mindmap::MindMapData;
using mindmap::MindMapNode;
using mindmap::MindMapService;

// The service is declared before the canvas because the canvas is built on a reference to it;
// members are destroyed in reverse order, so the service also outlives the canvas.
struct CanvasFixture {
    MindMapService service{
        test::mapWithOneChild(300, QStringLiteral("right"), QStringLiteral("old notes"))};
    MindMapCanvas canvas{service};
    CanvasFixture()
    {
        canvas.resize(800, 600);
        canvas.show();
        // EXPECT is used because the ASSERT macros return from the function, which gtest does not
        // allow in a constructor.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&canvas, 60000));
        // Brings the drawn items up to date at once, so tests can aim at them without waiting.
        canvas.refresh();
    }
    // Uses the zoom and pan of the moment. At the start one map unit is one pixel, so (300, 0)
    // gives (700, 300); a point taken before a pan no longer fits afterwards.
    QPoint at(QPointF map) const { return canvas.viewportPointOf(mapToCanvas(map)).toPoint(); }
    QWidget* vp() const { return canvas.viewport(); }
};

TEST(MindMapCanvas, StartsCentredAndClickSelects)
{
    CanvasFixture f;
    // The root stands in the middle of the 800 by 600 viewport, and the pixel arithmetic of the
    // other tests builds on this.
    EXPECT_EQ(f.at({0, 0}), QPoint(400, 300));
    EXPECT_EQ(f.canvas.nodeItemCount(), 2);
    QSignalSpy selected(&f.canvas, &MindMapCanvas::nodeSelected);
    QTest::mouseClick(f.vp(), Qt::LeftButton, {}, f.at({300, 0}));
    ASSERT_TRUE(test::waitUntil([&] { return !selected.isEmpty(); }));
    EXPECT_EQ(selected.last().at(0).toString(), "a");
    // Away from the nodes and from the format panel, which moved clear of the root.
    QTest::mouseClick(f.vp(), Qt::LeftButton, {}, f.at({-300, -200}));
    // An empty id is how the signal reports that nothing is selected any more.
    ASSERT_TRUE(test::waitUntil([&] { return selected.last().at(0).toString() == QString(); }));
}

TEST(MindMapCanvas, PlusButtonAddsAChildOnThatSide)
{
    CanvasFixture f;
    QSignalSpy selected(&f.canvas, &MindMapCanvas::nodeSelected);
    // The root always shows its "+" buttons; the bottom one, a circle of radius 10, sits on
    // its bottom edge. A click beside the circle, in the corner of its square, adds nothing.
    const int nodes = f.service.totalNodeCount();
    // The circle's centre is (0, 25). Both clicks lie 8 units off it on each axis, about 11.3
    // away, so they are outside the radius of 10 but inside the 20 by 20 square.
    QTest::mouseClick(f.vp(), Qt::LeftButton, {}, f.at({8, 25 + 8}));
    QTest::mouseClick(f.vp(), Qt::LeftButton, {}, f.at({-8, 25 - 8}));
    EXPECT_EQ(f.service.totalNodeCount(), nodes);
    EXPECT_EQ(f.canvas.nodeItemCount(), 2);
    QTest::mouseClick(f.vp(), Qt::LeftButton, {}, f.at({0, 25}));
    ASSERT_TRUE(test::waitUntil([&] { return f.service.totalNodeCount() == nodes + 1; }));
    // The new child becomes the selected node, so the last signal carries its id.
    const MindMapNode* child = f.service.getNode(selected.last().at(0).toString());
    ASSERT_TRUE(child);
    // The side a child was added on is read back from its notes.
    EXPECT_EQ(child->notes, "bottom");
    ASSERT_TRUE(test::waitUntil([&] { return f.canvas.nodeItemCount() == 3; }));
}

TEST(MindMapCanvas, DragMovesTheNodeAndPanMovesTheView)
{
    CanvasFixture f;
    // Counted beforehand, so that the whole drag can be checked to add a single undo step.
    const int undo = f.service.undoCount();
    QPoint p = f.at({300, 0});
    QTest::mousePress(f.vp(), Qt::LeftButton, {}, p);
    // Several small moves, so an undo step or an offset wrongly added per move would show. The
    // last one is 5 * (10, 4) = (50, 20) from the press, which takes the node from (300, 0) to
    // (350, 20).
    for (int i = 1; i <= 5; ++i)
        QTest::mouseMove(f.vp(), p + QPoint(10 * i, 4 * i));
    QTest::mouseRelease(f.vp(), Qt::LeftButton, {}, p + QPoint(50, 20));
    EXPECT_EQ(f.service.getNodeAbsolutePosition("a"), QPointF(350, 20));
    EXPECT_EQ(f.service.undoCount() - undo, 1);

    // Lies well below both boxes, which end at y = 25, yet still inside the viewport at pixel
    // (400, 550).
    const QPoint empty = f.at({0, 250});
    QTest::mousePress(f.vp(), Qt::LeftButton, {}, empty);
    for (int i = 1; i <= 4; ++i)
        QTest::mouseMove(f.vp(), empty + QPoint(-10 * i, 0));
    QTest::mouseRelease(f.vp(), Qt::LeftButton, {}, empty + QPoint(-40, 0));
    // Four moves of 10 pixels to the left put the root at 400 - 40 = 360, while the node keeps its
    // place on the map.
    EXPECT_EQ(f.at({0, 0}), QPoint(360, 300));
    EXPECT_EQ(f.service.getNodeAbsolutePosition("a"), QPointF(350, 20));
}

TEST(MindMapCanvas, ResizeHandleGrowsTheSelectedBox)
{
    CanvasFixture f;
    // Selected and refreshed first, so the resize handles are in place before the press.
    f.canvas.setSelectedNodeId("a");
    f.canvas.refresh();
    // The top-left handle, inside the box's corner (the text-block marker covers the
    // bottom-right one).
    const QPoint p = f.at({300 - 75 + 3, -25 + 3});
    QTest::mousePress(f.vp(), Qt::LeftButton, {}, p);
    for (int i = 1; i <= 3; ++i)
        QTest::mouseMove(f.vp(), p - QPoint(10 * i, 5 * i));
    QTest::mouseRelease(f.vp(), Qt::LeftButton, {}, p - QPoint(30, 15));
    // The box starts as 150 by 50 and its corner is pulled 30 left and 15 up, giving 180 by 65. As
    // a position is the box's centre, it moves by half of that, 15 and 7.5.
    EXPECT_EQ(f.service.getNode("a")->style.width, 180);
    EXPECT_EQ(f.service.getNode("a")->style.height, 65);
    // The bottom-right corner stayed where it was.
    EXPECT_EQ(f.service.getNodeAbsolutePosition("a"), QPointF(300 - 15, -7.5));
}

TEST(MindMapCanvas, KeysZoomAndFit)
{
    CanvasFixture f;
    QTest::keyClick(&f.canvas, Qt::Key_Equal, Qt::ControlModifier);
    // One step multiplies the zoom by 1.25 and the opposite key takes it back exactly.
    EXPECT_DOUBLE_EQ(f.canvas.zoom(), 1.25);
    QTest::keyClick(&f.canvas, Qt::Key_Minus, Qt::ControlModifier);
    EXPECT_DOUBLE_EQ(f.canvas.zoom(), 1.0);
    f.canvas.fitAllNodes();
    // The boxes span x from -75 to 375, so 450 by 50, with 15 % added. The width gives 800 /
    // 517.5, about 1.55, and the height 600 / 57.5, about 10.4; the smaller one wins and is capped
    // at 3.
    const double expected = std::min(800 / (450 * 1.15), 600 / (50 * 1.15));
    EXPECT_NEAR(f.canvas.zoom(), std::min(expected, 3.0), 1e-9);
    // The map's centre lands within a pixel of the viewport's centre.
    const QPoint mid = f.at({150, 0});
    // The middle of -75 to 375 is 150. A sum of 2 allows rounding by one pixel on each axis.
    EXPECT_LE((mid - QPoint(400, 300)).manhattanLength(), 2);
}

TEST(MindMapCanvas, DoubleClickEditsTheLabelWithRichText)
{
    CanvasFixture f;
    QTest::mouseDClick(f.vp(), Qt::LeftButton, {}, f.at({300, 0}));
    ASSERT_TRUE(test::waitUntil([&] { return f.canvas.editingNodeId() == QString("a"); }));
    // The editor is found through the scene's focus, so this also checks that editing takes the
    // keyboard focus.
    auto* editor = dynamic_cast<LabelEditorItem*>(f.canvas.scene()->focusItem());
    ASSERT_TRUE(editor);
    // Select-all before typing becomes a caret at the end.
    QTest::keyClick(&f.canvas, Qt::Key_A, Qt::ControlModifier);
    EXPECT_FALSE(editor->textCursor().hasSelection());
    QTest::keyClicks(&f.canvas, "!");
    // Home and then Shift+End select the whole line, so Ctrl+B makes all six characters of
    // "Alpha!" bold.
    QTest::keyClick(&f.canvas, Qt::Key_Home);
    QTest::keyClick(&f.canvas, Qt::Key_End, Qt::ShiftModifier);
    QTest::keyClick(&f.canvas, Qt::Key_B, Qt::ControlModifier);
    QTest::keyClick(&f.canvas, Qt::Key_Return);
    ASSERT_TRUE(test::waitUntil([&] { return f.canvas.editingNodeId().isEmpty(); }));
    const QString label = f.service.getNode("a")->label;
    EXPECT_EQ(displayTextOf(label), "Alpha!");
    // Bold is stored as a span inside the label, from 0 up to but not including 6. The style flag
    // for the whole node must stay off.
    EXPECT_EQ(parseSpans(label), (TextSpans{{0, 6, {"b"}}}));
    EXPECT_FALSE(f.service.getNode("a")->style.isBold);
}

TEST(MindMapCanvas, EscapeAndClickOutsideEndEditing)
{
    CanvasFixture f;
    f.canvas.enterEditMode("a");
    QTest::keyClicks(&f.canvas, "x");
    QTest::keyClick(&f.canvas, Qt::Key_Escape);
    ASSERT_TRUE(test::waitUntil([&] { return f.canvas.editingNodeId().isEmpty(); }));
    // Escape keeps what was typed; it does not cancel the edit.
    EXPECT_EQ(f.service.getNode("a")->label, "Alphax");
    f.canvas.enterEditMode("a");
    QTest::keyClicks(&f.canvas, "y");
    // A click on an empty place ends the edit and keeps the text as well. The "y" lands after the
    // "x" because the caret starts at the end.
    QTest::mouseClick(f.vp(), Qt::LeftButton, {}, f.at({0, 250}));
    ASSERT_TRUE(test::waitUntil([&] { return f.canvas.editingNodeId().isEmpty(); }));
    EXPECT_EQ(f.service.getNode("a")->label, "Alphaxy");
}

TEST(MindMapCanvas, TextBlockMarkerOpensTheDialog)
{
    struct Case {
        bool save;
        QString expected;
    };
    for (const Case& c : {Case{true, "new notes"}, Case{false, "old notes"}}) {
        // Each case needs its own map, because saving changes the stored text.
        CanvasFixture f;
        // The marker sits over the box's bottom-right corner.
        QTest::mouseClick(f.vp(), Qt::LeftButton, {}, f.at({300 + 75 - 5, 25 - 5}));
        ASSERT_TRUE(test::waitUntil([&] { return f.canvas.textBlockDialog(); }));
        TextBlockDialog* dialog = f.canvas.textBlockDialog();
        EXPECT_EQ(dialog->windowTitle(), "Notes — Alpha");
        // Widgets are found by object name. findChild returns null for an unknown name, so a
        // renamed widget crashes the test here rather than failing a check.
        dialog->findChild<QPlainTextEdit*>("textBlockEditor")->setPlainText("new notes");
        if (c.save)
            dialog->findChild<QPushButton*>("textBlockSave")->click();
        else {
            // With changed text the close button only raises the question; the second click
            // answers it and closes the dialog.
            dialog->findChild<QAbstractButton*>("textBlockClose")->click();
            dialog->findChild<QPushButton*>("textBlockDiscard")->click();
        }
        ASSERT_TRUE(test::waitUntil([&] { return !f.canvas.textBlockDialog(); }));
        EXPECT_EQ(f.service.getNode("a")->textBlock, c.expected);
    }
}

TEST(MindMapCanvas, ClosingTheTextBlockWithChangesAsksFirst)
{
    CanvasFixture f;
    QTest::mouseClick(f.vp(), Qt::LeftButton, {}, f.at({300 + 75 - 5, 25 - 5}));
    ASSERT_TRUE(test::waitUntil([&] { return f.canvas.textBlockDialog(); }));
    TextBlockDialog* dialog = f.canvas.textBlockDialog();
    dialog->findChild<QPlainTextEdit*>("textBlockEditor")->setPlainText("typed a lot");
    // Escape only asks; keeping on editing keeps the text and the dialog.
    QTest::keyClick(dialog, Qt::Key_Escape);
    // isVisibleTo asks whether the bar would show if the dialog does, so the result does not
    // depend on the dialog being on screen.
    ASSERT_TRUE(dialog->discardBar()->isVisibleTo(dialog));
    dialog->findChild<QPushButton*>("textBlockKeepEditing")->click();
    EXPECT_FALSE(dialog->discardBar()->isVisibleTo(dialog));
    // The same pointer shows that the dialog stayed open and was not replaced by a new one.
    EXPECT_EQ(f.canvas.textBlockDialog(), dialog);
    EXPECT_EQ(dialog->text(), "typed a lot");
    // Asked again, discarding drops the changes.
    dialog->findChild<QAbstractButton*>("textBlockClose")->click();
    dialog->findChild<QPushButton*>("textBlockDiscard")->click();
    ASSERT_TRUE(test::waitUntil([&] { return !f.canvas.textBlockDialog(); }));
    EXPECT_EQ(f.service.getNode("a")->textBlock, "old notes");
}

TEST(MindMapCanvas, FollowsServiceChangesAndHidesFoldedBranches)
{
    CanvasFixture f;
    // Added straight to the service with no refresh, so the count rises only if the canvas follows
    // the service by itself.
    f.service.addNode("Beta", "a", "", {.direction = QStringLiteral("right")});
    ASSERT_TRUE(test::waitUntil([&] { return f.canvas.nodeItemCount() == 3; }));
    OrderedMap<QString, bool> folded;
    folded.insert(QStringLiteral("right"), true);
    // Folding the root's right side hides "a" and, with it, Beta below it, leaving only the root.
    f.service.updateNode(mindmap::kRootId, {.foldedDirections = folded});
    ASSERT_TRUE(test::waitUntil([&] { return f.canvas.nodeItemCount() == 1; }));
    // Takes back only the fold, the latest step, so the count returns to 3 and not to 2.
    f.service.undo();
    ASSERT_TRUE(test::waitUntil([&] { return f.canvas.nodeItemCount() == 3; }));
}

TEST(MindMapCanvas, ScreenCentreNeedsALaidOutCanvas)
{
    MindMapService service{
        test::mapWithOneChild(300, QStringLiteral("right"), QStringLiteral("old notes"))};
    // Never shown, so there is no laid-out position to report and the result is empty.
    MindMapCanvas hidden(service);
    EXPECT_FALSE(hidden.getNodeScreenCenter("a"));
    CanvasFixture f;
    const std::optional<QPointF> centre = f.canvas.getNodeScreenCenter("a");
    ASSERT_TRUE(centre);
    // The centre is given in the coordinates of the window, not of the viewport or the screen.
    EXPECT_EQ(centre->toPoint(), f.canvas.viewport()->mapTo(f.canvas.window(), f.at({300, 0})));
}

TEST(MindMapCanvas, SelectionKeys)
{
    CanvasFixture f;
    QSignalSpy selected(&f.canvas, &MindMapCanvas::nodeSelected);
    QTest::mouseClick(f.vp(), Qt::LeftButton, {}, f.at({300, 0}));
    ASSERT_TRUE(test::waitUntil([&] { return !selected.isEmpty(); }));
    // Tab adds a child on the side the node stands of its parent and selects it.
    QTest::keyClick(&f.canvas, Qt::Key_Tab);
    // The earlier click already left "a" as the last id, so the wait is for a different one.
    ASSERT_TRUE(test::waitUntil([&] { return selected.last().at(0).toString() != "a"; }));
    const QString child = selected.last().at(0).toString();
    ASSERT_TRUE(f.service.getNode(child));
    EXPECT_EQ(f.service.getNode(child)->notes, "right");
    EXPECT_EQ(f.service.getNode(child)->parentId, QString("a"));
    // Enter edits the selected node; Escape ends the edit, a second one clears the selection.
    QTest::keyClick(&f.canvas, Qt::Key_Return);
    // Checked without waiting: Return on a selected node opens the editor before the key event
    // returns.
    EXPECT_EQ(f.canvas.editingNodeId(), child);
    QTest::keyClick(&f.canvas, Qt::Key_Escape);
    EXPECT_TRUE(f.canvas.editingNodeId().isEmpty());
    QTest::keyClick(&f.canvas, Qt::Key_Escape);
    EXPECT_EQ(selected.last().at(0).toString(), QString());
}

TEST(MindMapCanvas, FloatingTextMovesByItsHandle)
{
    CanvasFixture f;
    // The view is still centred, so the text lands at (0, 0), on top of the root.
    const std::optional<MindMapNode> text = f.canvas.addFloatingTextAtViewportCenter();
    ASSERT_TRUE(text);
    f.canvas.setSelectedNodeId(text->id);
    f.canvas.refresh();
    const int undo = f.service.undoCount();
    // The handle hangs 2 units under the box, 28 across.
    const QPoint handle = f.at({0, 25 + 2 + 14});
    // The box's lower edge is at y = 25; the gap of 2 and half the handle's 28 give y = 41, the
    // handle's middle.
    QTest::mousePress(f.vp(), Qt::LeftButton, {}, handle);
    for (int i = 1; i <= 4; ++i)
        QTest::mouseMove(f.vp(), handle + QPoint(0, 10 * i));
    QTest::mouseRelease(f.vp(), Qt::LeftButton, {}, handle + QPoint(0, 40));
    // Four moves of 10 pixels down at zoom 1 are 40 map units, recorded as one undo step.
    EXPECT_EQ(f.service.getNodeAbsolutePosition(text->id), QPointF(0, 40));
    EXPECT_EQ(f.service.undoCount() - undo, 1);
    // A floating text has no "+" buttons: a click on its right edge adds nothing.
    const int nodes = f.service.totalNodeCount();
    // The box is centred at (0, 40) after the drag, and its right edge is at x = 100.
    QTest::mouseClick(f.vp(), Qt::LeftButton, {}, f.at({100, 40}));
    EXPECT_EQ(f.service.totalNodeCount(), nodes);
}

TEST(MindMapCanvas, CommandDragDrawsAMarqueeAndSelectsUnderIt)
{
    CanvasFixture f;
    QSignalSpy selection(&f.canvas, &MindMapCanvas::selectionChanged);
    // The marquee runs from (200, -60) to (400, 60). That encloses the box of "a", x 225 to 375
    // and y -25 to 25, while the root ends at x = 75 and stays out.
    const QPoint from = f.at({200, -60});
    QTest::mousePress(f.vp(), Qt::LeftButton, Qt::ControlModifier, from);
    for (int i = 1; i <= 4; ++i)
        QTest::mouseMove(f.vp(), from + QPoint(50 * i, 30 * i));
    QTest::mouseRelease(f.vp(), Qt::LeftButton, Qt::ControlModifier, from + QPoint(200, 120));
    ASSERT_TRUE(test::waitUntil([&] { return !selection.isEmpty(); }));
    EXPECT_EQ(f.canvas.multiSelection(), QSet<QString>{"a"});
    // The view did not pan under the marquee.
    EXPECT_EQ(f.at({0, 0}), QPoint(400, 300));
}

TEST(MindMapCanvas, FoldHandleOfAHoveredNodeHidesThatSide)
{
    CanvasFixture f;
    f.service.addNode("Beta", "a", "", {.direction = QStringLiteral("right")});
    f.canvas.refresh();
    ASSERT_EQ(f.canvas.nodeItemCount(), 3);
    // Hovering shows the fold handle on the right edge; nothing selected, so no "+" over it.
    const QPointF over = f.at({300, 0});
    // Built by hand with no button held, so the canvas sees a hover and not a drag; sendEvent
    // delivers it before returning.
    QMouseEvent hover(QEvent::MouseMove, over, f.vp()->mapToGlobal(over), Qt::NoButton,
                      Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(f.vp(), &hover);
    QTest::mouseClick(f.vp(), Qt::LeftButton, {}, f.at({375, 0}));
    // Only Beta disappears; the folded node itself stays, so 3 items become 2.
    ASSERT_TRUE(test::waitUntil([&] { return f.canvas.nodeItemCount() == 2; }));
    // find gives a pointer that is null when the side has no entry, so the pointer is checked
    // before the value.
    const bool* folded = f.service.getNode("a")->foldedDirections.find("right");
    ASSERT_TRUE(folded);
    EXPECT_TRUE(*folded);
}

TEST(MindMapCanvas, HostileMapsDrawWithoutTrouble)
{
    MindMapData map =
        test::mapWithOneChild(300, QStringLiteral("right"), QStringLiteral("old notes"));
    MindMapNode& a = *map.node("a");
    // A very long label with a rich-text suffix whose span starts below zero, ends far past the
    // text and names an attribute "zz" next to "b".
    a.label = QString(100'000, u'W') +
              QStringLiteral("\u0000SPANS:[{\"s\":-5,\"e\":999999999,\"attrs\":[\"b\",\"zz\"]}]");
    // A huge width, a negative height, a colour that is not hexadecimal and a fold on a side that
    // does not exist must not upset layout or painting.
    a.style.width = 1e12;
    a.style.height = -3;
    a.style.backgroundColor = QStringLiteral("#zzzzzz");
    a.foldedDirections.insert(QStringLiteral("sideways"), true);
    MindMapNode orphanChild;
    orphanChild.id = QStringLiteral("x");
    orphanChild.parentId = QStringLiteral("a");
    orphanChild.label = QStringLiteral("x");
    // One child id has no node behind it and the other belongs to the node inserted next, so the
    // canvas must skip the first and draw the second.
    a.childrenIds = {QStringLiteral("missing"), QStringLiteral("x")};
    map.insertNode(orphanChild);
    mindmap::MindMapService service(std::move(map));
    MindMapCanvas canvas(service);
    canvas.resize(640, 480);
    canvas.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&canvas, 60000));
    canvas.refresh();
    // The root, "a" and "x" are drawn; the id without a node adds no item.
    EXPECT_EQ(canvas.nodeItemCount(), 3);
    canvas.fitAllNodes();
    // Fitting the oversized box must not push the zoom below its lower limit.
    EXPECT_GE(canvas.zoom(), kMinZoom);
    // Grabbing the viewport makes it paint, so the drawing code really runs on these values.
    const QImage image = canvas.viewport()->grab().toImage();
    EXPECT_FALSE(image.isNull());
    canvas.enterEditMode("a");
    EXPECT_EQ(canvas.editingNodeId(), "a");
}

} // namespace
} // namespace tavora::mindmaps
