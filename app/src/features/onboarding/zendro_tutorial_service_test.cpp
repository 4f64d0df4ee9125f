/*
 * Checks the tour texts, the service that steps through them and the once-only offer, without any
 * overlay. The step tests guard rules that the lists keep by convention, such as dimming going
 * with a target. The service tests count `changed` signals and use a real window for the spotlight
 * rectangle. The last test carries one preferences file through several services in a row.
 */
#include "zendro_tutorial_service.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QWidget>
#include <gtest/gtest.h>

#include "src/core/preferences.h"
#include "tour_once.h"

namespace tavora::onboarding {
namespace {

TEST(TutorialSteps, EachTourDimsExactlyItsTargetedStepsAndEndsOnItsLastStep)
{
    // Sizes are written out so that adding or removing a step fails here, where the indices used
    // by the other tests can be updated with it.
    const struct {
        const QList<TutorialStep>* steps;
        int size;
    } tours[] = {{&homeTourSteps(), 8}, {&libraryTourSteps(), 4}, {&folderTourSteps(), 4}};
    for (const auto& tour : tours) {
        ASSERT_EQ(tour.steps->size(), tour.size);
        for (int i = 0; i < tour.size; ++i) {
            const TutorialStep& step = tour.steps->at(i);
            EXPECT_EQ(step.dimBg, step.target.has_value()) << step.title.toStdString();
            // Both sides are booleans: a step has no spot shape exactly when it has no target.
            EXPECT_EQ(step.spot == SpotStyle::none, !step.target) << step.title.toStdString();
            EXPECT_EQ(step.isDone, i == tour.size - 1) << step.title.toStdString();
        }
    }
    EXPECT_EQ(homeTourSteps().at(1).spot, SpotStyle::circle);
    EXPECT_EQ(homeTourSteps().at(4).target, QString::fromLatin1(targets::kCreateTile));
    EXPECT_EQ(libraryTourSteps().at(2).target, QString::fromLatin1(targets::kLibraryTypingTile));
    EXPECT_EQ(folderTourSteps().at(2).target, QString::fromLatin1(targets::kFolderActions));
}

TEST(TutorialSteps, OffTheMacKeysReadCtrl)
{
    const TutorialStep palette = withLocalKeys(homeTourSteps().at(2), false);
    EXPECT_EQ(palette.keyCaps, QStringList({QStringLiteral("Ctrl"), QStringLiteral("K")}));
    EXPECT_TRUE(palette.body.contains(QStringLiteral("(or Ctrl+K)")));
    EXPECT_FALSE(palette.body.contains(QChar(0x2318)));
    // This step has both replacements in one sentence: the Mac-only phrase shrinks to "tap" and ⌘N
    // becomes Ctrl+N.
    const TutorialStep windows = withLocalKeys(homeTourSteps().at(6), false);
    EXPECT_TRUE(windows.body.contains(QStringLiteral("— tap ≡ → New Window, or use Ctrl+N.")));
    EXPECT_TRUE(withLocalKeys(homeTourSteps().at(1), false)
                    .body.contains(QStringLiteral("Ctrl+1 / Ctrl+2 / Ctrl+3")));
    // On a Mac the texts stay as written.
    EXPECT_EQ(withLocalKeys(homeTourSteps().at(2), true).keyCaps.first(), QStringLiteral("⌘"));
    // No other step has key caps.
    for (const auto* tour : {&homeTourSteps(), &libraryTourSteps(), &folderTourSteps()}) {
        for (const TutorialStep& step : *tour) {
            // Compares addresses, which works because each function returns the same static list
            // on every call. The palette step is the one exempted.
            if (&step != &homeTourSteps().at(2)) {
                EXPECT_TRUE(step.keyCaps.isEmpty()) << step.title.toStdString();
            }
        }
    }
}

TEST(ZendroTutorialService, AdvancingPastTheLastStepEndsTheTour)
{
    ZendroTutorialService tour;
    tour.start();
    // Seven calls lead from index 0 to index 7, the last of eight steps.
    for (int i = 0; i < 7; ++i)
        tour.advance();
    ASSERT_EQ(tour.stepIndex(), 7);
    EXPECT_TRUE(tour.current().isDone);
    EXPECT_EQ(tour.current().title, QStringLiteral("You're All Set! 🎉"));
    // Attached only now, so it counts the signal of the ending and not those of the steps before.
    QSignalSpy changed(&tour, &ZendroTutorialService::changed);
    tour.advance();
    EXPECT_FALSE(tour.active());
    EXPECT_EQ(tour.stepIndex(), 0);
    EXPECT_EQ(changed.count(), 1);
}

TEST(ZendroTutorialService, StartingAnotherTourReplacesTheRunningOne)
{
    ZendroTutorialService tour;
    tour.start();
    tour.advance();
    tour.advance();
    EXPECT_EQ(tour.totalSteps(), 8);
    // Started at index 2 of the home tour, so the checks below show that the index goes back to 0
    // and the step count follows the new tour.
    tour.startFolderTour();
    EXPECT_TRUE(tour.folderTour());
    EXPECT_FALSE(tour.libraryTour());
    EXPECT_EQ(tour.stepIndex(), 0);
    EXPECT_EQ(tour.totalSteps(), 4);
    EXPECT_EQ(tour.current().title, QStringLiteral("📁 Your Folder"));
    tour.startLibraryTour();
    EXPECT_FALSE(tour.folderTour());
    EXPECT_TRUE(tour.libraryTour());
    EXPECT_EQ(tour.totalSteps(), 4);

    QSignalSpy changed(&tour, &ZendroTutorialService::changed);
    tour.end();
    tour.end(); // idle: still notifies
    EXPECT_EQ(changed.count(), 2);
    EXPECT_FALSE(tour.folderTour() || tour.libraryTour() || tour.active());
}

TEST(ZendroTutorialService, SpotlightRectOnlyForAShownLaidOutTarget)
{
    ZendroTutorialService tour;
    tour.startFolderTour();
    tour.advance();                     // the item grid
    EXPECT_FALSE(tour.spotlightRect()); // no folder page shows

    QWidget window;
    window.setGeometry(50, 60, 400, 300);
    auto* grid = new QWidget(&window);
    tour.setTarget(QString::fromLatin1(targets::kFolderItemGrid), grid);
    // Neither the window nor the grid is shown, so the visibility check already rules it out.
    EXPECT_FALSE(tour.spotlightRect()); // not shown yet
    grid->setGeometry(10, 20, 100, 80);
    window.show();
    const auto rect = tour.spotlightRect();
    ASSERT_TRUE(rect);
    EXPECT_EQ(rect->size(), QSize(100, 80));
    // Compared with mapToGlobal rather than fixed numbers, since the window system may not put the
    // window exactly where it was asked to.
    EXPECT_EQ(rect->topLeft(), grid->mapToGlobal(QPoint(0, 0)));

    delete grid; // the host went away
    // The service holds a QPointer, which turns null when the widget is deleted, so the name is
    // still registered but leads to no widget.
    EXPECT_FALSE(tour.spotlightRect());
    tour.start(); // welcome step: no target
    EXPECT_FALSE(tour.hasSpotlight());
    EXPECT_FALSE(tour.spotlightRect());
}

TEST(TourOnce, TheHomeTourIsOfferedUntilFinishedOrSkipped)
{
    // The preferences live in a temporary folder that is removed with the test, so the user's own
    // settings are not touched.
    QTemporaryDir dir;
    Preferences preferences(dir.filePath(QStringLiteral("prefs.ini")));
    {
        // Each block stands for one run of the program with a fresh service and TourOnce. Only the
        // preferences outlast it, so anything a later run knows has come through them.
        ZendroTutorialService tour;
        TourOnce once(tour, preferences);
        once.offer();
        EXPECT_TRUE(tour.active());
        // A folder tour ending says nothing about the home tour.
        tour.startFolderTour();
        // The folder tour replaced the home tour before this end, so the home tour was neither
        // finished nor skipped and is offered again in the next block.
        tour.end();
        EXPECT_FALSE(once.done());
    }
    {
        ZendroTutorialService tour;
        TourOnce once(tour, preferences);
        once.offer();
        ASSERT_TRUE(tour.active());
        // Here the home tour itself is running when it ends, which counts as done even at its
        // first step.
        tour.end(); // "Skip"
        EXPECT_TRUE(once.done());
    }
    ZendroTutorialService tour;
    TourOnce once(tour, preferences);
    once.offer();
    // The offer does nothing now, because the run before recorded the home tour as done.
    EXPECT_FALSE(tour.active());
    // The help button still starts it by hand.
    tour.start();
    EXPECT_TRUE(tour.active());
}

} // namespace
} // namespace tavora::onboarding
