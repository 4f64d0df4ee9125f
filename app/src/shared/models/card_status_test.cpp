#include "src/shared/models/card_status.h"

#include <gtest/gtest.h>

namespace tavora {
namespace {

TEST(CardStatusNames, RoundTripExactly)
{
    for (const CardStatus status :
         {CardStatus::neutral, CardStatus::bad, CardStatus::average, CardStatus::good}) {
        EXPECT_EQ(cardStatusFromName(cardStatusName(status)), status);
    }
    for (const LearningMode mode :
         {LearningMode::solo, LearningMode::test, LearningMode::multiplayer}) {
        EXPECT_EQ(learningModeFromName(learningModeName(mode)), mode);
    }
    EXPECT_EQ(cardStatusName(CardStatus::average), QLatin1String("average"));
    EXPECT_EQ(learningModeName(LearningMode::multiplayer), QLatin1String("multiplayer"));
    for (const char* name : {"Good", "GOOD", " good", "", "solo"})
        EXPECT_EQ(cardStatusFromName(QString::fromLatin1(name)), std::nullopt) << name;
    EXPECT_EQ(learningModeFromName(u"Solo"), std::nullopt);
}

} // namespace
} // namespace tavora
