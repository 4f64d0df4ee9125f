#pragma once

#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <optional>

namespace tavora::onboarding {

// Where the editor tour's bubble goes: its top-left corner and the most height it may take.
struct AppTourPlacement {
    double left = 0;
    double top = 0;
    double maxHeight = 0;
};

inline constexpr double kAppTourBubbleWidth = 320;

// `screen`: the overlay's size; `keyboard`: how much of its bottom an on-screen keyboard
// covers; `target` in the overlay's coordinates; `drag`: how far the user moved the bubble.
// Ranges that are empty on a very small screen keep their lower bound.
AppTourPlacement placeAppTourBubble(QSizeF screen, double keyboard,
                                    const std::optional<QRectF>& target, QPointF drag = {});

// The hole cut around a target: the target grown by 8.
QRectF appTourHole(const QRectF& target);
inline constexpr double kAppTourHoleRadius = 14;
// The pulsing ring for pulse t in [0, 1]: grows outwards by 12 and fades out.
struct AppTourRing {
    QRectF rect;
    double radius = 0;
    double opacity = 0;
};
AppTourRing appTourRing(const QRectF& target, double t);

} // namespace tavora::onboarding
