#pragma once

#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <optional>

namespace tavora::onboarding {

// Where the tour's bubble and arrow go for one step.
struct BubblePlacement {
    double left = 0;
    double top = 0;
    double width = 0;
    bool hasRect = false;  // a spotlight hole is cut around the target
    bool below = false;    // the bubble lies below the target
    bool pointsUp = false; // its tail points up at the target
    // What the arrow points at: a circle target's centre, else the middle of the target's
    // edge on the arrow's side. None: no arrow (no target, or no room for it).
    std::optional<QPointF> arrowAnchor;
    bool arrowAbove = false; // the arrow lies above its anchor and points down at it
    double arrowReach = 0;   // room kept free around the anchor (a circle's hole)
    // The tail's middle across the bubble, under the target; none: the bubble's middle.
    std::optional<double> tailX;
};

inline constexpr double kBubbleAssumedHeight = 240;
inline constexpr double kArrowSize = 40;
inline constexpr double kArrowGap = 12;   // between the arrow and what it points at
inline constexpr double kArrowBounce = 8; // how far it moves away and back
inline constexpr double kTailInset = 32;  // the tail stays clear of the card's corners

// `target` in the window's coordinates, or none while it is unknown; `drag` is how far the
// user moved the bubble. Windows too low for the clamp keep the bubble at its upper bound.
BubblePlacement placeBubble(QSizeF window, const std::optional<QRectF>& target, bool dimBg,
                            bool circle, QPointF drag = {});

// The arrow's box (40 by 40) for a bounce value in [0, 1]: `reach` plus the gap away from the
// anchor, above it or below it, the bounce moving it further away.
QRectF arrowBox(QPointF anchor, bool above, double reach, double bounce);

// The hole around a target: a circle (as its bounding box) or the rectangle grown by 14.
QRectF spotlightHole(const QRectF& target, bool circle);
// The pulsing ring around the hole for a pulse value in [0, 1].
QRectF pulseRing(const QRectF& target, bool circle, double pulse);

// A key cap's press loop at phase t in [0, 1): moved down by `drop`, scaled about its centre.
struct KeyCapPose {
    double drop = 0;
    double scale = 1;
};
KeyCapPose keyCapPose(double animation, double delay);

} // namespace tavora::onboarding
