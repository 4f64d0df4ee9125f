/*
 * Runs an entrance and, when a period was given, an endless loop as Qt animations, and turns their
 * clocks into fractions for painting. setActive rewinds and starts or stops both, and their value
 * changes are passed on as `ticked`. A listener then reads the poses, which are worked out from
 * the animations' current times at the call, so nothing here has to be kept in step with them.
 */
#include "c6_scene_animation.h"

#include "landing_motion.h"

namespace tavora::landing {

C6SceneAnimation::C6SceneAnimation(std::optional<std::chrono::milliseconds> loopPeriod,
                                   QObject* parent)
    : QObject(parent)
{
    m_entrance.setStartValue(0.0);
    m_entrance.setEndValue(1.0);
    m_entrance.setDuration(int(kEntrance.count()));
    connect(&m_entrance, &QVariantAnimation::valueChanged, this, &C6SceneAnimation::ticked);
    if (loopPeriod) {
        m_loopStorage.emplace();
        m_loopStorage->setStartValue(0.0);
        m_loopStorage->setEndValue(1.0);
        m_loopStorage->setDuration(int(loopPeriod->count()));
        m_loopStorage->setLoopCount(-1);
        connect(&*m_loopStorage, &QVariantAnimation::valueChanged, this, &C6SceneAnimation::ticked);
    }
}

void C6SceneAnimation::setActive(bool active)
{
    if (m_active == active)
        return;
    m_active = active;
    if (active) {
        m_entrance.stop();
        m_entrance.setCurrentTime(0);
        m_entrance.start();
        if (m_loopStorage) {
            m_loopStorage->stop();
            m_loopStorage->setCurrentTime(0);
            m_loopStorage->start();
        }
    } else {
        if (m_loopStorage) {
            m_loopStorage->stop();
            m_loopStorage->setCurrentTime(0);
        }
        m_entrance.stop();
        m_entrance.setCurrentTime(0);
    }
    // Sent once the clocks are settled, so a listener also repaints the rewound pose, after which
    // no animation ticks.
    emit ticked();
}

double C6SceneAnimation::entrance() const
{
    // A stopped entrance has either finished, its time left at the duration, or been rewound to 0
    // by setActive; the time tells the two apart.
    if (m_entrance.state() == QAbstractAnimation::Stopped)
        return m_entrance.currentTime() >= m_entrance.duration() ? 1.0 : 0.0;
    return double(m_entrance.currentTime()) / m_entrance.duration();
}

double C6SceneAnimation::loop() const
{
    if (!m_loopStorage)
        return 0;
    // The loop time starts again at 0 with each round, while currentTime counts across rounds.
    return double(m_loopStorage->currentLoopTime()) / m_loopStorage->duration();
}

double C6SceneAnimation::captionFade() const
{
    return easeOut(seg(entrance(), 0.15, 1.0));
}

double C6SceneAnimation::captionSlide() const
{
    return 0.12 * (1 - easeOutCubic(seg(entrance(), 0.15, 1.0)));
}

} // namespace tavora::landing
