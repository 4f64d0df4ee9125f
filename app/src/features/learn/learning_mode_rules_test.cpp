/*
 * Pins down what the learning space may offer and how its time slider behaves. Cases sit in tables
 * and run in a loop, and a failure prints the case's name or slider value. The slider cases share
 * one rules object, so they also show that a move does not depend on the one before.
 */
#include "learning_mode_rules.h"

#include <gtest/gtest.h>

namespace tavora::learn {
namespace {

// The question doubles as the id, so cards need different questions to count as different cards.
// Left out, the date stays empty, as for a card that was not scheduled yet.
FlashCard card(const char* question, std::optional<Timestamp> next = std::nullopt)
{
    FlashCard c;
    c.id = QString::fromLatin1(question);
    c.question = c.id;
    c.answer = QStringLiteral("a");
    c.nextReviewDate = next;
    return c;
}

TEST(LearningModeRules, EveryModeIsOfferedOnlyForASetWithCards)
{
    const auto later = Timestamp::fromParts(2024, 5, 9, 9, 0);
    const struct {
        const char* name;
        QList<FlashCard> cards;
        bool hasCards;
    } cases[] = {
        {"empty set", {}, false},
        {"never scheduled", {card("q1"), card("q2")}, true},
        {"nothing due still studies", {card("q1", later), card("q2", later)}, true},
    };
    for (const auto& c : cases) {
        const LearningModeRules rules(c.cards, LearningMode::solo);
        EXPECT_EQ(rules.hasCards(), c.hasCards) << c.name;
        for (LearningMode mode :
             {LearningMode::solo, LearningMode::test, LearningMode::multiplayer})
            EXPECT_EQ(rules.canStart(mode), c.hasCards) << c.name;
    }
}

TEST(LearningModeRules, TheSliderStartsBetweenStepsAndSnapsOnceMoved)
{
    LearningModeRules rules({card("q")}, LearningMode::test);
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
    // Keys are case-sensitive.
    EXPECT_EQ(learningModeFromKey(QStringLiteral("Solo")), std::nullopt);
    EXPECT_EQ(learningModeFromKey(QString()), std::nullopt);
}

} // namespace
} // namespace tavora::learn
