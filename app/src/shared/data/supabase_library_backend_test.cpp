/*
 * Tests the sync runner through whole devices, each with its own folder, repository and clock,
 * that share one account on a test backend. A test changes data through a repository, lets the
 * device settle with idle(), then checks the repository, the runFinished signals and the deck
 * names read straight from the backend. Retry waits pass when a test advances the device's clock,
 * so minutes of waiting take no real time. Stopping and restarting the backend stands for an
 * outage, while setOnline(false) holds back one device and leaves the others working.
 */
#include "src/shared/data/supabase_library_backend.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>

#include "src/shared/data/backend_client/client_test_fixture.h"
#include "src/shared/data/flash_repository.h"
#include "src/shared/data/sync_device_fixture.h"

namespace tavora::test {
namespace {

using std::chrono::seconds;

const QString kEmail = QStringLiteral("lena@example.com");
const QString kPassword = QStringLiteral("pass-word-1");

// One "device" with the helpers these tests read it by.
struct Device : SyncDevice {
    using SyncDevice::SyncDevice;

    // Sets by name, each with its cards as "question" in order.
    QMap<QString, QStringList> library()
    {
        QMap<QString, QStringList> result;
        for (const auto& set : repo().sets()) {
            QStringList cards;
            for (const FlashCard& card : set->cards)
                cards << card.question;
            // Inserting under the same name replaces the earlier entry, so two sets with one name
            // would show up as one; the tests give their sets distinct names.
            result.insert(set->name, cards);
        }
        return result;
    }

    // Returns a copy of the first card in the set with this question, so later edits in the
    // repository don't show in it. The set must exist. A missing question fails the test without
    // stopping it and yields an empty card.
    FlashCard card(const QString& setId, const QString& question)
    {
        for (const FlashCard& c : repo().getSetById(setId)->cards)
            if (c.question == question)
                return c;
        ADD_FAILURE() << "no card " << question.toStdString();
        return {};
    }
};

// Builds the devices of a test and reads the backend's decks. GoogleTest makes a new fixture
// object for each test, so the account and folders start afresh every time.
class SyncRunnerTest : public BackendClientTestBase {
protected:
    // Gives the device a folder of its own, so two devices in one test share data through the
    // backend and not through the disk. With signedIn false the caller can later use signIn().
    std::unique_ptr<Device> device(const QString& name, bool signedIn = true)
    {
        auto folder = std::make_unique<QTemporaryDir>();
        const AppPaths devicePaths = AppPaths::under(folder->path());
        EXPECT_TRUE(devicePaths.ensureExist());
        // The fixture keeps the folder because QTemporaryDir removes its directory when destroyed.
        // The device is a local of the test body, so it is gone before the directory is.
        folders.push_back(std::move(folder));
        auto made = std::make_unique<Device>(name, devicePaths, settings);
        if (signedIn)
            signIn(*made);
        return made;
    }

    // The first call in a test creates the account and later calls sign in to it, which is what
    // makes devices "a" and "b" see the same library.
    void signIn(Device& d)
    {
        if (!accountMade) {
            await(d.engine.client->signUp(kEmail, kPassword));
            accountMade = true;
        } else {
            await(d.engine.client->signInWithPassword(kEmail, kPassword));
        }
    }

    // Asks the backend itself instead of the repository, so a set that exists only on the device
    // is not counted. The query names no order, hence the sort; expected lists must be
    // alphabetical.
    QStringList backendDeckNames(Device& d)
    {
        const HttpReply reply = await(d.engine.client->sendChecked(
            "GET", QStringLiteral("/rest/v1/decks"), QUrlQuery(QStringLiteral("select=name"))));
        QStringList names;
        for (const Json& row : parseJson(reply.body))
            names << readString(row, "name");
        names.sort();
        return names;
    }

    std::vector<std::unique_ptr<QTemporaryDir>> folders;
    // Set by the first sign-up, since the same address must not be signed up a second time.
    bool accountMade = false;
};

TEST_F(SyncRunnerTest, FailedRunsAreRetriedAfterGrowingWaitsOnTheClock)
{
    auto a = device(QStringLiteral("a"));
    a->start();
    // The spy is attached after start(), so the runs made while starting are not in its counts.
    QSignalSpy runs(a->backend, &SupabaseLibraryBackend::runFinished);
    ASSERT_EQ(a->repo().syncStatus(), SyncStatus::synced);

    backend->stop();
    // Creating a set asks for a run by itself; with the backend stopped, that run is the first
    // failure and starts the 30 s wait.
    a->repo().createSet(QStringLiteral("Biology"));
    a->idle();
    ASSERT_EQ(runs.count(), 1);
    EXPECT_FALSE(runs.last().at(0).toBool());
    EXPECT_EQ(a->repo().syncStatus(), SyncStatus::offline);
    EXPECT_FALSE(a->repo().isOnline());

    // Each failure doubles the wait until the cap: 30, 60, 120, 240, then 480 is cut to 300. The
    // second 300 shows that the wait stays there.
    for (const int wait : {30, 60, 120, 240, 300, 300}) {
        SCOPED_TRACE(wait);
        const auto before = runs.count();
        // Stopping one second short and then adding that second pins the wait exactly: for 30,
        // nothing may run at 29 and one run must have happened at 30.
        a->clock().advance(seconds(wait - 1));
        drainEvents();
        EXPECT_EQ(runs.count(), before) << "ran early";
        a->clock().advance(seconds(1));
        a->idle();
        ASSERT_EQ(runs.count(), before + 1);
        EXPECT_FALSE(runs.last().at(0).toBool());
        EXPECT_EQ(a->repo().syncStatus(), SyncStatus::offline);
    }

    // Back up: the next retry succeeds and the waits start over.
    backend->restart();
    a->clock().advance(seconds(300));
    a->idle();
    EXPECT_TRUE(runs.last().at(0).toBool());
    EXPECT_EQ(a->repo().syncStatus(), SyncStatus::synced);
    EXPECT_FALSE(a->backend->isRetryScheduled());
    EXPECT_EQ(backendDeckNames(*a), QStringList{QStringLiteral("Biology")});
    // The synced status is shown for kSyncedShownFor, 3 s, and then falls back to idle, also on
    // the device's clock.
    a->clock().advance(SupabaseLibraryBackend::kSyncedShownFor);
    EXPECT_EQ(a->repo().syncStatus(), SyncStatus::idle);

    // A new failure after the success must wait 30 s again, not 300: no run at 29 s, one at 30 s.
    backend->stop();
    a->runSync();
    ASSERT_FALSE(runs.last().at(0).toBool());
    const auto before = runs.count();
    a->clock().advance(seconds(29));
    drainEvents();
    EXPECT_EQ(runs.count(), before);
    a->clock().advance(seconds(1));
    a->idle();
    EXPECT_EQ(runs.count(), before + 1);
}

TEST_F(SyncRunnerTest, ASetDeletedWhileTheBackendIsDownIsDeletedThereOnceItIsBack)
{
    auto a = device(QStringLiteral("a"));
    a->start();
    const QString biology = a->repo().createSet(QStringLiteral("Biology"))->id;
    a->repo().createSet(QStringLiteral("Chemistry"));
    a->runSync();
    ASSERT_EQ(backendDeckNames(*a),
              (QStringList{QStringLiteral("Biology"), QStringLiteral("Chemistry")}));

    backend->stop();
    a->runSync();
    ASSERT_FALSE(a->repo().isOnline());
    await(a->repo().deleteSet(biology));
    a->idle();
    // The delete could not reach the backend, so the repository must remember the id; otherwise
    // the deck would still be there after the outage with nothing left to remove it.
    EXPECT_TRUE(a->repo().pendingDeckDeletes().contains(biology));

    backend->restart();
    // No sync is requested here. The retry left by the failed run comes due and must carry the
    // delete with it.
    a->clock().advance(SupabaseLibraryBackend::kFirstRetryDelay);
    a->idle();
    EXPECT_EQ(backendDeckNames(*a), QStringList{QStringLiteral("Chemistry")});
    EXPECT_TRUE(a->repo().pendingDeckDeletes().isEmpty());
    // Nor does a later run bring the set back.
    a->runSync();
    EXPECT_EQ(a->library().keys(), QStringList{QStringLiteral("Chemistry")});
}

TEST_F(SyncRunnerTest, ALoadDuringAPushKeepsWhatThePushSends)
{
    auto a = device(QStringLiteral("a"));
    a->start();
    // The new set's run is on its way when the load starts; the load must not read the backend
    // before the set is there and then take the set for deleted elsewhere.
    const QString id = a->repo().createSet(QStringLiteral("Fresh"))->id;
    // No load has begun yet, so isSyncing() can only be true because of the run. Without this
    // check the load might start after the push and the test would prove nothing.
    ASSERT_TRUE(a->backend->isSyncing());
    await(a->repo().loadFromCloud());
    a->idle();
    EXPECT_TRUE(a->repo().getSetById(id));
    EXPECT_EQ(backendDeckNames(*a), QStringList{QStringLiteral("Fresh")});
}

TEST_F(SyncRunnerTest, RequestsDuringARunCauseExactlyOneMoreRun)
{
    auto a = device(QStringLiteral("a"));
    a->start();
    QSignalSpy runs(a->backend, &SupabaseLibraryBackend::runFinished);

    a->backend->requestSync();
    ASSERT_TRUE(a->backend->isSyncing());
    // Both new sets and the explicit request fall into the first run. They are merged into a
    // single second run, which has to carry both sets, so the count is 2 and not 4.
    a->repo().createSet(QStringLiteral("One"));
    a->repo().createSet(QStringLiteral("Two"));
    a->backend->requestSync();
    a->idle();

    EXPECT_EQ(runs.count(), 2);
    EXPECT_EQ(backendDeckNames(*a), (QStringList{QStringLiteral("One"), QStringLiteral("Two")}));

    // A lone request is one run.
    a->runSync();
    EXPECT_EQ(runs.count(), 3);

    // A change asked for as the extra run ends gets a run of its own.
    a->backend->requestSync();
    // The first request starts run 4 and this one, made during it, causes run 5.
    a->backend->requestSync();
    int finished = 0;
    QObject::connect(a->backend, &SupabaseLibraryBackend::runFinished, a->backend, [&] {
        // Acts on the second signal only, at the end of run 5. Its request leads to run 6, whose
        // own signal must not ask again, or the runs would never end.
        if (++finished != 2)
            return;
        // The slot runs inside the signal, while the runner is still finishing the extra run. A
        // request lost at that moment would leave "Three" on the device and the count at 5.
        a->repo().createSet(QStringLiteral("Three"));
        a->backend->requestSync();
    });
    a->idle();
    EXPECT_EQ(runs.count(), 6);
    EXPECT_EQ(backendDeckNames(*a),
              (QStringList{QStringLiteral("One"), QStringLiteral("Three"), QStringLiteral("Two")}));
}

TEST_F(SyncRunnerTest, TwoDevicesConvergeAndTheLaterWriterWins)
{
    auto a = device(QStringLiteral("a"));
    a->start();
    auto& ra = a->repo();
    const auto bio = ra.createSet(QStringLiteral("Biology"));
    const auto chem = ra.createSet(QStringLiteral("Chemistry"));
    const QString bioId = bio->id;
    const QString chemId = chem->id;
    a->clock().advance(seconds(1));
    ra.addCardToSet(bioId, QStringLiteral("Cell"), QStringLiteral("unit of life"));
    ra.addCardToSet(bioId, QStringLiteral("Gene"), QStringLiteral("unit of heredity"));
    ra.addCardToSet(bioId, QStringLiteral("Enzyme"), QStringLiteral("catalyst"));
    ra.addCardToSet(chemId, QStringLiteral("Atom"), QStringLiteral("smallest unit"));
    a->idle();

    auto b = device(QStringLiteral("b"));
    b->start();
    await(b->repo().loadFromCloud());
    b->idle();
    EXPECT_EQ(b->library(), a->library());

    // A writes "Cell" before B and "Gene" after B, but B pushes first.
    ra.setOnline(false);
    a->clock().advance(seconds(10));
    ra.updateCard(bioId, a->card(bioId, QStringLiteral("Cell")).id, QStringLiteral("Cell A"),
                  QStringLiteral("early"));
    a->clock().advance(seconds(190));
    // Counting both clocks from the same start, A writes "Cell A" at 11 s and "Gene A" at 201 s.
    ra.updateCard(bioId, a->card(bioId, QStringLiteral("Gene")).id, QStringLiteral("Gene A"),
                  QStringLiteral("late"));
    a->idle();

    auto& rb = b->repo();
    b->clock().advance(seconds(100));
    // B writes both cards at 100 s, after "Cell A" and before "Gene A". The winner is therefore
    // "Cell B" for one card and "Gene A" for the other, decided by card and by time of writing,
    // not by who pushed first.
    rb.updateCard(bioId, b->card(bioId, QStringLiteral("Cell")).id, QStringLiteral("Cell B"),
                  QStringLiteral("late"));
    rb.updateCard(bioId, b->card(bioId, QStringLiteral("Gene")).id, QStringLiteral("Gene B"),
                  QStringLiteral("early"));
    b->idle();

    ra.setOnline(true);
    // The order matters: A's run sends "Gene A" and takes "Cell B", and B's run after it can then
    // pick up "Gene A". No load is needed for either.
    a->runSync();
    b->runSync();
    const QStringList afterConflict = {QStringLiteral("Cell B"), QStringLiteral("Enzyme"),
                                       QStringLiteral("Gene A")};
    // Sorts a copy, because these checks are about which cards survive and not about their order.
    auto sorted = [](QStringList list) {
        list.sort();
        return list;
    };
    EXPECT_EQ(sorted(a->library().value(QStringLiteral("Biology"))), afterConflict);
    EXPECT_EQ(sorted(b->library().value(QStringLiteral("Biology"))), afterConflict);

    // A set deleted on A goes from B at B's next run.
    await(ra.deleteSet(chemId));
    a->idle();
    b->runSync();
    EXPECT_FALSE(b->library().contains(QStringLiteral("Chemistry")));

    // A card deleted and a set created on A reach B with its next load.
    a->clock().advance(seconds(10));
    ra.removeCards(bioId, {a->card(bioId, QStringLiteral("Enzyme")).id});
    const QString physicsId = ra.createSet(QStringLiteral("Physics"))->id;
    ra.addCardToSet(physicsId, QStringLiteral("Force"), QStringLiteral("push or pull"));
    a->idle();
    // An empty list means the backend has taken the delete, so B's load below can learn of it.
    EXPECT_TRUE(ra.pendingCardDeletes().isEmpty());
    await(rb.loadFromCloud());
    b->idle();
    EXPECT_EQ(sorted(b->library().value(QStringLiteral("Biology"))),
              (QStringList{QStringLiteral("Cell B"), QStringLiteral("Gene A")}));
    EXPECT_EQ(b->library().value(QStringLiteral("Physics")), QStringList{QStringLiteral("Force")});

    // Edits B makes offline survive its next load and are pushed once it is online.
    rb.setOnline(false);
    // Takes B's clock from 100 s to 400 s, past the 211 s at which A wrote "Force", so B's edit is
    // the later one.
    b->clock().advance(seconds(300));
    rb.updateCard(physicsId, b->card(physicsId, QStringLiteral("Force")).id,
                  QStringLiteral("Force B"), QStringLiteral("offline edit"));
    rb.addCardToSet(physicsId, QStringLiteral("Mass"), QStringLiteral("offline card"));
    b->idle();
    await(rb.loadFromCloud());
    b->idle();
    EXPECT_EQ(sorted(b->library().value(QStringLiteral("Physics"))),
              (QStringList{QStringLiteral("Force B"), QStringLiteral("Mass")}));
    rb.setOnline(true);
    b->runSync();

    await(ra.loadFromCloud());
    a->idle();
    // Both devices are held to the same literal result, since comparing them only with each other
    // would also pass if both had lost the same card.
    const QMap<QString, QStringList> expected = {
        {QStringLiteral("Biology"), {QStringLiteral("Cell B"), QStringLiteral("Gene A")}},
        {QStringLiteral("Physics"), {QStringLiteral("Force B"), QStringLiteral("Mass")}},
    };
    for (Device* d : {a.get(), b.get()}) {
        QMap<QString, QStringList> library = d->library();
        for (QStringList& cards : library)
            cards.sort();
        EXPECT_EQ(library, expected);
    }
}

TEST_F(SyncRunnerTest, SignedOutNothingIsSentAndTheWorkIsPushedAfterSignIn)
{
    auto solo = device(QStringLiteral("solo"), false);
    solo->start();
    QSignalSpy runs(solo->backend, &SupabaseLibraryBackend::runFinished);
    const QString setId = solo->repo().createSet(QStringLiteral("Notes made signed out"))->id;
    solo->repo().addCardToSet(setId, QStringLiteral("Q"), QStringLiteral("A"));
    // Even an explicit request makes no run while signed out. It is not counted as a failure
    // either: no signal, no retry and no offline status.
    solo->runSync();
    EXPECT_EQ(runs.count(), 0);
    EXPECT_FALSE(solo->backend->isRetryScheduled());
    EXPECT_EQ(solo->repo().syncStatus(), SyncStatus::idle);

    signIn(*solo);
    // The backend has never seen this set. The load must keep it as unsent work instead of taking
    // its absence for a deletion.
    await(solo->repo().loadFromCloud());
    solo->idle();
    EXPECT_EQ(solo->library().value(QStringLiteral("Notes made signed out")),
              QStringList{QStringLiteral("Q")});
    EXPECT_EQ(backendDeckNames(*solo), QStringList{QStringLiteral("Notes made signed out")});
    EXPECT_GE(runs.count(), 1);
}

TEST_F(SyncRunnerTest, FlagsGoOutFirstAndReachTheOtherDeviceWithItsLoad)
{
    auto a = device(QStringLiteral("a"));
    a->start();
    const QString setId = a->repo().createSet(QStringLiteral("Biology"))->id;
    const QString cellId =
        a->repo().addCardToSet(setId, QStringLiteral("Cell"), QStringLiteral("a")).id;
    const QString geneId =
        a->repo().addCardToSet(setId, QStringLiteral("Gene"), QStringLiteral("a")).id;
    a->idle();
    a->repo().toggleFlag(setId, cellId);
    a->repo().toggleFlag(setId, geneId);
    a->idle();
    EXPECT_TRUE(a->repo().pendingFlagChanges().isEmpty());

    auto b = device(QStringLiteral("b"));
    b->start();
    // A flag B changes while offline stays as B set it through the load.
    await(b->repo().loadFromCloud());
    b->idle();
    // The flags may arrive after the load itself has finished, so the test waits for the card to
    // change.
    ASSERT_TRUE(runUntil([&] { return b->repo().getSetById(setId)->findCard(cellId)->isFlagged; }));
    b->idle();
    b->repo().setOnline(false);
    b->repo().toggleFlag(setId, geneId);
    // Starts capturing only now, so the log line of B's first load can't end the wait below.
    LogCapture log;
    await(b->repo().loadFromCloud());
    // B's flags should not change here, which leaves nothing in the repository to wait for.
    // Checking at once could pass before the backend's flags were even read, so the log line is
    // the sign that they were.
    ASSERT_TRUE(runUntil([&] { return log.hasStart(QStringLiteral("🚩 loadFlagsFromCloud: ")); }));
    b->idle();
    const auto set = b->repo().getSetById(setId);
    EXPECT_TRUE(set->findCard(cellId)->isFlagged);
    EXPECT_FALSE(set->findCard(geneId)->isFlagged);
    // The default is true so that a missing entry fails the check; only a stored false, B's unsent
    // change, passes.
    EXPECT_EQ(b->repo().pendingFlagChanges().value(geneId, true), false);

    b->repo().setOnline(true);
    b->runSync();
    EXPECT_TRUE(b->repo().pendingFlagChanges().isEmpty());
    await(a->repo().loadFromCloud());
    a->idle();
    ASSERT_TRUE(
        runUntil([&] { return !a->repo().getSetById(setId)->findCard(geneId)->isFlagged; }));
    EXPECT_TRUE(a->repo().getSetById(setId)->findCard(cellId)->isFlagged);
}

TEST_F(SyncRunnerTest, SingleFieldWritesReachTheBackendAndFailSignedOutWhereTheyMust)
{
    auto solo = device(QStringLiteral("solo"), false);
    LibraryBackend& api = *solo->backend;
    // Signed out, the two deck settings fail with an error the caller can see, while
    // deleteCardCollaborate reports failure by returning false.
    EXPECT_EQ(await(errorOf(api.setPublished(QStringLiteral("s1"), true))), "Not authenticated");
    EXPECT_EQ(await(errorOf(api.setShowInLanguageApp(QStringLiteral("s1"), true))),
              "Not authenticated");
    EXPECT_FALSE(await(api.deleteCardCollaborate(QStringLiteral("c1"), QStringLiteral("s9"))));

    signIn(*solo);
    solo->start();
    const QString setId = solo->repo().createSet(QStringLiteral("Biology"))->id;
    const QString cardId =
        solo->repo().addCardToSet(setId, QStringLiteral("Cell"), QStringLiteral("a")).id;
    // Lets the new deck and card reach the backend before the single-field writes below refer to
    // their ids.
    solo->idle();

    await(api.setPublished(setId, true));
    await(api.setShowInLanguageApp(setId, true));
    await(api.setCardSavedHints(cardId, {QStringLiteral("first"), QStringLiteral("second")}));
    await(api.setCardMnemonicImage(cardId, QStringLiteral("https://img.test/cell.png")));
    await(api.setCardAiVerdict(cardId, QStringLiteral("close"), QStringLiteral("partial")));
    // Clears the image set two calls earlier. Setting it first gives the clearing something to
    // remove; on a card that never had an image the final check would prove nothing.
    await(api.setCardMnemonicImage(cardId, std::nullopt));

    await(solo->repo().loadFromCloud());
    solo->idle();
    const auto set = solo->repo().getSetById(setId);
    EXPECT_TRUE(set->isPublic);
    EXPECT_TRUE(set->showInLanguageApp);
    const FlashCard* card = set->findCard(cardId);
    ASSERT_TRUE(card);
    EXPECT_EQ(card->savedHints, (QStringList{QStringLiteral("first"), QStringLiteral("second")}));
    // The call passes the note before the verdict, both as strings; checking both fields would
    // reveal them being swapped.
    EXPECT_EQ(card->aiVerdict, QStringLiteral("partial"));
    EXPECT_EQ(card->aiVerdictNote, QStringLiteral("close"));
    EXPECT_FALSE(card->mnemonicImageUrl);
}

} // namespace
} // namespace tavora::test
