/*
 * Drives a diagram block with simulated clicks, drags, key strokes and palette buttons, then
 * checks the stored shapes, the widgets and the reports that reach the host. The fixture sends its
 * page through encode and decode first, so the view edits content that came out of storage, and
 * the tests read that same DiagramContent object. One test skips the fixture and builds a view
 * straight on extreme numbers; the last runs the whole editor page through save, load and undo.
 * Counters and recorded changes build up within a test, so later expectations include earlier
 * steps.
 */
#include <QAbstractButton>
#include <QDir>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include "src/core/clock.h"
#include "src/features/notes/blocks/diagram/diagram_block_view.h"
#include "src/features/notes/canvas/block_chrome.h"
#include "src/features/notes/canvas/block_renderer.h"
#include "src/features/notes/canvas/canvas_area.h"
#include "src/features/notes/canvas/editor_page_fixture.h"
#include "src/features/notes/editor/notes_editor_page.h"
#include "src/features/notes/editor/notes_editor_state.h"
#include "src/features/notes/library/app_settings.h"
#include "src/features/notes/library/document_library.h"
#include "src/features/notes/model/persistence_service.h"
#include "src/shared/data/storage/library_file_hub.h"
#include "tests/support/test_support.h"

namespace tavora::notes::canvas {
namespace {

// A diagram block stored and read back, shown by the renderer, with a host that records what
// the view reports.
class DiagramViewFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        auto content = std::make_unique<DiagramContent>(QStringLiteral("d1"));
        content->height = 240;
        DiagramShape rect;
        rect.id = QStringLiteral("s-rect");
        rect.x = 40, rect.y = 40, rect.width = 100, rect.height = 60;
        // The same red as the stroke with alpha 0x14, 20 of 255, so the ground shows through the
        // tint.
        rect.fill = 0x14DC2626u;
        rect.stroke = 0xFFDC2626u;
        DiagramShape text;
        text.id = QStringLiteral("s-text");
        text.type = ShapeType::text;
        text.x = 200, text.y = 120, text.width = 130, text.height = 40;
        // Looks like markup on purpose: it must come back and be shown letter by letter.
        text.text = QStringLiteral("Hello <b>there</b>");
        content->shapes = {rect, text};
        DocumentPages pages;
        pages.emplace_back(QStringLiteral("p1"), QStringLiteral("Page"), std::vector<BlockNode>{});
        pages.back().nodes.emplace_back(QStringLiteral("b1"), std::move(content),
                                        BlockType::diagram);
        auto decoded = PersistenceService::decode(PersistenceService::encode(pages));
        ASSERT_TRUE(decoded);
        stored = std::move(*decoded);
        ASSERT_EQ(stored.size(), 1u);
        ASSERT_EQ(stored[0].nodes.size(), 1u);
        // A borrowed pointer into `stored`, which keeps ownership; the view edits this same
        // object, so tests see edits here without asking the view.
        diagram = dynamic_cast<DiagramContent*>(stored[0].nodes[0].content.get());
        ASSERT_TRUE(diagram);
        // The defaulted comparison covers every field, so a colour, stroke width or type lost in
        // the round trip fails here.
        ASSERT_EQ(diagram->shapes, (std::vector<DiagramShape>{rect, text}));
        EXPECT_EQ(diagram->height, 240);

        BlockViewInputs in;
        in.isSelected = true;
        in.onSelect = [this] { ++selects; };
        // Joins block id and text; a diagram reports an empty text, so each edit is recorded as
        // "b1=".
        in.onChanged = [this](const QString& id, const QString& t) {
            changes.append(id + QLatin1Char('=') + t);
        };
        widget.reset(makeBlockView(stored[0].nodes[0], std::move(in), nullptr));
        view = qobject_cast<DiagramBlockView*>(widget.get());
        ASSERT_TRUE(view);
        view->resize(600, 400);
        view->show();
        // Visibility, grabbing and keyboard focus in the tests depend on a window that is really
        // on screen.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view, 60000));
    }

    QPoint inArea(QPointF p) const { return p.toPoint(); }

    // Declared before `widget` so that it is destroyed after it: the view points into this content
    // for its whole life.
    DocumentPages stored;
    DiagramContent* diagram = nullptr;
    std::unique_ptr<QWidget> widget;
    DiagramBlockView* view = nullptr;
    int selects = 0;
    QStringList changes;
};

TEST_F(DiagramViewFixture, BuildsFromStoredShapesWithTextBoxesAsPlainText)
{
    // 240 differs from the default of 300, so this value can only come from the stored block.
    EXPECT_EQ(view->area()->height(), 240);
    QPlainTextEdit* field = view->textField(QStringLiteral("s-text"));
    ASSERT_TRUE(field);
    EXPECT_EQ(field->toPlainText(), QStringLiteral("Hello <b>there</b>"));
    // Shape coordinates are area pixels one to one, with no offset or scale.
    EXPECT_EQ(field->geometry(), QRect(200, 120, 130, 40));
    EXPECT_FALSE(view->textField(QStringLiteral("s-rect")));
    // The rectangle's tint is painted where it lies and the dotted ground elsewhere.
    const QImage image = view->area()->grab().toImage();
    // The centre of the rectangle, which spans 40 to 140 across and 40 to 100 down.
    const QColor inside = image.pixelColor(90, 70);
    EXPECT_GT(inside.red(), inside.blue());
    EXPECT_EQ(image.pixelColor(5, 5), QColor::fromRgba(kDiagramGround));
    EXPECT_TRUE(view->palette()->isVisible());
    EXPECT_FALSE(view->swatches().first()->isVisible()) << "no shape selected yet";
}

TEST_F(DiagramViewFixture, TapSelectsDragMovesAndHandleResizes)
{
    DiagramArea* area = view->area();
    // Press and release on one spot inside the rectangle, which counts as a tap and not as a drag.
    QTest::mouseClick(area, Qt::LeftButton, {}, QPoint(60, 60));
    EXPECT_EQ(selects, 1);
    ASSERT_TRUE(view->editor().selected());
    EXPECT_EQ(view->editor().selected()->id, QStringLiteral("s-rect"));
    EXPECT_TRUE(changes.isEmpty()) << "selecting is no edit";
    EXPECT_TRUE(view->swatches()[3]->isVisible());

    // A drag on the body moves it by the drag's movement.
    QTest::mousePress(area, Qt::LeftButton, {}, QPoint(80, 80));
    // Each move adds its distance from the previous point: 10 and 15, then 10 and 15 again, so the
    // shape goes from 40, 40 to 60, 70.
    QTest::mouseMove(area, QPoint(90, 95));
    QTest::mouseMove(area, QPoint(100, 110));
    QTest::mouseRelease(area, Qt::LeftButton, {}, QPoint(100, 110));
    // The reference stays valid because nothing in this test adds or removes a shape, which could
    // reallocate the vector.
    DiagramShape& rect = diagram->shapes[0];
    EXPECT_EQ(rect.x, 60);
    EXPECT_EQ(rect.y, 70);
    EXPECT_EQ(selects, 1) << "a drag does not select the block";
    // Two moves and a release give two reports, so the release adds none of its own here.
    EXPECT_EQ(changes, QStringList({QStringLiteral("b1="), QStringLiteral("b1=")}));

    // The resize handle sits on the far corner.
    const QPoint corner(int(rect.x + rect.width), int(rect.y + rect.height));
    // 60 + 100 and 70 + 60 put the corner at 160, 130.
    EXPECT_TRUE(area->resizeHandle().contains(QPointF(corner)));
    QTest::mousePress(area, Qt::LeftButton, {}, corner);
    // The offset goes straight into the size: 100 + 20 is 120 wide and 60 - 10 is 50 high.
    QTest::mouseMove(area, corner + QPoint(20, -10));
    QTest::mouseRelease(area, Qt::LeftButton, {}, corner + QPoint(20, -10));
    EXPECT_EQ(rect.width, 120);
    EXPECT_EQ(rect.height, 50);

    // Tapping the empty ground drops the selection and selects the block.
    QTest::mouseClick(area, Qt::LeftButton, {}, QPoint(500, 30));
    EXPECT_FALSE(view->editor().selected());
    EXPECT_EQ(selects, 2);
    EXPECT_TRUE(area->moveHandle().isEmpty());
}

TEST_F(DiagramViewFixture, PaletteAddsRecoloursAndDeletes)
{
    QAbstractButton* addEllipse = view->addButtons()[1];
    EXPECT_EQ(addEllipse->toolTip(), QStringLiteral("Ellipse"));
    addEllipse->click();
    ASSERT_EQ(diagram->shapes.size(), 3u);
    EXPECT_EQ(diagram->shapes[2].type, ShapeType::ellipse);
    EXPECT_EQ(diagram->shapes[2].x, 70 + 32);
    // New shape ids are built from the block's id.
    EXPECT_TRUE(diagram->shapes[2].id.startsWith(QStringLiteral("b1-shape-")));
    EXPECT_EQ(selects, 1);
    // The new ellipse takes the colour without being tapped first, so adding a shape also selects
    // it. One swatch sets both colours: the stroke opaque, the fill the same green with alpha
    // 0x14.
    view->swatches()[4]->click(); // green
    EXPECT_EQ(diagram->shapes[2].stroke, 0xFF16A34Au);
    EXPECT_EQ(diagram->shapes[2].fill, std::optional<Argb>(0x1416A34Au));

    // Select the text box by its field, then delete it: its field goes with it.
    QPlainTextEdit* field = view->textField(QStringLiteral("s-text"));
    ASSERT_TRUE(field);
    field->setFocus();
    // Focus arrives through the event loop, so the selection that follows it has to be waited for.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return view->editor().selectedId() == QStringLiteral("s-text"); }, 60000));
    EXPECT_EQ(view->deleteButton()->toolTip(), QStringLiteral("Delete shape"));
    view->deleteButton()->click();
    ASSERT_EQ(diagram->shapes.size(), 2u);
    EXPECT_FALSE(view->textField(QStringLiteral("s-text")));
    // Add, recolour and delete; selecting the text box through its field is not reported.
    EXPECT_EQ(changes.size(), 3);
}

TEST_F(DiagramViewFixture, TypingStoresTheTextAtOnceAndSurvivesRebuilds)
{
    QPlainTextEdit* field = view->textField(QStringLiteral("s-text"));
    ASSERT_TRUE(field);
    field->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return field->hasFocus(); }, 60000));
    // With everything selected, the first key replaces the old text instead of adding to it.
    field->selectAll();
    QTest::keyClicks(field, QStringLiteral("Hi"));
    EXPECT_EQ(diagram->shapes[1].text, QStringLiteral("Hi"));
    EXPECT_EQ(changes.last(), QStringLiteral("b1="));
    // Adding a shape changes the shape list, yet the text box must keep the very same widget, not
    // just an equal one, or typing would be interrupted.
    view->addButtons()[0]->click();
    EXPECT_EQ(view->textField(QStringLiteral("s-text")), field);
    EXPECT_EQ(field->toPlainText(), QStringLiteral("Hi"));
}

TEST(DiagramStoredExtremes, FarOffShapesAndHugeAreasStillBuildAndPaint)
{
    DiagramContent content(QStringLiteral("d"));
    // Far beyond what an int can hold, so the view has to limit such values before they become
    // pixel positions.
    content.height = 1e300;
    DiagramShape far;
    far.id = QStringLiteral("far");
    far.type = ShapeType::text;
    far.x = 1e300, far.y = -1e300, far.width = 1e300, far.height = 40;
    // Keeps the huge width but starts at 10, 10, so the arrow begins in sight and runs far out of
    // it.
    DiagramShape line = far;
    line.id = QStringLiteral("line");
    line.type = ShapeType::arrow;
    line.x = 10, line.y = 10, line.strokeWidth = 1e300;
    content.shapes = {far, line};
    DiagramBlockView view(&content, SimpleBlockView::Inputs{QStringLiteral("b"), true, {}, {}});
    EXPECT_LE(view.area()->height(), 10000);
    ASSERT_TRUE(view.textField(QStringLiteral("far")));
    EXPECT_LE(std::abs(view.textField(QStringLiteral("far"))->x()), 20000);
    view.resize(400, 300);
    // Grabs only the visible part, since the area itself may be up to 10000 high.
    EXPECT_FALSE(view.area()->grab(QRect(0, 0, 400, 300)).isNull());
}

// The editor screen over a real document library.
class DiagramPageTest : public EditorPageFixture {};

TEST_F(DiagramPageTest, AnInsertedDiagramTakesShapesThatAreSavedAndUndoable)
{
    ASSERT_TRUE(openPage(1000, 700));
    state->inserting().insertDiagramBlock();
    ASSERT_TRUE(savedNow());
    DiagramBlockView* view = findView<DiagramBlockView>();
    ASSERT_TRUE(view);
    view->addButtons()[3]->click(); // arrow
    ASSERT_EQ(view->editor().content().shapes.size(), 1u);
    // A copy of the id, used to find the shape again in the separately loaded document.
    const QString shapeId = view->editor().content().shapes[0].id;

    ASSERT_TRUE(savedNow());
    // Reads the document back through the library, so the check does not rest on the editor's own
    // state.
    const auto stored =
        tavora::test::await(library.load(std::nullopt, *state->document().openDocumentId()));
    ASSERT_TRUE(stored);
    // Points into `stored`, which has to stay alive for the checks below.
    const DiagramShape* saved = nullptr;
    for (const DocumentPageData& p : *stored)
        for (const BlockNode& node : p.nodes)
            if (auto* diagram = dynamic_cast<const DiagramContent*>(node.content.get()))
                for (const DiagramShape& s : diagram->shapes)
                    if (s.id == shapeId)
                        saved = &s;
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->type, ShapeType::arrow);
    EXPECT_EQ(saved->width, 170);

    // Undo takes the shape away again and keeps the block.
    ASSERT_TRUE(state->document().canUndo());
    state->document().triggerUndo();
    // Lets events pending after the undo run before the page is read.
    QCoreApplication::processEvents();
    // Counted from the state's current page and not through `view`, so the result does not depend
    // on that widget after the undo. One diagram with no shapes means only the last step was taken
    // back.
    int diagrams = 0;
    std::size_t shapes = 0;
    for (const BlockNode& node : state->currentPage()->nodes)
        if (auto* diagram = dynamic_cast<const DiagramContent*>(node.content.get()))
            ++diagrams, shapes += diagram->shapes.size();
    EXPECT_EQ(diagrams, 1);
    EXPECT_EQ(shapes, 0u);
}

} // namespace
} // namespace tavora::notes::canvas
