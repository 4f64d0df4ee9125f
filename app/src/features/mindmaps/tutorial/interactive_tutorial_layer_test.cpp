// The tour's overlay: its geometry, and the tour and the modes run on a real editor page.

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include "interactive_tutorial_layer.h"
#include "src/core/clock.h"
#include "src/features/mindmaps/canvas/mindmap_canvas.h"
#include "src/features/mindmaps/canvas/node_box_geometry.h"
#include "src/features/mindmaps/editor/mindmap_editor_page.h"
#include "src/features/mindmaps/editor/mindmap_editor_state.h"
#include "src/shared/widgets/dialogs.h"
#include "src/shared/widgets/snack_bar.h"
#include "tests/support/test_support.h"
#include "tutorial_service.h"

using namespace Qt::Literals::StringLiterals;

namespace tavora::mindmaps {
namespace {

using tavora::test::drainEvents;

// Checks placeBubble on a 1000 x 800 screen with a bubble 100 high. The expected x values fit a
// bubble 290 wide that stays 12 from either side: centred on x = 500 it starts at 500 - 145 = 355,
// and near the right edge it stops at 1000 - 290 - 12 = 698.
TEST(TutorialOverlayGeometry, BubblePlacement)
{
    const QSizeF screen(1000, 800);
    struct Case {
        const char* what;
        std::optional<QPointF> centre;
        double radius;
        bool below;
        QPointF topLeft;
        // True when the bubble sits over the circle. It is false for a bubble below the circle and
        // also for one placed without a spotlight.
        bool above;
    };
    // Room above the circle e = cy - r - 24.
    const std::vector<Case> cases = {
        {"no spotlight", std::nullopt, 80, false, {12, 520}, false},
        {"room of exactly 250: above, bottom kept 260 up",
         QPointF(500, 354),
         80,
         false,
         {355, 160},
         true},
        {"high room: bottom 24 above the circle", QPointF(500, 700), 80, false, {355, 496}, true},
        {"room of 249.5: below", QPointF(500, 353.5), 80, false, {355, 457.5}, false},
        {"bubbleBelow always below", QPointF(500, 600), 32, true, {355, 540}, false},
        {"near the left edge", QPointF(20, 100), 32, false, {12, 240}, false},
        {"near the right edge", QPointF(990, 100), 32, false, {698, 240}, false},
        {"low on the screen: kept above the bottom room",
         QPointF(500, 780),
         80,
         true,
         {355, 540},
         false},
    };
    // A bubble below starts 24 under the circle and is then held between 240 and 800 - 260 = 540.
    // For cy = 353.5 and r = 80 that gives 457.5 unchanged; for cy = 600 and r = 32 it gives 656,
    // which is cut to 540.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const BubblePlacement p = placeBubble(screen, c.centre, c.radius, c.below, 100);
        EXPECT_EQ(p.topLeft, c.topLeft);
        EXPECT_EQ(p.above, c.above);
    }
    // A window too small for the ranges keeps the lower bounds.
    const BubblePlacement tiny = placeBubble(QSizeF(200, 300), QPointF(100, 100), 32, false, 100);
    // At a height of 300 the upper limit would be 300 - 260 = 40, under the lower limit of 240.
    // The two limits cross, so this pins down which of them wins.
    EXPECT_EQ(tiny.topLeft, QPointF(12, 240));
    // A dragged bubble has wider limits than a placed one: x goes from 100 - 500 = -400 up to 0,
    // and y from 100 + 900 = 1000 down to 680, which is 120 above the bottom edge.
    EXPECT_EQ(dragBubble(screen, QPointF(100, 100), QPointF(-500, 900)), QPointF(0, 680));
}

TEST(TutorialOverlayGeometry, SpotlightKeysAndMotion)
{
    // The edge belongs to the circle: with a radius of 80 a point 80 away is inside and a point 81
    // away is outside.
    EXPECT_TRUE(insideSpotlight({100, 100}, 80, {179, 100}));
    EXPECT_TRUE(insideSpotlight({100, 100}, 80, {180, 100}));
    EXPECT_FALSE(insideSpotlight({100, 100}, 80, {181, 100}));

    struct Key {
        QString name, symbol, caption;
        bool wide;
    };
    // Key names are accepted in mixed case, as ALT and Cmd show, and a plain letter is shown in
    // upper case. Of these keys only Esc and Space, which are spelt out as words, ask for a wide
    // chip.
    const std::vector<Key> keys = {
        {u"⌘"_s, u"⌘"_s, u"Command"_s, false},
        {u"Cmd"_s, u"⌘"_s, u"Command"_s, false},
        {u"Esc"_s, u"Esc"_s, {}, true},
        {u"space"_s, u"Space"_s, {}, true},
        {u"ALT"_s, u"⌥"_s, u"Option"_s, false},
        {u"return"_s, u"↩"_s, u"Return"_s, false},
        {u"q"_s, u"Q"_s, {}, false},
        {u"left"_s, u"←"_s, {}, false},
    };
    for (const Key& k : keys) {
        SCOPED_TRACE(k.name.toStdString());
        const KeyChipInfo info = keyChipInfo(k.name);
        EXPECT_EQ(info.symbol, k.symbol);
        EXPECT_EQ(info.caption, k.caption);
        EXPECT_EQ(info.wide, k.wide);
    }

    struct Motion {
        double p, scale, offset, opacity, hintScale;
    };
    // At 0.575 the key is halfway down: scale 1 - 0.13 * 0.5 = 0.935 and offset 1.25, half of the
    // 2.5 reached at 0.65. At 0.83 it has sprung past its rest position to 1.02 and -0.5, and by
    // 0.95 it is back at 1 and 0.
    const std::vector<Motion> motions = {
        {0.1, 1, 0, 0, 1},         {0.575, 1 - 0.13 * 0.5, 1.25, 0.375 / 0.18 * 0.18, 1},
        {0.65, 0.87, 2.5, 1, 0.4}, {0.83, 1.02, -0.5, 0, 1},
        {0.95, 1, 0, 0, 1},
    };
    for (const Motion& m : motions) {
        SCOPED_TRACE(m.p);
        const KeyPress press = keyPressValues(m.p);
        // The values come out of floating-point steps, so they are compared with a tolerance and
        // not for exact equality.
        EXPECT_NEAR(press.scale, m.scale, 1e-9);
        EXPECT_NEAR(press.offset, m.offset, 1e-9);
    }
    // At 0.29 the hint is half visible and its scale is halfway between 1 and 0.4, that is (1 +
    // 0.4) / 2 = 0.7.
    EXPECT_NEAR(tapHintValues(0.29).opacity, 0.5, 1e-9);
    EXPECT_NEAR(tapHintValues(0.29).scale, 0.7, 1e-9);
    EXPECT_NEAR(tapHintValues(0.5).scale, 0.4, 1e-9);
    EXPECT_EQ(tapHintValues(0.1).opacity, 0);
    EXPECT_EQ(tapHintValues(0.8).opacity, 0);
}

// Opens a real editor page in a shown window for each test, because the clicks and the layout
// checks need live widgets. The clock is declared before the window, so it is destroyed after it
// and outlives the snack bar host that was given it.
class EditorPageTour : public ::testing::Test {
protected:
    void SetUp() override
    {
        window.resize(1100, 760);
        new QVBoxLayout(&window);
        // Without margins the page fills the window, so a point has the same coordinates in both.
        // The tests rely on this when they use canvas positions, which tapNode maps from the
        // window, as positions in the page.
        window.layout()->setContentsMargins(0, 0, 0, 0);
        snacks = new SnackBarHost(&window, clock);
        window.show();
        MindmapEditorRequest r;
        r.title = u"Cells"_s;
        page = new MindMapEditorPage(std::move(r), clock, {});
        window.layout()->addWidget(page);
        drainEvents();
        // The canvas may still be missing after the first events, so a test body starts only once
        // it is there. If this assertion fails, gtest skips the body and still runs TearDown.
        ASSERT_TRUE(QTest::qWaitFor([&] { return page->canvas() != nullptr; }, 60000));
    }
    void TearDown() override
    {
        // The QPointer turns null when a test has already deleted the page itself, and deleting
        // null does nothing. What is left in the event queue is then handled while the window and
        // the clock still exist.
        delete page.data();
        drainEvents();
    }
    // Runs the event loop until the condition holds and returns as soon as it does, so the limit
    // of 60 seconds costs time only when a test fails.
    bool waitFor(const std::function<bool()>& cond) { return QTest::qWaitFor(cond, 60000); }
    // Clicks the node at its place on the screen, so the tap goes through the canvas's own mouse
    // handling. A failed assertion leaves only this helper and not the test, which is why the
    // callers go on to wait for the effect of the tap.
    void tapNode(const QString& id)
    {
        MindMapCanvas* c = page->canvas();
        const std::optional<QPointF> centre = c->getNodeScreenCenter(id);
        ASSERT_TRUE(centre);
        const QPoint at = c->viewport()->mapFrom(&window, centre->toPoint());
        QTest::mouseClick(c->viewport(), Qt::LeftButton, {}, at);
        drainEvents();
    }
    // Finds a button by its exact text in a dialog that is still open. Cards that are done are
    // passed over, so a closed dialog cannot supply the button, and the null result lets waitFor
    // poll until the dialog appears.
    QPushButton* dialogButton(const QString& text)
    {
        for (auto* dialog : window.findChildren<DialogCard*>())
            if (!dialog->isDone())
                for (auto* b : dialog->findChildren<QPushButton*>())
                    if (b->text() == text)
                        return b;
        return nullptr;
    }

    FakeClock clock;
    QWidget window;
    SnackBarHost* snacks = nullptr;
    QPointer<MindMapEditorPage> page;
};

// The getter returns null when there is no room, so the button is gone and not merely hidden. A
// height of 599 is too small and 600 is enough.
TEST_F(EditorPageTour, TheTutorialButtonNeedsRoom)
{
    EXPECT_TRUE(page->tutorialButton());
    window.resize(1100, 599);
    ASSERT_TRUE(waitFor([&] { return page->tutorialButton() == nullptr; }));
    window.resize(1100, 600);
    ASSERT_TRUE(waitFor([&] { return page->tutorialButton() != nullptr; }));
}

// Goes from step 1 to step 5 with real clicks and then skips the rest. The counter starts at 1 and
// stepIndex at 0, so index 2 is shown as 3 / 18.
TEST_F(EditorPageTour, RunsTheFirstStepsOverTheLivePage)
{
    TutorialService& tour = page->tutorial();
    InteractiveTutorialLayer* layer = page->tutorialLayer();
    ASSERT_TRUE(layer);
    EXPECT_FALSE(layer->isShown());
    QTest::mouseClick(page->tutorialButton(), Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return layer->isShown(); }));
    EXPECT_EQ(layer->counterLabel()->text(), u"1 / 18"_s);
    EXPECT_EQ(layer->titleLabel()->text(), u"Welcome!"_s);
    EXPECT_FALSE(layer->spotlightCentre());
    // Without a spotlight the editor under the overlay takes every pointer.
    EXPECT_FALSE(layer->blocker()->isVisible());

    QTest::mouseClick(layer->nextButton(), Qt::LeftButton);
    // The card is as tall as its wrapped text: nothing of the body is cut.
    QLabel* body = layer->bodyLabel();
    ASSERT_TRUE(waitFor([&] { return body->height() >= body->heightForWidth(body->width()); }));
    QTest::mouseClick(layer->nextButton(), Qt::LeftButton);
    EXPECT_EQ(layer->counterLabel()->text(), u"3 / 18"_s);
    // The key step circles the palette button and keeps the bubble below it.
    ASSERT_TRUE(waitFor([&] { return tour.spotlightRadius() == 32; }));
    ASSERT_TRUE(layer->spotlightCentre());
    // The button's centre is mapped into page coordinates, the ones in which the overlay gives its
    // spotlight.
    const QPointF palette =
        page->paletteButton()->mapTo(page, QPointF(page->paletteButton()->rect().center()));
    EXPECT_EQ(*layer->spotlightCentre(), palette);
    EXPECT_FALSE(layer->placement().above);
    QTest::mouseClick(page->paletteButton(), Qt::LeftButton); // paletteOpened changes nothing
    // This step awaits no action, so reportAction drops the report and only Next leads on.
    EXPECT_EQ(tour.stepIndex(), 2);

    // Step 4 finds the root through the page's node locator, then waits for a selection.
    QTest::mouseClick(layer->nextButton(), Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return layer->spotlightCentre().has_value(); }));
    EXPECT_EQ(layer->hintLabel()->isVisible(), true);
    const QPointF root = *layer->spotlightCentre();
    // Inside the circle the editor takes the pointer; outside it the overlay swallows it.
    EXPECT_NE(page->childAt(root.toPoint()), layer->blocker());
    EXPECT_EQ(page->childAt((root + QPointF(layer->spotlightRadius() + 5, 0)).toPoint()),
              layer->blocker());

    // The canvas reports nodeSelected, the action that index 3 awaits, so the tour moves to index
    // 4 without a click on Next.
    tapNode(mindmap::kRootId);
    ASSERT_TRUE(waitFor([&] { return tour.stepIndex() == 4; }));
    EXPECT_EQ(layer->counterLabel()->text(), u"5 / 18"_s);
    // The spotlight moved to the root's right side, where its "+" is.
    ASSERT_TRUE(layer->spotlightCentre());
    EXPECT_GT(layer->spotlightCentre()->x(), root.x());

    // The service stops within the click, while the overlay may take some events longer to
    // disappear, hence the wait for it.
    QTest::mouseClick(layer->skipButton(), Qt::LeftButton);
    EXPECT_FALSE(tour.isRunning());
    ASSERT_TRUE(waitFor([&] { return !layer->isShown(); }));
}

TEST_F(EditorPageTour, CanvasReportsMoveTheSpotlightAsTheStepsWant)
{
    TutorialService& tour = page->tutorial();
    MindMapCanvas* c = page->canvas();
    auto& service = page->state().service();
    // The second node hangs from the first, which gives the first one a child and so makes it the
    // branch to fold later on.
    const QString named = service.addNode(u"Idea"_s, mindmap::kRootId, QString())->id;
    const QString grown = service.addNode(u"New Node"_s, named, QString())->id;
    drainEvents();
    // ASSERT_TRUE returns without a value and so cannot be used in a lambda that returns one. A
    // missing node is recorded as a failure and the lambda goes on with an empty point.
    const auto centreOf = [&](const QString& id) {
        const std::optional<QPointF> p = c->getNodeScreenCenter(id);
        EXPECT_TRUE(p);
        return p.value_or(QPointF());
    };
    const auto widthOf = [&](const QString& id) {
        return boxSize(service.getNode(id)->style).width();
    };

    // Finishing a label edit circles the node with half its width plus 20.
    tour.start(u"en"_s);
    // Five calls lead from index 0 to index 5, the step that waits for editStarted.
    for (int i = 0; i < 5; ++i)
        tour.advance();
    page->state().selectNode(named);
    c->enterEditMode(named); // reports editStarted: step 7
    ASSERT_EQ(tour.stepIndex(), 6);
    // Emitted by hand with a known point, so the result can be worked out. The page handles the
    // signal during the emit, and the checks need no wait.
    emit c->tutorialAction(u"editEnded"_s, centreOf(named));
    EXPECT_EQ(tour.stepIndex(), 7);
    EXPECT_EQ(tour.spotlightPosition(), centreOf(named));
    EXPECT_EQ(tour.spotlightRadius(), widthOf(named) / 2 + 20);

    // Growing the branch makes its parent the fold target and circles the parent.
    tour.advance();                  // step 9
    page->state().selectNode(grown); // the canvas selects a node it adds
    // The report carries a name and a point but no node id, so the selection has to be right
    // before it is sent.
    emit c->tutorialAction(u"nodeCreated"_s, centreOf(grown));
    EXPECT_EQ(tour.stepIndex(), 9);
    EXPECT_EQ(tour.foldTargetNodeId(), named);
    EXPECT_EQ(c->operations().state().foldTargetNodeId, named);
    EXPECT_EQ(tour.spotlightPosition(), centreOf(named));
    EXPECT_EQ(tour.spotlightRadius(), 70 + widthOf(named) / 2);
    emit c->tutorialAction(u"foldToggled"_s, std::nullopt);
    EXPECT_EQ(tour.stepIndex(), 10);
    // The canvas holds its own copy of the fold target, so clearing it in the service is not
    // enough; the page has to pass the change on.
    EXPECT_TRUE(c->operations().state().foldTargetNodeId.isEmpty());

    // The left-branch step mirrors the reported right side to the node's left side.
    page->state().selectNode(mindmap::kRootId);
    const QPointF root = centreOf(mindmap::kRootId);
    // With the root at x and the report at x + 60, mirroring gives 2x - (x + 60) = x - 60.
    emit c->tutorialAction(u"nodeSelected"_s, root + QPointF(60, 0));
    EXPECT_EQ(tour.stepIndex(), 11);
    EXPECT_EQ(tour.spotlightPosition(), root - QPointF(60, 0));
}

// The three modes do not exclude one another. The canvas keeps its own copy of the modes, so both
// the page's state and that copy are checked after a toggle.
TEST_F(EditorPageTour, TheCanvasKeysSwitchThePageModes)
{
    MindMapCanvas* c = page->canvas();
    const MindMapEditorState& s = page->state();
    emit c->toggleFocusModeRequested();
    emit c->toggleTestModeRequested();
    emit c->toggleLinkModeRequested();
    EXPECT_TRUE(s.focusMode() && s.testMode() && s.linkMode());
    EXPECT_TRUE(page->toolbarButton(u"Focus"_s)->isChecked());
    EXPECT_TRUE(c->operations().state().modes.focus);
    EXPECT_TRUE(c->operations().state().modes.link);
    emit c->toggleLinkModeRequested();
    EXPECT_FALSE(s.linkMode());
    EXPECT_FALSE(c->operations().state().modes.link);
}

TEST_F(EditorPageTour, APageOpenedLaterShowsTheWindowsTourWhereItStands)
{
    // A local of the test body, so it is gone before TearDown runs. The page holds a plain pointer
    // to it and must be deleted within the body.
    TutorialService tour; // the window's
    // Deletes the current page before it builds the next, so the window never holds two. The tour
    // is only lent to the page through the options and survives this.
    const auto openPage = [&](const QString& title) {
        delete page.data();
        MindmapEditorRequest r;
        r.title = title;
        MindMapEditorPage::Options options;
        options.tutorial = &tour;
        page = new MindMapEditorPage(std::move(r), clock, std::move(options));
        window.layout()->addWidget(page);
    };
    openPage(u"First"_s);
    tour.start(u"en"_s);
    tour.advance();
    tour.advance();
    openPage(u"Later"_s); // closing the first page does not end the tour
    EXPECT_TRUE(tour.isRunning());
    ASSERT_TRUE(waitFor([&] { return page->tutorialLayer()->isShown(); }));
    EXPECT_EQ(&page->tutorial(), &tour);
    EXPECT_EQ(page->tutorialLayer()->counterLabel()->text(), u"3 / 18"_s);
    EXPECT_EQ(tour.paletteButton(), page->paletteButton()); // the page opened last wins
    delete page.data();                                     // before the tour it uses
}

TEST_F(EditorPageTour, DraggingTheBubbleDropsItsTailUntilTheNextStep)
{
    page->tutorial().start(u"en"_s);
    InteractiveTutorialLayer* layer = page->tutorialLayer();
    ASSERT_TRUE(waitFor([&] { return layer->isShown(); }));
    const QPoint before = layer->bubble()->pos();
    layer->dragBubbleBy(QPointF(40, -30));
    EXPECT_TRUE(layer->dragged());
    EXPECT_EQ(layer->bubble()->pos(), before + QPoint(40, -30));
    QTest::mouseClick(layer->nextButton(), Qt::LeftButton);
    EXPECT_FALSE(layer->dragged());
    // Steps 1 and 2 both have no spotlight, so once the drag is dropped the bubble is back at its
    // old place.
    EXPECT_EQ(layer->bubble()->pos(), before);
    // One click and sixteen calls lead to index 17, shown as 18 / 18. The click on Done raises it
    // to 18, the number of steps, and advance() then calls end().
    for (int i = 0; i < 16; ++i)
        page->tutorial().advance();
    EXPECT_EQ(layer->counterLabel()->text(), u"18 / 18"_s);
    EXPECT_EQ(layer->nextButton()->text(), u"Done 🎉"_s);
    QTest::mouseClick(layer->nextButton(), Qt::LeftButton);
    EXPECT_FALSE(page->tutorial().isRunning());
}

TEST_F(EditorPageTour, FocusAndTestModesReportToTheTourAndVerifyAnswers)
{
    TutorialService& tour = page->tutorial();
    tour.start(u"en"_s);
    // Leads to index 13, a step that awaits no action, so entering test mode must leave the index
    // as it is.
    for (int i = 0; i < 13; ++i)
        tour.advance();
    QAbstractButton* test = page->toolbarButton(u"Test"_s);
    QAbstractButton* verify = page->toolbarButton(u"Verify"_s);
    ASSERT_TRUE(test && verify);
    EXPECT_TRUE(verify->isHidden());
    QTest::mouseClick(test, Qt::LeftButton);
    EXPECT_TRUE(page->state().testMode());
    EXPECT_EQ(tour.stepIndex(), 13); // no step waits for test mode
    ASSERT_TRUE(waitFor([&] { return verify->isVisible(); }));

    // No node selected: the snack bar and nothing else.
    QTest::mouseClick(verify, Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] {
        return snacks->textLabel()->text() ==
               u"No test nodes — select a node with children first"_s;
    }));

    auto& service = page->state().service();
    const QString child = service.addNode(u"Nucleus"_s, mindmap::kRootId, QString())->id;
    page->state().selectNode(mindmap::kRootId);
    // The nodes under test are the children of the selected node, here just the one added above.
    ASSERT_EQ(page->state().testNodeIds(), QStringList{child});
    tapNode(child); // a node under test asks for its label
    ASSERT_TRUE(waitFor([&] { return !window.findChildren<PromptDialog*>().isEmpty(); }));
    PromptDialog* prompt = window.findChildren<PromptDialog*>().first();
    // The answer differs from the label Nucleus in case and outer spaces. It is stored just as
    // typed and still counts as correct, so the comparison ignores these differences and not the
    // storage.
    prompt->field()->setText(u" nucleus "_s);
    QTest::keyClick(prompt->field(), Qt::Key_Return);
    ASSERT_TRUE(waitFor([&] { return page->state().testAnswers().contains(child); }));
    EXPECT_EQ(page->state().testAnswers().value(child), u" nucleus "_s);

    QTest::mouseClick(verify, Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return dialogButton(u"Close"_s) != nullptr; }));
    // The table and the result label are found by object name and not by the text they show.
    auto* table = window.findChild<QScrollArea*>(u"verifyTable"_s);
    ASSERT_TRUE(table);
    EXPECT_TRUE(table->findChild<QLabel*>(u"correct"_s));
    QTest::mouseClick(dialogButton(u"Close"_s), Qt::LeftButton);

    QTest::mouseClick(test, Qt::LeftButton);
    // Leaving test mode throws the answers away, so a second round starts empty.
    EXPECT_TRUE(page->state().testAnswers().isEmpty());
    ASSERT_TRUE(waitFor([&] { return verify->isHidden(); }));
}

TEST_F(EditorPageTour, LinkModeCreatesALineThroughItsDialog)
{
    auto& service = page->state().service();
    const QString a = service.addNode(u"A"_s, mindmap::kRootId, QString())->id;
    const QString b = service.addNode(u"B"_s, mindmap::kRootId, QString())->id;
    QAbstractButton* connectButton = page->toolbarButton(u"Connect"_s);
    // Connect needs a selected node to start from, so it is disabled until one is selected.
    EXPECT_FALSE(connectButton->isEnabled());
    page->state().selectNode(a);
    ASSERT_TRUE(waitFor([&] { return connectButton->isEnabled(); }));
    QTest::mouseClick(connectButton, Qt::LeftButton);
    EXPECT_TRUE(page->state().linkMode());
    EXPECT_TRUE(page->toolbarButton(u"Link"_s)->isChecked());

    page->handleLinkNodeTap(a);
    page->handleLinkNodeTap(b);
    ASSERT_TRUE(waitFor([&] { return dialogButton(u"Cancel"_s) != nullptr; }));
    QTest::mouseClick(dialogButton(u"Cancel"_s), Qt::LeftButton);
    drainEvents();
    EXPECT_TRUE(page->state().linkMode()); // Cancel keeps the mode and the source
    EXPECT_EQ(page->state().linkSource(), a);

    page->handleLinkNodeTap(b);
    page->handleLinkNodeTap(b); // a second tap while it asks opens no second dialog
    ASSERT_TRUE(waitFor([&] { return dialogButton(u"Create"_s) != nullptr; }));
    // Closed cards can still be among the window's children, so only those that are not done are
    // counted.
    int open = 0;
    for (auto* dialog : window.findChildren<DialogCard*>())
        open += dialog->isDone() ? 0 : 1;
    EXPECT_EQ(open, 1);
    QTest::mouseClick(dialogButton(u"Create"_s), Qt::LeftButton);
    // Create leaves link mode, stores a single connection and moves the selection to the target
    // node.
    ASSERT_TRUE(waitFor([&] { return !page->state().linkMode(); }));
    EXPECT_EQ(service.totalConnectionCount(), 1);
    EXPECT_TRUE(service.hasConnection(a, b));
    EXPECT_EQ(page->state().selectedNodeId(), b);
}

} // namespace
} // namespace tavora::mindmaps
