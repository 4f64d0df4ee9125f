#pragma once

#include <QAnyStringView>
#include <QLatin1String>
#include <optional>

namespace tavora {

// The user's own rating of a card; stored by name.
enum class CardStatus { neutral, bad, average, good };

// The learning-mode chooser's choice; never stored.
enum class LearningMode { solo, test, multiplayer };

// Names are exact and case-sensitive: "Good" is no status.
QLatin1String cardStatusName(CardStatus status);
std::optional<CardStatus> cardStatusFromName(QAnyStringView name);

QLatin1String learningModeName(LearningMode mode);
std::optional<LearningMode> learningModeFromName(QAnyStringView name);

} // namespace tavora
