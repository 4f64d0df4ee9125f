#include "src/providers/home_state.h"

#include "src/providers/home_state_fixture.h"

#include "src/shared/data/account_data_fixture.h"
#include "src/shared/data/flash_repository.h"
#include "src/shared/data/profile_service.h"
#include "src/shared/data/supabase_library_backend.h"

namespace tavora::test {
namespace {

const QString kAda = QStringLiteral("ada@example.com");

// A window's home state against the local backend.
class HomeStateBackendTest : public AccountDataTest {};

TEST_F(HomeStateBackendTest, TheHomeStateFillsThePublicEmailAfterASignIn)
{
    auto ada = account(kAda, false);
    EngineContext& context = ada->context();
    LogCapture log;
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
    auto& library = static_cast<SupabaseLibraryBackend&>(*context.findService<LibraryBackend>());
    ASSERT_TRUE(runUntil([&] { return !library.isSyncing(); }));
    await(context.service<FlashRepository>().settled());
    state->dispose();
    drainEvents();
}

} // namespace
} // namespace tavora::test
