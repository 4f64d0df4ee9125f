// Several windows of one process over the same library file.

#include <algorithm>

#include "src/shared/data/flash_repository_fixture.h"

using namespace Qt::Literals::StringLiterals;

namespace tavora::test {
namespace {

// Runs two repositories over one library file and checks that changes made in either end up in
// both and in the file. Window A is the base fixture's engine and window B is `other`; SetUp()
// starts A first, so B loads the library A wrote. A typical test changes both windows, calls
// settleAll() to let the writes and merges finish, then compares the windows. expectAgreement()
// goes further and starts a third window, whose view has to come from the file.
class FlashRepositoryWindowsTest : public FlashRepositoryTest {
protected:
    // Both windows loaded; B started after A wrote the default library.
    void SetUp() override
    {
        FlashRepositoryTest::SetUp();
        start();
        other = makeEngine(QStringLiteral("second window"));
        await(other->repo().ensureInitialized());
        // Starting B may itself leave file work due, so a test begins only once both windows are
        // idle.
        settleAll();
    }

    FlashRepository& a() { return repo(); }
    FlashRepository& b() { return other->repo(); }

    // Until neither window has a write or a merge running or due.
    void settleAll()
    {
        // One predicate covers both windows because a write by one can give the other a merge to
        // do; waiting for them in turn could miss that. ASSERT_TRUE returns from this helper only,
        // so the calling test goes on after a failure here.
        ASSERT_TRUE(
            runUntil([&] { return !a().hasPendingFileWork() && !b().hasPendingFileWork(); }));
    }

    // Takes its list by value, so the sort works on a copy and callers can pass a temporary.
    static QStringList sorted(QStringList names)
    {
        std::sort(names.begin(), names.end());
        return names;
    }

    // Takes the names from the file's JSON, not through a repository, and keeps their order there,
    // so it shows what was really written.
    QStringList fileSetNames() const
    {
        QStringList names;
        const Json file = fileJson();
        for (const Json& set : file["sets"])
            names << toQString(set["name"]);
        return names;
    }

    // Both windows, the file and a window started now agree.
    void expectAgreement()
    {
        // The lists are compared unsorted: the windows must agree on the order of sets and
        // folders, not just on their names.
        EXPECT_EQ(setNames(a()), setNames(b()));
        EXPECT_EQ(folderNames(a()), folderNames(b()));
        EXPECT_EQ(fileSetNames(), setNames(a()));
        auto third = makeEngine(QStringLiteral("third window"));
        await(third->repo().ensureInitialized());
        await(third->repo().settled());
        EXPECT_EQ(setNames(third->repo()), setNames(a()));
        EXPECT_EQ(folderNames(third->repo()), folderNames(a()));
    }

    // Empty until SetUp() has run, so b() must not be called earlier. Being a member of the
    // derived fixture, it is destroyed before the base fixture's members.
    std::unique_ptr<RepoEngine> other;
};

// A2 is both added and deleted by A, so a merge in B must not bring it back, while A must take
// over B's folder and set without losing A1.
TEST_F(FlashRepositoryWindowsTest, EachWindowKeepsWhatTheOtherAddedAndDeleted)
{
    const auto fromA = a().createSet(QStringLiteral("A1"));
    const auto doomed = a().createSet(QStringLiteral("A2"));
    const auto folderB = b().createFolder({.name = QStringLiteral("B folder")});
    const auto fromB = b().createSet(QStringLiteral("B1"), {.folderId = folderB->id});
    await(a().deleteSet(doomed->id));
    settleAll();

    for (FlashRepository* window : {&a(), &b()}) {
        EXPECT_EQ(sorted(setNames(*window)), (QStringList{u"A1"_s, u"B1"_s}));
        EXPECT_EQ(folderNames(*window), (QStringList{u"My Library"_s, u"B folder"_s}));
        // The folder has to reach A together with its membership: B1 was put into it by B alone.
        EXPECT_EQ(window->getFolderById(folderB->id)->setIds.items(), QStringList{fromB->id});
    }
    expectAgreement();
    // Objects that survive a merge stay the same objects.
    EXPECT_EQ(a().getSetById(fromA->id), fromA);
    EXPECT_EQ(b().getFolderById(folderB->id), folderB);
}

// Starting from the same settled set, each window adds a card and a set, and both change the card
// `rated`: A its flag, B its status. Neither window's copy of the set, the folder or the card can
// simply replace the other's, or one of these changes would be lost.
TEST_F(FlashRepositoryWindowsTest, ChangesToOneSetAndOneFolderFromBothWindowsAreMerged)
{
    const QString libraryId = a().folders().first()->id;
    const auto shared = a().createSet(QStringLiteral("Shared"), {.folderId = libraryId});
    const FlashCard rated = a().addCardToSet(shared->id, u"rated"_s, u"x"_s);
    const FlashCard dropped = a().addCardToSet(shared->id, u"dropped"_s, u"y"_s);
    settleAll();
    // B must know the set before the two windows diverge; otherwise its calls below would not be
    // changes to a shared set.
    ASSERT_TRUE(b().getSetById(shared->id));

    a().addCardToSet(shared->id, u"from A"_s, u"a"_s);
    a().createSet(QStringLiteral("A new"), {.folderId = libraryId});
    a().toggleFlag(shared->id, rated.id);
    b().addCardToSet(shared->id, u"from B"_s, u"b"_s);
    b().updateCardStatus(shared->id, rated.id, CardStatus::good);
    b().createSet(QStringLiteral("B new"), {.folderId = libraryId});
    b().removeCards(shared->id, {dropped.id});
    settleAll();

    for (FlashRepository* window : {&a(), &b()}) {
        const auto set = window->getSetById(shared->id);
        ASSERT_TRUE(set);
        EXPECT_EQ(sorted(questions(*set)), (QStringList{u"from A"_s, u"from B"_s, u"rated"_s}));
        const FlashCard* card = set->findCard(rated.id);
        ASSERT_TRUE(card);
        EXPECT_EQ(card->status, CardStatus::good);
        EXPECT_TRUE(card->isFlagged);
        // The three are "Shared", "A new" and "B new"; taking either window's list whole would
        // give two.
        EXPECT_EQ(window->getFolderById(libraryId)->setIds.size(), 3);
        // Pending changes must be merged as well: the flag was set only in A and the card removed
        // only in B, yet both windows have to list both. The default of false makes a missing
        // entry fail the check.
        EXPECT_EQ(window->pendingFlagChanges().value(rated.id, false), true);
        EXPECT_EQ(window->pendingCardDeletes().items(), QStringList{dropped.id});
    }
    expectAgreement();
}

TEST_F(FlashRepositoryWindowsTest, ACardEditedInOneWindowAndDeletedInTheOtherIsKept)
{
    // Whichever window writes first, the other merges over it.
    struct Case {
        const char* name;
        bool aEdits; // otherwise B edits and A deletes
        bool editFirst;
    };
    // The four cases put each window in each role and in each order. The edit must win every time,
    // even when the deletion was made first.
    for (const Case& c :
         {Case{"A edits, then B deletes", true, true}, Case{"B deletes, then A edits", true, false},
          Case{"B edits, then A deletes", false, true},
          Case{"A deletes, then B edits", false, false}}) {
        SCOPED_TRACE(c.name);
        // The case name is also the set name, so each pass works on a set of its own and the final
        // expectAgreement() compares all four.
        const auto set = a().createSet(QString::fromLatin1(c.name));
        const FlashCard card = a().addCardToSet(set->id, u"Cell"_s, u"unit"_s);
        settleAll();
        ASSERT_TRUE(b().getSetById(set->id));

        // Neither window has seen the other's change when it makes its own.
        FlashRepository& editor = c.aEdits ? a() : b();
        FlashRepository& deleter = c.aEdits ? b() : a();
        const auto edit = [&] {
            editor.updateCard(set->id, card.id, u"Cell, edited"_s, u"unit of life"_s);
        };
        const auto remove = [&] { deleter.removeCards(set->id, {card.id}); };
        if (c.editFirst) {
            edit();
            remove();
        } else {
            remove();
            edit();
        }
        settleAll();

        for (FlashRepository* window : {&a(), &b()}) {
            const FlashCard* kept = window->getSetById(set->id)->findCard(card.id);
            ASSERT_TRUE(kept);
            EXPECT_EQ(kept->question, u"Cell, edited"_s);
            EXPECT_EQ(kept->answer, u"unit of life"_s);
        }
    }
    expectAgreement();
}

TEST_F(FlashRepositoryWindowsTest, ACardChangedInBothWindowsCarriesTheLaterStamp)
{
    // Each window has its own clock; which one is ahead decides the merged stamp, whichever
    // window happens to write first.
    for (const bool aIsAhead : {true, false}) {
        SCOPED_TRACE(aIsAhead ? "A ahead" : "B ahead");
        const auto set = a().createSet(u"Stamps"_s);
        const FlashCard card = a().addCardToSet(set->id, u"Cell"_s, u"unit"_s);
        settleAll();

        clock().advance(std::chrono::seconds(aIsAhead ? 20 : 10));
        other->clock->advance(std::chrono::seconds(aIsAhead ? 10 : 20));
        // std::max needs a less-than comparison; y.isAfter(x) says that x is the earlier one, so
        // the result is the later of the two clock readings.
        const Timestamp later =
            std::max(clock().now(), other->clock->now(),
                     [](const Timestamp& x, const Timestamp& y) { return y.isAfter(x); });
        // Each window changes one field and passes the old value for the other: A the question, B
        // the answer. The merged card must take each field from the window that changed it.
        a().updateCard(set->id, card.id, u"Cell, from A"_s, u"unit"_s);
        b().updateCard(set->id, card.id, u"Cell"_s, u"unit, from B"_s);
        settleAll();

        for (FlashRepository* window : {&a(), &b()}) {
            const FlashCard* merged = window->getSetById(set->id)->findCard(card.id);
            ASSERT_TRUE(merged);
            EXPECT_EQ(merged->question, u"Cell, from A"_s);
            EXPECT_EQ(merged->answer, u"unit, from B"_s);
            EXPECT_EQ(merged->updatedAt, later);
        }
    }
}

TEST_F(FlashRepositoryWindowsTest, AWindowThatIsBehindMergesBeforeItWrites)
{
    // B's write lands while A's request is queued behind it; A's write must not be based on
    // the file it read before B wrote.
    b().createSet(QStringLiteral("first from B"));
    a().createSet(QStringLiteral("first from A"));
    b().createSet(QStringLiteral("second from B"));
    a().createSet(QStringLiteral("second from A"));
    settleAll();
    // A write based on an old read would drop a set that the other window had already saved, so
    // all four names must be there. They are sorted because this check is not about their order.
    EXPECT_EQ(sorted(fileSetNames()), (QStringList{u"first from A"_s, u"first from B"_s,
                                                   u"second from A"_s, u"second from B"_s}));
    expectAgreement();
}

TEST_F(FlashRepositoryWindowsTest, AnUnreadableFileFromAnotherWriterIsKeptAndWrittenOver)
{
    a().createSet(QStringLiteral("Safe"));
    settleAll();
    LogCapture log;
    // The JSON breaks off in the middle of a value, so parsing fails; it must not be taken for an
    // empty library.
    auto garbage = hub().write(
        filePath(), [] { return QByteArray("{\"sets\": [tru"); }, nullptr);
    ASSERT_TRUE(await(std::move(garbage)).ok);
    settleAll();
    EXPECT_FALSE(corruptCopies().isEmpty()); // each window that read it keeps a copy
    EXPECT_TRUE(log.hasStart(u"⚠️ FlashRepository: the library file written by another window "
                             u"cannot be read ("_s));
    // Both windows keep the library they hold in memory, and the file gets it back from them.
    EXPECT_EQ(setNames(a()), QStringList{u"Safe"_s});
    EXPECT_EQ(setNames(b()), QStringList{u"Safe"_s});
    EXPECT_EQ(fileSetNames(), QStringList{u"Safe"_s});
}

// Uses the base fixture because the SetUp() above would let A write the file before B starts.
TEST_F(FlashRepositoryTest, WindowsStartingTogetherWithoutAFileKeepOneDefaultFolder)
{
    auto other = makeEngine(QStringLiteral("second window"));
    // Both starts are under way before either is awaited, so one window cannot simply load a
    // library that the other has finished.
    auto first = repo().ensureInitialized();
    auto second = other->repo().ensureInitialized();
    await(std::move(first));
    await(std::move(second));
    ASSERT_TRUE(runUntil(
        [&] { return !repo().hasPendingFileWork() && !other->repo().hasPendingFileWork(); }));
    ASSERT_EQ(repo().folders().size(), 1);
    ASSERT_EQ(other->repo().folders().size(), 1);
    // One folder in each window is not enough: with different ids, the windows would each be
    // holding a default folder of their own.
    EXPECT_EQ(repo().folders().first()->id, other->repo().folders().first()->id);
    EXPECT_EQ(fileJson()["folders"].size(), 1u);
}

} // namespace
} // namespace tavora::test
