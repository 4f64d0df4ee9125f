/*
 * Maps a loop value to drawing numbers through overlapping time segments. No state is kept, so
 * values may be asked for in any order.
 */
#include "mock_timelines.h"

#include <QtMath>
#include <algorithm>
#include <cmath>

#include "landing_motion.h"

namespace tavora::landing {

QString CaptureFrame::dictation() const
{
    return QString::fromUtf16(kDictatedSentence).left(typed);
}

CaptureFrame captureFrame(double t)
{
    // At t = 0.30 typing is 0.22 / 0.42 through, which gives 40 of 77 characters.
    const int length = int(std::char_traits<char16_t>::length(kDictatedSentence));
    return {t < 0.54, int(std::lround(seg(t, 0.08, 0.50) * length)),
            easeInOutCubic(seg(t, 0.56, 0.69))};
}

double deckTileReveal(double p, int tile)
{
    return seg(p, 0.08 * tile, 0.45 + 0.08 * tile);
}

double deckToastOpacity(double p)
{
    return seg(p, 0.55, 0.85);
}

ReviewFrame reviewFrame(double t)
{
    ReviewFrame f{};
    f.flip = seg(t, 0.10, 0.26);
    f.pop = seg(t, 0.40, 0.50);
    f.exit = seg(t, 0.52, 0.64);
    // Starts before the exit ends at 0.64, so both cards show briefly.
    f.enter = seg(t, 0.62, 0.76);
    const bool done = f.exit > 0.5;
    f.cardsDone = done ? 8 : 7;
    // Works out to t between about 0.188 and 0.669.
    f.gradesEnabled = f.flip > 0.55 && f.enter < 0.35;
    f.gradePressed = f.pop > 0 && f.pop < 1;
    f.cardAShown = f.exit < 1;
    f.cardAFlip = done ? 1 : f.flip;
    f.cardAOpacity = 1 - f.exit;
    f.cardAShift = 620 * easeIn(f.exit);
    f.cardBShown = f.enter > 0;
    f.cardBOpacity = f.enter;
    f.cardBShift = 620 * (1 - easeOutCubic(f.enter));
    f.chipRise = 40 * f.pop;
    f.chipOpacity = 1 - f.pop;
    f.streakFill = f.exit;
    return f;
}

FlipPose flipPose(double progress)
{
    // Clamping first keeps the angle within half a turn for any progress.
    const double a = easeInOut(std::clamp(progress, 0.0, 1.0)) * M_PI;
    return {a, a > M_PI / 2};
}

double priorityRowReveal(double t, int row)
{
    // Row 1 at t = 0.30 gives 0.1 / 0.18, about 0.56.
    return std::clamp((t - 0.1 - 0.1 * row) / 0.18, 0.0, 1.0);
}

} // namespace tavora::landing
