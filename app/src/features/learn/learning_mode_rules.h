#pragma once

#include <QList>
#include <QString>
#include <optional>

#include "src/shared/models/flash_entities.h"

namespace tavora::learn {

enum class LearningMode { solo, test, multiplayer };

// "solo", "test" or "multiplayer"; anything else is none.
std::optional<LearningMode> learningModeFromKey(const QString& key);

// What the learning space offers for one set, and the values its controls hold. It keeps the
// learner's choices only while the page lives.
class LearningModeRules {
public:
    static constexpr int kMinSeconds = 20;
    static constexpr int kMaxSeconds = 120;
    static constexpr int kSecondsStep = 10;
    static constexpr double kStartSeconds = 45;

    LearningModeRules(QList<FlashCard> cards, LearningMode initialMode);

    // Without cards the page offers no mode at all.
    bool hasCards() const { return !m_cards.isEmpty(); }
    bool canStart(LearningMode mode) const;

    LearningMode mode() const { return m_mode; }
    void setMode(LearningMode mode) { m_mode = mode; }
    bool reversed() const { return m_reversed; }
    void setReversed(bool on) { m_reversed = on; }

    double secondsPerQuestion() const { return m_seconds; }
    // A moved slider lands on a step; the untouched start value lies between two.
    void moveSlider(double value);
    int lobbySeconds() const;
    QString secondsText() const;

private:
    QList<FlashCard> m_cards;
    LearningMode m_mode;
    bool m_reversed = false;
    double m_seconds = kStartSeconds;
};

} // namespace tavora::learn
