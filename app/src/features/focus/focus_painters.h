#pragma once

#include <QColor>
#include <QImage>
#include <QRectF>
#include <QString>
#include <optional>

#include "focus_anim.h"

class QPainter;

namespace tavora::focus {

// One frame sequence of a focus animation: it grows from its first frame to its last as the
// focus phase goes by. The frames are painted here, frame by frame, rather than read.
struct FocusAnimSpec {
    FocusAnim anim = FocusAnim::grok;
    QString label;
    QString folder;
    int frameCount = 90;

    // The frame for a progress (clamped to [0, 1]), counted from 0; halves round up.
    int frameIndexFor(double progress) const;
    // The frame's name, "lib/assets/focus_animations/frames/<folder>/f_051.webp".
    QString frameFor(double progress) const;
    int thumbnailIndex() const { return frameIndexFor(0.92); }
};

// None for the ring.
std::optional<FocusAnimSpec> focusAnimSpec(FocusAnim anim);
// "Ring", "Sapling", "Fun tree", "Southern", "Norse", "Owl", "Vault".
QString focusAnimLabel(FocusAnim anim);
// "Flower", "Rings", "Glow".
QString breakStyleLabel(BreakStyle style);

// The progress ring: a faint track, the arc from twelve o'clock clockwise, and a glowing
// head whose glow swells with `pulse` (0..1).
void paintRing(QPainter& painter, const QRectF& box, double progress, const QColor& start,
               const QColor& end, double pulse, double strokeWidth = 16);
// Its two layers: the track and the arc change once a second and are kept as a picture by
// the page; only the head pulses from frame to frame.
void paintRingBase(QPainter& painter, const QRectF& box, double progress, const QColor& start,
                   const QColor& end, double strokeWidth = 16);
void paintRingHead(QPainter& painter, const QRectF& box, double progress, const QColor& end,
                   double pulse, double strokeWidth = 16);

// A scene's ground as drawn for its last size, kept by whoever paints it frame after frame.
struct SceneGround {
    QImage image;
    QRgb inner = 0;
};

// One frame of a break scene `seconds` after it began. Sizes follow the smaller side; the
// figure stays centred. With `ground`, the unchanging dark ground is drawn once and kept.
void paintBreakScene(QPainter& painter, const QRectF& box, BreakStyle style, const QColor& colour,
                     double seconds, SceneGround* ground = nullptr);

// Frame `frame` (from 0) of a focus animation, covering `box`.
void paintGrowthFrame(QPainter& painter, const QRectF& box, FocusAnim anim, int frame);

// Ease in and out, and a value running 0 → 1 → 0 over `period` seconds.
double easeInOut(double t);
double backAndForth(double seconds, double period);

} // namespace tavora::focus
