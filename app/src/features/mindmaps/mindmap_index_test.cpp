// The mind-map index: its edits, its loads and how it follows the library and the session.

#include "fake_mindmap_backend.h"
#include "mindmap_index.h"
#include "mindmaps_feature.h"
#include "src/shared/data/backend_client/backend_client.h"
#include "src/shared/data/flash_repository_fixture.h"
#include "src/shared/data/sync/retry_backoff.h"
#include "src/shell/feature_registry.h"

using namespace std::chrono_literals;
using namespace Qt::Literals::StringLiterals;

namespace tavora::mindmaps {
namespace {

using tavora::test::await;

// The engine's index as the feature defines it, over a fake of the backend's rows.
class MindmapIndexTest : public tavora::test::FlashRepositoryTest {
protected:
    // The fake goes in before the services are defined and started, so the index is built over it.
    // The context owns the fake; rows is a plain pointer for setting its answers and reading its
    // calls.
    void SetUp() override
    {
        FlashRepositoryTest::SetUp();
        auto fake = std::make_unique<test::FakeMindmapBackend>();
        rows = fake.get();
        engine->context.provide<MindmapBackend>(std::move(fake));
        defineServices(engine->context);
        start();
    }

    MindmapIndex& index() { return engine->context.service<MindmapIndex>(); }

    std::shared_ptr<FlashFolder> folder(const QString& name)
    {
        return repo().createFolder({.name = name});
    }

    // Without withContent the content stays null, as in the rows the list loads answer with. With
    // it, the content is {"root": title}, so a test can tell whose content it got.
    static FlashMindmap map(const QString& id, const QString& folderId, const QString& title,
                            Timestamp updatedAt, bool withContent = false)
    {
        FlashMindmap record;
        record.id = id;
        record.folderId = folderId;
        record.title = title;
        record.updatedAt = updatedAt;
        if (withContent)
            record.content = std::make_shared<const Json>(Json{{"root", title.toStdString()}});
        return record;
    }

    test::FakeMindmapBackend* rows = nullptr;
};

// The folder page's "Mindmaps" tab reads and changes the index through the registered kind.
TEST_F(MindmapIndexTest, TheFolderPagesKindReadsAndChangesTheIndex)
{
    backend().user = u"u1"_s;
    FeatureRegistry registry(engine->context);
    registerFeature(registry);
    ASSERT_EQ(registry.libraryItemKinds().size(), 1);
    const LibraryItemKind kind = registry.libraryItemKinds().first();
    EXPECT_EQ(kind.kind, "mindmap");
    EXPECT_EQ(kind.tabTitle, "Mindmaps");
    EXPECT_EQ(kind.icon, "account_tree");
    EXPECT_EQ(kind.addLabel, "New mindmap");
    EXPECT_TRUE(registry.hasScreen(QString::fromLatin1(kOpenMindmap)));
    EXPECT_TRUE(registry.hasScreen(QString::fromLatin1(kMindmapEditorScreen)));
    EXPECT_TRUE(registry.hasScreen(QString::fromLatin1(kNewMindmapScreen)));

    const auto bio = folder(u"Biology"_s);
    QObject context;
    int changes = 0;
    // Counts the notices the folder page would get; creating a map has to cause at least one.
    kind.watch(&context, [&] { ++changes; });
    const FlashMindmap made = await(index().createMindmap(bio->id, u"Cells"_s));
    EXPECT_GT(changes, 0);
    ASSERT_EQ(kind.items(bio->id).size(), 1);
    EXPECT_EQ(kind.items(bio->id).first().name, "Cells");
    // An empty folder id stands for the root, which has no maps until "Loose" is made below.
    EXPECT_TRUE(kind.items(QString()).isEmpty());
    // The Library tab's folder tiles count the maps in folders; the root's are not counted.
    await(index().createMindmap(QString(), u"Loose"_s));
    // Two maps exist by now, but the result has one key: bio with 1. "Loose" adds no entry under
    // an empty id.
    EXPECT_EQ(kind.countsByFolder(), (QHash<QString, int>{{bio->id, 1}}));
    // The palette's "Open mindmap" entries and other searches read the same index.
    ASSERT_EQ(registry.searchProviders().size(), 1);
    // Each hit is noted as its title and the map id its request carries. "cel" finds "Cells"
    // despite the capital and leaves "Loose" out.
    QStringList found;
    for (const SearchResult& result : registry.searchProviders().first().search(u"cel"_s))
        found << result.title + u' ' + result.request.text(u"mindmapId"_s);
    EXPECT_EQ(found, QStringList{u"Cells "_s + made.id});

    // The kind's actions are not awaited here, so the test runs the event loop until the index
    // shows the result.
    kind.actions.rename(made.id, u"Atoms"_s);
    ASSERT_TRUE(
        tavora::test::runUntil([&] { return kind.items(bio->id).first().name == u"Atoms"; }));
    kind.actions.setIcon(made.id, u"🧪"_s);
    ASSERT_TRUE(tavora::test::runUntil(
        [&] { return kind.items(bio->id).first().icon == std::optional(u"🧪"_s); }));
    // Moved into another folder: only its folder changes, here and in the row.
    const auto chem = folder(u"Chemistry"_s);
    const Timestamp before = kind.items(bio->id).first().updatedAt;
    kind.actions.move(made.id, chem->id);
    ASSERT_TRUE(tavora::test::runUntil([&] { return kind.items(chem->id).size() == 1; }));
    EXPECT_TRUE(kind.items(bio->id).isEmpty());
    EXPECT_EQ(kind.items(chem->id).first().updatedAt, before);
    EXPECT_EQ(kind.countsByFolder(), (QHash<QString, int>{{chem->id, 1}}));
    EXPECT_TRUE(rows->calls.contains(u"moveMindmap:"_s + made.id + u',' + chem->id));
    // Moved back so that the checks below find the map in bio again.
    kind.actions.move(made.id, bio->id);
    ASSERT_TRUE(tavora::test::runUntil([&] { return kind.items(bio->id).size() == 1; }));
    // These calls only build requests, a screen with its arguments; nothing is opened, exported or
    // created by them here.
    EXPECT_EQ(kind.actions.open(made.id).text(u"mindmapId"_s), made.id);
    EXPECT_EQ(kind.actions.exportItem(made.id).screen, "exportMindmap");
    EXPECT_EQ(kind.create(bio->id).screen, "newMindmap");
    EXPECT_EQ(kind.create(bio->id).text(u"folderId"_s), bio->id);
    kind.actions.remove(made.id);
    EXPECT_TRUE(tavora::test::runUntil([&] { return kind.items(bio->id).isEmpty(); }));
}

// The folder is deleted through the library's repository and the index has to follow by itself.
// The second folder shows that other maps stay where they are.
TEST_F(MindmapIndexTest, DeletingAFolderMovesItsMindMapsToTheRootWithItsSets)
{
    backend().user = u"u1"_s;
    const auto doomed = folder(u"doomed"_s);
    const auto kept = folder(u"kept"_s);
    const FlashMindmap inside = await(index().createMindmap(doomed->id, u"Inside"_s));
    const FlashMindmap other = await(index().createMindmap(kept->id, u"Other"_s));
    // Moves the time past the maps' creation, so the check on updatedAt below proves that the move
    // to the root stamped the map anew.
    clock().advance(1s);

    QSignalSpy notified(&index(), &MindmapIndex::changed);
    repo().deleteFolder(doomed->id);
    // Read without waiting: the index follows inside deleteFolder itself and signals once.
    EXPECT_EQ(notified.count(), 1);
    EXPECT_TRUE(index().mindmapsForFolder(doomed->id).isEmpty());
    ASSERT_EQ(index().mindmapsForFolder(QString()).size(), 1);
    EXPECT_EQ(index().mindmapsForFolder(QString()).first().id, inside.id);
    EXPECT_EQ(index().mindmapsForFolder(QString()).first().updatedAt, clock().now());
    ASSERT_EQ(index().mindmapsForFolder(kept->id).size(), 1);
    EXPECT_EQ(index().mindmapsForFolder(kept->id).first().id, other.id);
    settle();
}

TEST_F(MindmapIndexTest, MindMapChangesNotifyAndGoToTheBackendButNeverToTheFile)
{
    backend().user = u"u1"_s;
    QSignalSpy notified(&index(), &MindmapIndex::changed);
    QSignalSpy library(&repo(), &FlashRepository::changed);
    const FlashMindmap created = await(index().createMindmap(u"f1"_s, u"Plan"_s));
    // A new map starts with an empty JSON object, not with null content, which would mean content
    // not loaded.
    EXPECT_EQ(created.content ? *created.content : Json(), Json::object());
    EXPECT_EQ(created.updatedAt, clock().now());
    EXPECT_EQ(index().mindmapCount(), 1);

    clock().advance(1s);
    // The year 2000 is a time the index must not keep: saveMindmap puts the present time in its
    // place.
    FlashMindmap edited =
        created.copyWith({.title = u"Plan B"_s, .updatedAt = Timestamp::fromParts(2000, 1, 1)});
    await(index().saveMindmap(edited));
    EXPECT_EQ(index().allMindmaps().first().updatedAt, clock().now()); // the caller's is replaced

    clock().advance(1s);
    await(index().setMindmapIcon(created.id, u"🧠"_s));
    EXPECT_EQ(index().allMindmaps().first().icon, u"🧠"_s);
    // Setting an icon leaves updatedAt alone. The clock moved one second since the save, so the
    // map's time is now minus 1,000,000 microseconds. The rename below does stamp the present
    // time.
    EXPECT_EQ(index().allMindmaps().first().updatedAt, clock().now().addMicroseconds(-1000000));
    await(index().renameMindmap(created.id, u"Final"_s));
    EXPECT_EQ(index().allMindmaps().first().title, u"Final"_s);
    EXPECT_EQ(index().allMindmaps().first().updatedAt, clock().now());

    // For an id the index does not hold, renaming and setting an icon reach neither the backend
    // nor the listeners: neither call is in the list below.
    await(index().renameMindmap(u"unknown"_s, u"x"_s));
    await(index().setMindmapIcon(u"unknown"_s, std::nullopt));
    await(index().deleteMindmap(u"unknown"_s)); // deleted in the backend all the same
    await(index().deleteMindmap(created.id));
    EXPECT_EQ(index().mindmapCount(), 0);
    // Six signals, as many as the backend calls listed below.
    EXPECT_EQ(notified.count(), 6);
    EXPECT_EQ(library.count(), 0); // the library is not touched
    EXPECT_EQ(rows->calls,
              (QStringList{u"saveMindmap:"_s + created.id, u"saveMindmap:"_s + created.id,
                           u"setMindmapIcon:"_s + created.id + u",🧠"_s,
                           u"renameMindmap:"_s + created.id + u",Final"_s,
                           u"deleteMindmap:unknown"_s, u"deleteMindmap:"_s + created.id}));
    settle();
    // The maps' titles must not appear in the library's file, even after pending work has settled.
    EXPECT_FALSE(fileBytes().contains("Plan"));
}

TEST_F(MindmapIndexTest, ListLoadsReplaceTheIndexButTheFullLoadKeepsOpenedContent)
{
    const Timestamp t0 = Timestamp::fromParts(2024, 1, 1, 0, 0, 0, 0, 0, true);
    await(index().saveMindmap(map(u"m1"_s, u"f1"_s, u"Opened"_s, t0, true)));
    await(index().saveMindmap(map(u"m2"_s, u"f1"_s, u"Other"_s, t0, true)));

    // The list holds m1 under a new title and without content, adds m3 and leaves m2 out, so one
    // load covers changed, new and missing maps.
    rows->everyMindmap = {map(u"m1"_s, u"f1"_s, u"Renamed"_s, t0.addDays(1)),
                          map(u"m3"_s, QString(), u"At root"_s, t0.addDays(2))};
    await(index().loadAllMindmaps());
    // Gives an empty map for an unknown id, so a missing entry fails the checks on content and
    // title instead of stopping the test.
    const auto byId = [this](const QString& id) {
        for (const FlashMindmap& m : index().allMindmaps())
            if (m.id == id)
                return m;
        return FlashMindmap{};
    };
    // The row brought no content, so what was opened before is kept, while title and time come
    // from the row.
    EXPECT_TRUE(byId(u"m1"_s).content);
    EXPECT_EQ(byId(u"m1"_s).title, u"Renamed"_s);
    EXPECT_EQ(byId(u"m1"_s).updatedAt, t0.addDays(1));
    // m1, m2 and m3: m2 was not in the list and is still there.
    EXPECT_EQ(index().mindmapCount(), 3); // loads never remove entries

    rows->folderMindmaps = {map(u"m2"_s, u"f1"_s, u"Other"_s, t0)};
    await(index().loadMindmapsForFolder(u"f1"_s));
    // Unlike the full load, the folder load puts the row in place of the entry, so the content
    // saved above is gone.
    EXPECT_FALSE(byId(u"m2"_s).content);

    QStringList inFolder;
    for (const FlashMindmap& m : index().mindmapsForFolder(u"f1"_s))
        inFolder << m.id;
    // m1 is at t0 plus one day and m2 at t0, so m1 comes first. m1 also stays in the folder
    // although the folder load did not list it.
    EXPECT_EQ(inFolder, (QStringList{u"m1"_s, u"m2"_s})); // newest first
    ASSERT_EQ(index().mindmapsForFolder(QString()).size(), 1);
    EXPECT_EQ(index().mindmapsForFolder(QString()).first().id, u"m3"_s);
}

TEST_F(MindmapIndexTest, AListReadBeforeALocalEditDoesNotUndoIt)
{
    // Both loads, answered with what the backend held before the edits made meanwhile.
    const Timestamp t0 = Timestamp::fromParts(2024, 1, 1, 0, 0, 0, 0, 0, true);
    await(index().saveMindmap(map(u"m1"_s, u"f1"_s, u"Old"_s, t0)));
    await(index().saveMindmap(map(u"m2"_s, u"f1"_s, u"Gone"_s, t0)));
    // The backend's answer stays the same throughout: m1 under its old title, m2 still present,
    // and m3, which the index has not seen.
    rows->everyMindmap = rows->folderMindmaps = {map(u"m1"_s, u"f1"_s, u"Old"_s, t0.addDays(9)),
                                                 map(u"m2"_s, u"f1"_s, u"Gone"_s, t0),
                                                 map(u"m3"_s, u"f1"_s, u"New elsewhere"_s, t0)};
    for (const bool all : {true, false}) {
        SCOPED_TRACE(all ? "all" : "folder");
        // Puts m1's title and m2 back, so the second pass starts from the same state as the first.
        await(index().renameMindmap(u"m1"_s, u"Old"_s));
        await(index().saveMindmap(map(u"m2"_s, u"f1"_s, u"Gone"_s, t0)));
        // The gate holds the list's answer back, so that the edits below fall between the start of
        // the load and its result.
        rows->mindmapListGate.emplace();
        auto loading = all ? index().loadAllMindmaps() : index().loadMindmapsForFolder(u"f1"_s);
        await(index().renameMindmap(u"m1"_s, u"Cells"_s));
        await(index().deleteMindmap(u"m2"_s));
        // Lets the held answer through, then removes the gate so that the later load in this pass
        // does not wait on it.
        rows->mindmapListGate->complete(true);
        rows->mindmapListGate.reset();
        await(std::move(loading));
        QStringList titles;
        for (const FlashMindmap& m : index().mindmapsForFolder(u"f1"_s))
            titles << m.title;
        // Sorted, because this check is about which maps are there and not about their order.
        titles.sort();
        // The rename stands and the deleted m2 does not come back, while m3, untouched here, is
        // taken from the same answer.
        EXPECT_EQ(titles, (QStringList{u"Cells"_s, u"New elsewhere"_s}));
        // A later read is taken as it comes.
        await(all ? index().loadAllMindmaps() : index().loadMindmapsForFolder(u"f1"_s));
        // The rows still hold m2, so a load begun after the deletion brings it back: m1, m2 and
        // m3.
        EXPECT_EQ(index().mindmapCount(), 3);
    }
}

TEST_F(MindmapIndexTest, ContentIsReadFromTheBackendAndAFailedReadThrows)
{
    // A missing map and a map without content both give an empty result; only a failed read
    // throws, so a caller can tell "nothing there" from "could not read".
    EXPECT_FALSE(await(index().loadMindmapContent(u"m1"_s))); // no such map
    rows->content = map(u"m1"_s, u"f1"_s, u"Cells"_s, clock().now());
    EXPECT_FALSE(await(index().loadMindmapContent(u"m1"_s))); // a map without content
    rows->content = map(u"m1"_s, u"f1"_s, u"Cells"_s, clock().now(), true);
    EXPECT_EQ(await(index().loadMindmapContent(u"m1"_s)), (Json{{"root", "Cells"}}));
    rows->fetchFails = true;
    EXPECT_ANY_THROW(await(index().loadMindmapContent(u"m1"_s)));
    // Each of the four calls went to the backend, including the one after a successful read: the
    // content is not answered from the index.
    EXPECT_EQ(rows->calls, QStringList(4, u"fetchMindmapContent:m1"_s));
}

TEST_F(MindmapIndexTest, SigningOutOrDeletingTheAccountEmptiesTheIndex)
{
    BackendClient& client = engine->context.service<BackendClient>();
    // Each pass makes a new map, since the pass before left the index empty.
    for (const AuthEvent event : {AuthEvent::signedOut, AuthEvent::userDeleted}) {
        await(index().createMindmap(QString(), u"Map"_s));
        QSignalSpy notified(&index(), &MindmapIndex::changed);
        // A refreshed token is no change of account, so the map stays and the spy stays at zero;
        // the single signal counted below comes from the emptying.
        emit client.authStateChanged(AuthEvent::tokenRefreshed);
        EXPECT_EQ(index().mindmapCount(), 1);
        emit client.authStateChanged(event);
        EXPECT_EQ(index().mindmapCount(), 0);
        EXPECT_EQ(notified.count(), 1);
    }
}

// An editor's save never lands on a row written elsewhere after the editor last read or wrote
// it, unless it is told to overwrite; a failed check or write writes nothing it reports saved.
TEST_F(MindmapIndexTest, AnEditorsSaveIsRefusedOverANewerRowUnlessItOverwrites)
{
    // The time the editor last knew the row to have; the cases place the stored row before, at or
    // after it.
    const Timestamp read = clock().now();
    struct Case {
        const char* what;
        std::optional<Timestamp> stored; // the row's time; none: no row
        std::optional<Timestamp> knownAt;
        bool overwrite;
        // stampFails makes reading the row's time fail, saveFails the write itself, so each step
        // of a save can fail alone.
        bool stampFails;
        bool saveFails;
        MindmapSaveOutcome outcome;
        bool checked; // the row's time was read
    };
    // Only the exact known time passes: a row one microsecond later is refused just like one a day
    // earlier. With overwrite set or no known time there is nothing to compare, so the row's time
    // is not read and checked is false.
    const std::vector<Case> cases = {
        {"row as read", read, read, false, false, false, MindmapSaveOutcome::saved, true},
        // Written elsewhere by a clock that is behind: still not what this editor knows.
        {"row older", read.addDays(-1), read, false, false, false,
         MindmapSaveOutcome::newerElsewhere, true},
        {"row newer", read.addMicroseconds(1), read, false, false, false,
         MindmapSaveOutcome::newerElsewhere, true},
        {"row newer, overwrite", read.addDays(1), read, true, false, false,
         MindmapSaveOutcome::saved, false},
        {"no row yet", std::nullopt, read, false, false, false, MindmapSaveOutcome::saved, true},
        {"never read", read.addDays(1), std::nullopt, false, false, false,
         MindmapSaveOutcome::saved, false},
        {"check fails", read, read, false, true, false, MindmapSaveOutcome::failed, true},
        {"write fails", read, read, false, false, true, MindmapSaveOutcome::failed, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The fake's records are emptied so that each case counts only its own calls and writes.
        rows->calls.clear();
        rows->savedMindmaps.clear();
        rows->storedAt = c.stored;
        rows->stampFails = c.stampFails;
        rows->saveFails = c.saveFails;
        // Sets the present apart from read, the time in the record passed in, so storedAt below
        // shows which of the two was written.
        clock().advance(1s);
        const auto saved = await(index().saveEditedMindmap(
            map(u"m1"_s, u"f1"_s, u"Mine"_s, read, true), c.knownAt, c.overwrite));
        // Failures end as failed here. Keeping a save needs a signed-in user; the next test sets
        // one and gets pending for the same failures.
        EXPECT_EQ(saved.outcome, c.outcome);
        EXPECT_EQ(rows->calls.contains(u"fetchMindmapUpdatedAt:m1"_s), c.checked);
        const bool written = c.outcome == MindmapSaveOutcome::saved;
        EXPECT_EQ(rows->savedMindmaps.size(), written ? 1 : 0);
        // The time written, which the editor's next save is checked against.
        EXPECT_EQ(saved.storedAt, written ? std::optional<Timestamp>(clock().now()) : std::nullopt);
        // A refused save stops after reading the row's time; that read is its one call to the
        // backend.
        if (c.outcome == MindmapSaveOutcome::newerElsewhere) {
            EXPECT_EQ(rows->calls, QStringList{u"fetchMindmapUpdatedAt:m1"_s});
        }
    }

    // After a save the editor's own write is what it knows: the next save goes through, and a
    // write elsewhere after it is refused.
    rows->saveFails = rows->stampFails = false;
    rows->savedMindmaps.clear();
    const auto first =
        await(index().saveEditedMindmap(map(u"m2"_s, u"f1"_s, u"A"_s, read, true), read, false));
    ASSERT_EQ(first.outcome, MindmapSaveOutcome::saved);
    clock().advance(1s);
    // B is saved because the row still has the time the first save returned. B then moves the row
    // on by a second, so for C, checked against that same first time, B stands in for a write from
    // elsewhere.
    EXPECT_EQ(await(index().saveEditedMindmap(map(u"m2"_s, u"f1"_s, u"B"_s, read, true),
                                              first.storedAt, false))
                  .outcome,
              MindmapSaveOutcome::saved);
    EXPECT_EQ(await(index().saveEditedMindmap(map(u"m2"_s, u"f1"_s, u"C"_s, read, true),
                                              first.storedAt, false))
                  .outcome,
              MindmapSaveOutcome::newerElsewhere);
    EXPECT_EQ(rows->savedMindmaps.last().title, u"B"_s);
}

// Signed in, a save the backend does not take is kept and sent again later with the time it
// was made and the check it asked for; a map written elsewhere meanwhile keeps both.
TEST_F(MindmapIndexTest, ASaveTheBackendDidNotTakeIsKeptAndSentAgain)
{
    // With a user set, keep files the saves, which turns a failure into pending.
    rows->user = u"u1"_s;
    const Timestamp read = clock().now();
    rows->storedAt = read;
    clock().advance(1s);
    // The two saves fail at different steps: m1 when the row's time is read, m2 at the write,
    // after its check passed. Both have to end up kept.
    rows->stampFails = true;
    EXPECT_EQ(
        await(index().saveEditedMindmap(map(u"m1"_s, u"f1"_s, u"Mine"_s, read, true), read, false))
            .outcome,
        MindmapSaveOutcome::pending);
    // The clock has not moved since m1 was saved, so this is the time the resend must write, one
    // second after read.
    const Timestamp madeAt = clock().now();
    rows->stampFails = false;
    rows->saveFails = true;
    clock().advance(1s);
    EXPECT_EQ(await(index().saveEditedMindmap(map(u"m2"_s, u"f1"_s, u"Theirs too"_s, read, true),
                                              read, false))
                  .outcome,
              MindmapSaveOutcome::pending);
    EXPECT_TRUE(index().isPending(u"m1"_s));
    EXPECT_TRUE(index().isPending(u"m2"_s));
    EXPECT_TRUE(index().isRetryPending());
    EXPECT_TRUE(rows->savedMindmaps.isEmpty());

    // m2 was written elsewhere meanwhile; the retry sends both.
    rows->saveFails = false;
    // m2's kept save knew read and was made two seconds after it. A row at read plus one day
    // matches neither, so the resend takes it for a conflict.
    FlashMindmap elsewhere = map(u"m2"_s, u"f1"_s, u"Theirs"_s, read.addDays(1), true);
    rows->savedMindmaps << elsewhere;
    // Reaches the end of the first retry delay, which sets off the resend without another save.
    clock().advance(RetryBackoff::kFirstDelay);
    ASSERT_TRUE(tavora::test::runUntil(
        [&] { return !index().isPending(u"m1"_s) && !index().isPending(u"m2"_s); }));
    // The row placed by hand, then m1, then the copy of m2.
    ASSERT_EQ(rows->savedMindmaps.size(), 3);
    EXPECT_EQ(rows->savedMindmaps[1].id, u"m1"_s);
    EXPECT_EQ(rows->savedMindmaps[1].updatedAt, madeAt);
    const FlashMindmap& copy = rows->savedMindmaps[2];
    // Under its own id the copy leaves the "Theirs" row in place.
    EXPECT_NE(copy.id, u"m2"_s);
    EXPECT_EQ(copy.title, u"Theirs too (conflicted copy)"_s);
    // m1, m2 and the copy, which stays in the folder of the map it was made from.
    EXPECT_EQ(index().mindmapsForFolder(u"f1"_s).size(), 3);
    EXPECT_FALSE(index().isRetryPending());

    // The editor of m1, which knew the map from before that resend, saves on.
    clock().advance(1s);
    // The resend left m1's row one second after read, so comparing with read alone would refuse
    // this save. It goes through because the index noted the time it resent and knows that write
    // as its own.
    EXPECT_EQ(await(index().saveEditedMindmap(map(u"m1"_s, u"f1"_s, u"Mine, more"_s, read, true),
                                              read, false))
                  .outcome,
              MindmapSaveOutcome::saved);
}

} // namespace
} // namespace tavora::mindmaps
