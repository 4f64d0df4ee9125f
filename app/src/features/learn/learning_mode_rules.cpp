/*
 * Keeps the study choices valid apart from any widget: mode names, whether a start is allowed, and
 * the lobby's seconds.
 */
#include "learning_mode_rules.h"

#include <algorithm>
#include <cmath>

namespace tavora::learn {

// The match is exact and case-sensitive; any other key, including an empty one, gives nullopt.
std::optional<LearningMode> learningModeFromKey(const QString& key)
{
    if (key == QLatin1String("solo"))
        return LearningMode::solo;
    if (key == QLatin1String("test"))
        return LearningMode::test;
    if (key == QLatin1String("multiplayer"))
        return LearningMode::multiplayer;
    return std::nullopt;
}

LearningModeRules::LearningModeRules(QList<FlashCard> cards, LearningMode initialMode)
    : m_cards(std::move(cards)), m_mode(initialMode)
{
}

bool LearningModeRules::canStart(LearningMode) const
{
    return hasCards();
}

void LearningModeRules::moveSlider(double value)
{
    // Rounding comes before clamping, so an out-of-range value ends exactly on a limit.
    const double step = std::round(value / kSecondsStep) * kSecondsStep;
    m_seconds = std::clamp(step, double(kMinSeconds), double(kMaxSeconds));
}

int LearningModeRules::lobbySeconds() const
{
    return int(std::lround(m_seconds));
}

QString LearningModeRules::secondsText() const
{
    return QString::number(lobbySeconds()) + QLatin1Char('s');
}

} // namespace tavora::learn
