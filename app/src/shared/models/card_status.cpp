#include "src/shared/models/card_status.h"

#include <array>

namespace tavora {

namespace {

// Indexed by the enumeration's value.
constexpr std::array<const char*, 4> kStatusNames = {"neutral", "bad", "average", "good"};
constexpr std::array<const char*, 3> kModeNames = {"solo", "test", "multiplayer"};

template <typename E, std::size_t N>
std::optional<E> fromName(const std::array<const char*, N>& names, QAnyStringView name)
{
    for (std::size_t i = 0; i < N; ++i) {
        if (name == QLatin1String(names[i]))
            return E(i);
    }
    return std::nullopt;
}

} // namespace

QLatin1String cardStatusName(CardStatus status)
{
    return QLatin1String(kStatusNames[std::size_t(status)]);
}

std::optional<CardStatus> cardStatusFromName(QAnyStringView name)
{
    return fromName<CardStatus>(kStatusNames, name);
}

QLatin1String learningModeName(LearningMode mode)
{
    return QLatin1String(kModeNames[std::size_t(mode)]);
}

std::optional<LearningMode> learningModeFromName(QAnyStringView name)
{
    return fromName<LearningMode>(kModeNames, name);
}

} // namespace tavora
