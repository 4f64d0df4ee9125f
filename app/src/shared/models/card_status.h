#pragma once

#include <array>

#include <QAnyStringView>
#include <QLatin1String>
#include <optional>

namespace tavora {

// The value whose stored name (the names indexed by value) equals `name` exactly.
template <typename E, std::size_t N>
std::optional<E> enumFromName(const std::array<const char*, N>& names, QAnyStringView name)
{
    for (std::size_t i = 0; i < N; ++i) {
        if (name == QLatin1String(names[i]))
            return E(i);
    }
    return std::nullopt;
}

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
