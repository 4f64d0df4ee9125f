/*
 * Checks SessionQueue and the rating helpers beside it: which cards are queued, how ratings
 * schedule and reorder them, and how the session goes back and ends. Small helpers build the cards
 * and reduce a queue to its ids for comparison. Times are offsets from a FakeClock that no test
 * here advances, so expected dates and durations are exact.
 */
#include "session_queue.h"

#include <gtest/gtest.h>

#include "src/core/clock.h"

namespace tavora::learn {
namespace {

constexpr std::int64_t kSecond = 1000000;
constexpr std::int64_t kQueueDay = 24 * 3600 * kSecond;

// Without a next date the card counts as due, so tests that do not care about dates get every card
// queued.
FlashCard queueCard(const QString& id, std::int64_t interval = 0,
                    std::optional<Timestamp> next = std::nullopt)
{
    FlashCard c;
    c.id = id;
    c.question = id + QStringLiteral("?");
    c.answer = id + QStringLiteral("!");
    c.reviewInterval = interval;
    c.nextReviewDate = next;
    return c;
}

QList<FlashCard> cards(int n)
{
    QList<FlashCard> out;
    for (int i = 1; i <= n; ++i)
        out.append(queueCard(QStringLiteral("c%1").arg(i)));
    return out;
}

QStringList ids(const QList<FlashCard>& list)
{
    QStringList out;
    for (const FlashCard& c : list)
        out.append(c.id);
    return out;
}

class SessionQueueTest : public ::testing::Test {
protected:
    FakeClock clock;
    Timestamp now() const { return clock.now(); }
};

// b is due exactly now and c has no date, so both are in; d misses by a single microsecond. The
// second list has nothing due and comes back whole, in its order.
TEST_F(SessionQueueTest, QueueHoldsTheDueCardsOrEveryCardWhenNoneIsDue)
{
    const Timestamp t = now();
    const QList<FlashCard> mixed = {queueCard("a", 1, t.addMicroseconds(kQueueDay)),
                                    queueCard("b", 0, t), queueCard("c"),
                                    queueCard("d", 1, t.addMicroseconds(1))};
    EXPECT_EQ(ids(SessionQueue(mixed, t).queue()), (QStringList{"b", "c"}));

    const QList<FlashCard> future = {queueCard("a", 1, t.addMicroseconds(kQueueDay)),
                                     queueCard("b", 1, t.addMicroseconds(kSecond))};
    EXPECT_EQ(ids(SessionQueue(future, t).queue()), (QStringList{"a", "b"}));
    EXPECT_FALSE(SessionQueue({}, t).hasCards());
}

// 2, 14 and 500 are not rungs of the ladder and jump straight to the top.
TEST_F(SessionQueueTest, PerfectClimbsTheLadder)
{
    struct Case {
        std::int64_t from;
        std::int64_t to;
    };
    for (const Case& c :
         {Case{0, 1}, Case{1, 3}, Case{3, 7}, Case{7, 28}, Case{28, 84}, Case{84, 168},
          Case{168, 168}, Case{2, 168}, Case{14, 168}, Case{500, 168}}) {
        SessionQueue session({queueCard("a", c.from)}, now());
        const ReviewWrite write = session.rate(Rating::perfect, now());
        EXPECT_EQ(write.intervalDays, c.to) << c.from;
        EXPECT_EQ(write.status, CardStatus::good);
        EXPECT_TRUE(write.isCorrect);
        EXPECT_EQ(write.nextReview.microsecondsSinceEpoch(),
                  now().microsecondsSinceEpoch() + c.to * kQueueDay);
    }
}

// The queue becomes a, b, a after the bad rating, and b waits for the final round after the
// average one. Both cards carry 28 days, yet perfect gives 1 because 0 was written in between;
// without that memory it would give 84.
TEST_F(SessionQueueTest, ALapseInTheSessionRestartsTheLadder)
{
    SessionQueue session({queueCard("a", 28), queueCard("b", 28)}, now());
    const ReviewWrite bad = session.rate(Rating::bad, now());
    EXPECT_EQ(bad.intervalDays, 0);
    EXPECT_EQ(bad.status, CardStatus::bad);
    EXPECT_EQ(bad.nextReview, now());
    ASSERT_TRUE(session.next(now()));
    session.rate(Rating::average, now()); // b: interval 0 written as well
    ASSERT_TRUE(session.next(now()));
    ASSERT_EQ(session.current()->id, "a");
    EXPECT_EQ(session.rate(Rating::perfect, now()).intervalDays, 1);
    ASSERT_TRUE(session.next(now()));
    ASSERT_EQ(session.current()->id, "b");
    EXPECT_EQ(session.rate(Rating::perfect, now()).intervalDays, 1);
}

// The card that comes back still carries its interval of 3, which would give 7 again; the 7
// written by the first rating leads to 28 instead.
TEST_F(SessionQueueTest, GoingBackAfterPerfectClimbsFromTheWrittenStep)
{
    SessionQueue session({queueCard("a", 3), queueCard("b")}, now());
    EXPECT_EQ(session.rate(Rating::perfect, now()).intervalDays, 7);
    session.next(now());
    ASSERT_TRUE(session.previous());
    EXPECT_EQ(session.current()->id, "a");
    EXPECT_EQ(session.rate(Rating::perfect, now()).intervalDays, 28);
}

TEST_F(SessionQueueTest, BadPutsTheCardBackFivePlacesLaterOrAtTheEnd)
{
    SessionQueue small(cards(3), now());
    small.rate(Rating::bad, now());
    EXPECT_EQ(ids(small.queue()), (QStringList{"c1", "c2", "c3", "c1"}));

    SessionQueue large(cards(10), now());
    large.rate(Rating::bad, now());
    // The search starts at index 1 to pass over the rated card itself, so 5 also proves that no
    // copy stands nearer.
    EXPECT_EQ(large.queue().indexOf(large.queue()[0], 1), 5);
    EXPECT_EQ(large.queue()[5].id, "c1");

    SessionQueue last(cards(2), now());
    // Moves to the last card without rating the first. The bad copy is appended behind it, so the
    // session goes on with c2 instead of ending.
    last.next(now());
    last.rate(Rating::bad, now());
    ASSERT_TRUE(last.next(now()));
    EXPECT_EQ(last.current()->id, "c2");
}

TEST_F(SessionQueueTest, AverageCardsComeBackInFinalRoundsUntilNoneIsLeft)
{
    SessionQueue session(cards(3), now());
    QStringList shown;
    // The second pass is made of the cards put off in the first, in the same order; rating them
    // average again fills a third, which the perfect ratings below use up.
    for (int round = 0; round < 2; ++round) {
        for (int i = 0; i < 3; ++i) {
            shown.append(session.current()->id);
            session.rate(Rating::average, now());
            session.next(now());
        }
    }
    EXPECT_EQ(shown, (QStringList{"c1", "c2", "c3", "c1", "c2", "c3"}));
    for (int i = 0; i < 3; ++i) {
        ASSERT_FALSE(session.isFinished());
        session.rate(Rating::perfect, now());
        session.next(now());
    }
    EXPECT_TRUE(session.isFinished());
    EXPECT_EQ(session.current(), nullptr);
}

TEST_F(SessionQueueTest, SecondsOnCardAreClampedToAnHour)
{
    SessionQueue session(cards(3), now());
    EXPECT_EQ(session.rate(Rating::perfect, now().addMicroseconds(3601 * kSecond)).seconds, 3600);
    // Marks the second card as shown ten seconds ahead, so the rating at now() sees -10 seconds,
    // which clamps to 0.
    session.next(now().addMicroseconds(10 * kSecond));
    EXPECT_EQ(session.rate(Rating::perfect, now()).seconds, 0); // the clock went backwards
    session.next(now());
    // 2.999999 seconds are cut to 2, not rounded.
    EXPECT_EQ(session.rate(Rating::bad, now().addMicroseconds(2999999)).seconds, 2);
}

TEST_F(SessionQueueTest, StreakStampsAndLabels)
{
    QList<int> stamped;
    for (int streak = 1; streak <= 25; ++streak) {
        if (streakStampDue(streak))
            stamped.append(streak);
    }
    EXPECT_EQ(stamped, (QList<int>{3, 5, 10, 15, 20, 25}));
    EXPECT_EQ(streakStampLabel(3), "3 in a row!");
    EXPECT_EQ(streakStampLabel(5), QStringLiteral("On fire! 🔥"));
    EXPECT_EQ(streakStampLabel(10), QStringLiteral("10× streak!"));
    EXPECT_EQ(streakStampLabel(25), QStringLiteral("25× streak!"));

    SessionQueue session(cards(8), now());
    QList<bool> stamps;
    // The streak runs 1, 2, 3, 0, 1, 2, 3: average keeps it going, bad resets it, and both threes
    // are stamped.
    for (Rating r : {Rating::perfect, Rating::average, Rating::perfect, Rating::bad,
                     Rating::perfect, Rating::perfect, Rating::perfect}) {
        stamps.append(session.rate(r, now()).stampDue);
        session.next(now());
    }
    EXPECT_EQ(stamps, (QList<bool>{false, false, true, false, false, false, true}));
    EXPECT_EQ(session.streak(), 3);
}

// The bad card returns, so two cards take three ratings, and 179 seconds make two whole minutes.
// The dumped text is compared, so the order of the keys counts as well.
TEST_F(SessionQueueTest, StatisticsCountRatingsNotCards)
{
    SessionQueue session(cards(2), now());
    session.rate(Rating::bad, now());
    session.next(now());
    session.rate(Rating::perfect, now());
    session.next(now());
    session.rate(Rating::perfect, now());
    const Json stats =
        session.stats(QStringLiteral("Biology"), now().addMicroseconds(179 * kSecond));
    EXPECT_EQ(stats.dump(), R"({"total_cards":3,"perfect":2,"average":0,"bad":1,)"
                            R"("duration_minutes":2,"deck":"Biology"})");
}

// Each step back puts the older card in front of the one on screen, so after c3 and c2 the way
// forward is c2, c3, c4 and nothing is skipped.
TEST_F(SessionQueueTest, GoingBackShowsEarlierCardsAndLeadsOnAgain)
{
    SessionQueue session(cards(5), now());
    EXPECT_FALSE(session.previous());
    for (int i = 0; i < 3; ++i) {
        session.rate(Rating::perfect, now());
        session.next(now());
    }
    ASSERT_TRUE(session.previous());
    EXPECT_EQ(session.current()->id, "c3");
    ASSERT_TRUE(session.previous());
    EXPECT_EQ(session.current()->id, "c2");
    session.rate(Rating::perfect, now());
    session.next(now());
    EXPECT_EQ(session.current()->id, "c3");
    session.rate(Rating::perfect, now());
    session.next(now());
    EXPECT_EQ(session.current()->id, "c4");
}

TEST(RatingLabels, UiLabels)
{
    EXPECT_EQ(ratingUiLabel("Bad"), "Again");
    EXPECT_EQ(ratingUiLabel("Average"), "Hard");
    EXPECT_EQ(ratingUiLabel("Perfect"), "Got it");
    EXPECT_EQ(ratingUiLabel("Maybe"), "Maybe");
    EXPECT_EQ(ratingFromName(u"Average"), Rating::average);
    // The match is case-sensitive, so the lower-case name is no rating.
    EXPECT_EQ(ratingFromName(u"average"), std::nullopt);
}

} // namespace
} // namespace tavora::learn
