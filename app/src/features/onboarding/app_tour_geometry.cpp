/*
 * Works out, from plain numbers and without widgets, where the tour's bubble goes and how large
 * the hole and ring around a target are. The bubble prefers the place below the target, then above
 * it, then the lowest top that fits; the user's drag is added last and clamped again.
 */
#include "app_tour_geometry.h"

#include <algorithm>

namespace tavora::onboarding {

namespace {

// A clamp that keeps the lower bound when the range is empty.
double clampLow(double value, double low, double high)
{
    // `std::clamp` is undefined when low exceeds high; for a width of 300, `w - 332` is -32 and
    // the result here is 12.
    return std::max(low, std::min(value, high));
}

} // namespace

AppTourPlacement placeAppTourBubble(QSizeF screen, double keyboard,
                                    const std::optional<QRectF>& target, QPointF drag)
{
    const double w = screen.width();
    const double h = screen.height();
    const double available = h - std::max(0.0, keyboard);
    // With h 700 and no keyboard the height is 340 and the lowest top 344; a keyboard of 400 makes
    // them 268 and 16.
    const double maxHeight = std::clamp(available - 32, 160.0, 340.0);
    const double lowestTop = std::max(16.0, available - maxHeight - 16);
    double left = 0;
    double top = 0;
    // A target as tall as the page area leaves no room above or below it.
    if (!target || target->height() > 0.45 * h) {
        left = (w - kAppTourBubbleWidth) / 2;
        top = 16 + 0.3 * (lowestTop - 16);
    } else {
        left = clampLow(target->center().x() - kAppTourBubbleWidth / 2, 12, w - 332);
        if (target->bottom() + 16 <= lowestTop)
            top = target->bottom() + 16;
        else if (target->top() - maxHeight - 16 >= 16)
            top = target->top() - maxHeight - 16;
        else
            top = lowestTop;
        top = clampLow(top, 16, lowestTop);
    }
    return {clampLow(left + drag.x(), 8, w - 328),
            clampLow(top + drag.y(), 16, std::max(16.0, h - 60)), maxHeight};
}

QRectF appTourHole(const QRectF& target)
{
    return target.adjusted(-8, -8, 8, 8);
}

AppTourRing appTourRing(const QRectF& target, double t)
{
    // At t 0.5 the ring lies 6 outside the hole, with radius 20 and opacity 0.45.
    const double grow = 12 * t;
    return {appTourHole(target).adjusted(-grow, -grow, grow, grow), kAppTourHoleRadius + grow,
            (1 - t) * 0.9};
}

} // namespace tavora::onboarding
