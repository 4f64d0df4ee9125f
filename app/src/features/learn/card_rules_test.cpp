/*
 * Checks the card rules without any widget: shuffling, comparing a pick, the reversed prompt and
 * the reveal state of a table. choiceCard supplies the cards, and the table test feeds the result
 * of hideableCells into TableReveal, so it covers the two together.
 */
#include "card_rules.h"

#include <gtest/gtest.h>

namespace tavora::learn {
namespace {

FlashCard choiceCard(QString answer, QStringList options)
{
    FlashCard c;
    c.id = QStringLiteral("card");
    c.question = QStringLiteral("Capital of France?");
    c.answer = std::move(answer);
    c.options = std::move(options);
    return c;
}

TEST(CardRules, ChoicesAreShuffledStablyAndKeepEveryChoice)
{
    const FlashCard card = choiceCard(QStringLiteral("Paris"), {"Rome", "Madrid", "Berlin"});
    EXPECT_EQ(shuffledChoices(card, 7), shuffledChoices(card, 7));
    // Collects the first choice over 40 seeds; more than one distinct value shows that the seed
    // really changes the order. Sorting each list checks that nothing is lost or doubled, and that
    // the answer has joined the three options.
    QSet<QString> firsts;
    for (std::uint32_t seed = 0; seed < 40; ++seed) {
        QStringList choices = shuffledChoices(card, seed);
        firsts.insert(choices.first());
        choices.sort();
        EXPECT_EQ(choices, (QStringList{"Berlin", "Madrid", "Paris", "Rome"}));
    }
    EXPECT_GT(firsts.size(), 1);
    // A card without options yields no choices at all, not a list with the answer alone.
    EXPECT_TRUE(shuffledChoices(choiceCard("Paris", {}), 1).isEmpty());
}

TEST(CardRules, VerdictComparesTrimmedText)
{
    EXPECT_TRUE(choiceIsCorrect(QStringLiteral("Paris"), QStringLiteral(" Paris \n")));
    // Trimming is the only leniency: a difference in case still makes the pick wrong.
    EXPECT_FALSE(choiceIsCorrect(QStringLiteral("paris"), QStringLiteral("Paris")));
}

TEST(CardRules, ReversedPromptIsTheAnswerEvenWhenOptionsHoldOnlyWrongOnes)
{
    EXPECT_EQ(reversedPrompt(choiceCard("Paris", {"Rome", "Madrid"})), "Paris");
    EXPECT_EQ(reversedPrompt(choiceCard("Paris", {"Paris", "Rome"})), "Paris");
}

TEST(CardRules, HideableCellsAndReveal)
{
    FlashTable table;
    table.rows = 3;
    table.cols = 3;
    // Of the nine cells, row 0 takes away three and the single cell "2,2" one more, which leaves
    // the five keys below in row-major order.
    table.permanentlyVisibleRows.insert(0);
    table.permanentlyVisibleCells.insert(QStringLiteral("2,2"));
    const QStringList hideable = hideableCells(table);
    EXPECT_EQ(hideable, (QStringList{"1,0", "1,1", "1,2", "2,0", "2,1"}));

    TableReveal reveal(hideable);
    EXPECT_EQ(reveal.chipLabel(), "Reveal all");
    EXPECT_EQ(reveal.counter(), "0 / 5");
    for (const QString& key : hideable)
        reveal.toggle(key);
    EXPECT_EQ(reveal.chipLabel(), "Hide all");
    EXPECT_EQ(reveal.counter(), "5 / 5");
    reveal.tapChip();
    EXPECT_EQ(reveal.counter(), "0 / 5");
    reveal.tapChip();
    EXPECT_TRUE(reveal.allRevealed());

    // With nothing to hide, the label must not claim that all is revealed, the counter is empty
    // and a tap changes nothing.
    TableReveal none{QStringList{}};
    EXPECT_EQ(none.chipLabel(), "Reveal all");
    EXPECT_EQ(none.counter(), "");
    none.tapChip();
    EXPECT_EQ(none.revealedCount(), 0);
}

} // namespace
} // namespace tavora::learn
