/*
 * Drives HomeState over the repository fixture, a scripted backend and a clock that moves only
 * when a test advances it. Tests prepare the user, the shared sets, failures or gates first,
 * because start-up reads them once the event loop runs, and then change the repository or announce
 * sign-in events. They read the outcome from the snapshots, the signals, the log and the backend's
 * call counters. The order under test is local library, cloud load, subscription to own data,
 * shared sets, then listening for sign-ins, with each load given up after 15 seconds.
 */
#include "src/providers/home_state.h"

#include "src/providers/home_state_fixture.h"

#include <QSignalSpy>
#include <functional>
#include <gtest/gtest.h>
#include <stdexcept>

#include "src/shared/data/flash_repository_fixture.h"
#include "src/shared/services/design_preference_service.h"

using namespace std::chrono_literals;

namespace tavora {
namespace {

using test::drainEvents;
using test::LogCapture;
using test::runUntil;

// The prefix of the time-out log lines expected below; the tests append the wording that tells the
// loads apart.
const QString kTimeout = QStringLiteral(u"\u23F1\uFE0F ");

// Adds home-state helpers to the repository fixture. The state, the repository and the preferences
// come from the same engine, so what a test does to one is seen by the others.
class HomeStateTest : public test::FlashRepositoryTest {
protected:
    // The store the start-up restores the backdrop from; a value has to be put here before the
    // state is made to count as stored.
    Preferences& prefs() { return engine->context.preferences(); }

    // No profile service is passed, so sign-ins in these tests fill in no public e-mail. The
    // start-up has not run yet on return, which leaves time to connect spies.
    std::unique_ptr<HomeState> makeState() { return test::makeHomeState(engine->context); }

    // A state whose start-up has built its first snapshot.
    std::unique_ptr<HomeState> startState()
    {
        // Ready means only that the local library is shown; cloud steps may still be under way, so
        // tests that depend on them drain events or wait for a backend counter. EXPECT is used
        // because ASSERT cannot stand in a function that returns a value.
        auto state = makeState();
        EXPECT_TRUE(runUntil([&] { return state->isReady(); }));
        return state;
    }

    // Writes straight to the repository, past the state, so the snapshots follow only through the
    // repository's notification. addSet("B", 2) gives cards with the questions q0 and q1. The
    // returned set is the repository's own object, which lets tests set review dates on its cards
    // in place.
    std::shared_ptr<FlashSet> addSet(const QString& name, int cards = 0)
    {
        auto set = repo().createSet(name);
        for (int i = 0; i < cards; ++i)
            repo().addCardToSet(set->id, QStringLiteral("q%1").arg(i), QStringLiteral("a"));
        return set;
    }

    // Joins title and subtitle so that one comparison covers both, as in "Cloud set|0 cards".
    static QStringList titles(const QList<DeckInfo>& decks)
    {
        QStringList out;
        for (const DeckInfo& deck : decks)
            out << deck.title + u'|' + deck.subtitle;
        return out;
    }

    // A set as the backend hands it over for a share, with its own id as the origin. The mode ends
    // up at the end of the deck's subtitle: "view" gives "0 cards • view".
    static FlashSet receivedSet(const QString& name, const QString& mode)
    {
        FlashSet set;
        set.name = name;
        set.isShared = true;
        set.sharedMode = mode;
        set.originSharedId = set.id;
        return set;
    }
};

// The single recent entry expected when there are no own sets, compared field by field through
// DeckInfo's equality. It has no set behind it, so an empty library still yields a list of one.
const DeckInfo kStartSet{QStringLiteral("Start a set"),
                         QStringLiteral("Create your first flashcards"),
                         0xFF5E8BFF,
                         QStringLiteral("add"),
                         0.0,
                         std::nullopt,
                         false,
                         std::nullopt};

// Follows a state from construction to an emptied library. Before the event loop runs even the
// placeholder entry is missing; it appears only once snapshots are built. Deleting the folder
// needs no draining, because a forwarded operation brings the snapshots up to date before it
// returns.
TEST_F(HomeStateTest, StartsWithDefaultsAndBecomesReadyWithTheLocalLibrary)
{
    auto state = makeState();
    QSignalSpy themes(state.get(), &HomeState::soundThemeRequested);
    EXPECT_FALSE(state->isReady());
    EXPECT_EQ(state->selectedTab(), 0);
    EXPECT_EQ(state->backdrop().id, "aurora_mirel");
    EXPECT_FALSE(state->cloudLoadTimedOut());
    EXPECT_TRUE(state->recentDecks().isEmpty());

    ASSERT_TRUE(runUntil([&] { return state->isReady(); }));
    ASSERT_EQ(state->folderNodes().size(), 1);
    EXPECT_EQ(state->folderNodes()[0].name, "My Library");
    EXPECT_EQ(state->folderEntities().size(), 1);
    // Nothing stored: the default stays, no sound theme is set and nothing is written.
    EXPECT_EQ(themes.count(), 0);
    EXPECT_FALSE(prefs().contains("home_design_backdrop"));

    // An empty library.
    state->deleteFolder(state->folderNodes()[0].id);
    EXPECT_TRUE(state->folderNodes().isEmpty());
    EXPECT_EQ(state->recentDecks(), QList<DeckInfo>{kStartSet});
    EXPECT_TRUE(state->sharedDecks().isEmpty());
    EXPECT_TRUE(state->setSummaries().isEmpty());
    EXPECT_TRUE(state->srsDueToday().isEmpty());
    EXPECT_TRUE(state->srsMonthlyPlan().isEmpty());
}

TEST_F(HomeStateTest, StoredBackdropIsAppliedWithItsSoundThemeBeforeTheFirstSnapshot)
{
    // The last case stores an id that no design has: the default is shown and announced to the
    // sound theme, while the stored text remains untouched.
    const struct {
        QString stored;
        QString expected;
    } cases[] = {
        {"mirel_pure", "mirel_pure"},
        {"mirel_minimal", "mirel_minimal"},
        {"retired_design", "aurora_mirel"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored.toStdString());
        prefs().setString("home_design_backdrop", c.stored);
        auto state = makeState();
        // Both signals write into one list, so their order can be checked as well as their
        // content. They are connected before the event loop first runs the start-up; later, the
        // theme signal would be missed.
        QStringList seen;
        QObject::connect(state.get(), &HomeState::soundThemeRequested,
                         [&](const QString& id) { seen << QStringLiteral("theme:") + id; });
        QObject::connect(state.get(), &HomeState::changed, [&] {
            seen << QStringLiteral("changed:") + state->backdrop().id +
                        (state->isReady() ? QStringLiteral(",ready") : QString());
        });
        ASSERT_TRUE(runUntil([&] { return state->isReady(); }));
        // Guards the two index reads below; more notifications may follow the first.
        ASSERT_GE(seen.size(), 2);
        EXPECT_EQ(seen[0], QStringLiteral("theme:") + c.expected);
        // The first notification already carries both the restored backdrop and the ready flag, so
        // a window never gets a ready state that still shows the default in place of a stored
        // design.
        EXPECT_EQ(seen[1], QStringLiteral("changed:") + c.expected + QStringLiteral(",ready"));
        EXPECT_EQ(state->prefersLightForeground(), c.expected == "mirel_pure");
        // Restoring is not a choice: the stored text stays as it was.
        EXPECT_EQ(prefs().getString("home_design_backdrop"), c.stored);
    }
}

TEST_F(HomeStateTest, SignedInStartLoadsTheCloudCopyThenSubscribesThenLoadsSharedSets)
{
    backend().user = QStringLiteral("u1");
    backend().sharedSets = {receivedSet("From Ana", "view")};
    // Declared ahead of the callback, which captures it by reference and checks it for null, since
    // it is assigned only further down.
    std::unique_ptr<HomeState> state;
    bool readyWhenCloudLoaded = false;
    // Starts at -1, a value no counter has, so a callback that never ran cannot pass for zero
    // subscriptions.
    int subscriptionsWhenCloudLoaded = -1;
    // Runs inside the cloud load and records how far the start-up had come: the local library must
    // be ready and the subscription not yet made. The set created here stands for data the load
    // brings in.
    backend().onLibraryLoaded = [&] {
        readyWhenCloudLoaded = state && state->isReady();
        subscriptionsWhenCloudLoaded = backend().ownDataSubscriptions;
        repo().createSet("Cloud set");
    };
    state = makeState();
    // The subscription comes before the start-up's own shared-set load, so the events are drained
    // as well before the counters are read.
    ASSERT_TRUE(runUntil([&] { return backend().ownDataSubscriptions == 1; }));
    drainEvents();

    EXPECT_TRUE(readyWhenCloudLoaded);
    EXPECT_EQ(subscriptionsWhenCloudLoaded, 0);
    EXPECT_EQ(backend().libraryLoads, 1);
    // Once inside the cloud load, once as the start-up's own step.
    EXPECT_EQ(backend().sharedSetLoads, 2);
    EXPECT_EQ(titles(state->recentDecks()), QStringList{"Cloud set|0 cards"});
    EXPECT_EQ(titles(state->sharedDecks()), QStringList{"From Ana|0 cards • view"});
    EXPECT_EQ(state->sharedDecks()[0].sharedMode, "view");
    EXPECT_FALSE(state->cloudLoadTimedOut());

    // Listening to the session from now on.
    const int syncs = backend().syncRequests;
    // A refreshed token asks for exactly one sync, which also shows that the session listener is
    // attached by now.
    backend().announce(AuthEvent::tokenRefreshed);
    EXPECT_EQ(backend().syncRequests, syncs + 1);
}

// Without a user the shared-set step still runs and logs its start and end, but it stops at the
// sign-in check before the backend is asked. That is why the load counter stays at 0 while the log
// has all three lines.
TEST_F(HomeStateTest, SignedOutStartSkipsTheCloudButStillAsksForSharedSets)
{
    LogCapture log;
    auto state = startState();
    drainEvents();
    EXPECT_EQ(backend().libraryLoads, 0);
    EXPECT_EQ(backend().ownDataSubscriptions, 0);
    EXPECT_EQ(backend().sharedSetLoads, 0);
    EXPECT_TRUE(
        log.has(QStringLiteral(u"\U0001F535 HomeState.loadSharedSets: Fetching from cloud...")));
    EXPECT_TRUE(log.has(QStringLiteral(u"\u274C Supabase not configured or not authenticated")));
    EXPECT_TRUE(log.has(QStringLiteral(u"\u2705 HomeState.loadSharedSets complete")));
    EXPECT_FALSE(state->cloudLoadTimedOut());
}

TEST_F(HomeStateTest, SlowCloudLoadRaisesTheBannerAndItsDataArrivesLater)
{
    LogCapture log;
    backend().user = QStringLiteral("u1");
    // The filled gate holds the library load until complete() is called, so the load outlasts any
    // time the clock is advanced.
    backend().libraryGate.emplace();
    backend().onLibraryLoaded = [&] { repo().createSet("Late set"); };
    auto state = startState();
    EXPECT_EQ(state->folderNodes().size(), 1); // the local library is shown meanwhile

    // Tests the limit from both sides: 14999 ms leaves the banner down, and the next millisecond
    // reaches the 15 seconds of kCloudLoadTimeout.
    clock().advance(14999ms);
    EXPECT_FALSE(state->cloudLoadTimedOut());
    QSignalSpy changes(state.get(), &HomeState::changed);
    clock().advance(1ms);
    EXPECT_TRUE(state->cloudLoadTimedOut());
    EXPECT_GE(changes.count(), 1);
    EXPECT_TRUE(log.has(kTimeout + "loadFromCloud timed out — continuing with local data"));
    // The start-up goes on after giving up on the load. The shared sets were asked for once, by
    // the start-up's own step, as the held load has not reached its own request for them.
    EXPECT_EQ(backend().ownDataSubscriptions, 1);
    EXPECT_EQ(backend().sharedSetLoads, 1);

    // A time-out ends only the waiting, not the load: its data still reaches the repository and
    // then the snapshots. The banner stays up until it is dismissed.
    backend().libraryGate->complete(true);
    EXPECT_TRUE(
        runUntil([&] { return titles(state->recentDecks()) == QStringList{"Late set|0 cards"}; }));
    EXPECT_TRUE(state->cloudLoadTimedOut());

    changes.clear();
    state->dismissCloudTimeout();
    EXPECT_FALSE(state->cloudLoadTimedOut());
    EXPECT_EQ(changes.count(), 1);
}

// Neither a failed nor a stalled load may stop the start-up. A failure is logged and raises no
// banner, a time-out raises it, and both go on to the next step.
TEST_F(HomeStateTest, FailingOrSlowStartUpLoadsAreOnlyLogged)
{
    {
        LogCapture log;
        backend().user = QStringLiteral("u1");
        backend().failLoadLibrary = true;
        auto state = startState();
        drainEvents();
        EXPECT_TRUE(
            log.has(QStringLiteral("Startup cloud load failed (non-fatal): backend unreachable")));
        EXPECT_TRUE(
            log.has(QStringLiteral(u"\u274C Failed to load from cloud: backend unreachable")));
        EXPECT_FALSE(state->cloudLoadTimedOut());
        EXPECT_EQ(backend().ownDataSubscriptions, 1);
        EXPECT_EQ(backend().sharedSetLoads, 1); // the start-up's own step
        // Stops this state before the next block starts another one over the same backend.
        state->dispose();
    }
    {
        // Shared sets that never come hold both loads: each gives up after 15 seconds.
        LogCapture log;
        backend().failLoadLibrary = false;
        backend().sharedSetsGate.emplace();
        auto state = startState();
        clock().advance(15s);
        EXPECT_TRUE(log.has(kTimeout + "loadFromCloud timed out — continuing with local data"));
        // The two waits follow one another: the second starts when the first gives up, so the
        // shared-set time-out is due after 30 seconds in all and must not be logged yet.
        EXPECT_FALSE(log.contains(QStringLiteral("loadSharedSets timed out")));
        clock().advance(15s);
        EXPECT_TRUE(log.has(kTimeout + "loadSharedSets timed out — continuing with local data"));
        EXPECT_TRUE(state->cloudLoadTimedOut());
        // The start-up went on to listen.
        backend().announce(AuthEvent::tokenRefreshed);
        EXPECT_EQ(backend().syncRequests, 2);
        // The abandoned loads still wait at the gate; opening it lets them end before the block
        // does.
        backend().sharedSetsGate->complete(true);
    }
}

// Starts signed out, so the counters begin at 0 and whatever they show later comes from the
// events. Signing out and a changed user must neither notify nor load.
TEST_F(HomeStateTest, SignInLoadsTheCloudCopyAndSignOutIsIgnored)
{
    auto state = startState();
    drainEvents();

    QSignalSpy changes(state.get(), &HomeState::changed);
    backend().user.reset();
    backend().announce(AuthEvent::signedOut);
    backend().announce(AuthEvent::userUpdated);
    EXPECT_EQ(changes.count(), 0);
    EXPECT_EQ(backend().libraryLoads, 0);

    // The user is set before the event is announced, because the reaction's loads need a signed-in
    // backend.
    backend().user = QStringLiteral("u1");
    backend().sharedSets = {receivedSet("From Ana", "test")};
    backend().announce(AuthEvent::signedIn);
    ASSERT_TRUE(runUntil([&] { return !state->sharedDecks().isEmpty(); }));
    EXPECT_EQ(backend().libraryLoads, 1);
    EXPECT_EQ(backend().ownDataSubscriptions, 1);
    EXPECT_EQ(titles(state->sharedDecks()), QStringList{"From Ana|0 cards • test"});

    // A second sign-in: the channel is not subscribed twice.
    backend().announce(AuthEvent::signedIn);
    // The library is loaded again for the second sign-in, while the subscription count stays at 1.
    ASSERT_TRUE(runUntil([&] { return backend().libraryLoads == 2; }));
    EXPECT_EQ(backend().ownDataSubscriptions, 1);
}

TEST_F(HomeStateTest, SignInLoadsThatFailOrStallAreOnlyLogged)
{
    auto state = startState();
    drainEvents();
    backend().user = QStringLiteral("u1");

    {
        LogCapture log;
        backend().failLoadLibrary = true;
        backend().announce(AuthEvent::signedIn);
        // The subscription follows the failed load, so once it is counted the failure has been
        // logged. It also shows that a failure does not keep the state from subscribing.
        ASSERT_TRUE(runUntil([&] { return backend().ownDataSubscriptions == 1; }));
        EXPECT_TRUE(log.has(
            QStringLiteral("Post-auth cloud load failed (non-fatal): backend unreachable")));
        EXPECT_FALSE(state->cloudLoadTimedOut());
    }
    {
        LogCapture log;
        backend().failLoadLibrary = false;
        backend().sharedSetsGate.emplace();
        backend().announce(AuthEvent::signedIn);
        clock().advance(15s);
        EXPECT_TRUE(log.has(kTimeout + "Post-auth loadFromCloud timed out"));
        // A stalled load after a sign-in raises the same banner as one at start-up; the failure in
        // the block above did not.
        EXPECT_TRUE(state->cloudLoadTimedOut());
        clock().advance(15s);
        EXPECT_TRUE(log.has(kTimeout + "Post-auth loadSharedSets timed out"));
        backend().sharedSetsGate->complete(true);
    }
}

// The backend already holds a sign-in as its latest event when the start-up begins to listen. That
// event is handled too, so the library is loaded twice: once by the start-up and once by the
// reaction.
TEST_F(HomeStateTest, ALatestSignInIsHandledWhenStartUpBeginsListening)
{
    backend().user = QStringLiteral("u1");
    backend().authEvent = AuthEvent::signedIn;
    auto state = startState();
    // The start-up's own load, then the sign-in reaction's.
    ASSERT_TRUE(runUntil([&] { return backend().libraryLoads == 2; }));
}

TEST_F(HomeStateTest, SelectingTabsKeepsAnyIndexAndSearchReloadsSharedSets)
{
    backend().user = QStringLiteral("u1");
    auto state = startState();
    ASSERT_TRUE(runUntil([&] { return backend().ownDataSubscriptions == 1; }));
    // A baseline rather than a fixed number, since the start-up has asked for shared sets already.
    const int loads = backend().sharedSetLoads;

    QSignalSpy changes(state.get(), &HomeState::changed);
    state->selectTab(1);
    EXPECT_EQ(state->selectedTab(), 1);
    EXPECT_EQ(changes.count(), 1);
    EXPECT_EQ(backend().sharedSetLoads, loads);

    backend().sharedSets = {receivedSet("New share", "share")};
    state->selectTab(2);
    EXPECT_EQ(state->selectedTab(), 2);
    state->selectTab(2);
    // Selecting Search while it is already selected loads again: two calls, two more loads.
    EXPECT_EQ(backend().sharedSetLoads, loads + 2);
    EXPECT_EQ(titles(state->sharedDecks()), QStringList{"New share|0 cards • share"});

    state->selectTab(7);
    EXPECT_EQ(state->selectedTab(), 7);
}

// Creates through the state and reads the snapshots at once, without draining events. The library
// already has one folder, so the unnamed one becomes "Folder 2". getSetById() returns the same
// object that createSet() did, not a copy.
TEST_F(HomeStateTest, CreatedSetsAndFoldersTakeTheirDefaultsAndShowInTheSnapshots)
{
    auto state = startState();
    const QString libraryId = state->folderNodes()[0].id;

    const auto set = state->createSet("Biology");
    EXPECT_EQ(set->emoji, "📚");
    EXPECT_EQ(set->context, "");
    EXPECT_TRUE(set->tags.isEmpty());
    EXPECT_EQ(set->folderId, std::nullopt);

    NewSetFields fields;
    fields.folderId = libraryId;
    fields.emoji = "🧪";
    const auto inFolder = state->createSet("Chemistry", fields);
    EXPECT_TRUE(state->getFolderById(libraryId)->setIds.contains(inFolder->id));

    const auto folder = state->createFolder();
    EXPECT_EQ(folder->name, "Folder 2");

    EXPECT_EQ(titles(state->recentDecks()), (QStringList{"Biology|0 cards", "Chemistry|0 cards"}));
    ASSERT_EQ(state->setSummaries().size(), 2);
    EXPECT_EQ(state->setSummaries()[1].emoji, "🧪");
    EXPECT_EQ(state->folderNodes().size(), 2);
    EXPECT_EQ(state->getSetById(set->id), set);
}

// The set is the repository's own object, so its folderId shows each move directly, while the
// renames and the card count are read from the snapshots. An unknown set id makes the repository
// throw, and the exception passes through the state unchanged.
TEST_F(HomeStateTest, ForwardedOperationsReachTheRepositoryAndItsErrorsTheCaller)
{
    auto state = startState();
    const QString libraryId = state->folderNodes()[0].id;
    const auto set = state->createSet("Physics");

    state->moveSetToFolder(set->id, libraryId);
    EXPECT_EQ(set->folderId, libraryId);
    state->moveSetToFolder(set->id, std::nullopt);
    EXPECT_EQ(set->folderId, std::nullopt);

    state->updateSet("Physics II", set->id);
    EXPECT_EQ(state->recentDecks()[0].title, "Physics II");
    state->updateFolder(libraryId, "Shelf");
    EXPECT_EQ(state->folderNodes()[0].name, "Shelf");

    state->addCard(set->id, "q", "a");
    EXPECT_EQ(state->recentDecks()[0].subtitle, "1 card");
    try {
        state->addCard("missing", "q", "a");
        // Reached only if addCard() did not throw; without it a missing error would go unnoticed.
        ADD_FAILURE() << "no error";
    } catch (const std::invalid_argument& error) {
        EXPECT_STREQ(error.what(), "Set not found: missing");
    }

    test::await(state->deleteSet(set->id));
    EXPECT_EQ(state->recentDecks(), QList<DeckInfo>{kStartSet});
}

// The ids are also what the preferences store. Renaming one would turn a stored choice into an
// unknown id, which falls back to the default.
TEST_F(HomeStateTest, BackdropOptionsAreTheThreeDesignsInOrder)
{
    auto state = startState();
    const QList<HomeBackdropOption> options = state->backdropOptions();
    ASSERT_EQ(options.size(), 3);
    EXPECT_EQ(options[0], (HomeBackdropOption{"aurora_mirel", "Mirel' Aurora",
                                              "Aurora classic with Mirel owl illustrations",
                                              HomeBackdropKind::aurora, std::nullopt}));
    EXPECT_EQ(options[1],
              (HomeBackdropOption{"mirel_pure", "Mirel pure",
                                  "Mirel's luminous Athenian library — warm, golden, and alive "
                                  "with knowledge",
                                  HomeBackdropKind::image,
                                  QString("lib/assets/mirel_pure/bg_grand_library.jpg")}));
    EXPECT_EQ(options[2], (HomeBackdropOption{"mirel_minimal", "Mirel Minimal",
                                              "Clean, distraction-free study — no atmosphere, "
                                              "just the card",
                                              HomeBackdropKind::coded, std::nullopt}));
    EXPECT_FALSE(backdropPrefersLightForeground(options[0]));
    EXPECT_TRUE(backdropPrefersLightForeground(options[1]));
    EXPECT_FALSE(backdropPrefersLightForeground(options[2]));
}

TEST_F(HomeStateTest, SelectingABackdropSavesNewChoicesOnly)
{
    auto state = startState();
    QSignalSpy changes(state.get(), &HomeState::changed);
    QSignalSpy themes(state.get(), &HomeState::soundThemeRequested);

    // Stored before the call returns; nothing waits for it.
    state->selectBackdrop("mirel_pure");
    EXPECT_EQ(state->backdrop().id, "mirel_pure");
    EXPECT_TRUE(state->prefersLightForeground());
    EXPECT_EQ(prefs().getString("home_design_backdrop"), "mirel_pure");
    EXPECT_EQ(changes.count(), 1);
    ASSERT_EQ(themes.count(), 1);
    EXPECT_EQ(themes[0][0].toString(), "mirel_pure");

    // The current one again: no save, no notification.
    prefs().setString("home_design_backdrop", "marker");
    state->selectBackdrop("mirel_pure");
    // A save would have replaced the marker, so finding it shows that nothing was written.
    EXPECT_EQ(prefs().getString("home_design_backdrop"), "marker");
    EXPECT_EQ(changes.count(), 1);
    EXPECT_EQ(themes.count(), 1);

    // An unknown id selects the default.
    state->selectBackdrop("neon");
    EXPECT_EQ(state->backdrop().id, "aurora_mirel");
    EXPECT_EQ(prefs().getString("home_design_backdrop"), "aurora_mirel");
    EXPECT_EQ(changes.count(), 2);
    EXPECT_EQ(themes[1][0].toString(), "aurora_mirel");
    // The unknown id is resolved to the default before it is compared with the current design. The
    // default is selected already, so the count stays at 2.
    state->selectBackdrop("neon");
    EXPECT_EQ(changes.count(), 2);
}

// Five own sets differ in origin and mode, beside one set received from the backend. The shared
// list takes the received set first and then the copies made from someone else's deck, except
// collaborative ones; the recent list keeps all five own sets.
TEST_F(HomeStateTest, SharedDecksHoldReceivedSetsThenReceivedCopiesThatAreNotCollaborative)
{
    backend().user = QStringLiteral("u1");
    backend().sharedSets = {receivedSet("Received", "view")};
    auto state = startState();
    ASSERT_TRUE(runUntil([&] { return !state->sharedDecks().isEmpty(); }));

    const auto own = addSet("Own", 2);
    const auto sharing = addSet("Mine shared");
    const auto plainCopy = addSet("Copy without mode", 1);
    const auto collaborate = addSet("Together");
    const auto viewCopy = addSet("View copy");
    SetChanges toOwnDeck;
    // The origin is the set's own id, which marks a deck this user shares and not a received copy,
    // so it must stay out of the shared list.
    toOwnDeck.originSharedId = sharing->id;
    toOwnDeck.sharedMode = "share";
    repo().updateSet(sharing->id, toOwnDeck);
    SetChanges noMode;
    noMode.originSharedId = "deck-a";
    repo().updateSet(plainCopy->id, noMode);
    SetChanges collab;
    collab.originSharedId = "deck-b";
    // Capitalised on purpose: the set is left out of the shared list all the same, whereas "View"
    // is kept and shown as written.
    collab.sharedMode = "Collaborate";
    repo().updateSet(collaborate->id, collab);
    SetChanges view;
    view.originSharedId = "deck-c";
    view.sharedMode = "View";
    repo().updateSet(viewCopy->id, view);

    // The ids of decks being shared come in with the shared-set load, so it has to run before
    // isActiveSharer can be true.
    backend().activeSharerDeckIds = {sharing->id};
    test::await(state->loadSharedSets());

    EXPECT_EQ(titles(state->sharedDecks()),
              (QStringList{"Received|0 cards • view", "Copy without mode|1 card • shared",
                           "View copy|0 cards • View"}));
    // The word "shared" in the subtitle only fills in for a missing mode; the field itself stays
    // empty.
    EXPECT_EQ(state->sharedDecks()[1].sharedMode, std::nullopt);
    ASSERT_EQ(state->recentDecks().size(), 5);
    EXPECT_EQ(state->recentDecks()[0].subtitle, "2 cards");
    EXPECT_EQ(state->recentDecks()[0].icon, "style");
    EXPECT_EQ(state->recentDecks()[0].setId, own->id);
    EXPECT_FALSE(state->recentDecks()[0].isActiveSharer);
    EXPECT_TRUE(state->recentDecks()[1].isActiveSharer);
    EXPECT_EQ(state->sharedSetEntities().size(), 1);
}

// Review dates in the time zone the tests run in (Europe/Berlin); the clock stands at
// 1 May 2024, 09:00 local.
TEST_F(HomeStateTest, AChangeRebuildsOnlyTheSnapshotsItTouches)
{
    auto state = startState();
    const QString libraryId = state->folderNodes()[0].id;
    const auto a = state->createSet("A", {.folderId = libraryId});
    const auto b = addSet("B", 2);
    const auto c = addSet("C", 1);
    // B and C were added past the state, so their snapshots arrive with a later notification.
    // Waiting here keeps that rebuild out of the first step's counts.
    ASSERT_TRUE(runUntil([&] { return state->setSummaries().size() == 3; }));
    // These are copies, although the accessors return references. They keep the values from before
    // the steps for the comparison at the end.
    const QList<SetSummary> summaries = state->setSummaries();
    const QList<library::FolderNode> nodes = state->folderNodes();
    QSignalSpy notified(state.get(), &HomeState::changed);

    // One change to the repository with the number of snapshots of each kind it may rebuild, and
    // whether the state notifies.
    struct Step {
        const char* name;
        std::function<void()> run;
        quint64 summaries;
        quint64 decks;
        quint64 folderNodes;
        bool notifies;
    };
    // The counts follow from what is touched. A rating rebuilds one summary and one deck; two
    // edits in one turn touch sets B and C and are gathered into one notification. Moving A out of
    // its folder also rebuilds the folder node, whose set count falls from 1 to 0. The sync state
    // is in no snapshot, so it causes neither a rebuild nor a signal.
    const std::vector<Step> steps = {
        {"a rating",
         [&] { repo().rateCards(b->id, {{.cardId = b->cards[0].id, .status = CardStatus::good}}); },
         1, 1, 0, true},
        {"two edits of one turn",
         [&] {
             repo().updateCard(c->id, c->cards[0].id, "q", "a");
             repo().toggleFlag(b->id, b->cards[1].id);
         },
         2, 2, 0, true},
        {"a folder renamed", [&] { repo().updateFolder(libraryId, {.name = QString("Renamed")}); },
         0, 0, 1, true},
        {"a set moved out of its folder", [&] { repo().updateSet(a->id, {.folderId = QString()}); },
         1, 1, 1, true},
        {"the sync state", [&] { repo().setSyncStatus(SyncStatus::syncing); }, 0, 0, 0, false},
        {"everything", [&] { repo().saveLocalOnly(); }, 3, 3, 1, true},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        // Has to be a copy: snapshotCounts() returns a reference to the live counters, and a
        // reference here would make each difference 0.
        const HomeSnapshotCounts before = state->snapshotCounts();
        notified.clear();
        step.run();
        drainEvents();
        const HomeSnapshotCounts& after = state->snapshotCounts();
        EXPECT_EQ(after.setSummaries - before.setSummaries, step.summaries);
        EXPECT_EQ(after.decks - before.decks, step.decks);
        EXPECT_EQ(after.folderNodes - before.folderNodes, step.folderNodes);
        EXPECT_EQ(notified.count(), step.notifies ? 1 : 0);
    }
    // The rebuilt snapshots hold the new values, the kept ones their old ones.
    EXPECT_EQ(state->setSummaries()[1].goodCount, 1);
    EXPECT_EQ(summaries[1].goodCount, 0);
    EXPECT_EQ(state->setSummaries()[0].folderId, std::nullopt);
    EXPECT_EQ(state->folderNodes()[0].name, "Renamed");
    EXPECT_EQ(state->folderNodes()[0].setCount, 0);
    EXPECT_EQ(nodes[0].setCount, 1);
    EXPECT_EQ(state->lastChange(), LibraryChange::all());
}

// The dates are written into the cards directly and nothing is notified, which works because the
// plan is computed from the cards on each call. The clock stands at 1 May 2024, 09:00.
TEST_F(HomeStateTest, DueTodayCountsUnscheduledAndPastCardsSortedByCodeUnits)
{
    auto state = startState();
    const auto beta = addSet("beta", 5);
    const auto upper = addSet("Zeta", 1);
    const auto lower = addSet("alpha", 1);
    const auto later = addSet("later", 2);
    addSet("empty");

    beta->cards[0].nextReviewDate = Timestamp::fromParts(2024, 4, 30, 8, 0);  // yesterday
    beta->cards[1].nextReviewDate = Timestamp::fromParts(2024, 5, 1, 23, 59); // later today
    beta->cards[2].nextReviewDate = Timestamp::fromParts(2024, 5, 2, 0, 0);   // tomorrow
    beta->cards[3].nextReviewDate = Timestamp::fromParts(2023, 1, 1);         // long ago
    // beta->cards[4] was never scheduled.
    // 23:30 UTC is already 2 May in Berlin; the day counts as held.
    upper->cards[0].nextReviewDate = Timestamp::fromParts(2024, 5, 1, 23, 30, 0, 0, 0, true);
    // 2 May 00:30 in Berlin is still 1 May in UTC, but held as local it is tomorrow.
    lower->cards[0].nextReviewDate = Timestamp::fromParts(2024, 5, 2, 0, 30);
    later->cards[0].nextReviewDate = Timestamp::fromParts(2024, 5, 3);
    later->cards[1].nextReviewDate = Timestamp::fromParts(2024, 6, 3);

    const QList<SrsPlanEntry> due = state->srsDueToday();
    // beta counts 4: yesterday, later today, long ago and never scheduled; only the card of 2 May
    // is left out. alpha and later have nothing due and the empty set has no cards, so none of
    // them gets an entry. "Zeta" comes before "beta" because capital letters have lower code
    // units.
    ASSERT_EQ(due.size(), 2);
    EXPECT_EQ(due[0], (SrsPlanEntry{upper->id, "Zeta", upper->color, "📚", 1}));
    EXPECT_EQ(due[1], (SrsPlanEntry{beta->id, "beta", beta->color, "📚", 4}));

    // Computed on each call from the clock.
    clock().advance(24h);
    QStringList names;
    for (const SrsPlanEntry& entry : state->srsDueToday())
        names << entry.name + u':' + QString::number(entry.dueCount);
    EXPECT_EQ(names, (QStringList{"Zeta:1", "alpha:1", "beta:5"}));
}

TEST_F(HomeStateTest, MonthlyPlanCountsScheduledCardsPerDayInFirstMetOrder)
{
    auto state = startState();
    // Elements in braces are evaluated from left to right, so b-set is created first, and its
    // cards are the first to be met by the plan.
    const auto sets = QList{addSet("b-set", 4), addSet("A-set", 3)};
    const auto& b = sets[0];
    const auto& a = sets[1];
    b->cards[0].nextReviewDate = Timestamp::fromParts(2024, 7, 1, 18, 0);
    b->cards[1].nextReviewDate = Timestamp::fromParts(2020, 2, 29, 7, 0);
    b->cards[2].nextReviewDate = Timestamp::fromParts(2024, 7, 1, 6, 0);
    // b->cards[3] has no date and is left out.
    a->cards[0].nextReviewDate = Timestamp::fromParts(2030, 12, 31);
    a->cards[1].nextReviewDate = Timestamp::fromParts(2024, 7, 1, 23, 0);
    a->cards[2].nextReviewDate = Timestamp::fromParts(2024, 7, 1, 22, 30, 0, 0, 0, true);

    const SrsMonthlyPlan plan = state->srsMonthlyPlan();
    // Days stand in the order the cards name them, not by date: b-set gives 1 July 2024 and 29
    // February 2020, then A-set adds 31 December 2030. Past and far-off days are kept alike.
    EXPECT_EQ(plan.keys(),
              (QList<QDate>{QDate(2024, 7, 1), QDate(2020, 2, 29), QDate(2030, 12, 31)}));
    const QList<SrsPlanEntry> july = plan.value(QDate(2024, 7, 1));
    // Both sets have two cards on 1 July, whatever the hour. Within a day the entries are sorted
    // by name, so A-set comes first although b-set was met first.
    ASSERT_EQ(july.size(), 2);
    EXPECT_EQ(july[0], (SrsPlanEntry{a->id, "A-set", a->color, "📚", 2}));
    EXPECT_EQ(july[1], (SrsPlanEntry{b->id, "b-set", b->color, "📚", 2}));
    // QList's value(0) gives a default entry when the list is empty, so a missing day fails the
    // comparison instead of reading out of range.
    EXPECT_EQ(plan.value(QDate(2020, 2, 29)).value(0).dueCount, 1);
    EXPECT_EQ(plan.value(QDate(2030, 12, 31)).value(0).setId, a->id);
}

TEST_F(HomeStateTest, DisposedStateNeitherFollowsTheRepositoryNorSignIns)
{
    auto state = startState();
    // Lets the start-up finish and attach its listeners first, so that dispose() has something to
    // detach.
    drainEvents();
    state->dispose();
    QSignalSpy changes(state.get(), &HomeState::changed);

    repo().createSet("After");
    EXPECT_TRUE(state->setSummaries().isEmpty());
    backend().user = QStringLiteral("u1");
    backend().announce(AuthEvent::signedIn);
    // Even a command called on the disposed state sends no signal.
    state->selectBackdrop("mirel_minimal");
    drainEvents();
    EXPECT_EQ(changes.count(), 0);
    EXPECT_EQ(backend().libraryLoads, 0);
}

// The state is ready but its start-up still waits at the gate when it is disposed. Both ways on
// are then tried, the time-out and the finished load, and neither may raise the banner, notify or
// subscribe.
TEST_F(HomeStateTest, DisposingDuringStartUpStopsItBeforeItListens)
{
    backend().user = QStringLiteral("u1");
    backend().libraryGate.emplace();
    auto state = startState();
    state->dispose();
    QSignalSpy changes(state.get(), &HomeState::changed);

    clock().advance(15s);
    backend().libraryGate->complete(true);
    drainEvents();
    EXPECT_FALSE(state->cloudLoadTimedOut());
    EXPECT_EQ(changes.count(), 0);
    EXPECT_EQ(backend().ownDataSubscriptions, 0);

    // No listener was attached after the dispose.
    backend().announce(AuthEvent::signedIn);
    drainEvents();
    // The one load was started before the dispose; the sign-in announced afterwards adds none.
    EXPECT_EQ(backend().libraryLoads, 1);
}

TEST_F(HomeStateTest, DestroyedStateLeavesItsPendingStartUpHarmless)
{
    backend().user = QStringLiteral("u1");
    backend().libraryGate.emplace();
    auto state = startState();
    // Destroys the state while its start-up is suspended in the cloud load. The time-out, the
    // load's end and a sign-in all come afterwards, and none of them may touch the destroyed
    // object or start another load.
    state.reset();
    clock().advance(15s);
    backend().libraryGate->complete(true);
    backend().announce(AuthEvent::signedIn);
    drainEvents();
    EXPECT_EQ(backend().libraryLoads, 1);
}

} // namespace
} // namespace tavora
