/*
 * Drives the graph block through real widget events and checks the result in the content that the
 * view edits in place. The first fixture passes a graph through the encoder and decoder, lets the
 * renderer build its view and records selections and reported changes; its tests click, type, drag
 * and hover, then compare the widgets with the same content object. Two counters, solver runs and
 * layer paints, show whether a repaint reused earlier work. The last test goes through the whole
 * editor page, so that saving to the library and undo are covered too.
 */
#include <QAbstractButton>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QSlider>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include "src/core/clock.h"
#include "src/features/notes/blocks/graph/graph_block_view.h"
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

// A graph block stored and read back, shown by the renderer as the selected block, with a
// host that records what the view reports.
class GraphViewFixture : public ::testing::Test {
protected:
    // Fatal assertions here keep the test body from running, so the tests can use `graph` and
    // `view` without checking them again.
    void SetUp() override
    {
        auto content = std::make_unique<GraphContent>(QStringLiteral("g1"));
        content->height = 280;
        content->functions.push_back(
            PlotFunction{QStringLiteral("f1"), QStringLiteral("x^2 - 4"), 0xFFDC2626u, true});
        DocumentPages pages;
        pages.emplace_back(QStringLiteral("p1"), QStringLiteral("Page"), std::vector<BlockNode>{});
        pages.back().nodes.emplace_back(QStringLiteral("b1"), std::move(content), BlockType::graph);
        // The view gets the decoded pages and not the ones built above, so a field lost in the
        // stored form would show up in the tests as well.
        auto decoded = PersistenceService::decode(PersistenceService::encode(pages));
        ASSERT_TRUE(decoded);
        stored = std::move(*decoded);
        // This borrowed pointer leads into `stored`, to the same object the view edits, which is
        // how the tests see edits without asking the view.
        graph = dynamic_cast<GraphContent*>(stored[0].nodes[0].content.get());
        ASSERT_TRUE(graph);

        BlockViewInputs in;
        in.isSelected = true;
        in.onSelect = [this] { ++selects; };
        // A graph edit carries an empty text, so one edit of block b1 is recorded as "b1=".
        in.onChanged = [this](const QString& id, const QString& t) {
            changes.append(id + QLatin1Char('=') + t);
        };
        widget.reset(makeBlockView(stored[0].nodes[0], std::move(in), nullptr));
        view = qobject_cast<GraphBlockView*>(widget.get());
        ASSERT_TRUE(view);
        view->resize(500, 700);
        view->show();
        // Visibility checks and key input need a window that is really on screen, hence the wait
        // before the first test step.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view, 60000));
    }

    // Declared before `widget` so that it is destroyed after it: the view holds a raw pointer to
    // the content in here.
    DocumentPages stored;
    GraphContent* graph = nullptr;
    std::unique_ptr<QWidget> widget;
    GraphBlockView* view = nullptr;
    int selects = 0;
    QStringList changes;
};

TEST_F(GraphViewFixture, PaintsTheCurveAndShowsTheEditorWhileSelected)
{
    EXPECT_EQ(view->plot()->height(), 280);
    const QImage image = view->plot()->grab().toImage();
    ASSERT_FALSE(image.isNull());
    // Counts pixels near the colour of f1, 0xFFDC2626, which is red 220, green 38, blue 38. The
    // margins allow for slight blending at the curve's edges, while paler mixtures drop out.
    int red = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb c = image.pixel(x, y);
            red += qRed(c) > 180 && qGreen(c) < 90 && qBlue(c) < 90;
        }
    EXPECT_GT(red, 100);
    EXPECT_TRUE(view->editorPanel()->isVisible());
    ASSERT_TRUE(view->expressionField(QStringLiteral("f1")));
    EXPECT_EQ(view->expressionField(QStringLiteral("f1"))->text(), QStringLiteral("x^2 - 4"));
    EXPECT_FALSE(view->errorLabel(QStringLiteral("f1"))->isVisible());
    view->setSelected(false);
    EXPECT_FALSE(view->editorPanel()->isVisible());
}

TEST_F(GraphViewFixture, AddingAFunctionReachesTheContentAndIsReported)
{
    view->addFunctionButton()->click();
    EXPECT_EQ(selects, 1);
    ASSERT_EQ(graph->functions.size(), 2u);
    EXPECT_EQ(graph->functions[1].expression, QString());
    // f1 has this same red in the fixture, so the expected colour follows from the position in the
    // list and not from which colours are still free.
    EXPECT_EQ(graph->functions[1].color, 0xFFDC2626u); // second palette colour
    EXPECT_TRUE(graph->functions[1].id.startsWith(QStringLiteral("b1-fn-")));
    EXPECT_EQ(changes, QStringList{QStringLiteral("b1=")});
    QLineEdit* field = view->expressionField(graph->functions[1].id);
    ASSERT_TRUE(field);

    // Typing shows the error under a bad expression and adds sliders for free names.
    field->setFocus();
    // Sends one key at a time, so the view also passes through unfinished texts such as "b*" and
    // must keep the field and its focus while the rows are synced.
    QTest::keyClicks(field, QStringLiteral("b*x + a"));
    EXPECT_EQ(graph->functions[1].expression, QStringLiteral("b*x + a"));
    // The expected order is by name: b comes first in the expression, yet a is listed first.
    EXPECT_EQ(view->parameterOrder(), (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
    ASSERT_TRUE(view->parameterSlider(QStringLiteral("b")));
    // The slider works in whole hundredths: -250 stands for -2.5.
    view->parameterSlider(QStringLiteral("b"))->setValue(-250);
    EXPECT_EQ(graph->parameters.value(QStringLiteral("b")), -2.5);
    EXPECT_EQ(view->parameterLabel(QStringLiteral("b"))->text(), QStringLiteral("b = -2.5"));
    // Leaves "b*x + a*(" in the field, whose open bracket makes the expression invalid.
    QTest::keyClicks(field, QStringLiteral("*("));
    EXPECT_TRUE(view->errorLabel(graph->functions[1].id)->isVisible());
    EXPECT_GT(changes.size(), 5);
}

TEST_F(GraphViewFixture, HoverRepaintsWithoutRunningTheSolversAgain)
{
    // Set directly on the content, without the editor; the click below is the edit that goes
    // through the view.
    graph->showRoots = true;
    graph->showIntersections = true;
    view->addFunctionButton()->click(); // a second function: an intersection pair
    // repaint() paints before it returns, unlike update(), so the counters read next already
    // include this paint.
    view->plot()->repaint();
    const int runs = view->editor().analysisRuns();
    const int layers = view->plot()->layerPaints();
    const std::int64_t evaluations = view->editor().analysisEvaluations();
    EXPECT_GE(runs, 1);
    // Visits 20 positions, from 20 to 457. Painting after each move keeps several moves from
    // merging into one paint, so a solver run caused by hovering could not go unnoticed.
    for (int x = 20; x < 480; x += 23) {
        QTest::mouseMove(view->plot(), QPoint(x, 100));
        view->plot()->repaint();
    }
    EXPECT_TRUE(view->plot()->hoverX());
    EXPECT_EQ(view->editor().analysisRuns(), runs);
    EXPECT_EQ(view->editor().analysisEvaluations(), evaluations);
    EXPECT_EQ(view->plot()->layerPaints(), layers);
    // Zooming changes the window: the roots are found again.
    view->viewButtons()[0]->click();
    // One changed window may cost exactly one more solver run and one more layer. The right edge
    // goes from 10 to 8, a factor of 0.8 for a window centred on zero.
    view->plot()->repaint();
    EXPECT_EQ(view->editor().analysisRuns(), runs + 1);
    EXPECT_EQ(view->plot()->layerPaints(), layers + 1);
    EXPECT_NEAR(graph->xMax, 8, 1e-12);
}

TEST_F(GraphViewFixture, DraggingPansAndSymbolKeysAppendToTheLastFunction)
{
    // Sends the event straight to the plot and handles it before returning, so the event can live
    // on the stack. `buttons` is the set still held after the event, which is why the release
    // passes none.
    const auto send = [&](QEvent::Type type, QPointF at, Qt::MouseButtons buttons) {
        QMouseEvent event(type, at, view->plot()->mapToGlobal(at), Qt::LeftButton, buttons, {});
        QCoreApplication::sendEvent(view->plot(), &event);
    };
    send(QEvent::MouseButtonPress, QPointF(250, 100), Qt::LeftButton);
    send(QEvent::MouseMove, QPointF(300, 100), Qt::LeftButton);
    send(QEvent::MouseButtonRelease, QPointF(300, 100), Qt::NoButton);
    EXPECT_GE(selects, 1);
    // The content follows the pointer to the right: the window moves left.
    EXPECT_LT(graph->xMin, -10);
    // Both edges must shift by the same amount: the width stays at 20, the default -10 to 10.
    EXPECT_NEAR(graph->xMax - graph->xMin, 20, 1e-9);

    view->symbolButtons()[5]->click(); // "√" inserts "sqrt()"
    // No field was given the focus, so the text goes to the end of the last function, here f1.
    EXPECT_EQ(graph->functions[0].expression, QStringLiteral("x^2 - 4sqrt()"));
    // "x^2 - 4" has 7 characters and "sqrt(" adds 5, so position 12 lies between the brackets,
    // ready for the argument.
    EXPECT_EQ(view->expressionField(QStringLiteral("f1"))->cursorPosition(), 12);
}

TEST_F(GraphViewFixture, AReadOnlyBlockShowsThePlotOnly)
{
    // The block is still selected, so the panel must be hidden because of the read-only state
    // alone.
    view->setReadOnly(true);
    EXPECT_FALSE(view->editorPanel()->isVisible());
    EXPECT_FALSE(view->viewButtons()[0]->isVisible());
    const GraphWindow before = windowOf(*graph);
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(100, 100),
                      view->plot()->mapToGlobal(QPointF(100, 100)), Qt::LeftButton, Qt::LeftButton,
                      {});
    QCoreApplication::sendEvent(view->plot(), &press);
    // A move of 80 by 40 pixels with the left button held would pan an editable plot.
    QMouseEvent move(QEvent::MouseMove, QPointF(180, 140),
                     view->plot()->mapToGlobal(QPointF(180, 140)), Qt::NoButton, Qt::LeftButton,
                     {});
    QCoreApplication::sendEvent(view->plot(), &move);
    EXPECT_EQ(windowOf(*graph), before);
    EXPECT_EQ(selects, 0);
    EXPECT_TRUE(changes.isEmpty());
    // The readout still follows the pointer.
    EXPECT_EQ(view->plot()->hoverX(), 180.0);
}

TEST_F(GraphViewFixture, AnalysisTogglesSeedTheirFields)
{
    view->chip(QStringLiteral("Tangent"))->click();
    // tangentX starts out empty, and an empty optional does not equal 0.0, so this checks both
    // that the value is set and what it is.
    EXPECT_EQ(graph->tangentX, 0.0);
    ASSERT_TRUE(view->numberField(QStringLiteral("tanx")));
    EXPECT_EQ(view->numberField(QStringLiteral("tanx"))->text(), QStringLiteral("0"));
    view->chip(QStringLiteral("Area"))->click();
    EXPECT_EQ(view->numberField(QStringLiteral("areaA"))->text(), QStringLiteral("1"));
    EXPECT_EQ(view->numberField(QStringLiteral("areaB"))->text(), QStringLiteral("3"));
    QLineEdit* a = view->numberField(QStringLiteral("areaA"));
    a->setFocus();
    // With the old "1" selected, the first key replaces it instead of adding to it.
    a->selectAll();
    QTest::keyClicks(a, QStringLiteral("-2"));
    EXPECT_EQ(graph->areaFrom, -2.0);
    QTest::keyClicks(a, QStringLiteral("x")); // "-2x" does not parse: the value stays
    EXPECT_EQ(graph->areaFrom, -2.0);
    // Looked up by the fixed name "angle", since the caption itself changes with the mode.
    view->chip(QStringLiteral("angle"))->click();
    EXPECT_TRUE(graph->degrees);
    EXPECT_EQ(view->chip(QStringLiteral("angle"))->text(), QStringLiteral("Deg"));

    view->addDataSetButton()->click();
    ASSERT_EQ(graph->dataSeries.size(), 1u);
    // A copy of the id, because the series that holds it is deleted at the end of the test.
    const QString id = graph->dataSeries[0].id;
    ASSERT_TRUE(view->seriesPointsField(id));
    EXPECT_EQ(view->seriesPointsField(id)->toPlainText(), QStringLiteral("1, 2\n2, 3.5\n3, 5"));
    view->seriesPointsField(id)->setPlainText(QStringLiteral("0, 1\n1, 3\n2, 5"));
    EXPECT_EQ(graph->dataSeries[0].points, (std::vector<Point>{{0, 1}, {1, 3}, {2, 5}}));
    view->seriesButton(id, QStringLiteral("Delete data set"))->click();
    EXPECT_TRUE(graph->dataSeries.empty());
}

// The editor screen over a real document library.
class GraphPageTest : public EditorPageFixture {};

TEST_F(GraphPageTest, AFunctionAddedInTheBlockIsSavedAndUndoable)
{
    ASSERT_TRUE(openPage(1000, 800));
    state->inserting().insertGraphBlock();
    // Saving the new block before the edit separates the two steps, so the later load and undo
    // concern the added function.
    ASSERT_TRUE(savedNow());
    GraphBlockView* view = findView<GraphBlockView>();
    ASSERT_TRUE(view);
    const std::size_t before = view->editor().content().functions.size();
    view->addFunctionButton()->click();
    ASSERT_EQ(view->editor().content().functions.size(), before + 1);
    // Copied now, as undo takes the function out of the page again.
    const QString added = view->editor().content().functions.back().id;

    ASSERT_TRUE(savedNow());
    // Reads the pages back through the library, so a function that exists merely in the open
    // editor would not be found.
    const auto stored =
        tavora::test::await(library.load(std::nullopt, *state->document().openDocumentId()));
    ASSERT_TRUE(stored);
    bool saved = false;
    for (const DocumentPageData& p : *stored)
        for (const BlockNode& node : p.nodes)
            if (auto* g = dynamic_cast<const GraphContent*>(node.content.get()))
                for (const PlotFunction& f : g->functions)
                    saved = saved || f.id == added;
    EXPECT_TRUE(saved);

    ASSERT_TRUE(state->document().canUndo());
    state->document().triggerUndo();
    QCoreApplication::processEvents();
    std::size_t functions = 0;
    // Counts in the page's model and not through `view`, since undo may have replaced the content
    // or the widget the pointer was taken from. The sum matches `before` because the page holds
    // one graph block.
    for (const BlockNode& node : state->currentPage()->nodes)
        if (auto* g = dynamic_cast<const GraphContent*>(node.content.get()))
            functions += g->functions.size();
    EXPECT_EQ(functions, before);
}

} // namespace
} // namespace tavora::notes::canvas
