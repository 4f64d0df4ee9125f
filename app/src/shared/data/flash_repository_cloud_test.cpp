// The loads from the backend and the own-data channel.

#include <QSignalSpy>

#include "src/shared/data/flash_repository_fixture.h"

namespace tavora::test {
namespace {

// Exercises the repository's loads against a fake backend whose public fields play the server: a
// test sets the user, the rows or a failure, awaits a load, then checks the repository, its change
// signal and the backend's call counters. Being signed out matters differently per call:
// loadFromCloud fails with an error, while loadSharedSetsFromCloud completes without notifying.
TEST_F(FlashRepositoryTest, CloudLoadNeedsASignedInUserAndPassesBackendFailuresOn)
{
    start();
    EXPECT_EQ(await(errorOf(repo().loadFromCloud())), "Not authenticated");
    EXPECT_EQ(backend().libraryLoads, 0);

    LogCapture log;
    backend().user = QStringLiteral("u1");
    backend().failLoadLibrary = true;
    EXPECT_EQ(await(errorOf(repo().loadFromCloud())), "backend unreachable");
    EXPECT_TRUE(log.has(QString::fromUtf8("❌ Failed to load from cloud: backend unreachable")));
}

TEST_F(FlashRepositoryTest, CloudLoadReloadsTheSharedSetsAndNotifies)
{
    start();
    backend().user = QStringLiteral("u1");
    FlashSet received;
    received.name = QStringLiteral("From Ana");
    backend().sharedSets = {received};
    // The shared sets are read after the library, which may have changed what is shared.
    bool sharedReadBeforeTheLibrary = false;
    // Runs at the moment the library has been delivered, so a shared-set load counted by then
    // would mean the order was reversed.
    backend().onLibraryLoaded = [&] { sharedReadBeforeTheLibrary = backend().sharedSetLoads > 0; };
    // Delivers what start() left queued, so that the spy counts only the load's own notifications.
    drainEvents();
    QSignalSpy changes(&repo(), &FlashRepository::changed);

    await(repo().loadFromCloud());
    EXPECT_EQ(backend().libraryLoads, 1);
    EXPECT_FALSE(sharedReadBeforeTheLibrary);
    ASSERT_EQ(repo().sharedSets().size(), 1);
    EXPECT_EQ(repo().sharedSets()[0]->name, "From Ana");
    drainEvents();
    // The shared sets and the load, in the turns they took, the last one saying everything.
    ASSERT_GE(changes.count(), 1);
    EXPECT_TRUE(changes.last().first().value<LibraryChange>().isEverything());
}

TEST_F(FlashRepositoryTest, SharedSetLoadReplacesReceivedSetsAndActiveSharerMarks)
{
    start();
    const auto shared = repo().createSet(QStringLiteral("Mine, shared"));
    const auto plain = repo().createSet(QStringLiteral("Mine"));
    // Set by hand on a set the backend will not list, to show that a load also takes marks away.
    plain->isActiveSharer = true;

    // Signed out the load only logs.
    drainEvents();
    QSignalSpy changes(&repo(), &FlashRepository::changed);
    await(repo().loadSharedSetsFromCloud());
    drainEvents();
    EXPECT_EQ(changes.count(), 0);
    EXPECT_TRUE(plain->isActiveSharer);

    backend().user = QStringLiteral("u1");
    FlashSet first;
    first.name = QStringLiteral("One");
    backend().sharedSets = {first};
    backend().activeSharerDeckIds = {shared->id};
    await(repo().loadSharedSetsFromCloud());
    drainEvents();
    EXPECT_EQ(changes.count(), 1);
    EXPECT_TRUE(shared->isActiveSharer);
    EXPECT_FALSE(plain->isActiveSharer);
    EXPECT_EQ(repo().activeSharerDeckIds(), QSet<QString>{shared->id});
    ASSERT_EQ(repo().sharedSets().size(), 1);

    FlashSet second;
    second.name = QStringLiteral("Two");
    backend().sharedSets = {second};
    await(repo().loadSharedSetsFromCloud());
    // Still one set after a second load: the received sets are replaced, not appended to.
    ASSERT_EQ(repo().sharedSets().size(), 1);
    EXPECT_EQ(repo().sharedSets()[0]->name, "Two");
}

TEST_F(FlashRepositoryTest, OwnDataChannelIsSubscribedOnceEvenWhenFirstAskedSignedOut)
{
    start();
    // Asked for while signed out and again after sign-in; the two calls together may add only one
    // subscription.
    repo().startOwnRealtime();
    backend().user = QStringLiteral("u1");
    repo().startOwnRealtime();
    EXPECT_EQ(backend().ownDataSubscriptions, 1);
}

} // namespace
} // namespace tavora::test
