#include "src/features/onboarding/tutorial_geometry.h"

#include <algorithm>
#include <cmath>

namespace tavora::onboarding {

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
        if (circle)
            out.arrowAnchor = r.center();
        else
            out.arrowAnchor = QPointF(r.center().x(), out.below ? r.top() : r.bottom());
    }
    // std::clamp needs lo <= hi; below 316 high the upper bound wins.
    const double lowest = h - kBubbleAssumedHeight - 16;
    top = std::max(std::min(top, lowest), std::min(60.0, lowest));
    const double left = std::clamp((w - out.width) / 2, 16.0, std::max(16.0, w - out.width - 16));
    out.left = left + drag.x();
    out.top = top + drag.y();
    out.pointsUp = out.hasRect && out.below;
    return out;
}

QRectF arrowBox(QPointF anchor, bool below, double bounce)
{
    const double top = below ? anchor.y() - 52 - 8 * bounce : anchor.y() + 12 + 8 * bounce;
    return {anchor.x() - 20, top, 40, 40};
}

QRectF spotlightHole(const QRectF& target, bool circle)
{
    if (circle) {
        const double r = std::min(target.width(), target.height()) / 2 + 16;
        return {target.center().x() - r, target.center().y() - r, 2 * r, 2 * r};
    }
    return target.adjusted(-14, -14, 14, 14);
}

QRectF pulseRing(const QRectF& target, bool circle, double pulse)
{
    if (circle) {
        const double r = std::min(target.width(), target.height()) / 2 + 16 + 20 * pulse;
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
