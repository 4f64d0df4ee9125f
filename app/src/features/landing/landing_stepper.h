#pragma once

#include <QObject>
#include <optional>

#include "src/core/clock.h"

namespace tavora::landing {

// How the landing story moves between its scenes, without any widget: one whole scene per
// step, one step at a time. The page runs the slide and reports its end with finishSlide().
class LandingStepper : public QObject {
    Q_OBJECT
public:
    static constexpr int kSceneCount = 7;
    static constexpr int kLastScene = kSceneCount - 1;
    static constexpr double kWheelThreshold = 90;
    static constexpr std::chrono::milliseconds kWheelQuiet{320};
    static constexpr double kDragDistance = 64;
    static constexpr double kFlickDistance = 24;
    static constexpr double kFlickVelocity = 700;

    enum class Key { Next, Previous, First, Last };

    explicit LandingStepper(Clock& clock, QObject* parent = nullptr);
    ~LandingStepper() override;

    int currentIndex() const { return m_current; }
    int previousIndex() const { return m_previous; }
    bool transitioning() const { return m_transitioning; }
    bool forward() const { return m_forward; }
    bool wheelArmed() const { return m_wheelArmed; }
    double wheelAccumulator() const { return m_wheel; }
    double dragAccumulator() const { return m_drag; }
    bool isActive(int index) const { return index >= 0 && index < kSceneCount && m_active[index]; }
    // A scene is drawn while it is the current one or the one being left.
    bool isVisible(int index) const
    {
        return index == m_current || (m_transitioning && index == m_previous);
    }

    // Requests a step; refused (false) during a slide, out of range or to the same scene.
    bool go(int target, bool forward);
    bool jumpTo(int target) { return go(target, m_current < target); }
    void next() { go(m_current + 1, true); }
    void previous() { go(m_current - 1, false); }
    void key(Key key);

    // One scroll event's vertical delta, positive when scrolling down.
    void handleScrollDelta(double dy);
    void dragStart() { m_drag = 0; }
    void dragUpdate(double dy) { m_drag += dy; }
    void dragCancel() { m_drag = 0; }
    // `velocity`: logical pixels per second along the drag, absent when unknown.
    void dragEnd(std::optional<double> velocity);

    // The slide that a step started has ended.
    void finishSlide();

signals:
    // A step began: the page starts its slide.
    void stepStarted(int from, int to, bool forward);
    void slideFinished();
    void activeChanged(int index, bool active);

private:
    void setActive(int index, bool active);

    Clock& m_clock;
    int m_current = 0;
    int m_previous = 0;
    bool m_transitioning = false;
    bool m_forward = true;
    double m_wheel = 0;
    double m_drag = 0;
    bool m_wheelArmed = true;
    std::optional<Clock::TimerId> m_quietTimer;
    bool m_active[kSceneCount] = {true, false, false, false, false, false, false};
};

} // namespace tavora::landing
