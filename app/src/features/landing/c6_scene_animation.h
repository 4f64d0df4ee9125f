#pragma once

#include <QObject>
#include <QVariantAnimation>
#include <chrono>
#include <optional>

namespace tavora::landing {

// What every landing scene runs while it is active: a 700 ms entrance from 0 and, for some,
// a loop that repeats from 0 (never in reverse). Both go back to 0 when the scene stops being
// active, so the next visit plays from the start.
class C6SceneAnimation : public QObject {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds kEntrance{700};

    explicit C6SceneAnimation(std::optional<std::chrono::milliseconds> loopPeriod,
                              QObject* parent = nullptr);

    void setActive(bool active);
    bool isActive() const { return m_active; }

    double entrance() const;
    double loop() const;
    QVariantAnimation& entranceAnimation() { return m_entrance; }
    QVariantAnimation* loopAnimation() { return m_loopStorage ? &*m_loopStorage : nullptr; }

    // The caption's fade and rise (a fraction of its own height), both starting 105 ms in.
    double captionFade() const;
    double captionSlide() const;

signals:
    void ticked();

private:
    QVariantAnimation m_entrance;
    std::optional<QVariantAnimation> m_loopStorage;
    bool m_active = false;
};

} // namespace tavora::landing
