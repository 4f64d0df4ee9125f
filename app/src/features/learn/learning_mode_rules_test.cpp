#include "src/features/learn/learning_mode_rules.h"

#include <gtest/gtest.h>

namespace tavora::learn {
namespace {

const QDate kToday(2024, 5, 1);

FlashCard card(const char* question, std::optional<Timestamp> next = std::nullopt)
{
    FlashCard c;
    c.id = QString::fromLatin1(question);
    c.question = c.id;
    c.answer = QStringLiteral("a");
    c.nextReviewDate = next;
    return c;
}

TEST(LearningModeRules, WhatIsOfferedFollowsTheCardsAndWhatIsDue)
{
    const auto later = Timestamp::fromParts(2024, 5, 9, 9, 0);
    const auto earlier = Timestamp::fromParts(2024, 4, 20, 9, 0);
    const auto todayLate = Timestamp::fromParts(2024, 5, 1, 23, 0);
    const struct {
        const char* name;
        QList<FlashCard> cards;
        bool hasCards;
        int due;
    } cases[] = {
        {"empty set", {}, false, 0},
        {"never scheduled is due", {card("q1"), card("q2")}, true, 2},
        {"nothing due", {card("q1", later), card("q2", later)}, true, 0},
        {"mixed", {card("q1", earlier), card("q2", later), card("q3", todayLate)}, true, 2},
    };
    for (const auto& c : cases) {
        const LearningModeRules rules(c.cards, kToday, LearningMode::solo);
        EXPECT_EQ(rules.hasCards(), c.hasCards) << c.name;
        EXPECT_EQ(rules.dueCount(), c.due) << c.name;
        EXPECT_EQ(rules.canStudyDue(), c.due > 0) << c.name;
        for (LearningMode mode :
             {LearningMode::solo, LearningMode::test, LearningMode::multiplayer})
            EXPECT_EQ(rules.canStart(mode), c.hasCards) << c.name;
    }
}

TEST(LearningModeRules, TheSliderStartsBetweenStepsAndSnapsOnceMoved)
{
    LearningModeRules rules({card("q")}, kToday, LearningMode::test);
    EXPECT_EQ(rules.mode(), LearningMode::test);
    EXPECT_FALSE(rules.reversed());
    EXPECT_EQ(rules.secondsPerQuestion(), 45);
    EXPECT_EQ(rules.lobbySeconds(), 45);
    EXPECT_EQ(rules.secondsText(), "45s");
    const struct {
        double moved;
        int seconds;
    } moves[] = {{44, 40}, {45, 50}, {20, 20}, {120, 120}, {5, 20}, {200, 120}, {87, 90}};
    for (const auto& m : moves) {
        rules.moveSlider(m.moved);
        EXPECT_EQ(rules.lobbySeconds(), m.seconds) << m.moved;
        EXPECT_EQ(rules.secondsText(), QString::number(m.seconds) + u's') << m.moved;
    }
}

TEST(LearningModeRules, ModeKeys)
{
    EXPECT_EQ(learningModeFromKey(QStringLiteral("solo")), LearningMode::solo);
    EXPECT_EQ(learningModeFromKey(QStringLiteral("test")), LearningMode::test);
    EXPECT_EQ(learningModeFromKey(QStringLiteral("multiplayer")), LearningMode::multiplayer);
    EXPECT_EQ(learningModeFromKey(QStringLiteral("Solo")), std::nullopt);
    EXPECT_EQ(learningModeFromKey(QString()), std::nullopt);
}

} // namespace
} // namespace tavora::learn
