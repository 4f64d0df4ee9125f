// The mind-map tour's steps and rules.

#include <QSignalSpy>
#include <gtest/gtest.h>

#include "tutorial_service.h"

using namespace Qt::Literals::StringLiterals;

namespace tavora::mindmaps {
namespace {

using A = TutorialAction;

// Moves a fresh tour to step `index` (0-based) with Next.
void goTo(TutorialService& tour, int index)
{
    // Starting puts a tour already under way back at step 0, so one service can be moved several
    // times. Next also passes steps that wait for an action. The index must stay at 17 or below,
    // since an 18th Next would end the tour.
    tour.start(u"en"_s);
    for (int i = 0; i < index; ++i)
        tour.advance();
}

TEST(MindMapTutorial, ReportedActionsCompleteOnlyTheirStep)
{
    struct Case {
        int step; // 0-based
        A action;
        bool advances;
    };
    // The false rows cover two rules. An action other than the awaited one is ignored: on step 4 a
    // selection does nothing, while a creation leads to step 5. Steps 2, 13, 14 and 16 are not
    // completed by the reports that seem to fit them, so the tour moves past them with Next.
    const std::vector<Case> cases = {
        {0, A::nodeSelected, false},  {2, A::paletteOpened, false},   {3, A::nodeSelected, true},
        {4, A::nodeSelected, false},  {4, A::nodeCreated, true},      {5, A::editStarted, true},
        {6, A::editEnded, true},      {6, A::editStarted, false},     {7, A::nodeSelected, true},
        {8, A::nodeCreated, true},    {9, A::foldToggled, true},      {10, A::nodeSelected, true},
        {11, A::nodeCreated, true},   {12, A::textNodeCreated, true}, {12, A::nodeCreated, false},
        {13, A::focusEntered, false}, {14, A::testEntered, false},    {16, A::nodeCopied, false},
        {16, A::nodePasted, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.step);
        TutorialService tour;
        goTo(tour, c.step);
        // Attached after goTo(), whose start and Next calls would otherwise be counted along with
        // the report.
        QSignalSpy notified(&tour, &TutorialService::changed);
        tour.reportAction(c.action, QPointF(300, 200));
        EXPECT_EQ(tour.stepIndex(), c.advances ? c.step + 1 : c.step);
        // The step and the spotlight both change on a completing report, yet listeners hear a
        // single signal. An ignored report stays silent even though it carries a position.
        EXPECT_EQ(notified.count(), c.advances ? 1 : 0);
        // A completing report carries the spotlight to the next step.
        if (c.advances && !tour.currentStep()->spotlightRoot) {
            // The foldToggled row on step 9 does not get here: it enters step 10, which spotlights
            // the root and so does not take over the reported point.
            EXPECT_EQ(tour.spotlightPosition(), QPointF(300, 200));
        }
    }
}

TEST(MindMapTutorial, ReportsWhileIdleChangeNothing)
{
    // Never started, so the position sent below must not be remembered for a later tour either.
    TutorialService tour;
    QSignalSpy notified(&tour, &TutorialService::changed);
    tour.reportAction(A::nodeSelected, QPointF(5, 5));
    EXPECT_FALSE(tour.isRunning());
    EXPECT_EQ(tour.stepIndex(), 0);
    EXPECT_EQ(tour.spotlightPosition(), QPointF());
    EXPECT_EQ(notified.count(), 0);
}

TEST(MindMapTutorial, StepsKeysAndModifier)
{
    for (const QString& lang : tutorialTexts().keys()) {
        SCOPED_TRACE(lang.toStdString());
        // A short list would quietly borrow English steps, so each language must be whole.
        const QList<QStringList> pairs = tutorialTexts().value(lang);
        // An assertion rather than an expectation, because a wrong count would make the indexed
        // checks that follow meaningless.
        ASSERT_EQ(pairs.size(), kTutorialStepCount);
        for (const QStringList& pair : pairs)
            EXPECT_EQ(pair.size(), 2) << pair.value(0).toStdString();
        const QList<InteractiveTutorialStep> steps = buildSteps(lang);
        ASSERT_EQ(steps.size(), kTutorialStepCount);
        // The toolbar's buttons keep their English names in every language.
        const struct {
            // Counted from 0 like stepIndex(), so 12 is the thirteenth step.
            int step;
            QString button;
        } buttons[] = {{12, u"'Add Text'"_s},
                       {13, u"'Focus'"_s},
                       {14, u"'Test'"_s},
                       {15, u"'Select'"_s},
                       {16, u"'Amend'"_s}};
        for (const auto& b : buttons)
            EXPECT_TRUE(steps[b.step].body.contains(b.button)) << b.step;
        for (int i = 0; i < steps.size(); ++i) {
            EXPECT_FALSE(steps[i].body.contains(u"{MOD}"_s)) << i;
            EXPECT_FALSE(steps[i].title.isEmpty()) << i;
            // Key combinations belong to the step, not to its language: steps 2, 6 and 17 have
            // them in each translation and the others hold no list at all.
            EXPECT_EQ(steps[i].keyCombos.has_value(), i == 2 || i == 6 || i == 17) << i;
        }
        EXPECT_TRUE(steps[2].body.contains(u"⌘K"_s));
        EXPECT_TRUE(steps[17].body.contains(u"⌘K"_s));
        // Each inner list is one combination with its keys as separate entries, so ⌘K is one
        // combination of two keys and Esc below is one of a single key.
        EXPECT_EQ(steps[2].keyCombos, (QList<QStringList>{{u"⌘"_s, u"K"_s}}));
        EXPECT_EQ(steps[6].keyCombos, (QList<QStringList>{{u"Esc"_s}}));
    }
    const QList<InteractiveTutorialStep> en = buildSteps();
    EXPECT_EQ(en[0].title, u"Welcome!"_s);
    EXPECT_EQ(en[2].body, u"Press ⌘K (or tap the button above) to open the Command Palette — "
                          "every feature in one place! Tap Next to continue."_s);
    EXPECT_EQ(en[17].title, u"🎉 You're All Set!"_s);
    EXPECT_EQ(en[2].spotlightStyle, SpotlightStyle::key);
    EXPECT_TRUE(en[8].marksFoldTarget);
    // Both flags are set on step 10. The root flag is what makes the spotlight test below expect a
    // reset when this step is entered.
    EXPECT_TRUE(en[10].spotlightLeftEdge && en[10].spotlightRoot);
}

TEST(MindMapTutorial, LanguagesAndFallbacks)
{
    // One service serves all the languages here, so each start must replace the steps, the
    // language code and the direction left by the one before.
    TutorialService tour;
    tour.start(u"de"_s);
    EXPECT_EQ(tour.steps()[2].body,
              u"Drücke ⌘K (oder tippe oben auf den Button) um die Command Palette zu öffnen – "
              "alle Features an einem Ort! Tippe Next zum Fortfahren."_s);
    EXPECT_FALSE(tour.isRtl());

    const struct {
        QString asked;
        QString chosen;
        QString selectTitle; // step 3
        bool rtl;
    } cases[] = {
        {u"de"_s, u"de"_s, u"Wähle einen Knoten"_s, false},
        {u"ar"_s, u"ar"_s, u"اختر عقدة"_s, true},
        {u"bn"_s, u"bn"_s, u"একটি নোড বেছে নিন"_s, false},
        {u"fil"_s, u"fil"_s, u"Pumili ng Node"_s, false},
        {u"my"_s, u"my"_s, u"ဆုံမှတ်တစ်ခု ရွေးပါ"_s, false},
        {u"ne"_s, u"ne"_s, u"नोड छान्नुहोस्"_s, false},
        {u"he"_s, u"en"_s, u"Select a Node"_s, false}, // not in the table: English, left to right
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.asked.toStdString());
        tour.start(c.asked);
        // The code reported is that of the texts in use, not the one asked for. Asking for "he"
        // therefore gives "en", and the direction follows the English texts.
        EXPECT_EQ(tour.languageCode(), c.chosen);
        EXPECT_EQ(tour.steps()[3].title, c.selectTitle);
        EXPECT_EQ(tour.isRtl(), c.rtl);
    }

    // A language with a short list or a broken pair borrows those steps from English.
    TutorialTexts texts = tutorialTexts();
    // Two faults in one table: the second pair lacks its body, and the list ends after two of the
    // 18 pairs.
    texts.insert(u"xx"_s, {{u"Eins"_s, u"Erster {MOD}K"_s}, {u"only a title"_s}});
    const QList<InteractiveTutorialStep> steps = buildSteps(texts, u"xx"_s);
    EXPECT_EQ(steps[0].title, u"Eins"_s);
    EXPECT_EQ(steps[0].body, u"Erster ⌘K"_s);
    // A broken pair is replaced as a whole. Its own title is not kept beside an English body.
    EXPECT_EQ(steps[1].title, u"Your Infinite Canvas"_s);
    EXPECT_EQ(steps[17].title, u"🎉 You're All Set!"_s);
}

TEST(MindMapTutorial, SpotlightPositionsAndRadius)
{
    TutorialService tour;
    goTo(tour, 3);
    // Sent before the spy is attached, so that the same report below is compared with a position
    // and radius already in place.
    tour.reportPosition(QPointF(100, 100), 60);
    QSignalSpy notified(&tour, &TutorialService::changed);
    tour.reportPosition(QPointF(100, 100), 60);
    EXPECT_EQ(notified.count(), 0);
    // The point is unchanged, so a new radius is enough on its own to count as a change.
    tour.reportPosition(QPointF(100, 100), 70);
    EXPECT_EQ(notified.count(), 1);
    // NaN compares unequal even to itself, so a plain test for a changed position would let it
    // through and signal.
    tour.reportPosition(QPointF(qQNaN(), 1), 70); // hostile numbers are ignored
    EXPECT_EQ(notified.count(), 1);

    // Next skips the action and keeps the spotlight; entering step 11 resets it to the root.
    tour.advance();
    EXPECT_EQ(tour.spotlightPosition(), QPointF(100, 100));
    goTo(tour, 9);
    // Gives the spotlight a point and a radius that differ from the defaults, so the checks below
    // can tell a reset from values that never changed.
    tour.reportPosition(QPointF(40, 40), 99);
    tour.setFoldTargetNodeId(u"n1"_s);
    // Reported without a position. Completing step 9 also drops the fold target, which was set for
    // that step.
    tour.reportAction(A::foldToggled);
    EXPECT_EQ(tour.stepIndex(), 10);
    EXPECT_TRUE(tour.foldTargetNodeId().isEmpty());
    EXPECT_EQ(tour.spotlightPosition(), QPointF());
    EXPECT_EQ(tour.spotlightRadius(), kDefaultSpotlightRadius);
}

TEST(MindMapTutorial, StartEndAndRestart)
{
    TutorialService tour;
    // Step 17 is the last of the 18, so a single further Next has no step to go to.
    goTo(tour, 17);
    tour.advance(); // Next on the last step ends the tour
    EXPECT_FALSE(tour.isRunning());
    // No step is current once the tour is over, so callers must test the pointer before using it.
    EXPECT_EQ(tour.currentStep(), nullptr);

    goTo(tour, 5);
    tour.setFoldTargetNodeId(u"n1"_s);
    tour.end();
    EXPECT_FALSE(tour.isRunning());
    EXPECT_EQ(tour.stepIndex(), 5); // kept until the next start
    EXPECT_TRUE(tour.foldTargetNodeId().isEmpty());
    tour.start(u"fr"_s);
    EXPECT_EQ(tour.stepIndex(), 0);
    // Moves off the first step and sets a target, so that the second start has something to undo
    // without end() being called in between.
    tour.advance();
    tour.setFoldTargetNodeId(u"n1"_s);
    tour.start(u"fr"_s); // a second start returns to the first step
    EXPECT_EQ(tour.stepIndex(), 0);
    EXPECT_TRUE(tour.foldTargetNodeId().isEmpty());
}

TEST(MindMapTutorial, ActionNames)
{
    EXPECT_EQ(tutorialActionNamed(u"nodeSelected"_s), A::nodeSelected);
    EXPECT_EQ(tutorialActionNamed(u"nodePasted"_s), A::nodePasted);
    // Names must match the enumerator's spelling exactly, including the case of the first letter.
    EXPECT_EQ(tutorialActionNamed(u"NodeSelected"_s), std::nullopt);
}

} // namespace
} // namespace tavora::mindmaps
