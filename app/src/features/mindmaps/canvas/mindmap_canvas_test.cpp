#include <QApplication>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTextCursor>
#include <gtest/gtest.h>

#include "label_editor_item.h"
#include "mindmap_canvas.h"
#include "text_block_dialog.h"

namespace tavora::mindmaps {
namespace {

using mindmap::MindMapData;
using mindmap::MindMapNode;
using mindmap::MindMapService;

constexpr int kDeadlineMs = 5000;

MindMapData canvasSampleMap()
{
    MindMapData map = MindMapData::withTitle(QStringLiteral("Plan"));
    map.rootNode().xPosition = 0;
    map.rootNode().yPosition = 0;
    MindMapNode child;
    child.id = QStringLiteral("a");
    child.parentId = mindmap::kRootId;
    child.label = QStringLiteral("Alpha");
    child.notes = QStringLiteral("right");
    child.xPosition = 300;
    child.yPosition = 0;
    child.textBlock = QStringLiteral("old notes");
    map.rootNode().childrenIds.append(child.id);
    map.insertNode(child);
    return map;
}

struct CanvasFixture {
    MindMapService service{canvasSampleMap()};
    MindMapCanvas canvas{service};
    CanvasFixture()
    {
        canvas.resize(800, 600);
        canvas.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&canvas));
        canvas.refresh();
    }
    QPoint at(QPointF map) const { return canvas.viewportPointOf(mapToCanvas(map)).toPoint(); }
    QWidget* vp() const { return canvas.viewport(); }
};

TEST(MindMapCanvas, StartsCentredAndClickSelects)
{
    CanvasFixture f;
    EXPECT_EQ(f.at({0, 0}), QPoint(400, 300));
    EXPECT_EQ(f.canvas.nodeItemCount(), 2);
    QSignalSpy selected(&f.canvas, &MindMapCanvas::nodeSelected);
    QTest::mouseClick(f.vp(), Qt::LeftButton, {}, f.at({300, 0}));
    QTRY_VERIFY_WITH_TIMEOUT(!selected.isEmpty(), kDeadlineMs);
    EXPECT_EQ(selected.last().at(0).toString(), "a");
    QTest::mouseClick(f.vp(), Qt::LeftButton, {}, f.at({0, 200}));
    QTRY_COMPARE_WITH_TIMEOUT(selected.last().at(0).toString(), QString(), kDeadlineMs);
}

TEST(MindMapCanvas, PlusButtonAddsAChildOnThatSide)
{
    CanvasFixture f;
    QSignalSpy selected(&f.canvas, &MindMapCanvas::nodeSelected);
    // The root always shows its "+" buttons; the bottom one sits on its bottom edge.
    QTest::mouseClick(f.vp(), Qt::LeftButton, {}, f.at({0, 25}));
    QTRY_VERIFY_WITH_TIMEOUT(!selected.isEmpty(), kDeadlineMs);
    const MindMapNode* child = f.service.getNode(selected.last().at(0).toString());
    ASSERT_TRUE(child);
    EXPECT_EQ(child->notes, "bottom");
    QTRY_COMPARE_WITH_TIMEOUT(f.canvas.nodeItemCount(), 3, kDeadlineMs);
}

TEST(MindMapCanvas, DragMovesTheNodeAndPanMovesTheView)
{
    CanvasFixture f;
    const int undo = f.service.undoCount();
    QPoint p = f.at({300, 0});
    QTest::mousePress(f.vp(), Qt::LeftButton, {}, p);
    for (int i = 1; i <= 5; ++i)
        QTest::mouseMove(f.vp(), p + QPoint(10 * i, 4 * i));
    QTest::mouseRelease(f.vp(), Qt::LeftButton, {}, p + QPoint(50, 20));
    EXPECT_EQ(f.service.getNodeAbsolutePosition("a"), QPointF(350, 20));
    EXPECT_EQ(f.service.undoCount() - undo, 1);

    const QPoint empty = f.at({0, 250});
    QTest::mousePress(f.vp(), Qt::LeftButton, {}, empty);
    for (int i = 1; i <= 4; ++i)
        QTest::mouseMove(f.vp(), empty + QPoint(-10 * i, 0));
    QTest::mouseRelease(f.vp(), Qt::LeftButton, {}, empty + QPoint(-40, 0));
    EXPECT_EQ(f.at({0, 0}), QPoint(360, 300));
    EXPECT_EQ(f.service.getNodeAbsolutePosition("a"), QPointF(350, 20));
}

TEST(MindMapCanvas, ResizeHandleGrowsTheSelectedBox)
{
    CanvasFixture f;
    f.canvas.setSelectedNodeId("a");
    f.canvas.refresh();
    // The top-left handle, inside the box's corner (the text-block marker covers the
    // bottom-right one).
    const QPoint p = f.at({300 - 75 + 3, -25 + 3});
    QTest::mousePress(f.vp(), Qt::LeftButton, {}, p);
    for (int i = 1; i <= 3; ++i)
        QTest::mouseMove(f.vp(), p - QPoint(10 * i, 5 * i));
    QTest::mouseRelease(f.vp(), Qt::LeftButton, {}, p - QPoint(30, 15));
    EXPECT_EQ(f.service.getNode("a")->style.width, 180);
    EXPECT_EQ(f.service.getNode("a")->style.height, 65);
    // The bottom-right corner stayed where it was.
    EXPECT_EQ(f.service.getNodeAbsolutePosition("a"), QPointF(300 - 15, -7.5));
}

TEST(MindMapCanvas, KeysZoomAndFit)
{
    CanvasFixture f;
    QTest::keyClick(&f.canvas, Qt::Key_Equal, Qt::ControlModifier);
    EXPECT_DOUBLE_EQ(f.canvas.zoom(), 1.25);
    QTest::keyClick(&f.canvas, Qt::Key_Minus, Qt::ControlModifier);
    EXPECT_DOUBLE_EQ(f.canvas.zoom(), 1.0);
    f.canvas.fitAllNodes();
    const double expected = std::min(800 / (450 * 1.15), 600 / (50 * 1.15));
    EXPECT_NEAR(f.canvas.zoom(), std::min(expected, 3.0), 1e-9);
    // The map's centre lands within a pixel of the viewport's centre.
    const QPoint mid = f.at({150, 0});
    EXPECT_LE((mid - QPoint(400, 300)).manhattanLength(), 2);
}

TEST(MindMapCanvas, DoubleClickEditsTheLabelWithRichText)
{
    CanvasFixture f;
    QTest::mouseDClick(f.vp(), Qt::LeftButton, {}, f.at({300, 0}));
    QTRY_COMPARE_WITH_TIMEOUT(f.canvas.editingNodeId(), QString("a"), kDeadlineMs);
    auto* editor = dynamic_cast<LabelEditorItem*>(f.canvas.scene()->focusItem());
    ASSERT_TRUE(editor);
    // Select-all before typing becomes a caret at the end.
    QTest::keyClick(&f.canvas, Qt::Key_A, Qt::ControlModifier);
    EXPECT_FALSE(editor->textCursor().hasSelection());
    QTest::keyClicks(&f.canvas, "!");
    QTest::keyClick(&f.canvas, Qt::Key_Home);
    QTest::keyClick(&f.canvas, Qt::Key_End, Qt::ShiftModifier);
    QTest::keyClick(&f.canvas, Qt::Key_B, Qt::ControlModifier);
    QTest::keyClick(&f.canvas, Qt::Key_Return);
    QTRY_VERIFY_WITH_TIMEOUT(f.canvas.editingNodeId().isEmpty(), kDeadlineMs);
    const QString label = f.service.getNode("a")->label;
    EXPECT_EQ(displayTextOf(label), "Alpha!");
    EXPECT_EQ(parseSpans(label), (TextSpans{{0, 6, {"b"}}}));
    EXPECT_FALSE(f.service.getNode("a")->style.isBold);
}

TEST(MindMapCanvas, EscapeAndClickOutsideEndEditing)
{
    CanvasFixture f;
    f.canvas.enterEditMode("a");
    QTest::keyClicks(&f.canvas, "x");
    QTest::keyClick(&f.canvas, Qt::Key_Escape);
    QTRY_VERIFY_WITH_TIMEOUT(f.canvas.editingNodeId().isEmpty(), kDeadlineMs);
    EXPECT_EQ(f.service.getNode("a")->label, "Alphax");
    f.canvas.enterEditMode("a");
    QTest::keyClicks(&f.canvas, "y");
    QTest::mouseClick(f.vp(), Qt::LeftButton, {}, f.at({0, 250}));
    QTRY_VERIFY_WITH_TIMEOUT(f.canvas.editingNodeId().isEmpty(), kDeadlineMs);
    EXPECT_EQ(f.service.getNode("a")->label, "Alphaxy");
}

TEST(MindMapCanvas, TextBlockMarkerOpensTheDialog)
{
    struct Case {
        bool save;
        QString expected;
    };
    for (const Case& c : {Case{true, "new notes"}, Case{false, "old notes"}}) {
        CanvasFixture f;
        // The marker sits over the box's bottom-right corner.
        QTest::mouseClick(f.vp(), Qt::LeftButton, {}, f.at({300 + 75 - 5, 25 - 5}));
        QTRY_VERIFY_WITH_TIMEOUT(f.canvas.textBlockDialog(), kDeadlineMs);
        TextBlockDialog* dialog = f.canvas.textBlockDialog();
        EXPECT_EQ(dialog->windowTitle(), "Notes — Alpha");
        dialog->findChild<QPlainTextEdit*>("textBlockEditor")->setPlainText("new notes");
        if (c.save)
            dialog->findChild<QPushButton*>("textBlockSave")->click();
        else
            dialog->reject();
        QTRY_VERIFY_WITH_TIMEOUT(!f.canvas.textBlockDialog(), kDeadlineMs);
        EXPECT_EQ(f.service.getNode("a")->textBlock, c.expected);
    }
}

TEST(MindMapCanvas, FollowsServiceChangesAndHidesFoldedBranches)
{
    CanvasFixture f;
    f.service.addNode("Beta", "a", "", {.direction = QStringLiteral("right")});
    QTRY_COMPARE_WITH_TIMEOUT(f.canvas.nodeItemCount(), 3, kDeadlineMs);
    OrderedMap<QString, bool> folded;
    folded.insert(QStringLiteral("right"), true);
    f.service.updateNode(mindmap::kRootId, {.foldedDirections = folded});
    QTRY_COMPARE_WITH_TIMEOUT(f.canvas.nodeItemCount(), 1, kDeadlineMs);
    f.service.undo();
    QTRY_COMPARE_WITH_TIMEOUT(f.canvas.nodeItemCount(), 3, kDeadlineMs);
}

TEST(MindMapCanvas, ScreenCentreNeedsALaidOutCanvas)
{
    MindMapService service{canvasSampleMap()};
    MindMapCanvas hidden(service);
    EXPECT_FALSE(hidden.getNodeScreenCenter("a"));
    CanvasFixture f;
    const std::optional<QPointF> centre = f.canvas.getNodeScreenCenter("a");
    ASSERT_TRUE(centre);
    EXPECT_EQ(centre->toPoint(), f.canvas.viewport()->mapTo(f.canvas.window(), f.at({300, 0})));
}

} // namespace
} // namespace tavora::mindmaps
