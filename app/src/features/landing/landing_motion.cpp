/*
 * Computes the landing story's motion and layout as pure functions of time, index and window size.
 * The easing functions share one cubic Bézier helper, and slidePose eases a slide's linear
 * progress before handing it to travelMatrix or restMatrix. Nothing is kept between calls, so the
 * same input gives the same pose and the caller owns the clock.
 */
#include "landing_motion.h"

#include <QEasingCurve>
#include <QtMath>
#include <algorithm>

#include "landing_look.h"

namespace tavora::landing {

namespace {

// Treats t as the curve's horizontal axis and returns the height there. The curve runs from (0, 0)
// to (1, 1), and t is clamped first, so values outside 0..1 give the ends.
double bezier(double t, QPointF c1, QPointF c2)
{
    QEasingCurve curve(QEasingCurve::BezierSpline);
    curve.addCubicBezierSegment(c1, c2, QPointF(1, 1));
    return curve.valueForProgress(std::clamp(t, 0.0, 1.0));
}

// Alpha isn't blended: the result is opaque even if a or b is not.
QColor lerp(const QColor& a, const QColor& b, double s)
{
    return QColor::fromRgbF(float(a.redF() + (b.redF() - a.redF()) * s),
                            float(a.greenF() + (b.greenF() - a.greenF()) * s),
                            float(a.blueF() + (b.blueF() - a.blueF()) * s));
}

} // namespace

double easeOut(double t)
{
    return bezier(t, {0.25, 0.1}, {0.25, 1.0});
}
double easeIn(double t)
{
    return bezier(t, {0.42, 0.0}, {1.0, 1.0});
}
double easeInOut(double t)
{
    return bezier(t, {0.42, 0.0}, {0.58, 1.0});
}
double easeOutCubic(double t)
{
    return bezier(t, {0.215, 0.61}, {0.355, 1.0});
}
double easeInOutCubic(double t)
{
    return bezier(t, {0.645, 0.045}, {0.355, 1.0});
}

// b must be greater than a. With a window of 0.1 to 0.2, 0.15 gives 0.5 and 0.9 is clamped to 1.
double seg(double t, double a, double b)
{
    return std::clamp((t - a) / (b - a), 0.0, 1.0);
}

// At v = 1 the scene is in place, at v = 0 it lies one full height h lower.
QTransform travelMatrix(double v, double h)
{
    return QTransform::fromTranslate(0, h * (1 - v));
}

// At v = 1 this is the identity. A point goes through the calls in reverse order: moved to the
// centre's origin, scaled, moved back, then drifted up. In a window 800 high at v = 0 the centre
// goes from 400 to 288.
QTransform restMatrix(double v, QSizeF window)
{
    const double scale = 1 - 0.05 * (1 - v);
    const QPointF centre(window.width() / 2, window.height() / 2);
    QTransform m;
    m.translate(0, -0.14 * window.height() * (1 - v));
    m.translate(centre.x(), centre.y());
    m.scale(scale, scale);
    m.translate(-centre.x(), -centre.y());
    return m;
}

ScenePose slidePose(int index, const SlideState& slide, QSizeF window)
{
    ScenePose pose;
    const bool isCurrent = index == slide.current;
    pose.visible = isCurrent || (slide.transitioning && index == slide.previous);
    // Between slides the current scene keeps the identity transform and full opacity, whatever
    // progress says.
    if (!pose.visible || !slide.transitioning)
        return pose;
    const double t = easeInOutCubic(slide.progress);
    // Picks the scene that travels: the current one on a forward step, the previous one on a
    // backward step. The other one rests beneath it.
    if (isCurrent == slide.forward) {
        const double v = slide.forward ? t : 1 - t;
        pose.transform = travelMatrix(v, window.height());
    } else {
        const double v = slide.forward ? 1 - t : t;
        pose.transform = restMatrix(v, window);
        // Falls to 0.55 at v = 0, in step with the drift and the shrinking.
        pose.opacity = 1 - 0.45 * (1 - v);
    }
    return pose;
}

double scrollHintOffset(double p)
{
    return 3 * std::sin(2 * M_PI * p);
}
double scrollHintOpacity(double p)
{
    return 0.34 + 0.22 * (0.5 * std::cos(2 * M_PI * p) + 0.5);
}

QColor pulseDotColor(double loop)
{
    const double s = 0.5 * std::sin(2 * M_PI * loop) + 0.5;
    return lerp(landinglook::amber(), landinglook::amberLight(), s);
}

double pulseGlowOpacity(double loop)
{
    return 0.75 * (0.5 * std::sin(2 * M_PI * loop) + 0.5);
}

bool isNarrow(double width, double threshold)
{
    return width < threshold;
}
bool showsDotRail(double width)
{
    return width >= 600;
}
double topBarSideInset(double width)
{
    return width >= 600 ? 32 : 20;
}

// In a window 1000 wide the inset is 400 wide with 100 free on its right, so it starts at x = 500.
// Its width stops growing at 520, reached at a window width of 1300.
QRectF storyInsetRect(QSizeF window, double height)
{
    const double w = window.width();
    if (isNarrow(w))
        return {16, 82, w - 32, height};
    const double width = std::min(0.4 * w, 520.0);
    const double right = std::max(0.1 * w, 64.0);
    return {w - right - width, 118, width, height};
}

FinalHeadline finalHeadline(double width)
{
    return isNarrow(width, 600) ? FinalHeadline{92, 80} : FinalHeadline{152, 64};
}

// For a 760 by 430 layout in a 900 by 215 area the height decides: the scale is 0.5 and the result
// 380 by 215. The layout's sides must not be zero.
QRectF fitMock(QRectF area, QSizeF layout, double maxWidth)
{
    const double boxWidth = std::min(area.width(), maxWidth);
    const double scale = std::min(boxWidth / layout.width(), area.height() / layout.height());
    const QSizeF size = layout * scale;
    return {area.center().x() - size.width() / 2, area.center().y() - size.height() / 2,
            size.width(), size.height()};
}

} // namespace tavora::landing
