/*
 * Checks the due-card session with moments handed in, then checks what ratings leave in a
 * repository. The session tests need no storage: they build small cards, rate them at chosen
 * offsets from a fake clock and look at the queue, the writes and the result. The store tests go
 * through DueCardPage::storeResult and ReviewRecorder and read the cards back. In the last test
 * the cases share one repository and run in order, so each starts from what the one before left on
 * card a.
 */
#include "due_session.h"

#include <QSignalSpy>
#include <functional>
#include <gtest/gtest.h>

#include "due_card_page.h"
#include "review_recorder.h"
#include "src/core/clock.h"
#include "src/shared/data/flash_repository_fixture.h"
#include "src/shared/data/review_events.h"

namespace tavora::learn {
namespace {

// Both constants count microseconds, the unit addMicroseconds takes.
constexpr std::int64_t kMs = 1000;
constexpr std::int64_t kDay = std::int64_t(24) * 3600 * 1000 * kMs;

// The id doubles as question and answer, and no review date is set, so a card made here is due
// until a test gives it one.
FlashCard card(const QString& id, std::int64_t interval = 0)
{
    FlashCard c;
    c.id = id;
    c.question = id;
    c.answer = id;
    c.reviewInterval = interval;
    return c;
}

class DueSessionTest : public ::testing::Test {
protected:
    FakeClock clock;
    // No session test advances the clock, so at(1000) is the same moment in the call and in the
    // check after it.
    Timestamp at(std::int64_t ms) const { return clock.now().addMicroseconds(ms * kMs); }
};

TEST_F(DueSessionTest, DueByCalendarDay)
{
    const Timestamp now = Timestamp::fromParts(2024, 5, 1, 9, 0);
    FlashSet set;
    set.cards = {card("never"), card("later today"), card("tomorrow"), card("last week")};
    // Later than now but on the same day: only the dates are compared, so it is due already at
    // 09:00.
    set.cards[1].nextReviewDate = Timestamp::fromParts(2024, 5, 1, 23, 30);
    // The first moment of the next day, the closest one that must be left out.
    set.cards[2].nextReviewDate = Timestamp::fromParts(2024, 5, 2, 0, 0);
    set.cards[3].nextReviewDate = Timestamp::fromParts(2024, 4, 24, 12, 0);
    QStringList due;
    for (const FlashCard& c : DueSession::dueCards(set, now.date()))
        due.append(c.id);
    EXPECT_EQ(due, (QStringList{"never", "later today", "last week"}));
}

TEST_F(DueSessionTest, GoodStepsTheLadderFromItsIndex)
{
    struct Case {
        std::int64_t stored;
        QString label;
        std::int64_t written;
    };
    // 2 and 30 are not on the ladder, so they start from index 0 and lead to 1 day, just like 0. 3
    // sits at index 2 and steps to 7, while 168 is the top and stays there.
    for (const Case& c : {Case{0, "See you tomorrow", 1}, Case{2, "See you tomorrow", 1},
                          Case{30, "See you tomorrow", 1}, Case{3, "Next in 7 days", 7},
                          Case{84, "Next in 168 days", 168}, Case{168, "Next in 168 days", 168}}) {
        DueSession session({card("a", c.stored)}, at(0));
        // The label has to be read before the rating, which moves the index and here empties the
        // queue.
        EXPECT_EQ(session.goodButtonLabel(), c.label) << c.stored;
        const auto write = session.rate(CardStatus::good, at(1000));
        ASSERT_TRUE(write);
        EXPECT_EQ(write->intervalDays, c.written);
        EXPECT_EQ(write->nextReview, at(1000).addMicroseconds(c.written * kDay));
    }
}

TEST_F(DueSessionTest, BadComesBackAfterFourCardsAndAverageAtTheEnd)
{
    DueSession session({card("a"), card("b"), card("c"), card("d"), card("e"), card("f")}, at(0));
    // Five cards remain once a is taken, so going in at index 4 leaves f behind it and shows that
    // a bad card is not simply put last.
    const auto bad = session.rate(CardStatus::bad, at(0));
    EXPECT_EQ(bad->intervalDays, 0);
    EXPECT_EQ(bad->nextReview, at(0));
    EXPECT_EQ(session.queue(), (QList<int>{1, 2, 3, 4, 0, 5}));
    // This rates b, now at the front, and it goes behind even the returned a.
    session.rate(CardStatus::average, at(0));
    EXPECT_EQ(session.queue(), (QList<int>{2, 3, 4, 0, 5, 1}));

    // With nothing else waiting the insert position is 0, so the same card comes straight back.
    DueSession alone({card("a")}, at(0));
    alone.rate(CardStatus::bad, at(0));
    EXPECT_EQ(alone.current()->id, "a");
}

TEST_F(DueSessionTest, PreviousCardRatedAgainClimbsFurther)
{
    // A stored 3 is index 2. The first good rating moves it to index 3, 7 days; stepping back does
    // not undo that, so the second reaches index 4, 28 days.
    DueSession session({card("a", 3), card("b")}, at(0));
    EXPECT_EQ(session.rate(CardStatus::good, at(0))->intervalDays, 7);
    ASSERT_TRUE(session.previous(at(0)));
    EXPECT_EQ(session.rate(CardStatus::good, at(0))->intervalDays, 28);
}

TEST_F(DueSessionTest, AverageGoodTimeAndRatedCardsInTheResult)
{
    // Each card's time starts at the rating before it: 1500, 2500 and 3000 ms make 7000, and a
    // third of that is cut to 2333. Card d is never rated and must keep its neutral status.
    DueSession session({card("a"), card("b"), card("c"), card("d")}, at(0));
    session.rate(CardStatus::good, at(1500));
    session.rate(CardStatus::good, at(4000));
    session.rate(CardStatus::good, at(7000));
    const SpacedLearningResult result = session.result();
    ASSERT_TRUE(result.averageGoodTime);
    EXPECT_EQ(result.averageGoodTime->count(), 2333);
    ASSERT_EQ(result.progress.size(), 4);
    EXPECT_TRUE(result.progress[2].rated);
    EXPECT_FALSE(result.progress[3].rated);
    EXPECT_EQ(result.progress[3].status, CardStatus::neutral);

    // Rated at the moment it was shown, the card has no time to count, so there is no average
    // although the rating was good.
    DueSession untimed({card("a")}, at(0));
    untimed.rate(CardStatus::good, at(0));
    EXPECT_FALSE(untimed.result().averageGoodTime);
    EXPECT_EQ(untimed.current(), nullptr);
    // The history outlives the queue, so a finished round can still be stepped back into.
    ASSERT_TRUE(untimed.previous(at(0)));
    EXPECT_EQ(untimed.current()->id, "a");
}

TEST(DueSessionText, ElapsedTitle)
{
    using std::chrono::milliseconds;
    EXPECT_EQ(DueSession::elapsedText(milliseconds(0)), "00:00");
    // 65.999 seconds count as 65, not 66, and the next check sits exactly on the hour, where the
    // longer form begins.
    EXPECT_EQ(DueSession::elapsedText(milliseconds(65999)), "01:05");
    EXPECT_EQ(DueSession::elapsedText(milliseconds(3600000)), "01:00:00");
    EXPECT_EQ(DueSession::elapsedText(milliseconds(3723000)), "01:02:03");
}

using DueResultStoreTest = test::FlashRepositoryTest;

TEST_F(DueResultStoreTest, RatingsAreWrittenAndARunWithoutGoodAnswersKeepsTheAverage)
{
    FlashRepository& repository = start();
    const QString setId = repository.createSet(QStringLiteral("Verbs"))->id;
    const QString a = repository.addCardToSet(setId, QStringLiteral("a"), QStringLiteral("1")).id;
    const QString b = repository.addCardToSet(setId, QStringLiteral("b"), QStringLiteral("2")).id;

    SpacedLearningResult timed;
    // Card b carries a bad status but is not marked as rated, so storing must leave it neutral.
    timed.progress = {{a, CardStatus::good, true}, {b, CardStatus::bad, false}};
    timed.averageGoodTime = std::chrono::milliseconds(2400);
    DueCardPage::storeResult(repository, setId, timed);
    EXPECT_EQ(repository.getSetById(setId)->averageGoodMs, 2400.0);
    EXPECT_EQ(repository.getSetById(setId)->findCard(a)->status, CardStatus::good);
    EXPECT_EQ(repository.getSetById(setId)->findCard(b)->status, CardStatus::neutral);

    // No average is set here, and the 2400 from the first run must survive.
    SpacedLearningResult untimed;
    untimed.progress = {{b, CardStatus::bad, true}};
    DueCardPage::storeResult(repository, setId, untimed);
    EXPECT_EQ(repository.getSetById(setId)->averageGoodMs, 2400.0);
    EXPECT_EQ(repository.getSetById(setId)->findCard(b)->status, CardStatus::bad);
}

// Each way a study page stores ratings is one repository change: one save, one signal, one
// sync request, whatever it writes.
TEST_F(DueResultStoreTest, EveryWayOfStoringRatingsIsOneSaveOneSignalAndOneSyncRequest)
{
    backend().user = QStringLiteral("u1");
    FlashRepository& repository = start();
    ReviewEvents events;
    ReviewRecorder recorder(repository, events);
    const QString setId = repository.createSet(QStringLiteral("Verbs"))->id;
    const QString a = repository.addCardToSet(setId, QStringLiteral("a"), QStringLiteral("1")).id;
    const QString b = repository.addCardToSet(setId, QStringLiteral("b"), QStringLiteral("2")).id;
    // Creating the set and cards changes the repository too, so that work is settled before the
    // counting starts.
    settle();
    // Fixed once, so the expected dates do not move when the loop advances the clock.
    const Timestamp next = clock().now().addDays(7);

    struct Case {
        const char* name;
        std::function<void()> store;
        CardStatus status;
        std::optional<Timestamp> scheduled; // of card a
        int reviewedEvents;                 // the reminders' refresh
    };
    // Neighbouring cases differ in status, and each recorder case has its own date, so a write
    // that did nothing would show up as the previous case's values.
    const std::vector<Case> cases = {
        {"a session's perfect rating",
         [&] {
             recorder.recordSession(setId, {.cardId = a,
                                            .rating = Rating::perfect,
                                            .status = CardStatus::good,
                                            .nextReview = next,
                                            .intervalDays = 7});
         },
         CardStatus::good, next, 1},
        {"a session's bad rating",
         [&] {
             recorder.recordSession(setId, {.cardId = a,
                                            .rating = Rating::bad,
                                            .status = CardStatus::bad,
                                            .nextReview = next.addDays(1),
                                            .intervalDays = 8});
         },
         CardStatus::bad, next.addDays(1), 1},
        {"a due card",
         [&] {
             recorder.recordDue(setId, {.cardId = a,
                                        .status = CardStatus::average,
                                        .nextReview = next.addDays(2),
                                        .intervalDays = 9});
         },
         CardStatus::average, next.addDays(2), 1},
        {"a learning run of two cards",
         [&] {
             // A learning run stores statuses and an average but no schedule, so card a keeps the
             // date from the due-card case and no review event is expected. Two cards and the
             // average must still make one change.
             SpacedLearningResult result;
             result.progress = {{a, CardStatus::good, true}, {b, CardStatus::good, true}};
             result.averageGoodTime = std::chrono::milliseconds(1500);
             DueCardPage::storeResult(repository, setId, result);
         },
         CardStatus::good, next.addDays(2), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Events left from before are run first, or they would be counted against this case.
        test::drainEvents();
        const quint64 saves = repository.saveRequests();
        const int syncs = backend().syncRequests;
        // The spies are new in each pass and start at zero, while saves and sync requests are
        // running totals compared by difference.
        QSignalSpy notified(&repository, &FlashRepository::changed);
        QSignalSpy reviewed(&events, &ReviewEvents::reviewed);
        // Moves time on, so the updatedAt check cannot pass on a stamp left by an earlier write.
        clock().advance(std::chrono::seconds(1));
        c.store();
        // Lets queued work from the store run before anything is counted.
        test::drainEvents();
        EXPECT_EQ(repository.saveRequests() - saves, 1u);
        EXPECT_EQ(notified.count(), 1);
        EXPECT_EQ(reviewed.count(), c.reviewedEvents);
        EXPECT_EQ(backend().syncRequests - syncs, 1);
        const FlashCard* stored = repository.getSetById(setId)->findCard(a);
        EXPECT_EQ(stored->status, c.status);
        EXPECT_EQ(stored->nextReviewDate, c.scheduled);
        EXPECT_EQ(stored->updatedAt, clock().now());
        settle();
    }
}

} // namespace
} // namespace tavora::learn
