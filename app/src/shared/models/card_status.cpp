#include "src/shared/models/card_status.h"

#include <array>

namespace tavora {

namespace {

// Indexed by the enumeration's value.
constexpr std::array<const char*, 4> kStatusNames = {"neutral", "bad", "average", "good"};
constexpr std::array<const char*, 3> kModeNames = {"solo", "test", "multiplayer"};

} // namespace

QLatin1String cardStatusName(CardStatus status)
{
    return QLatin1String(kStatusNames[std::size_t(status)]);
}

std::optional<CardStatus> cardStatusFromName(QAnyStringView name)
{
    return enumFromName<CardStatus>(kStatusNames, name);
}

QLatin1String learningModeName(LearningMode mode)
{
    return QLatin1String(kModeNames[std::size_t(mode)]);
}

std::optional<LearningMode> learningModeFromName(QAnyStringView name)
{
    return enumFromName<LearningMode>(kModeNames, name);
}

} // namespace tavora
