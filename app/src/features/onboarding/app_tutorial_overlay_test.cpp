/*
 * Runs the tour overlay on a real host widget of fixed size and checks what it shows for chosen
 * steps, how its buttons move or end the tour, and how a drag survives a change of the target. The
 * fixture registers two widgets under their target keys; steps that find no widget exercise the
 * layout without a spot.
 */
#include "app_tutorial_overlay.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

#include "app_tutorial_bubble.h"
#include "app_tutorial_service.h"
#include "overlay_painter.h"

namespace tavora::onboarding {
namespace {

// A screen of 1000 by 700 with a short page area (so that bubbles sit beside it) and a pen
// button in the bottom-left corner.
class AppTutorialOverlayTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        host.resize(1000, 700);
        canvas = new QWidget(&host);
        // 200 tall is below 45 % of 700, which is 315, so the bubble goes under it, at 80 + 200 +
        // 16 = 296.
        canvas->setGeometry(100, 80, 600, 200);
        pen = new QPushButton(QStringLiteral("pen"), &host);
        pen->setGeometry(16, 640, 44, 44);
        tour.setTarget(QStringLiteral("canvas"), canvas);
        tour.setTarget(QStringLiteral("penFab"), pen);
        overlay = new AppTutorialOverlay(tour, &host, [this] { tour.end(); });
        host.show();
    }

    void goTo(int index)
    {
        // Relies on `start` returning to the first step even while a tour runs, as the loop over
        // the cases never ends it.
        tour.start();
        for (int i = 0; i < index; ++i)
            tour.next();
    }

    const OverlayPainter::Scene& scene() const { return overlay->painter()->scene(); }
    AppTutorialBubble* bubble() const { return overlay->bubble(); }

    // Declared before the host so that it is destroyed after it: the overlay goes down with the
    // host and holds a reference to the service.
    AppTutorialService tour;
    QWidget host;
    QWidget* canvas = nullptr;
    QPushButton* pen = nullptr;
    AppTutorialOverlay* overlay = nullptr; // owned by the host
};

TEST_F(AppTutorialOverlayTest, EmptyWhileNoTourRuns)
{
    EXPECT_FALSE(overlay->painter()->isVisible());
    EXPECT_FALSE(bubble()->isVisible());
}

TEST_F(AppTutorialOverlayTest, EachKindOfStepDimsOrRingsItsTarget)
{
    const struct Case {
        // Counted from 0, while the header counts from 1.
        int index;
        const char* header;
        bool painted;
        bool dimmed;
        std::optional<QRectF> spot;
        const char* button; // the visible one of Next, Finish and "Skip step ›"
    } cases[] = {
        {0, "1 of 14  ·  Welcome to Mirel' Notes", true, true, std::nullopt, "Next"},
        {1, "2 of 14  ·  Write anywhere", true, true, QRectF(100, 80, 600, 200), "Skip step ›"},
        {2, "3 of 14  ·  The insert menu", true, false, QRectF(100, 80, 600, 200), "Skip step ›"},
        {6, "7 of 14  ·  Draw & handwrite", true, true, QRectF(16, 640, 44, 44), "Skip step ›"},
        {8, "9 of 14  ·  Find every feature", false, false, std::nullopt, "Skip step ›"},
        // No view wears the key: the whole screen is dimmed.
        {10, "11 of 14  ·  Navigator & sidebar", true, true, std::nullopt, "Next"},
        {13, "14 of 14  ·  You're ready!", true, true, std::nullopt, "Finish"},
    };
    for (const Case& c : cases) {
        goTo(c.index);
        EXPECT_EQ(bubble()->header()->text(), QString::fromUtf8(c.header)) << c.index;
        EXPECT_EQ(overlay->painter()->isVisible(), c.painted) << c.index;
        EXPECT_EQ(scene().dimBg, c.dimmed) << c.index;
        EXPECT_EQ(scene().spot, c.spot) << c.index;
        QPushButton* shown =
            bubble()->nextButton()->isVisible() ? bubble()->nextButton() : bubble()->skipButton();
        // One and only one of the two buttons may show; this also backs the choice made above.
        EXPECT_NE(bubble()->nextButton()->isVisible(), bubble()->skipButton()->isVisible());
        EXPECT_EQ(shown->text(), QString::fromUtf8(c.button)) << c.index;
        EXPECT_TRUE(bubble()->endButton()->isVisible());
    }
}

TEST_F(AppTutorialOverlayTest, ButtonsWalkToTheEndAndCloseEndsAtAnyStep)
{
    // The free range of tops is 16 to 344, so the top is 16 + 0.3 * 328 = 114.4, cut to 114; the
    // left is (1000 - 320) / 2 = 340.
    goTo(0);
    // Without a target: centred, at 30 % of the free height (the card; its shadow lies around).
    EXPECT_EQ(bubble()->cardGeometry().topLeft(), QPoint(340, 114));
    EXPECT_EQ(bubble()->cardGeometry().width(), 320);
    // Skip advances like Next, so one click per step passes them all and the last one ends the
    // tour.
    for (int i = 0; i < AppTutorialService::kStepCount; ++i) {
        ASSERT_TRUE(bubble()->isVisible()) << i;
        QPushButton* button =
            bubble()->nextButton()->isVisible() ? bubble()->nextButton() : bubble()->skipButton();
        QTest::mouseClick(button, Qt::LeftButton);
    }
    EXPECT_FALSE(tour.running());
    EXPECT_FALSE(bubble()->isVisible());
    EXPECT_FALSE(overlay->painter()->isVisible());

    goTo(4);
    QTest::mouseClick(bubble()->closeButton(), Qt::LeftButton);
    EXPECT_FALSE(tour.running());
    goTo(2);
    QTest::mouseClick(bubble()->endButton(), Qt::LeftButton);
    EXPECT_FALSE(tour.running());
}

TEST_F(AppTutorialOverlayTest, TheHintShowsUnderTheBody)
{
    goTo(2);
    EXPECT_TRUE(bubble()->hint()->isVisible());
    EXPECT_EQ(bubble()->hint()->text(), QStringLiteral("Try:  /"));
    // Going from a step with a hint to one without must hide the label again.
    goTo(1);
    EXPECT_FALSE(bubble()->hint()->isVisible());
}

TEST_F(AppTutorialOverlayTest, ADraggedBubbleKeepsItsOffsetUntilTheStepChanges)
{
    goTo(1);
    const QPoint placed = bubble()->pos();
    // The title label lets mouse events through, so the drag is sent to the strip behind it.
    QWidget* header = bubble()->header()->parentWidget();
    QTest::mousePress(header, Qt::LeftButton, {}, QPoint(100, 10));
    // From (100, 10) to (60, 40) is (-40, 30), and the moved card stays within the placement's
    // clamps, so the offset arrives whole.
    QTest::mouseMove(header, QPoint(60, 40));
    QTest::mouseRelease(header, Qt::LeftButton, {}, QPoint(60, 40));
    EXPECT_EQ(bubble()->pos(), placed + QPoint(-40, 30));
    // The target moves: the spotlight follows within a frame, the offset stays.
    canvas->move(150, 80);
    ASSERT_TRUE(QTest::qWaitFor([&] { return scene().spot == QRectF(150, 80, 600, 200); }, 60000));
    EXPECT_EQ(overlay->dragOffset(), QPointF(-40, 30));
    tour.next();
    EXPECT_EQ(overlay->dragOffset(), QPointF());
}

} // namespace
} // namespace tavora::onboarding
