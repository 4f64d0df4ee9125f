// What the repository's change signal carries, and that one turn sends it once.

#include <QSignalSpy>
#include <functional>
#include <gtest/gtest.h>
#include <vector>

#include "src/shared/data/flash_repository_fixture.h"

using namespace std::chrono_literals;
using namespace Qt::Literals::StringLiterals;

namespace tavora {
namespace {

using test::drainEvents;
using Change = LibraryChange;

// Tests the LibraryChange that FlashRepository sends with its changed signal. One plain test
// covers how two changes merge. The fixture tests then run repository operations and compare the
// kinds and ids that arrive with the expected ones. Changes collect until the event loop turns, so
// a test must drain pending events before it starts to listen and again after its operation;
// changesOf does both. makeSet fills the current folder and drains too, which keeps the
// preparation out of what is measured.
class FlashRepositoryChangesTest : public test::FlashRepositoryTest {
protected:
    void SetUp() override
    {
        test::FlashRepositoryTest::SetUp();
        start();
        // The library must already hold a folder right after start, because sets made by makeSet
        // go into this one unless a test picks another.
        folder = repo().folders().first()->id;
        // Sends whatever starting up left pending, so that a spy attached later does not count it.
        drainEvents();
    }

    // The changes sent while `run` runs and the loop drains after it.
    QList<LibraryChange> changesOf(const std::function<void()>& run)
    {
        // A change still pending from earlier code would otherwise go out during the second drain,
        // merged with the one `run` causes, and the ids would no longer match.
        drainEvents();
        QSignalSpy spy(&repo(), &FlashRepository::changed);
        run();
        // The signal waits for the end of the turn, so without this drain the spy would usually
        // still be empty here.
        drainEvents();
        QList<LibraryChange> out;
        // A spy is a list of argument lists, one for each emission, and the change is the first
        // argument. as_const keeps the range loop from detaching the list.
        for (const QList<QVariant>& arguments : std::as_const(spy))
            out.append(arguments.first().value<LibraryChange>());
        return out;
    }

    // Questions are numbered from q0, so the cards of a set can be told apart. The returned
    // pointer is the repository's live set: tests read it again after an operation to see the new
    // state.
    std::shared_ptr<FlashSet> makeSet(const QString& name, int cards)
    {
        const auto set = repo().createSet(name, {.folderId = folder});
        for (int i = 0; i < cards; ++i)
            repo().addCardToSet(set->id, u"q%1"_s.arg(i), u"a"_s);
        // Creating the set and adding its cards leave a change behind; it goes out here and not in
        // the caller's measurement.
        drainEvents();
        return set;
    }

    // Id of the folder makeSet creates sets in. A test may replace it between calls to get sets in
    // a folder of their own.
    QString folder;
};

TEST(LibraryChangeTest, MergeIsTheUnionAndAKindWithoutIdsStaysOpen)
{
    struct Case {
        const char* name;
        Change a;
        Change b;
        Change merged;
    };
    // Ids narrow a change, and a kind about sets that comes without ids means any set. Merging
    // cards of s1 with flags of no named set must therefore drop s1 and c1: keeping them would
    // claim that only s1 had changed flags. The sync state says nothing about sets, so it leaves
    // the ids alone.
    const std::vector<Case> cases = {
        {"ids of one kind", Change::of(Change::cards, {u"s1"_s}, {u"c1"_s}),
         Change::of(Change::cards, {u"s2"_s}, {u"c2"_s}),
         Change::of(Change::cards, {u"s1"_s, u"s2"_s}, {u"c1"_s, u"c2"_s})},
        {"kinds add up", Change::of(Change::review, {u"s1"_s}, {u"c1"_s}),
         Change::of(Change::folders, {}, {}, {u"f1"_s}),
         Change::of(Change::review | Change::folders, {u"s1"_s}, {u"c1"_s}, {u"f1"_s})},
        {"a kind without ids opens the sets", Change::of(Change::cards, {u"s1"_s}, {u"c1"_s}),
         Change::of(Change::flags), Change::of(Change::cards | Change::flags)},
        {"the sync state names no sets", Change::of(Change::cards, {u"s1"_s}, {u"c1"_s}),
         Change::of(Change::syncState),
         Change::of(Change::cards | Change::syncState, {u"s1"_s}, {u"c1"_s})},
        {"everything swallows the ids", Change::of(Change::cards, {u"s1"_s}, {u"c1"_s}),
         Change::all(), Change::all()},
        {"into nothing", Change(), Change::of(Change::setFields, {u"s1"_s}),
         Change::of(Change::setFields, {u"s1"_s})},
    };
    // Merges both ways round, since the result must not depend on which change of a turn came
    // first. The copies leave the table's values untouched.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Change forward = c.a;
        forward.merge(c.b);
        EXPECT_EQ(forward, c.merged);
        Change backward = c.b;
        backward.merge(c.a);
        EXPECT_EQ(backward, c.merged);
    }
    const Change cards = Change::of(Change::cards, {u"s1"_s}, {u"c1"_s});
    EXPECT_TRUE(cards.touchesSet(u"s1"_s));
    EXPECT_FALSE(cards.touchesSet(u"s2"_s));
    EXPECT_FALSE(cards.touchesFolder(u"f1"_s));
    // No set is named, so any set may have new flags and even an unrelated id counts as touched.
    EXPECT_TRUE(Change::of(Change::flags).touchesSet(u"s2"_s));
    // Mind maps are not part of a set, so here the missing ids do not open the change to all sets.
    EXPECT_FALSE(Change::of(Change::mindmaps).touchesSet(u"s2"_s));
    EXPECT_TRUE(Change::all().touchesFolder(u"f1"_s));
}

TEST_F(FlashRepositoryChangesTest, SeveralChangesInOneTurnArriveAsOneSignalWithEveryId)
{
    // The spy is attached after makeSet has drained, so setsAdded below can come only from the
    // second set.
    const auto first = makeSet(u"First"_s, 2);
    QSignalSpy spy(&repo(), &FlashRepository::changed);
    // Made without a folder, which is why the folder ids below hold just the new folder.
    const auto second = repo().createSet(u"Second"_s);
    const FlashCard added = repo().addCardToSet(second->id, u"q"_s, u"a"_s);
    repo().toggleFlag(first->id, first->cards[0].id);
    const auto made = repo().createFolder({.name = u"New"_s});
    EXPECT_EQ(spy.count(), 0); // nothing before the turn ends

    drainEvents();
    ASSERT_EQ(spy.count(), 1);
    const auto change = spy.first().first().value<LibraryChange>();
    EXPECT_EQ(change.kinds, Change::setsAdded | Change::cards | Change::flags | Change::folders);
    // The second set is named by both its creation and its new card, but ids are kept as a set and
    // appear once. The first is there for its flag alone.
    EXPECT_EQ(change.setIds, (QSet<QString>{first->id, second->id}));
    // One card was added and another flagged. The merged change does not tell which kind belongs
    // to which card, so a listener has to treat every named card as touched by all the kinds.
    EXPECT_EQ(change.cardIds, (QSet<QString>{added.id, first->cards[0].id}));
    EXPECT_EQ(change.folderIds, QSet<QString>{made->id});

    // A listener that reads the library when told sees all of it.
    drainEvents();
    EXPECT_EQ(spy.count(), 1);
    EXPECT_EQ(repo().getSetById(second->id)->cards.size(), 1);

    // flushChanges sends the turn's change at once, and the end of the turn sends nothing more.
    repo().updateSet(first->id, {.color = 0xFF000000});
    // The count must reach 2 before the loop runs again, which shows that flushing emits directly
    // instead of scheduling.
    repo().flushChanges();
    EXPECT_EQ(spy.count(), 2);
    drainEvents();
    EXPECT_EQ(spy.count(), 2);
}

TEST_F(FlashRepositoryChangesTest, EachOperationSaysWhatItChanged)
{
    // Ids of one case's data: `set` has one card, `other` is empty, and both lie in `folder`.
    struct Ids {
        QString set;
        QString other;
        QString card;
        QString folder;
    };
    // Both parts are functions because the ids exist only once the loop below has made the case's
    // data.
    struct Case {
        const char* name;
        std::function<void(FlashRepository&, const Ids&)> run;
        std::function<Change(const Ids&)> expected;
    };
    const std::vector<Case> cases = {
        {"colour", [](auto& r, auto& i) { r.updateSet(i.set, {.color = 0xFF000000}); },
         [](auto& i) { return Change::of(Change::setFields, {i.set}); }},
        {"share fields",
         [](auto& r, auto& i) { r.updateSet(i.set, {.isShared = true, .sharedMode = u"view"_s}); },
         [](auto& i) { return Change::of(Change::setFields | Change::sharing, {i.set}); }},
        {"move to the root", [](auto& r, auto& i) { r.updateSet(i.set, {.folderId = QString()}); },
         [](auto& i) {
             // An empty folderId means the root. The folder left behind is reported too, because
             // its list of sets has changed.
             return Change::of(Change::setFields | Change::folders, {i.set}, {}, {i.folder});
         }},
        {"reorder",
         [](auto& r, auto& i) {
             r.reorderSets({i.other, i.set});
         },
         [](auto& i) {
             return Change::of(Change::setOrder | Change::setFields, {i.set, i.other});
         }},
        {"average good", [](auto& r, auto& i) { r.updateAverageGood(i.set, 700.0); },
         [](auto& i) { return Change::of(Change::setFields, {i.set}); }},
        {"publish", [](auto& r, auto& i) { test::await(r.publishSet(i.set, true)); },
         [](auto& i) { return Change::of(Change::setFields, {i.set}); }},
        {"delete set", [](auto& r, auto& i) { test::await(r.deleteSet(i.other)); },
         [](auto& i) {
             // Deleting reports the same setsAdded kind as creating, so a listener must look up
             // whether the set still exists. The folder that held it is named as well.
             return Change::of(Change::setsAdded | Change::folders, {i.other}, {}, {i.folder});
         }},
        {"edit card", [](auto& r, auto& i) { r.updateCard(i.set, i.card, u"q2"_s, u"a2"_s); },
         [](auto& i) { return Change::of(Change::cards, {i.set}, {i.card}); }},
        {"edit card's files",
         [](auto& r, auto& i) {
             // Passing a list of attachments, even an empty one, adds the attachments kind; the
             // case above leaves the argument out and reports cards alone.
             r.updateCard(i.set, i.card, u"q2"_s, u"a2"_s, QList<CardAttachment>{});
         },
         [](auto& i) {
             return Change::of(Change::cards | Change::attachments, {i.set}, {i.card});
         }},
        {"remove cards", [](auto& r, auto& i) { r.removeCards(i.set, {i.card}); },
         [](auto& i) { return Change::of(Change::cards, {i.set}, {i.card}); }},
        {"move cards", [](auto& r, auto& i) { r.moveCards({i.card}, i.set, i.other); },
         [](auto& i) {
             // Both the set the card leaves and the one it enters are named, so views of either
             // can refresh.
             return Change::of(Change::cards, {i.set, i.other}, {i.card});
         }},
        {"status", [](auto& r, auto& i) { r.updateCardStatus(i.set, i.card, CardStatus::good); },
         [](auto& i) { return Change::of(Change::review, {i.set}, {i.card}); }},
        {"rating",
         [](auto& r, auto& i) {
             // The trailing 900.0 is the set's pace. It is stored on the set, hence setFields
             // beside review.
             r.rateCards(i.set, {{.cardId = i.card, .status = CardStatus::bad}}, 900.0);
         },
         [](auto& i) { return Change::of(Change::review | Change::setFields, {i.set}, {i.card}); }},
        {"flag", [](auto& r, auto& i) { r.toggleFlag(i.set, i.card); },
         [](auto& i) { return Change::of(Change::flags, {i.set}, {i.card}); }},
        {"saved hints",
         [](auto& r, auto& i) { test::await(r.updateCardSavedHints(i.set, i.card, {u"h"_s})); },
         [](auto& i) { return Change::of(Change::attachments, {i.set}, {i.card}); }},
        {"mark shared", [](auto& r, auto& i) { r.markAsActiveSharer(i.set); },
         [](auto& i) { return Change::of(Change::sharing, {i.set}); }},
        {"received sets",
         [](auto& r, auto&) {
             FlashSet received;
             received.id = u"received-1"_s;
             received.isShared = true;
             r.replaceSharedSets({received});
         },
         [](auto&) { return Change::of(Change::sharing | Change::setsAdded, {u"received-1"_s}); }},
        {"rename folder", [](auto& r, auto& i) { r.updateFolder(i.folder, {.name = u"N"_s}); },
         [](auto& i) { return Change::of(Change::folders, {}, {}, {i.folder}); }},
        {"reorder folders", [](auto& r, auto& i) { r.reorderFolders({i.folder}); },
         [](auto& i) {
             return Change::of(Change::folders | Change::folderOrder, {}, {}, {i.folder});
         }},
        {"delete folder", [](auto& r, auto& i) { r.deleteFolder(i.folder); },
         [](auto& i) {
             // Deleting the folder changes the sets that were in it, so both are reported with
             // setFields although neither was named in the call.
             return Change::of(Change::folders | Change::setFields, {i.set, i.other}, {},
                               {i.folder});
         }},
        {"a card row from the backend",
         [](auto& r, auto& i) { r.applyOwnCardDelete(i.set, i.card); },
         [](auto& i) { return Change::of(Change::cards, {i.set}, {i.card}); }},
        {"sync status", [](auto& r, auto&) { r.setSyncStatus(SyncStatus::syncing); },
         [](auto&) { return Change::of(Change::syncState); }},
        {"everything", [](auto& r, auto&) { r.saveLocalOnly(); },
         [](auto&) { return Change::all(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new folder for each case keeps sets of earlier cases out of it. With a shared folder,
        // "delete folder" would report their ids as well.
        folder = repo().createFolder({.name = QString::fromUtf8(c.name)})->id;
        const auto set = makeSet(u"Set"_s, 1);
        const auto other = makeSet(u"Other"_s, 0);
        const Ids ids{set->id, other->id, set->cards.first().id, folder};
        const QList<LibraryChange> changes = changesOf([&] { c.run(repo(), ids); });
        // Checked with ASSERT because the next line reads the first element. A failure here ends
        // the whole test, so later cases do not run.
        ASSERT_EQ(changes.size(), 1);
        EXPECT_EQ(changes.first(), c.expected(ids));
        settle();
    }
}

TEST_F(FlashRepositoryChangesTest, ARatingIsOneSaveOneSignalAndOneSyncRequest)
{
    backend().user = u"u1"_s;
    const auto set = makeSet(u"Rated"_s, 3);
    settle();
    // A copy from before the rating; the checks below read the live card through `set` instead.
    const FlashCard card = set->cards[1];
    // Counters are compared as differences, taken after settle, so that making the set does not
    // count.
    const quint64 saves = repo().saveRequests();
    const int syncs = backend().syncRequests;
    // Moves time past the card's creation. Without this, the check of updatedAt would pass even if
    // rating left the stamp alone.
    clock().advance(1s);
    const Timestamp next = clock().now().addDays(4);

    const QList<LibraryChange> changes = changesOf([&] {
        repo().rateCards(set->id, {{.cardId = card.id,
                                    .status = CardStatus::good,
                                    .nextReviewDate = next,
                                    .reviewInterval = 4}});
    });
    ASSERT_EQ(changes.size(), 1);
    // No pace was passed this time, so setFields must be missing from the kinds.
    EXPECT_EQ(changes.first(), Change::of(Change::review, {set->id}, {card.id}));
    EXPECT_EQ(repo().saveRequests() - saves, 1u);
    EXPECT_EQ(backend().syncRequests - syncs, 1);
    const FlashCard& rated = set->cards[1];
    EXPECT_EQ(rated.status, CardStatus::good);
    EXPECT_EQ(rated.nextReviewDate, next);
    EXPECT_EQ(rated.reviewInterval, 4);
    EXPECT_EQ(rated.updatedAt, clock().now());
    settle();
    // Rating only asks for a save, so the file is read after settle. It shows that the new status
    // reaches the disk and not just memory.
    EXPECT_EQ(fileJson()["sets"][0]["cards"][1]["status"], "good");

    // A run of several cards with the set's pace: still one of each; a card without a schedule
    // keeps its own, and unknown cards and sets are skipped.
    const quint64 saves2 = repo().saveRequests();
    const int syncs2 = backend().syncRequests;
    // Three calls in one turn, and only the first two entries of the first call match something.
    // The second call has a real card but an unknown set; the third has a real set but an unknown
    // card.
    const QList<LibraryChange> run = changesOf([&] {
        repo().rateCards(set->id,
                         {{.cardId = set->cards[0].id, .status = CardStatus::bad},
                          {.cardId = set->cards[1].id, .status = CardStatus::average},
                          {.cardId = u"gone"_s, .status = CardStatus::good}},
                         1200.0);
        repo().rateCards(u"no-such-set"_s, {{.cardId = card.id, .status = CardStatus::bad}});
        repo().rateCards(set->id, {{.cardId = u"gone"_s, .status = CardStatus::bad}});
    });
    ASSERT_EQ(run.size(), 1);
    EXPECT_EQ(run.first(), Change::of(Change::review | Change::setFields, {set->id},
                                      {set->cards[0].id, set->cards[1].id}));
    // The two calls that match nothing must not ask for a save or a sync of their own.
    EXPECT_EQ(repo().saveRequests() - saves2, 1u);
    EXPECT_EQ(backend().syncRequests - syncs2, 1);
    EXPECT_EQ(set->cards[1].status, CardStatus::average);
    // The second rating carried no date, so the one from the first rating, four days ahead, stays
    // in place.
    EXPECT_EQ(set->cards[1].nextReviewDate, next);
    EXPECT_EQ(set->averageGoodMs, 1200.0);
    settle();
}

} // namespace
} // namespace tavora
