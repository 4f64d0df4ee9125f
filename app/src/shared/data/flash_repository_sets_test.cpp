// Set and card operations.

#include <QTemporaryFile>
#include <functional>

#include "src/shared/data/attachments/attachment_saver.h"
#include "src/shared/data/flash_repository_fixture.h"

using namespace std::chrono_literals;
using namespace Qt::Literals::StringLiterals;

namespace tavora::test {
namespace {

// Checks the operations on sets and cards: what they change in memory, which stamps they set, what
// reaches the file, and whether a change goes to the backend at once or into a queue. The fixture
// starts a repository with the default library and keeps the id of its folder, and makeSet fills
// that folder with sets whose saves have already settled. Time stands still until a test advances
// the clock, so a new stamp can be told from an old one. Sets received from others are put in with
// replaceSharedSets and stay apart from the own sets.
class FlashRepositorySetsTest : public FlashRepositoryTest {
protected:
    void SetUp() override
    {
        FlashRepositoryTest::SetUp();
        start();
        // The start has seeded the default library by now, so there is a first folder to take.
        folderId = repo().folders().first()->id;
    }

    // A set with the cards (questions) given, newest first as listed.
    std::shared_ptr<FlashSet> makeSet(const QString& name, const QStringList& cards)
    {
        const auto set = repo().createSet(name, {.folderId = folderId});
        // Goes backwards because addCardToSet puts a card on top: for 1, 2, 3 it adds 3, then 2,
        // then 1, and the set reads 1, 2, 3.
        for (auto it = cards.rbegin(); it != cards.rend(); ++it)
            repo().addCardToSet(set->id, *it, *it + u" answer"_s);
        // The writes for this set are done when it is returned, so a test can count writes from
        // here.
        settle();
        return set;
    }

    QString folderId;
};

TEST_F(FlashRepositorySetsTest, CreateSetAddsItLastAndListsItInAnExistingFolderOnly)
{
    QSignalSpy notified(&repo(), &FlashRepository::changed);
    const auto first = repo().createSet(u"First"_s, {.color = 0xFF112233,
                                                     .context = u"ctx"_s,
                                                     .emoji = u"🧪"_s,
                                                     .folderId = folderId,
                                                     .subject = u"chemistry"_s,
                                                     .tags = {u"lab"_s}});
    const auto orphan = repo().createSet(u"Orphan"_s, {.folderId = u"no-such-folder"_s});
    // Two sets have been made, but no signal is out yet: it waits for the turn to end and then
    // stands for both.
    EXPECT_EQ(notified.count(), 0);
    drainEvents();
    EXPECT_EQ(notified.count(), 1); // one turn, one signal
    EXPECT_EQ(setNames(repo()), (QStringList{u"First"_s, u"Orphan"_s}));
    EXPECT_EQ(first->color, 0xFF112233u);
    EXPECT_EQ(first->emoji, u"🧪"_s);
    EXPECT_EQ(first->tags, QStringList{u"lab"_s});
    EXPECT_EQ(first->updatedAt, clock().now());
    EXPECT_EQ(orphan->emoji, u"📚"_s);
    EXPECT_EQ(orphan->color, kDefaultLibraryColor);
    // An unknown folder is no error. The set keeps the id it was given, and the existing folder
    // lists the first set alone.
    EXPECT_EQ(orphan->folderId, u"no-such-folder"_s);
    EXPECT_EQ(repo().getFolderById(folderId)->setIds.items(), QStringList{first->id});
    settle();
    EXPECT_EQ(fileJson()["sets"].size(), 2u);
}

// Which updatedAt each operation stamps decides what the sync pushes.
TEST_F(FlashRepositorySetsTest, OperationsStampUpdatedAtAsTheSyncNeedsIt)
{
    // A set's stamp follows its name, folder and order; a card's stamp follows its text, status
    // and review. The other changes in the table touch neither, and the flag has a queue of its
    // own instead.
    struct Case {
        const char* name;
        std::function<void(FlashRepository&, const FlashSet&, const QString& cardId)> run;
        bool setStamped;
        bool cardStamped;
    };
    const std::vector<Case> cases = {
        {"colour only", [](auto& r, auto& s, auto&) { r.updateSet(s.id, {.color = 0xFF000000}); },
         false, false},
        {"context, emoji and tags",
         [](auto& r, auto& s, auto&) {
             // Empty tags are a given value, which is different from leaving tags out, and still
             // they do not stamp the set.
             r.updateSet(s.id, {.context = u"c"_s, .emoji = u"x"_s, .tags = QStringList{}});
         },
         false, false},
        {"share fields",
         [](auto& r, auto& s, auto&) {
             // Share fields say how a set is offered and not what is in it, and they leave its
             // stamp alone.
             r.updateSet(s.id, {.isShared = true, .sharedMode = u"view"_s});
         },
         false, false},
        {"name", [](auto& r, auto& s, auto&) { r.updateSet(s.id, {.name = u"Renamed"_s}); }, true,
         false},
        {"the same folder",
         [this](auto& r, auto& s, auto&) { r.updateSet(s.id, {.folderId = folderId}); }, true,
         false},
        {"reorder", [](auto& r, auto& s, auto&) { r.reorderSets({s.id}); }, true, false},
        {"average good", [](auto& r, auto& s, auto&) { r.updateAverageGood(s.id, 800.0); }, false,
         false},
        {"update card", [](auto& r, auto& s, auto& c) { r.updateCard(s.id, c, u"q2"_s, u"a2"_s); },
         false, true},
        {"card status",
         [](auto& r, auto& s, auto& c) { r.updateCardStatus(s.id, c, CardStatus::bad); }, false,
         true},
        {"card review",
         [this](auto& r, auto& s, auto& c) {
             r.updateCardReview(s.id, c, clock().now().addDays(2), 2);
         },
         false, true},
        {"flag", [](auto& r, auto& s, auto& c) { r.toggleFlag(s.id, c); }, false, false},
        {"saved hints",
         [](auto& r, auto& s, auto& c) { await(r.updateCardSavedHints(s.id, c, {u"h"_s})); }, false,
         false},
        {"AI verdict",
         [](auto& r, auto& s, auto& c) {
             await(r.updateCardAiVerdict(s.id, c, u"wrong"_s, u"n"_s));
         },
         false, false},
        {"mnemonic image",
         [](auto& r, auto& s, auto& c) {
             await(r.updateCardMnemonicImage(s.id, c, u"https://i"_s));
         },
         false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto set = makeSet(QString::fromUtf8(c.name), {u"q"_s});
        const QString cardId = set->cards.first().id;
        const auto setStamp = set->updatedAt;
        const auto cardStamp = set->cards.first().updatedAt;
        // Without this step a fresh stamp would equal the old one, and the cases that expect a
        // stamp would fail.
        clock().advance(1s);
        c.run(repo(), *set, cardId);
        // Both stamps are compared in every case, so an operation that stamps too much fails as
        // surely as one that stamps too little.
        EXPECT_EQ(set->updatedAt != setStamp, c.setStamped);
        EXPECT_EQ(set->cards.first().updatedAt != cardStamp, c.cardStamped);
        if (c.setStamped) {
            EXPECT_EQ(set->updatedAt, clock().now());
        }
    }
    settle();
}

TEST_F(FlashRepositorySetsTest, UpdateSetMovesBetweenFoldersAndToTheRoot)
{
    const auto other = repo().createFolder({.name = u"Other"_s});
    const auto set = makeSet(u"Mover"_s, {});
    // The folder id is kept in the set and the set id in the folder, so a move has to change the
    // set and both folders together.
    repo().updateSet(set->id, {.folderId = other->id});
    EXPECT_EQ(set->folderId, other->id);
    EXPECT_FALSE(repo().getFolderById(folderId)->setIds.contains(set->id));
    EXPECT_TRUE(other->setIds.contains(set->id));

    // A null string means the root, whereas leaving folderId out means no change. The stored value
    // becomes empty rather than an empty text.
    repo().updateSet(set->id, {.folderId = QString()});
    EXPECT_FALSE(set->folderId.has_value());
    EXPECT_TRUE(other->setIds.isEmpty());
    settle();
}

TEST_F(FlashRepositorySetsTest, OperationsOnUnknownSetsOrCardsDoNothingAndSaveNothing)
{
    const auto own = makeSet(u"Own"_s, {u"q"_s});
    const QString card = own->cards.first().id;
    // Gives the test a set that can be found but is not the user's own. Several calls below name
    // it as their target and must still do nothing.
    repo().replaceSharedSets({FlashSet{.id = u"received"_s, .name = u"Theirs"_s}});
    // Taken after the own set has settled, so the difference at the end comes from the calls in
    // between.
    const quint64 before = writes();
    drainEvents();
    QSignalSpy notified(&repo(), &FlashRepository::changed);
    const QString none = u"nope"_s;

    repo().updateSet(none, {.name = u"x"_s});
    await(repo().deleteSet(none));
    repo().reorderSets({}); // not a no-op: saves like any reorder
    // Delivers the signal of the reorder now, so that it can be told apart from any that the calls
    // after it might cause.
    drainEvents();
    const int afterReorder = notified.count();
    EXPECT_EQ(afterReorder, 1);
    repo().updateAverageGood(none, 1.0);
    await(repo().publishSet(none, true));
    await(repo().setShowInLanguageApp(none, true));
    repo().updateCard(own->id, none, u"q"_s, u"a"_s);
    repo().removeCards(none, {card});
    // The same set as source and target is refused as well, so the card is neither lost nor listed
    // twice.
    repo().moveCards({card}, own->id, own->id);
    repo().moveCards({card}, own->id, u"received"_s);
    repo().moveCards({none}, own->id, u"received"_s);
    repo().copyCards({card}, own->id, own->id);
    repo().copyCards({card}, own->id, u"received"_s);
    repo().copyCards({none}, own->id, own->id);
    repo().updateCardStatus(u"received"_s, card, CardStatus::good);
    repo().updateCardReview(own->id, none, clock().now(), 1);
    await(repo().updateCardMnemonicImage(own->id, none, std::nullopt));
    {
        LogCapture log;
        repo().toggleFlag(none, card);
        repo().toggleFlag(own->id, none);
        EXPECT_TRUE(log.has(u"🚩 toggleFlag: set not found for setId=nope"_s));
        EXPECT_TRUE(log.has(u"🚩 toggleFlag: card not found for cardId=nope"_s));
    }
    settle();
    EXPECT_EQ(notified.count(), afterReorder);
    // The one extra write belongs to the empty reorder; the other calls requested none.
    EXPECT_EQ(writes(), before + 1);
    EXPECT_TRUE(backend().calls.isEmpty());

    // These operations return what they made, so for an unknown set they throw instead of quietly
    // doing nothing. A received set counts as unknown when cards are to be added.
    const std::vector<std::pair<QString, std::function<void()>>> throwing = {
        {none, [&] { repo().addCardToSet(none, u"q"_s, u"a"_s); }},
        {none,
         [&] {
             repo().addCardsToSet({{u"q"_s, u"a"_s}}, none);
         }},
        {none, [&] { repo().duplicateSet(none); }},
        {u"received"_s, [&] { repo().addCardToSet(u"received"_s, u"q"_s, u"a"_s); }},
    };
    for (const auto& [id, call] : throwing) {
        try {
            call();
            ADD_FAILURE() << "no exception for " << id.toStdString();
        } catch (const std::invalid_argument& error) {
            EXPECT_EQ(QString::fromUtf8(error.what()), u"Set not found: "_s + id);
        }
    }
    // The failed calls must not have told the listeners anything before they threw.
    EXPECT_EQ(notified.count(), afterReorder);
}

TEST_F(FlashRepositorySetsTest, AddedCardsGoOnTopInReverseRecordOrder)
{
    const auto set = makeSet(u"Deck"_s, {u"X"_s});
    const QList<FlashCard> added =
        repo().addCardsToSet({{u"A"_s, u"1"_s}, {u"B"_s, u"2"_s}, {u"C"_s, u"3"_s}}, set->id);
    // Each record goes on top of the one before it: A, B, C over X end up as C, B, A, X.
    EXPECT_EQ(questions(*set), (QStringList{u"C"_s, u"B"_s, u"A"_s, u"X"_s}));
    ASSERT_EQ(added.size(), 3);
    // The returned list keeps the order of the records, so a caller can match results to input by
    // position, unlike in the set.
    EXPECT_EQ(added[0].question, u"A"_s);
    EXPECT_EQ(added[0].status, CardStatus::neutral);
    EXPECT_EQ(added[0].updatedAt, clock().now());

    FlashTable table;
    table.rows = 1;
    table.cols = 1;
    const FlashCard withTable = repo().addCardToSet(set->id, u"T"_s, u"t"_s, {}, {}, table);
    EXPECT_EQ(set->cards.first().table, table);
    EXPECT_EQ(set->cards.first().id, withTable.id);

    settle();
    const quint64 before = writes();
    QSignalSpy notified(&repo(), &FlashRepository::changed);
    // An empty import returns before saving, so there is neither a signal nor a write. The spy
    // starts after settling for that reason.
    EXPECT_TRUE(repo().addCardsToSet({}, set->id).isEmpty());
    settle();
    EXPECT_EQ(notified.count(), 0);
    EXPECT_EQ(writes(), before);
}

TEST_F(FlashRepositorySetsTest, DuplicateSetCopiesIntoTheSameFolderWithFreshCards)
{
    const auto source = makeSet(u"Source"_s, {u"1"_s, u"2"_s, u"3"_s});
    // Gives one card a status first, so that the neutral status in the copy is a real reset.
    repo().updateCardStatus(source->id, source->cards[0].id, CardStatus::good);
    repo().updateSet(source->id, {.color = 0xFF00FF00, .subject = u"maths"_s});
    const auto copy = repo().duplicateSet(source->id);
    EXPECT_EQ(copy->name, u"Source (copy)"_s);
    EXPECT_EQ(copy->folderId, folderId);
    EXPECT_EQ(copy->color, 0xFF00FF00u);
    EXPECT_EQ(copy->subject, u"maths"_s);
    EXPECT_TRUE(repo().getFolderById(folderId)->setIds.contains(copy->id));
    // The copy comes out in reverse, 3, 2, 1 from 1, 2, 3, which matches adding cards one after
    // another on top.
    EXPECT_EQ(questions(*copy), (QStringList{u"3"_s, u"2"_s, u"1"_s}));
    for (const FlashCard& card : copy->cards) {
        // Fresh ids matter because queues and backend calls name a card by its id, and a shared id
        // would tie the copy to its source.
        EXPECT_FALSE(source->findCard(card.id));
        EXPECT_EQ(card.status, CardStatus::neutral);
        EXPECT_FALSE(card.nextReviewDate.has_value());
    }

    repo().replaceSharedSets({FlashSet{.id = u"received"_s, .name = u"Theirs"_s}});
    // Duplicating also accepts a received set, which is how its contents become a set of one's
    // own.
    EXPECT_EQ(repo().duplicateSet(u"received"_s)->name, u"Theirs (copy)"_s);
    settle();
}

TEST_F(FlashRepositorySetsTest, ReorderSetsPlacesTheListedFirstAndNumbersThem)
{
    const auto a = makeSet(u"a"_s, {});
    const auto b = makeSet(u"b"_s, {});
    const auto c = makeSet(u"c"_s, {});
    const auto bStamp = b->updatedAt;
    clock().advance(1s);
    // Positions count from 0: c is at 0 and 3, the unknown id at 1 and a at 2. The unknown id uses
    // up a number without placing anything, so a gets 2.
    repo().reorderSets({c->id, u"gone"_s, a->id, c->id});
    EXPECT_EQ(setNames(repo()), (QStringList{u"c"_s, u"a"_s, u"b"_s}));
    EXPECT_EQ(c->sortOrder, 3); // a repeated id keeps its first place and its later position
    EXPECT_EQ(a->sortOrder, 2);
    // Sets that are not listed go behind the others and keep both their number and their stamp, so
    // they are not pushed for a reorder that did not name them.
    EXPECT_EQ(b->sortOrder, 0);
    EXPECT_EQ(b->updatedAt, bStamp);
    settle();
    EXPECT_EQ(toQString(fileJson()["sets"][0]["name"]), u"c"_s);
}

TEST_F(FlashRepositorySetsTest, MovingCardsKeepsThemAndCopyingMakesNewOnes)
{
    const auto source = makeSet(u"Source"_s, {u"1"_s, u"2"_s, u"3"_s});
    const auto target = makeSet(u"Target"_s, {u"T"_s});
    // Copies of the values, since the source loses both cards in the move.
    const FlashCard one = source->cards[0];
    const FlashCard three = source->cards[2];
    clock().advance(std::chrono::seconds(1));

    repo().moveCards({three.id, one.id}, source->id, target->id);
    EXPECT_EQ(questions(*source), QStringList{u"2"_s});
    // The cards keep the order they had in the source, 1 before 3, although the ids are given the
    // other way round, and they go above the target's own card.
    EXPECT_EQ(questions(*target), (QStringList{u"1"_s, u"3"_s, u"T"_s}));
    // Same card, stamped so that the push sends its new set.
    EXPECT_EQ(target->cards[0].copyWith({.updatedAt = one.updatedAt}), one);
    EXPECT_EQ(target->cards[0].updatedAt, clock().now());

    FlashSet received{.id = u"received"_s, .name = u"Theirs"_s};
    received.cards = {FlashCard{.id = u"r1"_s,
                                .question = u"R"_s,
                                .answer = u"r"_s,
                                .status = CardStatus::good,
                                .options = {u"o"_s}}};
    repo().replaceSharedSets({received});
    repo().copyCards({u"r1"_s}, u"received"_s, target->id);
    const FlashCard& copy = target->cards.first();
    EXPECT_EQ(copy.question, u"R"_s);
    EXPECT_EQ(copy.options, QStringList{u"o"_s});
    EXPECT_NE(copy.id, u"r1"_s);
    // A copy takes over the content but not the learning progress: good in the source becomes
    // neutral, under a new id.
    EXPECT_EQ(copy.status, CardStatus::neutral);
    settle();
}

// A deletion is either sent to the origin at once or queued, or neither for a received view copy.
// The direct call needs a collaborative copy of another set and a signed-in user; signed out, the
// same deletion is queued.
TEST_F(FlashRepositorySetsTest, RemovingCardsQueuesTheirDeletionWhereTheSyncMustSendIt)
{
    struct Case {
        const char* name;
        std::optional<QString> sharedMode;
        bool copyOfAnother; // originSharedId differs from the set's own id
        bool isShared;
        bool signedIn;
        bool collaborateCall;
        bool queued;
    };
    // The first collaborative case spells the mode with a capital, so the comparison must not
    // depend on case.
    const std::vector<Case> cases = {
        {"own set, signed out", std::nullopt, false, false, false, false, true},
        {"own set, signed in", std::nullopt, false, false, true, false, true},
        {"collaborative copy, signed in", u"Collaborate"_s, true, false, true, true, false},
        {"collaborative copy, signed out", u"collaborate"_s, true, false, false, false, true},
        {"own set shared to collaborate", u"collaborate"_s, false, false, true, false, true},
        {"received view copy", u"view"_s, true, true, true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        backend().user = c.signedIn ? std::optional(u"u1"_s) : std::nullopt;
        backend().calls.clear();
        const auto set = makeSet(QString::fromUtf8(c.name), {u"keep"_s, u"drop"_s});
        const QString drop = set->cards[1].id;
        // A set that names itself as its origin is the user's own. Sharing it to collaborate
        // therefore still uses the queue.
        repo().updateSet(set->id, {.isShared = c.isShared,
                                   .originSharedId = c.copyOfAnother ? u"origin"_s : set->id});
        // The mode is set in a second update so that the cases without one leave the field
        // untouched.
        if (c.sharedMode)
            repo().updateSet(set->id, {.sharedMode = *c.sharedMode});
        repo().removeCards(set->id, {drop});
        EXPECT_EQ(questions(*set), QStringList{u"keep"_s});
        // The call names the origin and not the local set, as the copy's own id would mean nothing
        // to the other owner.
        EXPECT_EQ(backend().calls.contains(u"deleteCardCollaborate:"_s + drop + u",origin"_s),
                  c.collaborateCall);
        EXPECT_EQ(repo().pendingCardDeletes().contains(drop), c.queued);
        settle();
    }
}

// The queue is for deletions the backend still has to hear about: those made offline and those it
// failed to carry out. Signed out, nothing is called or queued.
TEST_F(FlashRepositorySetsTest, DeletingASetDeletesItInTheBackendOrQueuesIt)
{
    struct Case {
        const char* name;
        bool signedIn;
        bool online;
        bool backendFails;
        bool backendCalled;
        bool queued;
        bool logged;
    };
    const std::vector<Case> cases = {
        {"signed out", false, true, false, false, false, false},
        {"signed in, online", true, true, false, true, false, false},
        {"signed in, backend fails", true, true, true, true, true, true},
        {"signed in, offline", true, false, false, false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        backend().user = c.signedIn ? std::optional(u"u1"_s) : std::nullopt;
        backend().failDeleteDeck = c.backendFails;
        backend().calls.clear();
        // The repository is shared by all cases, so the online state is set anew for each and does
        // not carry over from the one before.
        repo().setOnline(c.online);
        const auto set = makeSet(QString::fromUtf8(c.name), {u"q"_s});
        LogCapture log;
        await(repo().deleteSet(set->id));
        settle();
        // Whatever the backend answers, the set leaves the library and its folder at once. A
        // failing call delays the deletion in the cloud but does not undo the local one.
        EXPECT_FALSE(repo().getSetById(set->id));
        EXPECT_FALSE(repo().getFolderById(folderId)->setIds.contains(set->id));
        EXPECT_EQ(backend().calls.contains(u"deleteDeck:"_s + set->id), c.backendCalled);
        EXPECT_EQ(repo().pendingDeckDeletes().contains(set->id), c.queued);
        EXPECT_EQ(log.has(u"⚠️ deleteSet: cloud deletion failed, queuing for retry: "
                          u"backend unreachable"_s),
                  c.logged);
        const Json file = fileJson();
        // An empty queue has no key in the file, so the key is looked for before its contents are
        // searched.
        const bool inFile =
            file.contains("pendingDeckDeletes") &&
            std::find(file["pendingDeckDeletes"].begin(), file["pendingDeckDeletes"].end(),
                      toJson(set->id)) != file["pendingDeckDeletes"].end();
        EXPECT_EQ(inFile, c.queued);
    }
}

TEST_F(FlashRepositorySetsTest, FlagsAreQueuedWithTheirFinalValueAlsoOnReceivedSets)
{
    const auto set = makeSet(u"Own"_s, {u"q"_s});
    const QString card = set->cards.first().id;
    LogCapture log;
    repo().toggleFlag(set->id, card);
    repo().toggleFlag(set->id, card);
    EXPECT_FALSE(set->cards.first().isFlagged);
    // Two toggles of one card make one entry holding the last value. The entry stays although the
    // flag is back where it began, as the backend may have seen something else.
    EXPECT_EQ(repo().pendingFlagChanges().size(), 1);
    // The fallback is true, so a missing entry would fail here rather than pass as false.
    EXPECT_EQ(repo().pendingFlagChanges().value(card, true), false);
    EXPECT_TRUE(log.has(u"🚩 toggleFlag called: setId="_s + set->id + u" cardId="_s + card));
    EXPECT_TRUE(log.has(u"🚩 toggleFlag: true → false (queued for sync)"_s));

    FlashSet received{.id = u"received"_s, .name = u"Theirs"_s};
    received.cards = {FlashCard{.id = u"r1"_s, .question = u"R"_s, .answer = u"r"_s}};
    repo().replaceSharedSets({received});
    repo().toggleFlag(u"received"_s, u"r1"_s);
    // Editing a received card changes it locally, just like the flag. The file below still
    // contains the user's own set alone, while the flag change is stored for the sync.
    repo().updateCard(u"received"_s, u"r1"_s, u"R2"_s, u"r2"_s);
    const auto theirs = repo().getAnySetById(u"received"_s);
    EXPECT_TRUE(theirs->cards.first().isFlagged);
    EXPECT_EQ(theirs->cards.first().question, u"R2"_s);
    EXPECT_EQ(repo().pendingFlagChanges().value(u"r1"_s, false), true);
    settle();
    // Received sets are never stored.
    EXPECT_EQ(fileJson()["sets"].size(), 1u);
    EXPECT_EQ(fileJson()["pendingFlagChanges"], (Json{{card.toStdString(), false}, {"r1", true}}));
}

// Attachments and options that are left out stay as they are, whereas empty lists given on purpose
// clear them. Status, table and hints are kept in both calls.
TEST_F(FlashRepositorySetsTest, UpdateCardKeepsWhatItIsNotGiven)
{
    const auto set = makeSet(u"Deck"_s, {});
    FlashTable table;
    table.rows = 1;
    table.cols = 2;
    CardAttachment audio{.path = u"/a.m4a"_s, .type = AttachmentType::audio};
    const FlashCard card = repo().addCardToSet(set->id, u"q"_s, u"a"_s, {audio}, {u"o"_s}, table);
    repo().updateCardStatus(set->id, card.id, CardStatus::average);
    await(repo().updateCardSavedHints(set->id, card.id, {u"hint"_s}));
    repo().updateCard(set->id, card.id, u"q2"_s, u"a2"_s);
    // A reference into the list, used up before the next update of the card.
    const FlashCard& after = set->cards.first();
    EXPECT_EQ(after.question, u"q2"_s);
    EXPECT_EQ(after.attachments, QList<CardAttachment>{audio});
    EXPECT_EQ(after.options, QStringList{u"o"_s});
    EXPECT_EQ(after.table, table);
    EXPECT_EQ(after.status, CardStatus::average);
    EXPECT_EQ(after.savedHints, QStringList{u"hint"_s});

    repo().updateCard(set->id, card.id, u"q3"_s, u"a3"_s, QList<CardAttachment>{}, QStringList{});
    EXPECT_TRUE(set->cards.first().attachments.isEmpty());
    EXPECT_TRUE(set->cards.first().options.isEmpty());
    EXPECT_EQ(set->cards.first().table, table); // a table is never removed here
    settle();
}

TEST_F(FlashRepositorySetsTest, CardMetadataChangesLocallyAndGoesToTheBackendAtOnce)
{
    backend().user = u"u1"_s;
    const auto set = makeSet(u"Deck"_s, {u"q"_s});
    const QString card = set->cards.first().id;
    // The user is signed in, and these changes do not stamp the card, so a sync would not notice
    // them. That is why each one goes to the backend directly.
    await(repo().updateCardMnemonicImage(set->id, card, u"https://img"_s));
    EXPECT_EQ(set->cards.first().mnemonicImageUrl, u"https://img"_s);
    // No value removes the picture, and the backend is told so explicitly instead of being left
    // with the old address.
    await(repo().updateCardMnemonicImage(set->id, card, std::nullopt));
    EXPECT_FALSE(set->cards.first().mnemonicImageUrl.has_value());
    await(repo().updateCardAiVerdict(set->id, card, u"incorrect"_s, u"see page 3"_s));
    EXPECT_EQ(set->cards.first().aiVerdict, u"incorrect"_s);
    EXPECT_EQ(set->cards.first().aiVerdictNote, u"see page 3"_s);
    await(repo().updateCardSavedHints(set->id, card, {u"a"_s, u"b"_s}));
    // The calls arrive in the order they were made, and the removal is among them as an entry of
    // its own.
    EXPECT_EQ(backend().calls,
              (QStringList{u"setCardMnemonicImage:"_s + card + u",https://img"_s,
                           u"setCardMnemonicImage:"_s + card + u",<none>"_s,
                           u"setCardAiVerdict:"_s + card + u",see page 3,incorrect"_s,
                           u"setCardSavedHints:"_s + card + u",a|b"_s}));
    settle();
}

TEST_F(FlashRepositorySetsTest, PublishingSavesFirstAndReportsTheBackendsRefusal)
{
    const auto set = makeSet(u"Deck"_s, {});
    await(repo().publishSet(set->id, true)); // signed out: local only, no call, no failure
    EXPECT_TRUE(set->isPublic);
    EXPECT_TRUE(backend().calls.isEmpty());

    backend().user = u"u1"_s;
    backend().failDeckFlags = true;
    // Moves the clock so that the stamp checked below must come from this operation.
    clock().advance(1s);
    EXPECT_TRUE(failsWith<std::runtime_error>(repo().setShowInLanguageApp(set->id, true)));
    // The local change stays although the backend refused it. The caller learns of the refusal by
    // the exception and the library is not rolled back.
    EXPECT_TRUE(set->showInLanguageApp);
    EXPECT_EQ(set->updatedAt, clock().now());
    EXPECT_TRUE(failsWith<std::runtime_error>(repo().publishSet(set->id, false)));
    EXPECT_FALSE(set->isPublic);
    EXPECT_EQ(backend().calls, (QStringList{u"setShowInLanguageApp:"_s + set->id + u",true"_s,
                                            u"setPublished:"_s + set->id + u",false"_s}));
    settle();
    // The refused change has reached the file as well, because saving does not depend on the
    // backend's answer.
    EXPECT_EQ(fileJson()["sets"][0]["isPublic"], false);
}

TEST_F(FlashRepositorySetsTest, SavedAttachmentsTakeTheChosenSideAndAMissingFileFails)
{
    QTemporaryFile source;
    ASSERT_TRUE(source.open());
    source.write("%PDF-1.4 test");
    // Closing hands the written bytes over to the file before saveAttachment reads it by name.
    source.close();
    const CardAttachment saved = await(repo().saveAttachment(
        u"notes.pdf"_s, AttachmentSide::question, source.fileName(), AttachmentType::document));
    EXPECT_EQ(saved.side, AttachmentSide::question);
    EXPECT_EQ(saved.label, u"notes.pdf"_s);
    EXPECT_TRUE(QFileInfo::exists(saved.path));
    // The attachment points into the app's own folder, so the card does not depend on the picked
    // file staying where it was.
    EXPECT_TRUE(saved.path.startsWith(paths.appSupport + u"/attachments/"_s));

    // A missing source is reported as an exception, so no card can receive an attachment that
    // leads nowhere.
    EXPECT_TRUE(failsWith<AttachmentSaveError>(
        repo().saveAttachment(u"gone.pdf"_s, AttachmentSide::both, dir.path() + u"/gone.pdf"_s,
                              AttachmentType::document)));
}

} // namespace
} // namespace tavora::test
