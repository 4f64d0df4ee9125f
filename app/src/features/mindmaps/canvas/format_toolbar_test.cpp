/*
 * Drives the Format panel through a real MindMapCanvas window: mouse and key events go to the
 * view, and the results are read back from the MindMapService and the canvas state. One test
 * formats a whole node and undoes it; the other formats part of a label while it is being edited.
 * The steps build on one another, so waitUntil lets an event take effect before the next step
 * relies on it.
 */
#include <QAbstractButton>
#include <QDeadlineTimer>
#include <QGraphicsProxyWidget>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

#include "canvas_test_support.h"
#include "format_toolbar.h"
#include "mindmap_canvas.h"

namespace tavora::mindmaps {
namespace {

using mindmap::MindMapData;
using mindmap::MindMapNode;
using mindmap::MindMapService;

// A press in the view on one of the panel's buttons, as the user makes it.
void clickPanelButton(MindMapCanvas& canvas, QAbstractButton* button)
{
    // The panel sits in the scene inside a proxy, so the point goes from button to panel, to
    // scene, to viewport pixels. A click on the viewport there also checks that the view passes
    // the press on to the panel.
    QGraphicsProxyWidget* proxy = canvas.formatToolbar()->graphicsProxyWidget();
    const QPointF inPanel = button->mapTo(canvas.formatToolbar(), button->rect().center());
    const QPoint at = canvas.mapFromScene(proxy->mapToScene(inPanel));
    QTest::mouseClick(canvas.viewport(), Qt::LeftButton, {}, at);
}

TEST(FormatToolbar, ATapShowsThePanelWhoseButtonsChangeTheNode)
{
    MindMapService service(test::mapWithOneChild(-250));
    MindMapCanvas canvas(service);
    canvas.resize(900, 700);
    canvas.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&canvas, 60000));
    canvas.refresh();
    // Worked out only after the window is shown and refreshed, as the point holds for the view's
    // transform at that moment.
    const QPoint node = canvas.viewportPointOf(mapToCanvas({-250, 0})).toPoint();
    QTest::mouseClick(canvas.viewport(), Qt::LeftButton, {}, node);
    ASSERT_TRUE(test::waitUntil([&] {
        return canvas.formatToolbar() && canvas.formatToolbar()->isVisible() &&
               canvas.formatToolbar()->nodeId() == "a";
    }));

    clickPanelButton(canvas, canvas.formatToolbar()->button(kSpanBold));
    ASSERT_TRUE(test::waitUntil([&] { return service.getNode("a")->style.isBold; }));
    // A colour button is looked up by its row, a space and its colour, here "Outline #1E88E5".
    clickPanelButton(canvas,
                     canvas.formatToolbar()->button(kOutlineRow + u' ' + kOutlinePalette[1]));
    ASSERT_TRUE(
        test::waitUntil([&] { return service.getNode("a")->style.borderColor == "#1E88E5"; }));
    // The press on the panel kept the node selected and the panel open.
    EXPECT_EQ(canvas.operations().state().toolbarNodeId, "a");

    // The spy records only what is emitted after it is made, so it must exist before the press.
    QSignalSpy messages(&canvas, &MindMapCanvas::messageShown);
    clickPanelButton(canvas, canvas.formatToolbar()->button(kPasteStyleLabel));
    ASSERT_TRUE(test::waitUntil([&] { return !messages.isEmpty(); }));
    EXPECT_EQ(messages.first().at(0).toString(), "No style copied yet");

    // Two undos, one for bold and one for the outline, reach the default style: the refused paste
    // added no step.
    ASSERT_TRUE(service.undo());
    ASSERT_TRUE(service.undo());
    EXPECT_EQ(service.getNode("a")->style, mindmap::NodeStyle());

    clickPanelButton(canvas, canvas.formatToolbar()->button(QStringLiteral("close")));
    ASSERT_TRUE(test::waitUntil([&] { return !canvas.formatToolbar()->isVisible(); }));
}

TEST(FormatToolbar, BoldWhileEditingStylesTheSelectedCharactersOnly)
{
    MindMapService service(test::mapWithOneChild(-250));
    MindMapCanvas canvas(service);
    canvas.resize(900, 700);
    canvas.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&canvas, 60000));
    canvas.refresh();
    const QPoint node = canvas.viewportPointOf(mapToCanvas({-250, 0})).toPoint();
    QTest::mouseDClick(canvas.viewport(), Qt::LeftButton, {}, node);
    ASSERT_TRUE(test::waitUntil([&] {
        return canvas.editingNodeId() == "a" && canvas.formatToolbar() &&
               canvas.formatToolbar()->isVisible();
    }));
    QTest::keyClick(&canvas, Qt::Key_A, Qt::ControlModifier); // a caret at the end
    // From the end of the label at 5, three steps left select 2 to 5, the span expected below.
    QTest::keyClick(&canvas, Qt::Key_Left, Qt::ShiftModifier);
    QTest::keyClick(&canvas, Qt::Key_Left, Qt::ShiftModifier);
    QTest::keyClick(&canvas, Qt::Key_Left, Qt::ShiftModifier);
    clickPanelButton(canvas, canvas.formatToolbar()->button(kSpanBold));
    // Still editing: the press on the panel belongs with the edit field.
    ASSERT_TRUE(test::waitUntil(
        [&] { return !canvas.operations().state().labelEdits.value("a").spans().empty(); }));
    EXPECT_EQ(canvas.editingNodeId(), "a");
    // Until Return the span lives only in the edit state; ending the edit writes it into the
    // label.
    QTest::keyClick(&canvas, Qt::Key_Return);
    ASSERT_TRUE(test::waitUntil([&] { return canvas.editingNodeId().isEmpty(); }));
    EXPECT_EQ(parseSpans(service.getNode("a")->label), (TextSpans{{2, 5, {"b"}}}));
    EXPECT_FALSE(service.getNode("a")->style.isBold);
}

} // namespace
} // namespace tavora::mindmaps
