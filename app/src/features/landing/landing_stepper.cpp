/*
 * Turns keys, scroll deltas and finished drags into steps of the landing story. Every request ends
 * in go(), which moves the current index at once and then refuses further steps until the page
 * calls finishSlide(), so input during a slide is dropped rather than queued.
 */
#include "landing_stepper.h"

namespace tavora::landing {

LandingStepper::LandingStepper(Clock& clock, QObject* parent) : QObject(parent), m_clock(clock)
{
}

LandingStepper::~LandingStepper()
{
    // The pending callback writes to this object's members, so it must not outlive it.
    if (m_quietTimer)
        m_clock.cancel(*m_quietTimer);
}

bool LandingStepper::go(int target, bool forward)
{
    if (m_transitioning || target < 0 || target > kLastScene || target == m_current)
        return false;
    const int from = m_current;
    // All state is set before the signals go out, so a slot sees the step under way and a nested
    // go() is refused.
    m_previous = from;
    m_current = target;
    m_forward = forward;
    m_transitioning = true;
    // The incoming scene starts its entrance with the slide; the outgoing one keeps its pose
    // until it is off screen.
    setActive(target, true);
    emit stepStarted(from, target, forward);
    return true;
}

void LandingStepper::key(Key key)
{
    switch (key) {
    case Key::Next:
        next();
        break;
    case Key::Previous:
        previous();
        break;
    case Key::First:
        jumpTo(0);
        break;
    case Key::Last:
        jumpTo(kLastScene);
        break;
    }
}

void LandingStepper::handleScrollDelta(double dy)
{
    // Every event restarts the quiet period, so a trackpad's inertial tail is swallowed.
    if (m_quietTimer)
        m_clock.cancel(*m_quietTimer);
    m_quietTimer = m_clock.schedule(kWheelQuiet, this, [this] {
        m_quietTimer.reset();
        m_wheelArmed = true;
        m_wheel = 0;
    });
    if (m_transitioning || !m_wheelArmed)
        return;
    // A reversal or a zero delta replaces the sum: 60 then -40 leaves -40, not 20.
    const bool sameSign = dy != 0 && (dy > 0) == (m_wheel > 0);
    if (m_wheel == 0 || sameSign)
        m_wheel += dy;
    else
        m_wheel = dy;
    // The sum must exceed 90; exactly 90 does not step. Disarming comes whether or not the step is
    // accepted.
    if (m_wheel > kWheelThreshold) {
        m_wheel = 0;
        m_wheelArmed = false;
        next();
    } else if (m_wheel < -kWheelThreshold) {
        m_wheel = 0;
        m_wheelArmed = false;
        previous();
    }
}

void LandingStepper::dragEnd(std::optional<double> velocity)
{
    if (m_transitioning) {
        m_drag = 0;
        return;
    }
    const double d = m_drag;
    const double v = velocity.value_or(0);
    m_drag = 0;
    // Dragging upward (negative) advances.
    if (d <= -kDragDistance || (d <= -kFlickDistance && v <= -kFlickVelocity))
        next();
    else if (d >= kDragDistance || (d >= kFlickDistance && v >= kFlickVelocity))
        previous();
}

void LandingStepper::finishSlide()
{
    if (!m_transitioning)
        return;
    if (m_previous != m_current)
        setActive(m_previous, false);
    m_transitioning = false;
    // The wheel stays disarmed here; only the quiet timer arms it again.
    m_wheel = 0;
    emit slideFinished();
}

void LandingStepper::setActive(int index, bool active)
{
    if (m_active[index] == active)
        return;
    m_active[index] = active;
    emit activeChanged(index, active);
}

} // namespace tavora::landing
