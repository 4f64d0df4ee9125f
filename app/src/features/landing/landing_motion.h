#pragma once

#include <QColor>
#include <QRectF>
#include <QSizeF>
#include <QTransform>

namespace tavora::landing {

// The curves of the story's motion.
double easeOut(double t);
double easeIn(double t);
double easeInOut(double t);
double easeOutCubic(double t);
double easeInOutCubic(double t);

// The progress of t through the window [a, b], clamped to 0..1.
double seg(double t, double a, double b);

// Where one scene of the stack is drawn during (or between) slides.
struct ScenePose {
    bool visible = false;
    QTransform transform;
    double opacity = 1;
};

struct SlideState {
    int current = 0;
    int previous = 0;
    bool transitioning = false;
    bool forward = true;
    double progress = 0; // the slide's linear progress, 0..1
};

// A forward step raises the new scene from the bottom edge over the old one, which drifts up,
// shrinks and dims; a backward step slides the current scene off the bottom and uncovers the
// earlier one.
ScenePose slidePose(int index, const SlideState& slide, QSizeF window);
QTransform travelMatrix(double v, double h);
QTransform restMatrix(double v, QSizeF window);

// The scroll hint bobs by 3 pixels and pulses between 0.34 and 0.56 over its period.
double scrollHintOffset(double p);
double scrollHintOpacity(double p);

// The final scene's pulsing dot at its loop value.
QColor pulseDotColor(double loop);
double pulseGlowOpacity(double loop);

// Layout rules of the scenes and the chrome.
bool isNarrow(double width, double threshold = 700);
bool showsDotRail(double width);
double topBarSideInset(double width);
// The photo scene's inset box within a window of `window` for an inset `height` tall.
QRectF storyInsetRect(QSizeF window, double height);
struct FinalHeadline {
    double fontSize;
    double top;
};
FinalHeadline finalHeadline(double width);
// The rectangle a mock of `layout` size fills inside `area`: uniformly scaled until it just
// fits a centred box at most `maxWidth` wide.
QRectF fitMock(QRectF area, QSizeF layout, double maxWidth);

} // namespace tavora::landing
