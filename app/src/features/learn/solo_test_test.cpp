/*
 * Checks the rules of SoloTest without any widgets: scoring, the move from first pass to review,
 * the texts and the learner's stored entries. Most checks build a few numbered cards, apply the
 * calls the page would make and read the state back. The order of calls matters, because final
 * marks belong to the review, which begins once each card has been graded or saved.
 */
#include "solo_test.h"

#include <functional>
#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace tavora::learn {
namespace {

QList<FlashCard> soloCards(int n)
{
    QList<FlashCard> out;
    for (int i = 0; i < n; ++i) {
        FlashCard c;
        c.id = QString::number(i);
        c.question = QStringLiteral("Q%1").arg(i);
        c.answer = QStringLiteral("A%1").arg(i);
        out.append(c);
    }
    return out;
}

// Reduces the review to the cards' original positions, so that its content and order can be
// compared in one step.
QList<int> reviewIndexes(const SoloTest& test)
{
    QList<int> out;
    for (const SoloCard& card : test.reviewCards())
        out.append(card.index);
    return out;
}

TEST(SoloTest, ScoreCountsOnlyTheLearnersOwnGrades)
{
    const auto right = [](SoloTest& t) { t.markAnswer(true); };
    const auto wrong = [](SoloTest& t) { t.markAnswer(false); };
    const auto later = [](SoloTest& t) { t.reviewLater(); };
    // Each case runs its steps on a new test. In "mixed pass" the score goes 1, 1, 1, 2 over
    // right, wrong, later, right, and only index 2 is left to review.
    const struct {
        const char* name;
        int cards;
        std::vector<std::function<void(SoloTest&)>> steps;
        int score;
        // Indexes of the saved cards. Grading a card in the review does not take it off this list.
        QList<int> review;
    } cases[] = {
        {"one card graded", 1, {right}, 1, {}},
        {"one card saved", 1, {later}, 0, {0}},
        {"mixed pass", 4, {right, wrong, later, right}, 2, {2}},
        {"all saved", 3, {later, later, later}, 0, {0, 1, 2}},
        {"saved after reveal",
         2,
         {[](SoloTest& t) {
              // Looking at the answer first does not prevent saving the card, and the reveal
              // itself scores nothing.
              t.reviewNow();
              t.reviewLater();
          },
          right},
         1,
         {0}},
        {"review k of n correct",
         3,
         {later, later, later, [](SoloTest& t) { t.toggleFinal(0, true); },
          [](SoloTest& t) { t.toggleFinal(2, true); }},
         2,
         {0, 1, 2}},
        {"correct and back",
         2,
         {later, later, [](SoloTest& t) { t.toggleFinal(1, true); },
          [](SoloTest& t) { t.toggleFinal(1, false); }},
         0,
         {0, 1}},
        {"correct twice adds once",
         2,
         {later, right, [](SoloTest& t) { t.toggleFinal(0, true); },
          [](SoloTest& t) { t.toggleFinal(0, true); }},
         2,
         {0}},
        {"wrong on a wrong card stays at zero",
         1,
         {later, [](SoloTest& t) { t.toggleFinal(0, false); },
          [](SoloTest& t) { t.toggleFinal(0, false); }},
         0,
         {0}},
        {"grading after the pass does nothing", 1, {right, right, wrong, later}, 1, {}},
    };
    for (const auto& c : cases) {
        SoloTest test(soloCards(c.cards));
        for (const auto& step : c.steps)
            step(test);
        EXPECT_EQ(test.score(), c.score) << c.name;
        // The bounds catch a repeated mark counted twice: a second "correct" must not add again,
        // nor a "wrong" on a wrong card subtract.
        EXPECT_GE(test.score(), 0) << c.name;
        EXPECT_LE(test.score(), test.total()) << c.name;
        EXPECT_TRUE(test.inReview()) << c.name;
        // Each case deals with all its cards, so the pass is over and no card is current.
        EXPECT_EQ(test.current(), nullptr) << c.name;
        EXPECT_EQ(reviewIndexes(test), c.review) << c.name;
    }
}

TEST(SoloTest, SavedCardsStartTheReviewGradedWrongAndTheRevealEndsWithTheCard)
{
    SoloTest test(soloCards(2));
    EXPECT_FALSE(test.isRevealed());
    test.reviewNow();
    EXPECT_TRUE(test.isRevealed());
    // Saving moves on to the next card, which must start with its answer hidden.
    test.reviewLater();
    EXPECT_FALSE(test.isRevealed());
    EXPECT_EQ(test.current()->index, 1);
    EXPECT_FALSE(test.inReview());
    test.reviewLater();
    ASSERT_TRUE(test.inReview());
    // Saved cards enter the review marked wrong, while their first mark stays unset because they
    // were never graded in the pass.
    EXPECT_FALSE(test.finalMark(0));
    EXPECT_FALSE(test.finalMark(1));
    EXPECT_EQ(test.firstMark(0), std::nullopt);
    EXPECT_TRUE(test.toggleFinal(1, true)); // a rise, which is celebrated
    // Only a change from wrong to correct returns true; repeating the mark or lowering it returns
    // false.
    EXPECT_FALSE(test.toggleFinal(1, true));
    EXPECT_FALSE(test.toggleFinal(1, false));
}

TEST(SoloTest, ResultTexts)
{
    SoloTest test(soloCards(3));
    test.markAnswer(true);
    // The total counts all cards from the start, including those not reached yet.
    EXPECT_EQ(test.scoreText(), "Score: 1 / 3");
    test.markAnswer(false);
    test.markAnswer(true);
    EXPECT_EQ(test.completionText(), "Score 2 / 3");
    // The heading depends on whether cards were saved, not on the score, so it appears here
    // despite a wrong answer.
    EXPECT_EQ(test.reviewHeading(), "No cards were saved for later. Nice work!");

    SoloTest saved(soloCards(1));
    saved.reviewLater();
    EXPECT_EQ(saved.reviewHeading(), "Review your answers. Mark each card as correct or wrong.");
    EXPECT_EQ(saved.scoreText(), "Score: 0 / 1");

    SoloTest empty({});
    // With no cards there is no current card, and callers must expect null.
    EXPECT_EQ(empty.current(), nullptr);
    EXPECT_EQ(empty.scoreText(), "Score: 0 / 0");
}

TEST(SoloTest, TheClockReadsMinutesThenHours)
{
    // Part seconds are cut off, so 999 ms still reads 00:00. The hours appear at exactly 60
    // minutes, and 3 h 5 min 7 s reads 03:05:07.
    const struct {
        std::chrono::milliseconds elapsed;
        const char* text;
    } cases[] = {
        {0ms, "Solo test • 00:00"},      {999ms, "Solo test • 00:00"},
        {61s, "Solo test • 01:01"},      {59min + 59s, "Solo test • 59:59"},
        {60min, "Solo test • 01:00:00"}, {3h + 5min + 7s, "Solo test • 03:05:07"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SoloTest::titleText(c.elapsed), QString::fromUtf8(c.text)) << c.text;
}

TEST(SoloTest, OnlyTheFirstFinishCounts)
{
    SoloTest test(soloCards(1));
    test.reviewLater();
    EXPECT_FALSE(test.isFinishing());
    // Only the call that starts the finish returns true, which lets a caller act once however
    // often it is pressed.
    EXPECT_TRUE(test.requestFinish());
    EXPECT_FALSE(test.requestFinish());
    EXPECT_TRUE(test.isFinishing());
}

TEST(SoloTest, CardsKeepTheirOrderChoicesAndTheLearnersEntries)
{
    QList<FlashCard> list = soloCards(2);
    list[0].answer = QStringLiteral(" Paris ");
    // The answer has spaces around it, and the options hold a duplicate of it and an empty text.
    // After trimming and dropping both, two choices remain.
    list[0].options = {QStringLiteral("Rome"), QStringLiteral("Paris"), QStringLiteral("")};
    FlashTable table;
    table.rows = 2;
    table.cols = 2;
    table.cells.insert(FlashTable::cellKey(0, 0), QStringLiteral("Head"));
    table.cells.insert(FlashTable::cellKey(1, 1), QStringLiteral("Hidden"));
    table.permanentlyVisibleCells.insert(FlashTable::cellKey(0, 0));
    list[1].table = table;
    SoloTest test(list);
    EXPECT_EQ(test.cards()[0].choices, (QStringList{"Paris", "Rome"}));
    EXPECT_EQ(test.selectedChoice(0), std::nullopt);
    test.selectChoice(0, QStringLiteral("Rome"));
    EXPECT_EQ(test.selectedChoice(0), "Rome");

    test.setTypedAnswer(0, QStringLiteral("typed"));
    test.setTypedAnswer(0, QString());
    ASSERT_TRUE(test.typedAnswer(0).has_value()); // erased is still an answer, an empty one
    EXPECT_EQ(*test.typedAnswer(0), QString());
    EXPECT_EQ(test.typedAnswer(1), std::nullopt);

    // This lookup does not create the values; tableValues() does on its first call.
    EXPECT_EQ(test.tableValuesIfAny(1), nullptr);
    // Taken by reference, so the insert below reaches the stored entries; a copy would lose it.
    auto& values = test.tableValues(1);
    EXPECT_EQ(values.value(FlashTable::cellKey(0, 0)), "Head");
    EXPECT_EQ(values.value(FlashTable::cellKey(1, 1)), QString());
    // All four cells of the 2 by 2 table have an entry, and the hidden one is blank so that it
    // does not give the answer away.
    EXPECT_EQ(values.size(), 4);
    values.insert(FlashTable::cellKey(1, 1), QStringLiteral("mine"));
    EXPECT_EQ(test.tableValues(1).value(FlashTable::cellKey(1, 1)), "mine");
}

} // namespace
} // namespace tavora::learn
