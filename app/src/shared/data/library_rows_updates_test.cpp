/*
 * Runs the library backend's single-field updates against the test backend and reads the rows back
 * to see what changed. The two groups behave differently: card metadata updates leave the row's
 * time alone and only log a failure, while deck flag updates stamp the row and hand the failure to
 * the caller. Each test stops the backend near its end, so steps that need an answer must come
 * before that.
 */
#include <chrono>
#include <stdexcept>

#include "src/shared/data/account_data_fixture.h"
#include "src/shared/data/supabase_library_backend.h"
#include "src/shared/data/supabase_sync.h"

namespace tavora::test {
namespace {

using std::chrono::seconds;

class LibraryRowsUpdatesTest : public AccountDataTest {
protected:
    // The cast is unchecked, so it relies on the account's context having registered a
    // SupabaseLibraryBackend as its LibraryBackend.
    static SupabaseLibraryBackend& libraryBackend(Account& user)
    {
        return static_cast<SupabaseLibraryBackend&>(user.context().service<LibraryBackend>());
    }

    // Answers a null Json when no row matches, because first() must not be called on an empty
    // list.
    static Json cardRow(Account& user, const QString& cardId)
    {
        const QList<Json> rows = user.rows(
            QStringLiteral("cards"), QStringLiteral("select=metadata,updated_at&id=eq.") + cardId);
        return rows.isEmpty() ? Json() : rows.first();
    }
};

TEST_F(LibraryRowsUpdatesTest, CardMetadataUpdatesKeepTheOtherKeysAndTheRowTime)
{
    auto ada = account(kAda);
    LibraryBackend& api = libraryBackend(*ada);
    ada->addDeck(QStringLiteral("d1"), {QStringLiteral("c1")});
    const Json before = cardRow(*ada, QStringLiteral("c1"));
    // Time has to pass before the updates; otherwise a freshly stamped updated_at could equal the
    // one in `before` and the final comparison would prove nothing.
    ada->clock().advance(seconds(60));

    LogCapture log;
    await(api.setCardSavedHints(QStringLiteral("c1"),
                                {QStringLiteral("one"), QStringLiteral("two")}));
    await(
        api.setCardMnemonicImage(QStringLiteral("c1"), QStringLiteral("https://img.test/c1.png")));
    EXPECT_EQ(unordered(cardRow(*ada, QStringLiteral("c1"))["metadata"]),
              unordered(Json{{"saved_hints", Json::array({"one", "two"})},
                             {"mnemonic_image_url", "https://img.test/c1.png"}}));

    // The argument order differs from what the keys suggest: the second argument, "close", ends up
    // in ai_verdict_note and the third, "partial", in ai_verdict.
    await(api.setCardAiVerdict(QStringLiteral("c1"), QStringLiteral("close"),
                               QStringLiteral("partial")));
    EXPECT_EQ(unordered(cardRow(*ada, QStringLiteral("c1"))["metadata"]),
              unordered(Json{{"saved_hints", Json::array({"one", "two"})},
                             {"mnemonic_image_url", "https://img.test/c1.png"},
                             {"ai_verdict", "partial"},
                             {"ai_verdict_note", "close"}}));

    // Passing no image removes the key altogether; it is not kept with a null value.
    await(api.setCardMnemonicImage(QStringLiteral("c1"), std::nullopt));
    const Json after = cardRow(*ada, QStringLiteral("c1"));
    EXPECT_EQ(unordered(after["metadata"]),
              unordered(Json{{"saved_hints", Json::array({"one", "two"})},
                             {"ai_verdict", "partial"},
                             {"ai_verdict_note", "close"}}));
    EXPECT_EQ(after["updated_at"], before["updated_at"]);

    // A card the backend does not have: nothing changes and nothing is logged.
    await(api.setCardSavedHints(QStringLiteral("ghost"), {QStringLiteral("x")}));
    EXPECT_FALSE(log.contains(QStringLiteral("failed"))) << log.lines().join(u'\n').toStdString();

    backend->stop();
    // None of these awaits may throw although the backend is gone; the failure shows only as one
    // log line per operation.
    await(api.setCardSavedHints(QStringLiteral("c1"), {}));
    await(api.setCardMnemonicImage(QStringLiteral("c1"), std::nullopt));
    await(api.setCardAiVerdict(QStringLiteral("c1"), QString(), QString()));
    for (const char* operation : {"setCardSavedHints", "setCardMnemonicImage", "setCardAiVerdict"})
        EXPECT_TRUE(log.hasStart(QStringLiteral("⚠️ ") + QLatin1String(operation) +
                                 QStringLiteral(" failed: ")))
            << operation;
}

TEST_F(LibraryRowsUpdatesTest, DeckFlagsStampTheRowAndTouchOnlyTheUsersOwnDeck)
{
    auto ada = account(kAda);
    auto bob = account(kBob);
    LibraryBackend& api = libraryBackend(*ada);
    ada->addDeck(QStringLiteral("d1"), {});
    bob->addDeck(QStringLiteral("d2"), {});
    ada->clock().advance(seconds(3600));
    // Read after the advance and before the updates. The hour's gap keeps the expected stamp apart
    // from the time the deck was added.
    const Timestamp now = ada->clock().now();

    await(api.setPublished(QStringLiteral("d1"), true));
    await(api.setShowInLanguageApp(QStringLiteral("d1"), true));
    const Json deck = ada->rows(QStringLiteral("decks"),
                                QStringLiteral("select=is_public,show_in_language_app,updated_at"))
                          .first();
    EXPECT_TRUE(readBool(deck, "is_public"));
    EXPECT_TRUE(readBool(deck, "show_in_language_app"));
    // Compared as a moment and not as text, since the same instant can be written in more than one
    // way.
    const auto stamped = Timestamp::parse(readString(deck, "updated_at"));
    ASSERT_TRUE(stamped);
    EXPECT_TRUE(stamped->isAtSameMomentAs(now)) << stamped->toIsoText().toStdString();

    // Updating another user's deck raises no error here, so the row itself is checked, read
    // through its owner's account.
    await(api.setPublished(QStringLiteral("d2"), true));
    EXPECT_FALSE(
        readBool(bob->rows(QStringLiteral("decks"), QStringLiteral("select=is_public")).first(),
                 "is_public"));

    backend->stop();
    EXPECT_FALSE(await(errorOf(api.setPublished(QStringLiteral("d1"), false))).isEmpty());
    // With the backend stopped the sign-out throws, yet the local session is gone afterwards. That
    // is why the same call that failed before now reports "Not authenticated".
    EXPECT_ANY_THROW(await(ada->client().signOut(SignOutScope::local)));
    EXPECT_EQ(await(errorOf(api.setPublished(QStringLiteral("d1"), false))), "Not authenticated");
    EXPECT_EQ(await(errorOf(api.setShowInLanguageApp(QStringLiteral("d1"), false))),
              "Not authenticated");
}

} // namespace
} // namespace tavora::test
