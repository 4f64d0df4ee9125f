/*
 * Drives the tour with lists of action words and checks running, index and current after each
 * list. Further tests count the changed signals, compare the step table with the expected events,
 * and follow a real widget from hidden to shown to deleted. The last two check the placement of
 * the bubble and the ring against numbers worked out by hand.
 */
#include "app_tutorial_service.h"

#include <QSignalSpy>
#include <QStringList>
#include <QWidget>
#include <gtest/gtest.h>

#include "app_tour_geometry.h"

namespace tavora::onboarding {
namespace {

// Runs "start", "next", "back", "end" or "report:<event>" in order.
void run(AppTutorialService& tour, const QStringList& actions)
{
    // The prefix "report:" has 7 characters, so "report:typed" reports "typed". An unknown word
    // marks the test as failed, but the remaining actions still run.
    for (const QString& action : actions) {
        if (action == u"start")
            tour.start();
        else if (action == u"next")
            tour.next();
        else if (action == u"back")
            tour.back();
        else if (action == u"end")
            tour.end();
        else if (action.startsWith(u"report:"))
            tour.report(action.mid(7));
        else
            ADD_FAILURE() << "unknown action " << action.toStdString();
    }
}

// Appends count presses of next to the given actions: nexts(6) is start and six times next, which
// leaves index 6, the seventh step. The list is taken by value, so a case can append its own
// report to the result.
QStringList nexts(int count, QStringList before = {QStringLiteral("start")})
{
    for (int i = 0; i < count; ++i)
        before << QStringLiteral("next");
    return before;
}

TEST(AppTutorialService, EventsAndButtonsMoveThroughTheSteps)
{
    // Case names count steps from 1, but index counts from 0. "typed completes step 2" therefore
    // starts at index 1 and expects index 2.
    const struct Case {
        const char* name;
        QStringList actions;
        bool running;
        int index;
    } cases[] = {
        {"fresh", {}, false, 0},
        {"started", {"start"}, true, 0},
        {"a report before any tour", {"report:typed"}, false, 0},
        {"the welcome step ignores every event", {"start", "report:typed"}, true, 0},
        {"typed completes step 2", {"start", "next", "report:typed"}, true, 2},
        {"slashOpened at step 2 changes nothing", {"start", "next", "report:slashOpened"}, true, 1},
        {"typed again at step 3 changes nothing",
         {"start", "next", "report:typed", "report:typed"},
         true,
         2},
        {"each report moves one step at most",
         {"start", "next", "report:typed", "report:slashOpened", "report:slashOpened"},
         true,
         3},
        {"a slash insertion completes step 4",
         {"start", "next", "report:typed", "report:slashOpened", "report:slashInserted"},
         true,
         4},
        {"the pen completes step 7", nexts(6) << "report:drawingToggled", true, 7},
        {"handles complete step 8", nexts(7) << "report:handlesToggled", true, 8},
        {"the command palette completes step 9", nexts(8) << "report:commandsOpened", true, 9},
        {"the toolbar step waits for its button", nexts(9) << "report:commandsOpened", true, 9},
        {"skipping a step that waits", {"start", "next", "next"}, true, 2},
        {"back", {"start", "next", "next", "back"}, true, 1},
        {"back on the first step", {"start", "back"}, true, 0},
        {"next on the last step ends the tour", nexts(14), false, 14},
        {"next after the end", nexts(15), false, 14},
        {"end keeps the index", {"start", "next", "next", "end"}, false, 2},
        {"start again begins at step 1", {"start", "next", "next", "start"}, true, 0},
        {"start after the end", nexts(14) << "start", true, 0},
    };
    for (const Case& c : cases) {
        // A new service for each case keeps the index of one case out of the next.
        AppTutorialService tour;
        run(tour, c.actions);
        EXPECT_EQ(tour.running(), c.running) << c.name;
        EXPECT_EQ(tour.index(), c.index) << c.name;
        // current() must be empty exactly when the tour is not running, including after the last
        // step, where the index is 14.
        EXPECT_EQ(tour.current().has_value(), c.running) << c.name;
    }
}

TEST(AppTutorialService, NotifiesOnEveryChangeOnly)
{
    AppTutorialService tour;
    QSignalSpy changed(&tour, &AppTutorialService::changed);
    // None of these three calls has an effect on a tour that was never started, so none may emit.
    tour.report(QStringLiteral("typed"));
    tour.next();
    tour.end();
    EXPECT_EQ(changed.count(), 0);
    // Five of the six actions count: start, next, the typed report, back and end. The slashOpened
    // report arrives at index 1, where the step waits for typed, and must stay silent.
    run(tour, {"start", "next", "report:slashOpened", "report:typed", "back", "end"});
    EXPECT_EQ(changed.count(), 5);
}

TEST(AppTutorialService, StepsWaitForTheEventsOfTheirActions)
{
    const QList<AppTutorialStep> steps = AppTutorialService::stepsFor(false);
    // This has to stop the test on a mismatch, because the loop below uses the step count to index
    // two arrays of 14 entries.
    ASSERT_EQ(steps.size(), AppTutorialService::kStepCount);
    // A nullptr marks a step that waits for no event and moves on only by its button.
    const char* const events[] = {nullptr,
                                  "typed",
                                  "slashOpened",
                                  "slashInserted",
                                  "symbolPaletteOpened",
                                  "symbolInserted",
                                  "drawingToggled",
                                  "handlesToggled",
                                  "commandsOpened",
                                  nullptr,
                                  nullptr,
                                  nullptr,
                                  nullptr,
                                  nullptr};
    const bool spotlight[] = {true, true,  false, false, true, false, true,
                              true, false, true,  true,  true, true,  true};
    for (int i = 0; i < steps.size(); ++i) {
        EXPECT_EQ(steps[i].awaitEvent,
                  events[i] ? std::optional<QString>(QString::fromLatin1(events[i])) : std::nullopt)
            << i;
        EXPECT_EQ(steps[i].spotlight, spotlight[i]) << i;
    }
    EXPECT_EQ(steps[0].title, QStringLiteral("Welcome to Mirel' Notes"));
    EXPECT_EQ(steps[13].title, QStringLiteral("You're ready!"));
    EXPECT_EQ(steps[9].target, QStringLiteral("toolbar"));
    // This desktop names the keys a user presses here.
    EXPECT_EQ(steps[11].hint, QStringLiteral("Ctrl+Shift+L  ·  /  or  Ctrl+K"));
    EXPECT_EQ(steps[8].hint, QStringLiteral("Ctrl+K"));
    // 0x2318 is the ⌘ sign, which must not appear in any body when the texts are built for Ctrl.
    for (const AppTutorialStep& step : steps)
        EXPECT_FALSE(step.body.contains(QChar(0x2318))) << step.title.toStdString();
    const QList<AppTutorialStep> mac = AppTutorialService::stepsFor(true);
    // On a Mac the hint has the short form of the palette shortcut, while the body of step 9 names
    // both forms.
    EXPECT_EQ(mac[11].hint, QStringLiteral("⌘⇧L  ·  /  or  ⌘K"));
    EXPECT_TRUE(mac[8].body.contains(QStringLiteral("Use ⌘K / Ctrl+K, or the ⚡ button.")));
}

TEST(AppTutorialService, ATargetHasARectangleOnlyWhileItIsShownAndLaidOut)
{
    AppTutorialService tour;
    EXPECT_EQ(tour.rectFor(QStringLiteral("canvas")), std::nullopt);
    EXPECT_EQ(tour.rectFor(std::nullopt), std::nullopt);
    // The window owns the canvas as its child. Deleting the canvas later takes it out of the
    // window's children, so it is not deleted twice.
    auto window = std::make_unique<QWidget>();
    window->resize(400, 300);
    auto* canvas = new QWidget(window.get());
    canvas->setGeometry(10, 20, 100, 50);
    tour.setTarget(QStringLiteral("canvas"), canvas);
    EXPECT_EQ(tour.rectFor(QStringLiteral("canvas")), std::nullopt); // not shown yet
    // Showing the window also shows its child, which was never hidden explicitly.
    window->show();
    const std::optional<QRect> rect = tour.rectFor(QStringLiteral("canvas"));
    ASSERT_TRUE(rect);
    EXPECT_EQ(rect->size(), QSize(100, 50));
    // The expected corner is mapped through the window, so the check holds wherever the desktop
    // places it.
    EXPECT_EQ(rect->topLeft(), window->mapToGlobal(QPoint(10, 20)));
    delete canvas;
    // The name is still registered, but its pointer became null with the deleted widget.
    EXPECT_EQ(tour.rectFor(QStringLiteral("canvas")), std::nullopt);
}

TEST(AppTourGeometry, TheBubbleSitsBelowAboveOrCentredAndStaysOnScreen)
{
    // The expected lefts fit a bubble 320 wide: without a target (1200 - 320) / 2 = 440, and under
    // a target centred at 550 it is 550 - 160 = 390. Below a target the top is its bottom plus 16,
    // so 140 + 16 = 156. Above one it is 700 - 340 - 16 = 344.
    const struct Case {
        const char* name;
        QSizeF screen;
        // A keyboard of 700 on a screen of 800 leaves 100, less than the minimum height of 160, so
        // the case expects 160 and the top at its lower bound of 16.
        double keyboard;
        // The tall target is 361 high, just over 0.45 * 800 = 360, and is placed as if there were
        // no target.
        std::optional<QRectF> target;
        // Added to the computed place: -50 and 30 turn (390, 156) into (340, 186). A far drag ends
        // at left 8 and top 740, which is 60 above the bottom edge.
        QPointF drag;
        double left, top, maxHeight;
    } cases[] = {
        // T = max(16, 800 - 340 - 16) = 444; top = 16 + 0.3 * 428.
        {"no target: centred at 30 %", {1200, 800}, 0, std::nullopt, {}, 440, 144.4, 340},
        {"a target taller than 0.45 of the screen",
         {1200, 800},
         0,
         QRectF(0, 100, 1200, 361),
         {},
         440,
         144.4,
         340},
        {"below a small target", {1200, 800}, 0, QRectF(500, 100, 100, 40), {}, 390, 156, 340},
        {"left clamped to 12", {1200, 800}, 0, QRectF(0, 100, 40, 40), {}, 12, 156, 340},
        {"right clamped to W - 332", {1200, 800}, 0, QRectF(1150, 100, 40, 40), {}, 868, 156, 340},
        {"above a target near the bottom",
         {1200, 800},
         0,
         QRectF(500, 700, 100, 40),
         {},
         390,
         344,
         340},
        {"no room above or below: the lowest top",
         {1200, 800},
         0,
         QRectF(500, 300, 100, 140),
         {},
         390,
         444,
         340},
        {"a keyboard shrinks the bubble but not below 160",
         {1200, 800},
         700,
         std::nullopt,
         {},
         440,
         16,
         160},
        {"dragging moves it", {1200, 800}, 0, QRectF(500, 100, 100, 40), {-50, 30}, 340, 186, 340},
        {"dragging stays on screen", {1200, 800}, 0, std::nullopt, {-2000, 2000}, 8, 740, 340},
        {"a screen too narrow for the range keeps the lower bound",
         {300, 500},
         0,
         QRectF(100, 50, 40, 40),
         {},
         8,
         106,
         340},
    };
    for (const Case& c : cases) {
        const AppTourPlacement place = placeAppTourBubble(c.screen, c.keyboard, c.target, c.drag);
        // A tolerance is needed because products such as 0.3 * 428 are not exact in binary
        // floating point.
        EXPECT_NEAR(place.left, c.left, 1e-9) << c.name;
        EXPECT_NEAR(place.top, c.top, 1e-9) << c.name;
        EXPECT_NEAR(place.maxHeight, c.maxHeight, 1e-9) << c.name;
    }
}

TEST(AppTourGeometry, TheRingGrowsByTwelveAndFadesOut)
{
    const QRectF target(100, 100, 50, 20);
    // The hole is 8 larger on each side: 100 - 8 = 92, 50 + 16 = 66 and 20 + 16 = 36.
    EXPECT_EQ(appTourHole(target), QRectF(92, 92, 66, 36));
    const AppTourRing start = appTourRing(target, 0);
    EXPECT_EQ(start.rect, appTourHole(target));
    EXPECT_DOUBLE_EQ(start.radius, 14);
    EXPECT_DOUBLE_EQ(start.opacity, 0.9);
    const AppTourRing end = appTourRing(target, 1);
    // At the end of the loop the ring is 12 further out on each side than the hole: 92 - 12 = 80,
    // 66 + 24 = 90 and 36 + 24 = 60. Its radius grows by the same 12, from 14 to 26.
    EXPECT_EQ(end.rect, QRectF(80, 80, 90, 60));
    EXPECT_DOUBLE_EQ(end.radius, 26);
    EXPECT_DOUBLE_EQ(end.opacity, 0);
}

} // namespace
} // namespace tavora::onboarding
