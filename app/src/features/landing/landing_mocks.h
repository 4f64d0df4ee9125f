#pragma once

#include <QSizeF>

class QPainter;

namespace tavora::landing {

// The drawn product mocks of the landing story, each painted in its own units at its layout
// size (the scene scales the painter) from its loop value t.
inline constexpr QSizeF kCaptureWindowSize{760, 430};
inline constexpr QSizeF kReviewStageSize{560, 500};
inline constexpr QSizeF kPriorityStageSize{680, 430};
inline constexpr QSizeF kCollaborationInsetSize{520, 365};

void paintCaptureWindow(QPainter& p, double t);
void paintReviewStage(QPainter& p, double t);
void paintPriorityStage(QPainter& p, double t);
void paintCollaborationInset(QPainter& p);

} // namespace tavora::landing
