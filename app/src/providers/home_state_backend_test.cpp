/*
 * Runs a window's home state against the local backend with password sign-ins, and checks what a
 * sign-in brings into it: the public e-mail, the cloud library, the shared sets and later changes
 * from another device. Devices write through their own repositories and sync, and the state under
 * test has to catch up while runUntil() polls its snapshots. A test ends by letting running loads
 * finish, disposing the state and draining events, in that order, while the engine it refers to
 * still exists.
 */
#include "src/providers/home_state.h"

#include "src/providers/home_state_fixture.h"

#include "src/shared/data/account_data_fixture.h"
#include "src/shared/data/flash_repository.h"
#include "src/shared/data/profile_service.h"
#include "src/shared/data/supabase_library_backend.h"
#include "src/shared/data/supabase_sync.h"
#include "src/shared/data/sync_device_fixture.h"

namespace tavora::test {
namespace {

// A window's home state against the local backend.
class HomeStateBackendTest : public AccountDataTest {
protected:
    // A program of its own, signed up (or in, for a known address) unless `email` is empty.
    std::unique_ptr<SyncDevice> device(const QString& name, const QString& email)
    {
        // Each device gets fresh paths of its own but the common settings, so devices share data
        // only by syncing through the backend.
        auto made = std::make_unique<SyncDevice>(name, newDevicePaths(), settings);
        if (!email.isEmpty()) {
            made->signIn(email, kAccountPassword, !known.contains(email));
            known.insert(email);
        }
        return made;
    }

    static QStringList names(const QList<DeckInfo>& decks)
    {
        QStringList out;
        for (const DeckInfo& deck : decks)
            out << deck.title;
        return out;
    }

    // Addresses already signed up in this test. GoogleTest makes a new fixture for each test, so
    // the set starts empty and the first device for an address signs it up.
    QSet<QString> known;
};

TEST_F(HomeStateBackendTest, TheHomeStateFillsThePublicEmailAfterASignIn)
{
    auto ada = account(kAda, false);
    EngineContext& context = ada->context();
    LogCapture log;
    // Counts finished shared-set loads from the log: the start-up's load makes it 1, the sign-in's
    // makes it 2.
    const auto loadsFinished = [&] {
        const QStringList lines = log.lines();
        return lines.count(QStringLiteral("✅ HomeState.loadSharedSets complete"));
    };
    auto state = makeHomeState(context, true);
    ASSERT_TRUE(runUntil([&] { return state->isReady() && loadsFinished() == 1; }));
    ASSERT_FALSE(context.service<ProfileService>().getUserEmail());

    await(ada->client().signInWithPassword(kAda, kAccountPassword));
    EXPECT_TRUE(
        runUntil([&] { return context.service<ProfileService>().getUserEmail().has_value(); }));
    EXPECT_EQ(readString(storedMetadata(kAda), "public_email"), kAda);

    // The sign-in's own loads end before the engine goes.
    ASSERT_TRUE(runUntil([&] { return loadsFinished() == 2; }));
    // isSyncing() is called on the concrete backend. The cast is unchecked, so the context must
    // hold a SupabaseLibraryBackend here.
    auto& library = static_cast<SupabaseLibraryBackend&>(*context.findService<LibraryBackend>());
    ASSERT_TRUE(runUntil([&] { return !library.isSyncing(); }));
    await(context.service<FlashRepository>().settled());
    state->dispose();
    drainEvents();
}

TEST_F(HomeStateBackendTest, ASignInShowsTheCloudLibraryAndSharedSetsAndFollowsOtherDevices)
{
    auto bob = device(QStringLiteral("bob"), kBob);
    bob->start();
    const QString spanish = bob->repo().createSet(QStringLiteral("Spanish"))->id;
    bob->repo().addCardToSet(spanish, QStringLiteral("hola"), QStringLiteral("hello"));
    bob->runSync();

    auto laptop = device(QStringLiteral("laptop"), kAda);
    laptop->start();
    laptop->repo().createSet(QStringLiteral("Biology"));
    laptop->runSync();
    // Sharing by address comes after both earlier steps: Bob's sync has sent the deck, and the
    // laptop's sign-up has created Ada's account.
    ASSERT_EQ(await(bob->sync().shareDeckByEmail(spanish, kAda, QStringLiteral("share"))),
              SupabaseSync::EmailShareOutcome::shared);

    // A second computer of Ada's, opened signed out.
    auto desktop = device(QStringLiteral("desktop"), {});
    // Declared after its device, so it is destroyed first; it keeps references to the device's
    // services.
    auto state = makeHomeState(desktop->engine.context);
    ASSERT_TRUE(runUntil([&] { return state->isReady(); }));
    EXPECT_FALSE(names(state->recentDecks()).contains(QStringLiteral("Biology")));
    EXPECT_TRUE(state->sharedDecks().isEmpty());

    await(desktop->engine.client->signInWithPassword(kAda, kAccountPassword));
    // The library and the shared sets arrive by separate loads, so the wait covers both.
    ASSERT_TRUE(runUntil([&] {
        return names(state->recentDecks()).contains(QStringLiteral("Biology")) &&
               !state->sharedDecks().isEmpty();
    }));
    EXPECT_EQ(names(state->sharedDecks()), QStringList{QStringLiteral("Spanish")});

    // What the laptop adds later arrives without another sign-in or a manual sync.
    laptop->repo().createSet(QStringLiteral("Chemistry"));
    laptop->runSync();
    EXPECT_TRUE(
        runUntil([&] { return names(state->recentDecks()).contains(QStringLiteral("Chemistry")); },
                 std::chrono::seconds(20)));

    desktop->idle();
    state->dispose();
    drainEvents();
}

} // namespace
} // namespace tavora::test
