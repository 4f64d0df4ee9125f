#include "tutorial_geometry.h"

#include <algorithm>
#include <cmath>

namespace tavora::onboarding {

namespace {

// The hole's radius around a circle target.
double circleHoleRadius(const QRectF& target)
{
    return std::min(target.width(), target.height()) / 2 + 16;
}

// Where the arrow moves in its bounce.
QRectF arrowSpan(QPointF anchor, bool above, double reach)
{
    return arrowBox(anchor, above, reach, 0).united(arrowBox(anchor, above, reach, 1));
}

bool arrowFits(double windowHeight, QPointF anchor, bool above, double reach)
{
    const QRectF span = arrowSpan(anchor, above, reach);
    return span.top() >= 0 && span.bottom() <= windowHeight;
}

} // namespace

BubblePlacement placeBubble(QSizeF window, const std::optional<QRectF>& target, bool dimBg,
                            bool circle, QPointF drag)
{
    const double w = window.width();
    const double h = window.height();
    BubblePlacement out;
    out.hasRect = dimBg && target.has_value();
    out.width = std::min(w - 40, 340.0);
    double top = 0.5 * h - 120;
    if (out.hasRect) {
        const QRectF r = *target;
        if (r.center().y() >= 0.4 * h && !circle) {
            top = r.top() - kBubbleAssumedHeight - 36;
            out.below = false;
        } else {
            top = r.bottom() + (circle ? 0.6 * r.height() : 28.0) + 28;
            out.below = true;
        }
    }
    // std::clamp needs lo <= hi; below 316 high the upper bound wins.
    const double lowest = h - kBubbleAssumedHeight - 16;
    top = std::max(std::min(top, lowest), std::min(60.0, lowest));
    const double left = std::clamp((w - out.width) / 2, 16.0, std::max(16.0, w - out.width - 16));
    out.left = left + drag.x();
    out.top = top + drag.y();
    out.pointsUp = out.hasRect && out.below;
    if (!out.hasRect)
        return out;

    // The arrow sits across the target from the bubble and points at it. Where the window has
    // no room on that side (a button in the top bar) it comes round to the bubble's side, as
    // long as the bubble leaves it room; else the tail alone points at the target.
    const QRectF r = *target;
    const QRectF bubble(out.left, out.top, out.width, kBubbleAssumedHeight);
    out.arrowReach = circle ? circleHoleRadius(r) : 0;
    const auto anchorFor = [&](bool above) {
        return circle ? r.center() : QPointF(r.center().x(), above ? r.top() : r.bottom());
    };
    const auto usable = [&](bool above) {
        const QPointF anchor = anchorFor(above);
        return arrowFits(h, anchor, above, out.arrowReach) &&
               !arrowSpan(anchor, above, out.arrowReach).intersects(bubble);
    };
    const bool farSide = usable(out.below);
    if (farSide || usable(!out.below)) {
        out.arrowAbove = farSide ? out.below : !out.below;
        out.arrowAnchor = anchorFor(out.arrowAbove);
    }

    // The tail points at the target too, as far as the card's corners allow.
    const double lo = std::min(kTailInset, out.width / 2);
    const double hi = std::max(lo, out.width - kTailInset);
    out.tailX = std::clamp(r.center().x() - out.left, lo, hi);
    return out;
}

QRectF arrowBox(QPointF anchor, bool above, double reach, double bounce)
{
    const double away = reach + kArrowGap + kArrowBounce * bounce;
    const double top = above ? anchor.y() - away - kArrowSize : anchor.y() + away;
    return {anchor.x() - kArrowSize / 2, top, kArrowSize, kArrowSize};
}

QRectF spotlightHole(const QRectF& target, bool circle)
{
    if (circle) {
        const double r = circleHoleRadius(target);
        return {target.center().x() - r, target.center().y() - r, 2 * r, 2 * r};
    }
    return target.adjusted(-14, -14, 14, 14);
}

QRectF pulseRing(const QRectF& target, bool circle, double pulse)
{
    if (circle) {
        const double r = circleHoleRadius(target) + 20 * pulse;
        return {target.center().x() - r, target.center().y() - r, 2 * r, 2 * r};
    }
    const double grow = 14 + 18 * pulse;
    return target.adjusted(-grow, -grow, grow, grow);
}

KeyCapPose keyCapPose(double animation, double delay)
{
    double t = animation - delay;
    t -= std::floor(t);
    if (t >= 0.45 && t < 0.6) {
        const double u = (t - 0.45) / 0.15;
        return {2.5 * u, 1 - 0.12 * u};
    }
    if (t >= 0.6 && t < 0.75) {
        const double d = (t - 0.6) / 0.15;
        return {2.5 * (1 - d), 0.88 + 0.14 * d};
    }
    if (t >= 0.75 && t < 0.85)
        return {0, 1.02 - 0.02 * (t - 0.75) / 0.1};
    return {};
}

} // namespace tavora::onboarding
