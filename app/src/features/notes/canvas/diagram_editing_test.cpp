/*
 * Edits an in-memory diagram through the editor and reads the results straight from the content
 * both share. The fixture also supplies the clock: a plain counter that the tests step between
 * adds when they want ids from different moments. Adding a shape selects it, and the colour and
 * delete tests work on that selection, while resizing and moving name their shape by id. The
 * expected numbers follow from each kind's default size and place, so a change to those defaults
 * shifts most results here.
 */
#include <gtest/gtest.h>

#include "diagram_editing.h"

namespace tavora::notes::canvas {
namespace {

struct DiagramEditing : ::testing::Test {
    // Must stay declared above the editor, which is constructed from it.
    DiagramContent content{QStringLiteral("d1")};
    std::int64_t micros = 1'000'000;
    // Reads the counter at each call, so stepping micros in a test changes the next shape's id.
    DiagramEditor editor{content, QStringLiteral("b1"), [this] { return micros; }};
};

TEST_F(DiagramEditing, NewShapesAreStaggeredByCountAndGetTheirKindsDefaults)
{
    // Six adds, one more than the five steps of the stagger, so that the last one shows the return
    // to the start.
    const ShapeType kinds[] = {ShapeType::rectangle, ShapeType::line,  ShapeType::ellipse,
                               ShapeType::text,      ShapeType::arrow, ShapeType::rectangle};
    for (ShapeType kind : kinds) {
        editor.addShape(kind);
        ++micros;
    }
    ASSERT_EQ(content.shapes.size(), 6u);
    // 16 for each shape already present, starting over after five. The arrow is fifth: x is 70 +
    // 64 = 134 and y is 90 + 64 = 154.
    const double offsets[] = {0, 16, 32, 48, 64, 0};
    for (std::size_t i = 0; i < 6; ++i) {
        const DiagramShape& s = content.shapes[i];
        SCOPED_TRACE(i);
        EXPECT_EQ(s.x, 70 + offsets[i]);
        const bool segment = s.type == ShapeType::line || s.type == ShapeType::arrow;
        EXPECT_EQ(s.y, (segment ? 90 : 60) + offsets[i]);
    }
    const DiagramShape& rect = content.shapes[0];
    // Block id, then the clock's value at the first add.
    EXPECT_EQ(rect.id, QStringLiteral("b1-shape-1000000"));
    EXPECT_EQ(rect.width, 150);
    EXPECT_EQ(rect.height, 90);
    // The stroke's blue with alpha 0x14 in place of 0xFF.
    EXPECT_EQ(rect.fill, std::optional<Argb>(0x142563EBu));
    EXPECT_EQ(rect.stroke, 0xFF2563EBu);
    const DiagramShape& line = content.shapes[1];
    EXPECT_EQ(line.width, 170);
    EXPECT_EQ(line.height, 0);
    EXPECT_FALSE(line.fill);
    EXPECT_EQ(line.strokeWidth, 2.5);
    const DiagramShape& text = content.shapes[3];
    EXPECT_EQ(text.text, QStringLiteral("Text"));
    EXPECT_EQ(text.width, 130);
    EXPECT_EQ(text.height, 40);
    // The last added shape is the selected one.
    ASSERT_TRUE(editor.selected());
    EXPECT_EQ(editor.selected()->id, content.shapes[5].id);
}

TEST_F(DiagramEditing, ShapesAddedInOneClockTickStillGetDistinctIds)
{
    // The counter is not stepped between these adds, so the clock alone would give both the same
    // id.
    const QString first = editor.addShape(ShapeType::rectangle).id;
    const QString second = editor.addShape(ShapeType::ellipse).id;
    EXPECT_NE(first, second);
    // Looking up the first id must still find the rectangle, not the shape added after it.
    EXPECT_EQ(editor.shape(first)->type, ShapeType::rectangle);
}

TEST_F(DiagramEditing, RecolouringTintsBoxesAndLeavesStrokesOnNone)
{
    EXPECT_FALSE(editor.applyColor(0xFFDC2626u)) << "nothing is selected yet";
    DiagramShape& rect = editor.addShape(ShapeType::rectangle);
    // Swatch 0 is none and the colours count from 1.
    EXPECT_EQ(editor.currentSwatch(), std::optional<int>(2)); // blue
    ASSERT_TRUE(editor.applyColor(0xFFDC2626u));
    EXPECT_EQ(rect.fill, std::optional<Argb>(0x14DC2626u));
    EXPECT_EQ(rect.stroke, 0xFFDC2626u);
    EXPECT_EQ(editor.currentSwatch(), std::optional<int>(3));
    // None clears only the fill. The stroke keeps its colour, or the box would vanish from view.
    ASSERT_TRUE(editor.applyColor(std::nullopt));
    EXPECT_FALSE(rect.fill);
    EXPECT_EQ(rect.stroke, 0xFFDC2626u);
    EXPECT_EQ(editor.currentSwatch(), std::optional<int>(0));

    ++micros;
    DiagramShape& line = editor.addShape(ShapeType::line);
    // A copy, because the reference follows every edit and would equal itself.
    const DiagramShape before = line;
    EXPECT_TRUE(editor.applyColor(std::nullopt)) << "still an edit, reported";
    EXPECT_EQ(line, before);
    EXPECT_EQ(editor.currentSwatch(), std::optional<int>(1)) << "never the none swatch";
    ASSERT_TRUE(editor.applyColor(0xFF16A34Au));
    EXPECT_EQ(line.stroke, 0xFF16A34Au);
    EXPECT_FALSE(line.fill);
}

TEST_F(DiagramEditing, ResizingLimitsEachMovementOnItsOwn)
{
    DiagramShape& rect = editor.addShape(ShapeType::rectangle);
    // Width falls from 150 to 10 in 28 steps; the next would give 5 and is held at 8, as are all
    // after it. Height gets there after 17.
    for (int i = 0; i < 40; ++i)
        editor.resizeBy(rect.id, QPointF(-5, -5));
    EXPECT_EQ(rect.width, 8);
    EXPECT_EQ(rect.height, 8);
    // One movement across the band turns the shape over.
    editor.resizeBy(rect.id, QPointF(-20, 0));
    // 8 - 20 = -12 lies beyond the band from -8 to 8, so it stands.
    EXPECT_EQ(rect.width, -12);
    const QRectF box = DiagramEditor::bbox(rect);
    // The box of a turned-over shape has a positive width and starts left of the shape's own x.
    EXPECT_EQ(box.left(), rect.x - 12);
    EXPECT_EQ(box.width(), 12);

    ++micros;
    DiagramShape& line = editor.addShape(ShapeType::line);
    // The height of 3 must be stored as it is: raised to 8, it would end at 5 after the next call.
    editor.resizeBy(line.id, QPointF(-200, 3));
    editor.resizeBy(line.id, QPointF(0, -3));
    EXPECT_EQ(line.height, 0) << "a segment may lie flat";
    EXPECT_EQ(line.width, -30) << "one movement from 170 to -30 crosses the band";
    editor.resizeBy(line.id, QPointF(25, 0));
    // -30 + 25 = -5 falls inside the band and goes to the edge on the side it came from.
    EXPECT_EQ(line.width, -8);
    EXPECT_FALSE(editor.resizeBy(line.id, QPointF(qQNaN(), 0)));
    EXPECT_EQ(line.width, -8);
}

TEST_F(DiagramEditing, MovingKeepsShapesReachable)
{
    content.height = 300;
    DiagramShape& rect = editor.addShape(ShapeType::rectangle);
    editor.moveBy(rect.id, QPointF(-1000, -1000));
    // 24 units stay within reach at the left and top: 24 - 150 = -126 and 24 - 90 = -66.
    EXPECT_EQ(rect.x, -126);
    EXPECT_EQ(rect.y, -66);
    editor.moveBy(rect.id, QPointF(1e6, 1e6));
    EXPECT_EQ(rect.x, 10000);
    // 300 - 24 = 276, from the content's height, whereas x stops at a fixed 10000.
    EXPECT_EQ(rect.y, 276);

    ++micros;
    DiagramShape& line = editor.addShape(ShapeType::line);
    editor.moveBy(line.id, QPointF(0, -500));
    // With no height of its own, the line's top bound is 24 - 0.
    EXPECT_EQ(line.y, 24);
    editor.moveBy(line.id, QPointF(0, 500));
    EXPECT_EQ(line.y, 276);
    EXPECT_FALSE(editor.moveBy(line.id, QPointF(qInf(), 0)));
    // The refused movement leaves x where the second shape's stagger put it.
    EXPECT_EQ(line.x, 70 + 16);

    // A stored area too low for both bounds keeps the origin at the top bound.
    content.height = 30;
    // The bounds are now 24 at the top and 30 - 24 = 6 at the bottom, so they cross and 24 wins.
    editor.moveBy(line.id, QPointF(0, 100));
    EXPECT_EQ(line.y, 24);
}

TEST_F(DiagramEditing, DeletingRemovesTheSelectedShapeAndOnlyIt)
{
    EXPECT_FALSE(editor.deleteSelected());
    const QString keep = editor.addShape(ShapeType::ellipse).id;
    ++micros;
    // Selects the arrow in place of the ellipse, which makes it the one deleted.
    editor.addShape(ShapeType::arrow);
    ASSERT_TRUE(editor.deleteSelected());
    ASSERT_EQ(content.shapes.size(), 1u);
    EXPECT_EQ(content.shapes[0].id, keep);
    EXPECT_FALSE(editor.selected());
    EXPECT_FALSE(editor.deleteSelected());

    // A selected shape removed by other means shows as none selected.
    editor.select(keep);
    content.shapes.clear();
    EXPECT_FALSE(editor.selected());
    EXPECT_FALSE(editor.currentSwatch());
    EXPECT_FALSE(editor.applyColor(0xFF2563EBu));
}

} // namespace
} // namespace tavora::notes::canvas
