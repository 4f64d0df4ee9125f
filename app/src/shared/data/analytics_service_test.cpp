/*
 * Checks the analytics service against a real local backend, with each account on its own device.
 * The first test builds up reviews, views, a copy and three shares before it reads the figures,
 * since these depend on the rows written earlier. The others cover decks without study time, a
 * stopped backend followed by a signed-out user, and the label chosen for a share receiver, which
 * needs no backend.
 */
#include "src/shared/data/analytics_service.h"

#include "src/shared/data/account_data_fixture.h"
#include "src/shared/data/library_backend.h"

namespace tavora::test {
namespace {

const QString kCy = QStringLiteral("cy@example.com");

class AnalyticsServiceTest : public AccountDataTest {
protected:
    // The library backend of this user's own engine, so reviews recorded through it belong to that
    // user.
    static LibraryBackend& libraryBackend(Account& user)
    {
        return user.context().service<LibraryBackend>();
    }

    // Creates a share and returns its id. The insert asks for a minimal reply, so the id has to be
    // read back as the newest share of that mode. The test gives each share a different mode, so
    // the lookup cannot pick up another one.
    static QString shareTo(Account& owner, const QString& deckId, const QString& mode,
                           const std::optional<QString>& receiverId)
    {
        Json row{{"deck_id", toJson(deckId)}, {"mode", toJson(mode)}};
        // Without a receiver the key is left out, which makes a share that nobody has accepted
        // yet.
        if (receiverId)
            row["receiver_id"] = toJson(*receiverId);
        owner.insert(QStringLiteral("deck_shares"), row);
        const QList<Json> rows = owner.rows(QStringLiteral("deck_shares"),
                                            QStringLiteral("select=id&order=created_at.desc,id"
                                                           "&limit=1&mode=eq.") +
                                                mode);
        return readString(rows.first(), "id");
    }
};

// Walks through the whole life of a deck's figures: reviews by two users, a deleted card, repeated
// views, a copy, shares in three modes and finally a revoked share.
TEST_F(AnalyticsServiceTest, StudyTimeCountersAndShareHoldersAreReadBack)
{
    auto ada = account(kAda);
    auto bob = account(kBob);
    auto cy = account(kCy);
    LibraryBackend& adaLibrary = libraryBackend(*ada);
    AnalyticsService& analytics = ada->context().service<AnalyticsService>();
    ada->addDeck(QStringLiteral("d1"), {"a", "b", "c", "gone"});
    await(adaLibrary.setPublished(QStringLiteral("d1"), true));

    // a: 30 + 20; b: a negative time goes out as 0 and counts for nothing; c: 5000 s goes out
    // as the longest the backend takes, which counts five minutes of it; the deleted card's
    // time is left out.
    await(adaLibrary.recordCardReview("a", "d1", 30, true));
    await(adaLibrary.recordCardReview("a", "d1", 20, false));
    await(adaLibrary.recordCardReview("b", "d1", -5, false));
    await(adaLibrary.recordCardReview("c", "d1", 5000, true));
    await(adaLibrary.recordCardReview("gone", "d1", 100, true));
    // The card is marked deleted only after its review, so its progress row exists and must be
    // kept out by the card list.
    await(ada->client().sendChecked("PATCH", QStringLiteral("/rest/v1/cards"),
                                    QUrlQuery(QStringLiteral("id=eq.gone")), R"({"deleted": true})",
                                    {{"Prefer", "return=minimal"}}));
    // Another reader's study time is his own.
    await(libraryBackend(*bob).recordCardReview("a", "d1", 1000, true));
    // Sorted by card id, the rows are a, b, c and gone, hence index 1 for b and 2 for c. The
    // deleted card's row is still among the four.
    const QList<Json> progress = ada->rows(
        QStringLiteral("progress"), QStringLiteral("select=card_id,duration_seconds,review_count"
                                                   "&order=card_id"));
    ASSERT_EQ(progress.size(), 4);
    EXPECT_EQ(readInt(progress[1], "duration_seconds"), 0); // b
    // The review itself counts even though its time was cut to 0.
    EXPECT_EQ(readInt(progress[1], "review_count"), 1);
    EXPECT_EQ(readInt(progress[2], "duration_seconds"), 300); // c

    AnalyticsService& bobAnalytics = bob->context().service<AnalyticsService>();
    // Bob's second view the same day is the same viewer; his copy counts by its row.
    await(bobAnalytics.incrementView(QStringLiteral("d1")));
    await(bobAnalytics.incrementView(QStringLiteral("d1")));
    bob->insert(QStringLiteral("decks"), Json{{"id", "bob-copy"}, {"origin", "public:d1"}});
    await(bobAnalytics.incrementCopy(QStringLiteral("d1")));

    const QString toBob = shareTo(*ada, QStringLiteral("d1"), QStringLiteral("view"), bob->id());
    const QString toCy =
        shareTo(*ada, QStringLiteral("d1"), QStringLiteral("collaborate"), cy->id());
    const QString link = shareTo(*ada, QStringLiteral("d1"), QStringLiteral("test"), std::nullopt);

    const DeckAnalyticsData data = await(analytics.fetchDeckAnalytics(QStringLiteral("d1")));
    // Card a gives 50 and c gives 300. Card b has no time, so the average is 350 over 2 cards, not
    // 3.
    EXPECT_EQ(data.totalSeconds, 350);
    ASSERT_TRUE(data.avgSecondsPerCard);
    EXPECT_DOUBLE_EQ(*data.avgSecondsPerCard, 175.0);
    EXPECT_EQ(data.viewCount, 1);
    EXPECT_EQ(data.copyCount, 1);
    ASSERT_EQ(data.receivers.size(), 3);
    // Whole receivers are compared, so the share id, the mode, the receiver's id and the label
    // must fit together.
    EXPECT_EQ(data.byMode(QStringLiteral("view")),
              (QList<ShareReceiver>{ShareReceiver{toBob, "view", bob->id(), kBob}}));
    EXPECT_EQ(data.byMode(QStringLiteral("collaborate")),
              (QList<ShareReceiver>{ShareReceiver{toCy, "collaborate", cy->id(), kCy}}));
    EXPECT_EQ(data.byMode(QStringLiteral("test")),
              (QList<ShareReceiver>{ShareReceiver{link, "test", std::nullopt, "Pending"}}));
    // A mode that no share uses gives 0 rather than an error.
    EXPECT_EQ(data.countByMode(QStringLiteral("share")), 0);
    EXPECT_EQ(data.countByMode(QStringLiteral("view")), 1);

    // Revoking ends one share and leaves the others.
    await(analytics.revokeShare(toBob));
    // Fetched again, because the first result is a plain value that does not follow the backend.
    const DeckAnalyticsData after = await(analytics.fetchDeckAnalytics(QStringLiteral("d1")));
    EXPECT_EQ(after.countByMode(QStringLiteral("view")), 0);
    EXPECT_EQ(after.receivers.size(), 2);
}

// Takes three ways to have no study time: a deck without cards, one whose cards were never
// reviewed, and an id that no deck has. Comparing with default data also proves that the average
// is unset and not 0.
TEST_F(AnalyticsServiceTest, ASetWithoutStudyTimeHasNoAverage)
{
    auto ada = account(kAda);
    AnalyticsService& analytics = ada->context().service<AnalyticsService>();
    ada->addDeck(QStringLiteral("empty"), {});
    ada->addDeck(QStringLiteral("unstudied"), {"x", "y"});
    for (const char* deck : {"empty", "unstudied", "unknown"}) {
        SCOPED_TRACE(deck);
        const DeckAnalyticsData data = await(analytics.fetchDeckAnalytics(QString::fromUtf8(deck)));
        EXPECT_EQ(data, DeckAnalyticsData());
    }
}

TEST_F(AnalyticsServiceTest, FailuresGiveTheEmptyAnalyticsAndRevokingFailsOnlyWhenSignedIn)
{
    auto ada = account(kAda);
    AnalyticsService& analytics = ada->context().service<AnalyticsService>();
    ada->addDeck(QStringLiteral("d1"), {"a"});
    // Stopped only after the account and the deck exist, since creating them needs the backend.
    // The session is still held, so the calls below get past the check for a user and fail at
    // their requests.
    backend->stop();
    {
        // Lives in its own block so that these warnings are not mixed with the second capture,
        // which must stay empty.
        LogCapture log;
        EXPECT_EQ(await(analytics.fetchDeckAnalytics(QStringLiteral("d1"))), DeckAnalyticsData());
        EXPECT_TRUE(log.hasStart(QStringLiteral("⚠️ AnalyticsService.fetchDeckAnalytics: ")));
        // revokeShare throws again after logging, so there is an error text here, unlike with the
        // two counters below.
        EXPECT_FALSE(await(errorOf(analytics.revokeShare(QStringLiteral("s1")))).isEmpty());
        EXPECT_TRUE(log.hasStart(QStringLiteral("⚠️ AnalyticsService.revokeShare: ")));
        await(analytics.incrementView(QStringLiteral("d1")));
        await(analytics.incrementCopy(QStringLiteral("d1")));
        EXPECT_TRUE(log.hasStart(QStringLiteral("⚠️ AnalyticsService.incrementView: ")));
        EXPECT_TRUE(log.hasStart(QStringLiteral("⚠️ AnalyticsService.incrementCopy: ")));
        await(libraryBackend(*ada).recordCardReview("a", "d1", 10, true));
        EXPECT_TRUE(log.hasStart(QStringLiteral("⚠️ recordCardReview: ")));
    }

    // Signing out reports the unreachable backend but still ends the local session, as the silent
    // calls below show.
    EXPECT_ANY_THROW(await(ada->client().signOut(SignOutScope::local)));
    LogCapture log;
    EXPECT_EQ(await(analytics.fetchDeckAnalytics(QStringLiteral("d1"))), DeckAnalyticsData());
    // An empty text means no error: without a user the method returns before it sends anything.
    EXPECT_EQ(await(errorOf(analytics.revokeShare(QStringLiteral("s1")))), QString());
    await(libraryBackend(*ada).recordCardReview("a", "d1", 10, true));
    // With the backend still down, any attempted request would have left a warning.
    EXPECT_TRUE(log.lines().isEmpty()) << log.lines().join(u'\n').toStdString();
}

// Goes through the label's choices without a backend: an address, no receiver, a receiver without
// an address, and an empty row.
TEST(ShareReceiverTest, TheLabelFallsBackToPendingOrTheShortId)
{
    // A null field and a missing one must read alike, and a field the struct does not hold, such
    // as accepted_at, is ignored.
    const struct {
        Json row;
        ShareReceiver expected;
    } cases[] = {
        {Json{{"share_id", "s1"},
              {"mode", "view"},
              {"receiver_id", "0123456789abcdef"},
              {"receiver_email", "bob@example.com"},
              {"accepted_at", "2026-12-16T07:00:00Z"}},
         {"s1", "view", QStringLiteral("0123456789abcdef"), "bob@example.com"}},
        {Json{{"share_id", "s2"},
              {"mode", "test"},
              {"receiver_id", nullptr},
              {"receiver_email", nullptr}},
         {"s2", "test", std::nullopt, "Pending"}},
        {Json{{"share_id", "s3"}, {"mode", "share"}, {"receiver_id", "0123456789abcdef"}},
         {"s3", "share", QStringLiteral("0123456789abcdef"), "01234567"}},
        {Json::object(), {"", "", std::nullopt, "Pending"}},
    };
    for (const auto& c : cases) {
        // Names the row in the failure message, as the cases share one check.
        SCOPED_TRACE(dumpJson(c.row));
        EXPECT_EQ(ShareReceiver::fromRow(c.row), c.expected);
    }
}

} // namespace
} // namespace tavora::test
