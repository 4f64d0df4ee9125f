/*
 * Runs a real layer, service and host widget together and checks what the user would see and
 * click. The tests move the service through its steps and then read the overlay's state: the
 * dimming's scene, the found spot and the bubble's geometry and labels. The fixture registers just
 * the menu button as a target, so other targeted steps behave as if their widget were missing.
 */
#include "zendro_tutorial_layer.h"

#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

#include "key_cap_row.h"
#include "overlay_painter.h"
#include "tutorial_bubble.h"
#include "tutorial_geometry.h"
#include "tutorial_overlay.h"
#include "zendro_tutorial_service.h"

namespace tavora::onboarding {
namespace {

// A host screen with a menu button in the top-left corner, laid out in an 800 by 800 window.
class TutorialLayerTest : public ::testing::Test {
protected:
    // The host is made without a parent because the layer adopts it, and with it the button; both
    // are deleted with the layer.
    void SetUp() override
    {
        auto* host = new QWidget;
        menu = new QPushButton(QStringLiteral("≡"), host);
        menu->setGeometry(20, 20, 40, 40);
        layer = std::make_unique<ZendroTutorialLayer>(tour, host, false);
        layer->resize(800, 800);
        layer->show();
        tour.setTarget(QString::fromLatin1(targets::kNavMenu), menu);
    }

    // Finds the label by its object name at any depth below the layer. The label must exist, so
    // call this while an overlay shows.
    QString bubbleText(const char* name) const
    {
        return layer->findChild<QLabel*>(QString::fromLatin1(name))->text();
    }

    // Declared before the layer so that it is destroyed after it: the layer and its overlay hold
    // references to the service.
    ZendroTutorialService tour;
    QPushButton* menu = nullptr;
    std::unique_ptr<ZendroTutorialLayer> layer;
};

TEST_F(TutorialLayerTest, ShowsOnlyTheToursOfItsKind)
{
    EXPECT_FALSE(layer->overlay());
    tour.startFolderTour();
    EXPECT_FALSE(layer->overlay());
    tour.startLibraryTour();
    EXPECT_TRUE(layer->overlay());
    // Going from the library to the home tour keeps the layer's condition true, so the overlay
    // stays up.
    tour.start();
    ASSERT_TRUE(layer->overlay());

    // Made while the home tour runs, so its constructor already has to turn that tour down.
    ZendroTutorialLayer folderLayer(tour, new QWidget, true);
    EXPECT_FALSE(folderLayer.overlay());
    // Both layers listen to the same service, so this one change brings up one overlay and removes
    // the other.
    tour.startFolderTour();
    EXPECT_TRUE(folderLayer.overlay());
    EXPECT_FALSE(layer->overlay());
}

TEST_F(TutorialLayerTest, AStepWithoutATargetDimsPlainlyWithTheBubbleMidScreen)
{
    tour.start();
    TutorialOverlay* overlay = layer->overlay();
    ASSERT_TRUE(overlay);
    EXPECT_FALSE(overlay->dimming()->scene().dimBg);
    EXPECT_FALSE(overlay->dimming()->scene().arrowAnchor);
    EXPECT_EQ(overlay->bubble()->geometry().top(), 280);
    EXPECT_EQ(overlay->bubble()->geometry().width(), 340);
    EXPECT_FALSE(overlay->bubble()->pointsUp());
    EXPECT_EQ(bubbleText("tutorialCounter"), QStringLiteral("1 / 8"));
    EXPECT_EQ(bubbleText("tutorialTitle"), QStringLiteral("Welcome to Tavora 👋"));
}

TEST_F(TutorialLayerTest, TheSpotlightFindsTheTargetAndClicksOutsideTheBubbleReachTheHost)
{
    tour.start();
    tour.advance(); // the menu button, a circle spot
    TutorialOverlay* overlay = layer->overlay();
    ASSERT_TRUE(overlay);
    // Looks for the target right now, so the test need not wait for the overlay to ask by itself.
    overlay->refreshSpot();
    ASSERT_TRUE(overlay->spot());
    // The service reports global coordinates and the overlay turns them into the layer's. The host
    // fills the layer from its origin, so the result equals the geometry given in SetUp.
    EXPECT_EQ(*overlay->spot(), QRect(20, 20, 40, 40));
    const OverlayPainter::Scene& scene = overlay->dimming()->scene();
    EXPECT_TRUE(scene.dimBg);
    EXPECT_TRUE(scene.circle);
    // The middle of the button: 20 + 40 / 2 = 40 on both axes.
    EXPECT_EQ(scene.arrowAnchor, QPointF(40, 40));
    // No room above the button: the arrow comes below it and points up at it.
    EXPECT_FALSE(scene.arrowAbove);
    EXPECT_GE(arrowBox(*scene.arrowAnchor, false, scene.arrowReach, 0).top(), 40 + 36);
    EXPECT_TRUE(overlay->bubble()->pointsUp());
    // The tail leans towards the button as far as the card's corner allows.
    EXPECT_DOUBLE_EQ(overlay->bubble()->tailX(), 32);
    // The button's lower edge is at 20 + 40 = 60, so the sum is 60 + 24 + 28 = 112.
    EXPECT_EQ(overlay->bubble()->geometry().top(), int(60 + 0.6 * 40 + 28));

    // The dimming lets the click through to the menu button; the bubble takes its own.
    EXPECT_EQ(layer->childAt(QPoint(40, 40)), menu);
    const QPoint inBubble = overlay->bubble()->geometry().center();
    // childAt returns the deepest widget, which may be a label or button inside the bubble, hence
    // the ancestor check below.
    QWidget* hit = layer->childAt(inBubble);
    ASSERT_TRUE(hit);
    EXPECT_TRUE(hit == overlay->bubble() || overlay->bubble()->isAncestorOf(hit));
    QSignalSpy clicked(menu, &QPushButton::clicked);
    QTest::mouseClick(layer->childAt(QPoint(40, 40)), Qt::LeftButton);
    EXPECT_EQ(clicked.count(), 1);
}

TEST_F(TutorialLayerTest, NextAfterADragPutsTheNextBubbleInItsPlaceAndTheLastStepEnds)
{
    tour.start();
    TutorialOverlay* overlay = layer->overlay();
    ASSERT_TRUE(overlay);
    TutorialBubble* bubble = overlay->bubble();
    const QRect before = bubble->geometry();
    // The drag offset is the move minus the press: (40, 60) - (10, 10) = (30, 50).
    QTest::mousePress(bubble, Qt::LeftButton, {}, QPoint(10, 10));
    QTest::mouseMove(bubble, QPoint(40, 60));
    EXPECT_EQ(overlay->dragOffset(), QPointF(30, 50));
    EXPECT_EQ(bubble->geometry().topLeft(), before.topLeft() + QPoint(30, 50));

    tour.advance(); // the menu button
    tour.advance(); // the palette: not registered here, so no hole yet
    EXPECT_EQ(overlay->dragOffset(), QPointF());
    // With no widget for the palette, the bubble sits at the same height as on a step without a
    // target.
    EXPECT_EQ(bubble->geometry().top(), 280);
    // The key caps show Linux keys.
    EXPECT_EQ(bubble->keyCaps()->labels(),
              QStringList({QStringLiteral("Ctrl"), QStringLiteral("K")}));

    // Index 7 is the last of the home tour's eight steps, so the click below goes past the end.
    while (tour.stepIndex() < 7)
        tour.advance();
    EXPECT_EQ(bubble->nextButton()->text(), QStringLiteral("Get started!"));
    QTest::mouseClick(bubble->nextButton(), Qt::LeftButton);
    EXPECT_FALSE(tour.active());
    // Already null here, although the overlay object itself is deleted later.
    EXPECT_FALSE(layer->overlay());
}

} // namespace
} // namespace tavora::onboarding
