/*
 * Checks the viewport's arithmetic on plain numbers, without a widget: first layout, zoom limits,
 * fitting and panning. The tests lay out an 800 x 600 view, whose centre is (400, 300) and whose
 * first layout gives the translation (-2100, -2200).
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "canvas_viewport.h"

namespace tavora::mindmaps {
namespace {

void expectNear(QPointF actual, QPointF expected)
{
    EXPECT_NEAR(actual.x(), expected.x(), 1e-9);
    EXPECT_NEAR(actual.y(), expected.y(), 1e-9);
}

TEST(CanvasViewport, FirstLayoutPutsTheMapOriginAtTheCentreAtZoomOne)
{
    CanvasViewport view;
    EXPECT_FALSE(view.isLaidOut());
    // Before any layout the centre reads as the plane's top-left corner.
    expectNear(view.viewportCenterMap(), QPointF(-2500, -2500));
    view.setViewportSize(QSizeF(800, 600));
    EXPECT_EQ(view.zoom(), 1.0);
    expectNear(view.toViewport(mapToCanvas({0, 0})), QPointF(400, 300));
    expectNear(view.viewportCenterMap(), QPointF(0, 0));
    // Later layouts never move the view.
    view.panBy(QPointF(50, -20));
    view.setViewportSize(QSizeF(1000, 700));
    expectNear(view.toViewport(mapToCanvas({0, 0})), QPointF(450, 280));
}

TEST(CanvasViewport, ZoomByStaysWithinLimitsAroundTheCentre)
{
    struct Case {
        double from;
        double factor;
        double expected;
    };
    // 0.11 * 0.8 is 0.088 and stops at 0.1, 4.5 * 1.25 is 5.625 and stops at 5; a NaN or negative
    // factor leaves the zoom as it was.
    const std::vector<Case> cases = {
        {1.0, 1.25, 1.25},
        {5.0, 1.25, 5.0},
        {4.5, 1.25, 5.0},
        {0.11, 0.8, 0.1},
        {0.1, 0.8, 0.1},
        {2.0, 0.8, 1.6},
        {1.0, std::numeric_limits<double>::quiet_NaN(), 1.0},
        {1.0, -2, 1.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.from);
        CanvasViewport view;
        view.setViewportSize(QSizeF(800, 600));
        // Set after the size, since the first layout would overwrite it. The translation is
        // off-centre on purpose: from zoom 2 the canvas point (350, 90) lies under the view's
        // centre and must still lie there at 1.6.
        view.setTransform(c.from, QPointF(-300, 120));
        const QPointF underCentre = view.toCanvas(QPointF(400, 300));
        view.zoomBy(c.factor);
        EXPECT_NEAR(view.zoom(), c.expected, 1e-12);
        expectNear(view.toViewport(underCentre), QPointF(400, 300));
    }
}

TEST(CanvasViewport, FitFramesTheBoxCentred)
{
    struct Case {
        const char* name;
        QRectF bounds;
        double zoom;
    };
    // The lone root would allow 800 / 172.5, about 4.6, and is cut to 3; the huge box would need
    // about 0.0003 and gets 0.1, so it is centred but does not fit.
    const std::vector<Case> cases = {
        {"lone root is capped at 3", QRectF(2425, 2475, 150, 50), 3.0},
        {"wide map", QRectF(0, 2400, 4000, 200), 800 / (4000 * 1.15)},
        {"huge map floors at 0.1", QRectF(-1e6, -1e6, 2e6, 2e6), 0.1},
        {"zero-size box", QRectF(100, 100, 0, 0), 3.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CanvasViewport view;
        view.setViewportSize(QSizeF(800, 600));
        EXPECT_TRUE(view.fitCanvasRect(c.bounds));
        EXPECT_NEAR(view.zoom(), c.zoom, 1e-12);
        expectNear(view.toViewport(c.bounds.center()), QPointF(400, 300));
    }
    CanvasViewport unlaid;
    EXPECT_FALSE(unlaid.fitCanvasRect(QRectF(0, 0, 10, 10)));
    EXPECT_EQ(unlaid.zoom(), 1.0);
}

TEST(CanvasViewport, PanIsUnboundedAndRefusesNonFiniteMoves)
{
    CanvasViewport view;
    view.setViewportSize(QSizeF(800, 600));
    view.panBy(QPointF(1e6, -1e6));
    expectNear(view.translation(), QPointF(-2100 + 1e6, -2200 - 1e6));
    // One infinite coordinate refuses the whole move.
    view.panBy(QPointF(std::numeric_limits<double>::infinity(), 0));
    expectNear(view.translation(), QPointF(-2100 + 1e6, -2200 - 1e6));
    // centerOn does not build on the old translation, so it comes back from a pan of any length.
    view.centerOn(mapToCanvas({100, 50}));
    expectNear(view.viewportCenterMap(), QPointF(100, 50));
}

} // namespace
} // namespace tavora::mindmaps
