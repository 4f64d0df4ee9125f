// The backend's copy meeting local work: the full load and the own-data channel's rows.

#include <algorithm>

#include "src/shared/data/flash_repository_fixture.h"
#include "src/shared/data/library_rows.h"

namespace tavora::test {
namespace {

using std::chrono::seconds;

// Tests how the repository combines copies from the backend with local objects, through single
// channel rows, the full load, cards pulled during a push, and the list of flagged ids. A test
// usually copies a local object, alters the copy and its updatedAt, and feeds it back as the
// backend's version. The later stamp wins. For the full load, markPushed also matters: it
// separates what the backend has already seen from local work it has yet to receive. The clock
// moves only when a test moves it, so each test decides exactly which side is newer.
class CloudMergeTest : public FlashRepositoryTest {
protected:
    void SetUp() override
    {
        FlashRepositoryTest::SetUp();
        // Set before start, so the repository starts with this user in place. The rows built below
        // carry the same id.
        backend().user = QStringLiteral("u1");
        start();
    }

    // Sorted, so that tests compare which cards a set holds and not their order. An unknown set
    // gives an empty list, the same as a set without cards.
    QStringList questions(const QString& setId)
    {
        QStringList list;
        if (const auto set = repo().getSetById(setId))
            for (const FlashCard& card : set->cards)
                list << card.question;
        list.sort();
        return list;
    }

    // A stamp relative to the test clock; negative values lie in the past. The factor is widened
    // to 64 bits before multiplying, because a 32-bit int would overflow above 2147 seconds.
    Timestamp at(int secondsFromNow)
    {
        return clock().now().addMicroseconds(std::int64_t(secondsFromNow) * 1000000);
    }
};

TEST_F(CloudMergeTest, ChannelRowsOlderThanTheLocalObjectDoNotRevertIt)
{
    const QString setId = repo().createSet(QStringLiteral("Local name"))->id;
    const FlashCard card = repo().addCardToSet(setId, QStringLiteral("Local"), QStringLiteral("a"));
    // Stamps the set with the clock's present time, so that a row age of 0 below is an exact tie.
    // The folder gets the same treatment.
    repo().getSetById(setId)->updatedAt = clock().now();
    const FlashFolder folder = *repo().createFolder({QStringLiteral("Local folder")});
    repo().getFolderById(folder.id)->updatedAt = clock().now();

    struct Case {
        const char* name;
        int rowAge; // seconds from the local edit; negative is older
        bool replaces;
    };
    // The order matters: the rows that must be refused come first, while the local names are still
    // there. The newer row overwrites them and so has to be last. On a tie the local copy stays.
    for (const Case& c : std::vector<Case>{{"older row", -30, false},
                                           {"row of the same time", 0, false},
                                           {"newer row", 30, true}}) {
        SCOPED_TRACE(c.name);
        const Timestamp rowTime = at(c.rowAge);

        // Copies the object as it is now, so the row differs from it just in the text and the
        // stamp.
        FlashCard remote = *repo().getSetById(setId)->findCard(card.id);
        remote.question = QStringLiteral("Remote");
        remote.updatedAt = rowTime;
        repo().applyOwnCardRow(LibraryRows::cardRow(setId, remote, QStringLiteral("u1"), rowTime));

        // The deck, card and folder are each judged by their own stamp, so each kind of row is
        // tried at every age.
        FlashSet remoteSet = *repo().getSetById(setId);
        remoteSet.name = QStringLiteral("Remote name");
        remoteSet.updatedAt = rowTime;
        repo().applyOwnDeckRow(LibraryRows::deckRow(remoteSet, QStringLiteral("u1"), rowTime));

        FlashFolder remoteFolder = *repo().getFolderById(folder.id);
        remoteFolder.name = QStringLiteral("Remote folder");
        remoteFolder.updatedAt = rowTime;
        repo().applyOwnFolderRow(
            LibraryRows::folderRow(remoteFolder, QStringLiteral("u1"), rowTime));

        const auto set = repo().getSetById(setId);
        EXPECT_EQ(set->findCard(card.id)->question, c.replaces ? "Remote" : "Local");
        EXPECT_EQ(set->name, c.replaces ? "Remote name" : "Local name");
        EXPECT_EQ(set->cards.size(), 1); // the card survives the deck row
        EXPECT_EQ(repo().getFolderById(folder.id)->name,
                  c.replaces ? "Remote folder" : "Local folder");
    }
}

TEST_F(CloudMergeTest, ChannelRowsMoveSetsAndCardsAndKeepTheFoldersSetListsRight)
{
    const QString science = repo().createFolder({QStringLiteral("Science")})->id;
    const QString bio = repo().createSet(QStringLiteral("Biology"), {.folderId = science})->id;
    const QString chem = repo().createSet(QStringLiteral("Chemistry"))->id;
    const FlashCard bond = repo().addCardToSet(chem, QStringLiteral("Bond"), QStringLiteral("b"));
    // `bond` was copied before this, so it stays unflagged. The rows built from it later carry no
    // flag, and a flag found afterwards must have come from the local card.
    repo().toggleFlag(chem, bond.id);
    // A missing folder gives "(gone)" instead of an empty list, so a lost folder cannot pass for
    // one without sets. Ids are sorted because their order is not under test.
    const auto setIds = [this](const QString& folderId) {
        const auto folder = repo().getFolderById(folderId);
        QStringList ids = folder ? QStringList(folder->setIds.begin(), folder->setIds.end())
                                 : QStringList{QStringLiteral("(gone)")};
        ids.sort();
        return ids;
    };
    // Thirty seconds ahead of everything made above, so rows with this stamp win.
    const Timestamp later = at(30);

    // A set moved into a folder elsewhere, and one made elsewhere before its folder arrives.
    FlashSet moved = *repo().getSetById(chem);
    moved.folderId = science;
    moved.updatedAt = later;
    repo().applyOwnDeckRow(LibraryRows::deckRow(moved, QStringLiteral("u1"), later));
    FlashSet made{.id = QStringLiteral("made"), .name = QStringLiteral("Made there")};
    // No folder with this id exists yet. The set has to keep the id, so that the folder finds it
    // when its own row arrives.
    made.folderId = QStringLiteral("new-folder");
    made.updatedAt = later;
    repo().applyOwnDeckRow(LibraryRows::deckRow(made, QStringLiteral("u1"), later));
    FlashFolder arrived{.id = QStringLiteral("new-folder"), .name = QStringLiteral("New")};
    arrived.updatedAt = later;
    repo().applyOwnFolderRow(LibraryRows::folderRow(arrived, QStringLiteral("u1"), later));
    QStringList both{bio, chem};
    both.sort();
    EXPECT_EQ(setIds(science), both);
    EXPECT_EQ(setIds(QStringLiteral("new-folder")), QStringList{QStringLiteral("made")});

    // A card moved elsewhere leaves its old set here, keeping its flag; an older row of it
    // moves nothing.
    FlashCard movedCard = bond;
    movedCard.updatedAt = later;
    // The row names Biology while the card still sits in Chemistry. Applying it must remove the
    // card there as well as add it here, or the card would exist twice.
    repo().applyOwnCardRow(LibraryRows::cardRow(bio, movedCard, QStringLiteral("u1"), later));
    EXPECT_TRUE(questions(chem).isEmpty());
    EXPECT_EQ(questions(bio), QStringList{QStringLiteral("Bond")});
    EXPECT_TRUE(repo().getSetById(bio)->findCard(bond.id)->isFlagged);
    // This row would put the card back into Chemistry, but it is a minute older than the stamp the
    // card got from the move.
    repo().applyOwnCardRow(LibraryRows::cardRow(chem, bond, QStringLiteral("u1"), at(-30)));
    EXPECT_TRUE(questions(chem).isEmpty());

    // A set deleted elsewhere leaves its folder's list.
    repo().applyOwnDeckDelete(chem);
    EXPECT_EQ(setIds(science), QStringList{bio});
}

TEST_F(CloudMergeTest, CloudLoadKeepsLocalWorkNotYetPushedAndDropsWhatWasDeletedElsewhere)
{
    // Pushed: a set whose row is gone, a set with a card deleted elsewhere.
    const QString goneId = repo().createSet(QStringLiteral("Deleted elsewhere"))->id;
    const QString bioId = repo().createSet(QStringLiteral("Biology"))->id;
    const FlashCard deletedElsewhere =
        repo().addCardToSet(bioId, QStringLiteral("Deleted elsewhere"), QStringLiteral("a"));
    const FlashCard edited =
        repo().addCardToSet(bioId, QStringLiteral("Cell"), QStringLiteral("a"));
    const FlashCard olderHere =
        repo().addCardToSet(bioId, QStringLiteral("Gene"), QStringLiteral("a"));
    // The backend's copy starts as the set with its three cards, before any of the later local
    // changes.
    FlashSet cloudBio = *repo().getSetById(bioId);
    clock().advance(seconds(1));
    // Both sets now count as known to the backend. That is what lets the load read a missing row
    // as a deletion; a set never pushed would be kept as local work.
    repo().markPushed({goneId, bioId}, clock().now());

    // Since then, here: a new set, a new card, an edit; elsewhere: a newer edit of "Gene".
    clock().advance(seconds(60));
    const QString newSetId = repo().createSet(QStringLiteral("Made offline"))->id;
    repo().addCardToSet(bioId, QStringLiteral("Made offline"), QStringLiteral("a"));
    repo().updateCard(bioId, edited.id, QStringLiteral("Cell edited here"), QStringLiteral("a"));
    // This card was there when the set was pushed, so its absence means deleted elsewhere. "Made
    // offline" is missing from the copy too, but it was added after the push and must stay.
    cloudBio.cards.removeIf([&](const FlashCard& c) { return c.id == deletedElsewhere.id; });
    for (FlashCard& c : cloudBio.cards)
        if (c.id == olderHere.id) {
            c.question = QStringLiteral("Gene edited elsewhere");
            // A minute ahead of the clock, so this edit is newer than anything done here.
            c.updatedAt = at(60);
        }
    // Deleted here while the backend refused: it still has the set.
    const QString deletedHereId = repo().createSet(QStringLiteral("Deleted here"))->id;
    // Copied before the deletion, to be offered again by the load as a row the backend still has.
    const FlashSet deletedHere = *repo().getSetById(deletedHereId);
    backend().failDeleteDeck = true;
    await(repo().deleteSet(deletedHereId));
    // The refused deletion has to stay on record; otherwise the load below would bring the set
    // back.
    ASSERT_TRUE(repo().pendingDeckDeletes().contains(deletedHereId));

    const bool pushDue = repo().installCloudLibrary({}, {cloudBio, deletedHere});

    // True because local work remains that the backend lacks: a new set, a new card and an edit.
    EXPECT_TRUE(pushDue);
    // Biology and the set made offline. The other two are gone, one deleted elsewhere and one
    // deleted here.
    EXPECT_EQ(setNames(repo()).size(), 2);
    EXPECT_FALSE(repo().getSetById(goneId));
    // The id must also leave the list of synced decks, not just the library.
    EXPECT_FALSE(repo().syncedDeckIds().contains(goneId));
    EXPECT_TRUE(repo().getSetById(newSetId));
    EXPECT_FALSE(repo().getSetById(deletedHereId));
    EXPECT_EQ(questions(bioId), (QStringList{QStringLiteral("Cell edited here"),
                                             QStringLiteral("Gene edited elsewhere"),
                                             QStringLiteral("Made offline")}));
}

TEST_F(CloudMergeTest, CloudLoadWithNothingLocalToKeepAsksNoPush)
{
    const QString setId = repo().createSet(QStringLiteral("Biology"))->id;
    repo().addCardToSet(setId, QStringLiteral("Cell"), QStringLiteral("a"));
    // An exact copy of the local set, so the load brings nothing new.
    const FlashSet cloud = *repo().getSetById(setId);
    clock().advance(seconds(1));
    repo().markPushed({setId}, clock().now());
    clock().advance(seconds(5));

    // False means that nothing here is newer than the last push. If this were true, a plain load
    // would lead to a needless push.
    EXPECT_FALSE(repo().installCloudLibrary({}, {cloud}));
    EXPECT_EQ(questions(setId), QStringList{QStringLiteral("Cell")});
}

TEST_F(CloudMergeTest, CloudLoadKeepsTheCardOrderMadeHereAndPutsCardsFromElsewhereOnTop)
{
    const QString setId = repo().createSet(QStringLiteral("Elements"))->id;
    repo().addCardsToSet({{.question = QStringLiteral("H")},
                          {.question = QStringLiteral("He")},
                          {.question = QStringLiteral("Li")}},
                         setId);
    FlashSet cloud = *repo().getSetById(setId);
    clock().advance(seconds(1));
    repo().markPushed({setId}, clock().now());
    const auto order = [&] {
        QStringList list;
        for (const FlashCard& card : repo().getSetById(setId)->cards)
            list << card.question;
        return list;
    };
    const QStringList made = order();
    // Added as H, He, Li but shown as Li, He, H, since each new card goes on top.
    ASSERT_EQ(made, (QStringList{QStringLiteral("Li"), QStringLiteral("He"), QStringLiteral("H")}));

    // The backend answers in its storage order, whether its deck is as new as ours or newer.
    std::reverse(cloud.cards.begin(), cloud.cards.end());
    // The second round loads into the result of the first, so the order also has to survive
    // repeated loads.
    for (const int deckAge : {0, 30}) {
        SCOPED_TRACE(deckAge);
        cloud.updatedAt = at(deckAge);
        repo().installCloudLibrary({}, {cloud});
        EXPECT_EQ(order(), made);
    }

    // A card added on another device comes first, as a card added here would.
    FlashCard elsewhere = cloud.cards.first();
    elsewhere.id = QStringLiteral("from-elsewhere");
    elsewhere.question = QStringLiteral("Be");
    cloud.cards.append(elsewhere);
    repo().installCloudLibrary({}, {cloud});
    EXPECT_EQ(order(), (QStringList{QStringLiteral("Be"), QStringLiteral("Li"),
                                    QStringLiteral("He"), QStringLiteral("H")}));
}

TEST_F(CloudMergeTest, PulledCardsDoNotRevertEditsMadeWhileThePushRan)
{
    const QString setId = repo().createSet(QStringLiteral("Biology"))->id;
    const FlashCard kept =
        repo().addCardToSet(setId, QStringLiteral("Edited"), QStringLiteral("a"));
    const FlashCard taken =
        repo().addCardToSet(setId, QStringLiteral("Plain"), QStringLiteral("a"));
    // Set on the live card after `taken` was copied. The pulled copy below says unflagged, and the
    // local flag has to survive it.
    repo().getSetById(setId)->findCard(taken.id)->isFlagged = true;
    FlashCard pulledKept = kept;
    pulledKept.question = QStringLiteral("Backend copy");
    FlashCard pulledTaken = taken;
    pulledTaken.question = QStringLiteral("Backend copy");
    pulledTaken.isFlagged = false;

    // The push read both as they were; one is edited before its answer arrives.
    clock().advance(seconds(5));
    repo().updateCard(setId, kept.id, QStringLiteral("Edited during the push"),
                      QStringLiteral("a"));
    OrderedMap<QString, QList<FlashCard>> pulled;
    pulled.insert(setId, {pulledKept, pulledTaken});
    // No set has this id, so its card must be skipped without creating one.
    pulled.insert(QStringLiteral("gone"), {pulledKept});

    // Just one of the three pulled copies lands: the first is older than the edit here, and the
    // third belongs to an unknown set.
    EXPECT_EQ(repo().applyPulledCards(pulled), 1);
    const auto set = repo().getSetById(setId);
    EXPECT_EQ(set->findCard(kept.id)->question, "Edited during the push");
    EXPECT_EQ(set->findCard(taken.id)->question, "Backend copy");
    // Flags do not travel with pulled cards: the text was replaced, but the flag stays as it was
    // here.
    EXPECT_TRUE(set->findCard(taken.id)->isFlagged);
}

TEST_F(CloudMergeTest, StampsLessThanAMillisecondApartStillDecideWhichCopyIsNewer)
{
    // The backend keeps microseconds: an edit 400 µs after the backend's copy is the later one.
    using std::chrono::microseconds;
    const QString setId = repo().createSet(QStringLiteral("Biology"))->id;
    const FlashCard mine = repo().addCardToSet(setId, QStringLiteral("Cell"), QStringLiteral("a"));
    const FlashCard theirs =
        repo().addCardToSet(setId, QStringLiteral("Gene"), QStringLiteral("a"));
    clock().advance(seconds(1));
    repo().markPushed({setId}, clock().now());
    clock().advance(seconds(1));

    // The backend's copies: of "Cell" 400 µs older than the edit here, of "Gene" 400 µs newer.
    const Timestamp edited = clock().now().addMicroseconds(400);
    FlashSet cloud = *repo().getSetById(setId);
    cloud.name = QStringLiteral("Cloud name");
    cloud.updatedAt = clock().now();
    for (FlashCard& card : cloud.cards) {
        card.question = QStringLiteral("Cloud");
        // "Cell" is 400 µs older than the edit here and must lose; "Gene" is 400 µs newer and must
        // win.
        card.updatedAt = card.id == mine.id ? clock().now() : edited.addMicroseconds(400);
    }
    clock().advance(microseconds(400));
    ASSERT_EQ(clock().now(), edited);
    repo().updateCard(setId, mine.id, QStringLiteral("Here"), QStringLiteral("a"));
    repo().updateCard(setId, theirs.id, QStringLiteral("Here"), QStringLiteral("a"));
    SetChanges rename;
    rename.name = QStringLiteral("Here");
    repo().updateSet(setId, rename);

    OrderedMap<QString, QList<FlashCard>> pulled;
    pulled.insert(setId, cloud.cards);
    // Takes cards only, so the set's name is not checked until the full load below.
    repo().applyPulledCards(pulled);
    auto set = repo().getSetById(setId);
    EXPECT_EQ(set->findCard(mine.id)->question, "Here");
    EXPECT_EQ(set->findCard(theirs.id)->question, "Cloud");

    // The pull has replaced this text with "Cloud". Writing "Here" again gives the full load
    // something to overwrite, so the check after it cannot pass on the pull's result.
    repo().updateCard(setId, theirs.id, QStringLiteral("Here"), QStringLiteral("a"));
    for (FlashCard& card : cloud.cards)
        if (card.id == theirs.id)
            card.updatedAt = clock().now().addMicroseconds(400);
    // The full load must follow the same rule as the pull, down to the microsecond, for cards as
    // well as for the set's name.
    repo().installCloudLibrary({}, {cloud});
    set = repo().getSetById(setId);
    EXPECT_EQ(set->name, "Here");
    EXPECT_EQ(set->findCard(mine.id)->question, "Here");
    EXPECT_EQ(set->findCard(theirs.id)->question, "Cloud");
}

TEST_F(CloudMergeTest, BackendFlagsReplaceLocalOnesExceptFlagsStillQueued)
{
    const QString setId = repo().createSet(QStringLiteral("Biology"))->id;
    const QString flaggedThere =
        repo().addCardToSet(setId, QStringLiteral("1"), QStringLiteral("a")).id;
    const QString unflaggedThere =
        repo().addCardToSet(setId, QStringLiteral("2"), QStringLiteral("a")).id;
    const QString queuedHere =
        repo().addCardToSet(setId, QStringLiteral("3"), QStringLiteral("a")).id;
    // Written straight to the card, not through toggleFlag, so nothing is queued for it and the
    // backend's answer may clear it.
    repo().getSetById(setId)->findCard(unflaggedThere)->isFlagged = true;
    repo().toggleFlag(setId, queuedHere); // flagged here, not sent yet

    // The list counts as complete: a card missing from it loses its flag, unless a change of that
    // flag is still waiting to be sent.
    repo().applyFlaggedCardIds({flaggedThere});

    const auto set = repo().getSetById(setId);
    EXPECT_TRUE(set->findCard(flaggedThere)->isFlagged);
    EXPECT_FALSE(set->findCard(unflaggedThere)->isFlagged);
    // The backend has not heard of this flag yet, so its absence from the list says nothing.
    // Clearing it would lose the user's action.
    EXPECT_TRUE(set->findCard(queuedHere)->isFlagged);
}

} // namespace
} // namespace tavora::test
