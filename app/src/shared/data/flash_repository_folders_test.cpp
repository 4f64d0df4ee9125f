// Folder operations and the mind-map index.

#include "src/shared/data/flash_repository_fixture.h"
#include "src/shared/data/library_rows.h"

using namespace std::chrono_literals;
using namespace Qt::Literals::StringLiterals;

namespace tavora::test {
namespace {

// Checks folder edits and the mind-map index through four effects: the objects in memory, the
// change signal, the library file and the calls recorded by the fake backend. Each test starts
// from an initialised repository that already holds one folder, My Library, and whose first write
// is finished. The clock moves only when a test advances it, so an updatedAt equal to now proves
// that the last step stamped the record. Folders are shared objects that the repository edits in
// place, which is why a pointer from an earlier call shows later changes. Mind maps are returned
// as copies and must be fetched again.
class FlashRepositoryFoldersTest : public FlashRepositoryTest {
protected:
    void SetUp() override
    {
        // The base set-up has to come first because it makes the engine that start() uses.
        FlashRepositoryTest::SetUp();
        start();
    }

    // Creates the folder at the top level and then moves it, so a nested folder takes two
    // operations. Callers that count writes settle afterwards and only then take their first
    // reading.
    std::shared_ptr<FlashFolder> folder(const QString& name, const QString& parent = {})
    {
        const auto made = repo().createFolder({.name = name});
        if (!parent.isEmpty()) {
            // An EXPECT, because the fatal ASSERT forms cannot be used in a function that returns
            // a value.
            EXPECT_TRUE(repo().moveFolder(made->id, parent));
        }
        return made;
    }

    // Makes a record without touching the repository. Left without content it looks like a row of
    // a list load; with content it looks like a map that has been opened.
    FlashMindmap map(const QString& id, const QString& folderId, const QString& title,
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
};

TEST_F(FlashRepositoryFoldersTest, CreateFolderNamesItByCountAndStampsIt)
{
    const auto made = repo().createFolder();
    // The number is the folder count plus one: My Library is already there, so the first is 2.
    // Named then makes three folders, and the next unnamed one becomes Folder 4.
    EXPECT_EQ(made->name, u"Folder 2"_s);
    EXPECT_EQ(made->color, kDefaultLibraryColor);
    EXPECT_TRUE(made->subtitle.isEmpty());
    EXPECT_FALSE(made->parentId.has_value());
    EXPECT_EQ(made->updatedAt, clock().now());
    const auto named =
        repo().createFolder({.name = u"Named"_s, .color = 0xFF101010, .icon = u"🎨"_s});
    EXPECT_EQ(named->icon, u"🎨"_s);
    EXPECT_EQ(repo().createFolder()->name, u"Folder 4"_s);
    // New folders go to the end of the list, behind My Library at index 0, and the list holds the
    // same object that createFolder returned.
    EXPECT_EQ(repo().folders().at(1), made);
    settle();
}

TEST_F(FlashRepositoryFoldersTest, UpdateFolderAlwaysStampsAndUnknownIdsSaveNothing)
{
    const auto made = folder(u"F"_s);
    // Without this step the creation stamp would equal now, and the check below would pass even if
    // the update stamped nothing.
    clock().advance(1s);
    repo().updateFolder(made->id, {.color = 0xFF000001});
    EXPECT_EQ(made->color, 0xFF000001u);
    EXPECT_EQ(made->updatedAt, clock().now());
    repo().updateFolder(made->id, {.subtitle = u"sub"_s});
    EXPECT_EQ(made->subtitle, u"sub"_s);
    settle();

    // Read after settle(), so that the writes of the valid updates above are not counted against
    // the unknown ids.
    const quint64 before = writes();
    QSignalSpy notified(&repo(), &FlashRepository::changed);
    repo().updateFolder(u"nope"_s, {.name = u"x"_s});
    repo().deleteFolder(u"nope"_s);
    EXPECT_FALSE(repo().moveFolder(u"nope"_s, std::nullopt));
    settle();
    EXPECT_EQ(notified.count(), 0);
    EXPECT_EQ(writes(), before);
    EXPECT_TRUE(backend().calls.isEmpty());
}

TEST_F(FlashRepositoryFoldersTest, MoveFolderRefusesCyclesAndUnknownParents)
{
    // top ─ child ─ grandchild; side
    const auto top = folder(u"top"_s);
    const auto child = folder(u"child"_s, top->id);
    const auto grandchild = folder(u"grandchild"_s, child->id);
    const auto side = folder(u"side"_s);
    settle();

    struct Case {
        const char* name;
        std::shared_ptr<FlashFolder> moved;
        std::optional<QString> parent;
        bool accepted;
    };
    // The cases run in this order on the same four folders, and the later ones build on the moves
    // accepted before. Side goes below grandchild and back to the top; then grandchild leaves
    // child for the top level. Only after that may top go under grandchild, giving grandchild,
    // top, child, a move that would have closed a loop in the third case.
    const std::vector<Case> cases = {
        {"into itself", top, top->id, false},
        {"into its child", top, child->id, false},
        {"into its grandchild", top, grandchild->id, false},
        {"child into its own child", child, grandchild->id, false},
        {"into a folder that does not exist", side, u"missing"_s, false},
        {"into a sibling's subtree", side, grandchild->id, true},
        {"back to the top level", side, std::nullopt, true},
        {"the empty text means the top level", grandchild, QString(), true},
        {"under a former descendant once it left", top, grandchild->id, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto parentBefore = c.moved->parentId;
        const auto stampBefore = c.moved->updatedAt;
        // Moves the clock so that a new stamp differs from stampBefore and a refused move can be
        // told from an accepted one.
        clock().advance(1ms);
        const quint64 before = writes();
        QSignalSpy notified(&repo(), &FlashRepository::changed);
        EXPECT_EQ(repo().moveFolder(c.moved->id, c.parent), c.accepted);
        settle();
        if (c.accepted) {
            // No parent and an empty text are both stored as no parent at all, never as an empty
            // id.
            const bool topLevel = !c.parent || c.parent->isEmpty();
            EXPECT_EQ(c.moved->parentId, topLevel ? std::nullopt : c.parent);
            EXPECT_EQ(notified.count(), 1);
            EXPECT_EQ(writes(), before + 1);
        } else {
            EXPECT_EQ(c.moved->parentId, parentBefore);
            EXPECT_EQ(notified.count(), 0);
            EXPECT_EQ(writes(), before);
        }
        // A move is stamped, so that the push sends it; a refused one is not.
        EXPECT_EQ(c.moved->updatedAt, c.accepted ? std::optional(clock().now()) : stampBefore);
    }
}

TEST_F(FlashRepositoryFoldersTest, DeletingAFolderMovesItsSetsToTheRootAndItsSubfoldersUp)
{
    const auto outer = folder(u"outer"_s);
    const auto doomed = folder(u"doomed"_s, outer->id);
    const auto sub = folder(u"sub"_s, doomed->id);
    const auto deeper = folder(u"deeper"_s, sub->id);
    const auto a = repo().createSet(u"A"_s, {.folderId = doomed->id});
    const auto b = repo().createSet(u"B"_s, {.folderId = doomed->id});
    const auto elsewhere = repo().createSet(u"C"_s, {.folderId = sub->id});
    settle();
    // Taken before the clock moves, to show that the stamp found after the deletion is a new one.
    const auto stampA = a->updatedAt;
    clock().advance(1s);

    const quint64 before = writes();
    repo().deleteFolder(doomed->id);
    settle();
    EXPECT_FALSE(repo().getFolderById(doomed->id));
    EXPECT_FALSE(a->folderId.has_value());
    EXPECT_FALSE(b->folderId.has_value());
    // What moved is stamped, so that the push sends it.
    EXPECT_NE(stampA, clock().now());
    EXPECT_EQ(a->updatedAt, clock().now());
    EXPECT_EQ(sub->updatedAt, clock().now());
    EXPECT_EQ(sub->parentId, outer->id);  // up to the deleted folder's parent
    EXPECT_EQ(deeper->parentId, sub->id); // its own contents stay below it
    EXPECT_EQ(elsewhere->folderId, sub->id);
    EXPECT_EQ(writes(), before + 1); // one save for all of it
    // Signed out, the library was never pushed: there is no row to delete.
    EXPECT_TRUE(repo().pendingFolderDeletes().isEmpty());

    // Sub was lifted to outer by the first deletion, so deleting outer moves it once more, this
    // time with no parent left to take it.
    repo().deleteFolder(outer->id);
    settle();
    EXPECT_FALSE(sub->parentId.has_value()); // top level when there is no grandparent
    const Json written = fileJson();
    for (const Json& stored : written["folders"])
        if (stored["id"] == toJson(sub->id)) {
            // The top level has to reach the file as null, not as the id of the deleted folder.
            EXPECT_TRUE(stored["parentId"].is_null());
        }
}

TEST_F(FlashRepositoryFoldersTest, ADeletedFolderStaysDeletedUntilTheBackendHasDeletedIt)
{
    // Signed in, unlike in the test above, so that the deletion is queued for the backend.
    backend().user = u"u1"_s;
    const auto doomed = folder(u"Chemistry"_s);
    const auto kept = folder(u"Physics"_s);
    // The time before the deletion, used below as the stamp of the outdated row.
    const Timestamp pushed = clock().now();
    clock().advance(1s);
    repo().deleteFolder(doomed->id);
    settle();
    EXPECT_EQ(repo().pendingFolderDeletes().items(), QStringList{doomed->id});
    // The queue is on file, so a restart still deletes the row.
    EXPECT_EQ(fileJson()["pendingFolderDeletes"], Json::array({doomed->id.toStdString()}));

    // Neither a load that read the row before it went, nor the channel's late echo of an
    // earlier write, brings the folder back.
    FlashFolder stale = *kept;
    // Takes the deleted folder's id, which is what the pending queue is matched against; the
    // remaining fields come from kept and do not matter here.
    stale.id = doomed->id;
    stale.name = u"Chemistry"_s;
    stale.updatedAt = pushed;
    // Kept is sent along to show that only the queued id is held back and the rest of the library
    // is still installed.
    repo().installCloudLibrary({stale, *kept}, {});
    EXPECT_FALSE(repo().getFolderById(doomed->id));
    repo().applyOwnFolderRow(LibraryRows::folderRow(stale, u"u1"_s, pushed));
    EXPECT_FALSE(repo().getFolderById(doomed->id));
    EXPECT_TRUE(repo().getFolderById(kept->id));

    // Once the backend has deleted it, the sync run empties the queue and saves.
    repo().dropPendingFolderDelete(doomed->id);
    // The drop is followed by an explicit save so that the file can be checked. An empty queue
    // leaves its key out of the file altogether.
    await(repo().save());
    EXPECT_TRUE(repo().pendingFolderDeletes().isEmpty());
    EXPECT_FALSE(fileJson().contains("pendingFolderDeletes"));
}

TEST_F(FlashRepositoryFoldersTest, DeletingAFolderMovesItsMindMapsToTheRootWithItsSets)
{
    backend().user = u"u1"_s;
    const auto doomed = folder(u"doomed"_s);
    const auto kept = folder(u"kept"_s);
    const FlashMindmap inside = await(repo().createMindmap(doomed->id, u"Inside"_s));
    const FlashMindmap other = await(repo().createMindmap(kept->id, u"Other"_s));
    clock().advance(1s);

    // The maps are checked without settle(): the index has already changed when deleteFolder
    // returns.
    repo().deleteFolder(doomed->id);
    EXPECT_TRUE(repo().mindmapsForFolder(doomed->id).isEmpty());
    // An empty folder id asks for the maps at the root.
    ASSERT_EQ(repo().mindmapsForFolder(QString()).size(), 1);
    EXPECT_EQ(repo().mindmapsForFolder(QString()).first().id, inside.id);
    // The moved map gets a new stamp, as the moved sets and subfolders do.
    EXPECT_EQ(repo().mindmapsForFolder(QString()).first().updatedAt, clock().now());
    ASSERT_EQ(repo().mindmapsForFolder(kept->id).size(), 1);
    EXPECT_EQ(repo().mindmapsForFolder(kept->id).first().id, other.id);
}

TEST_F(FlashRepositoryFoldersTest, ChangesCanRemoveAFolderIconAndASetsIconAssetAndSubject)
{
    const auto styled = repo().createFolder({.name = u"f"_s, .icon = u"🧪"_s});
    // Removal needs a flag of its own, because a change without an icon does not say whether to
    // keep or remove the present one.
    repo().updateFolder(styled->id, {.clearIcon = true});
    EXPECT_FALSE(styled->icon.has_value());
    repo().updateFolder(styled->id, {.icon = u"🎯"_s, .clearIcon = true});
    EXPECT_EQ(styled->icon, u"🎯"_s); // a given icon wins

    const auto set = repo().createSet(
        u"S"_s, {.iconAsset = u"lib/assets/subject_icons/x.svg"_s, .subject = u"Law"_s});
    // Setting one field and clearing two others work independently within a single change.
    repo().updateSet(set->id, {.emoji = u"🧬"_s, .clearIconAsset = true, .clearSubject = true});
    EXPECT_FALSE(set->iconAsset.has_value());
    EXPECT_FALSE(set->subject.has_value());
    EXPECT_EQ(set->emoji, u"🧬"_s);
}

TEST_F(FlashRepositoryFoldersTest, ReorderFoldersNumbersTheListedAndEmptyListStillSaves)
{
    // The folder present from the start, left out of the list below to show what happens to
    // unlisted folders.
    const QString library = repo().folders().first()->id;
    const auto x = folder(u"x"_s);
    const auto y = folder(u"y"_s);
    clock().advance(1s);
    const auto libraryStamp = repo().getFolderById(library)->updatedAt;

    // The order was My Library, x, y. The listed folders take their positions 0 and 1 and are
    // stamped; My Library follows them and keeps its old stamp.
    repo().reorderFolders({y->id, x->id});
    EXPECT_EQ(folderNames(repo()), (QStringList{u"y"_s, u"x"_s, u"My Library"_s}));
    EXPECT_EQ(y->sortOrder, 0);
    EXPECT_EQ(x->sortOrder, 1);
    EXPECT_EQ(y->updatedAt, clock().now());
    EXPECT_EQ(repo().getFolderById(library)->updatedAt, libraryStamp);
    settle();

    const quint64 before = writes();
    QSignalSpy notified(&repo(), &FlashRepository::changed);
    // An empty list numbers nothing and leaves the order alone, yet it still counts as a change
    // with one notification and one write.
    repo().reorderFolders({});
    settle();
    EXPECT_EQ(folderNames(repo()), (QStringList{u"y"_s, u"x"_s, u"My Library"_s}));
    EXPECT_EQ(notified.count(), 1);
    EXPECT_EQ(writes(), before + 1);
}

TEST_F(FlashRepositoryFoldersTest, MindMapChangesNotifyAndGoToTheBackendButNeverToTheFile)
{
    backend().user = u"u1"_s;
    drainEvents();
    QSignalSpy notified(&repo(), &FlashRepository::changed);
    // No folder with the id f1 exists; creating a map does not depend on it.
    const FlashMindmap created = await(repo().createMindmap(u"f1"_s, u"Plan"_s));
    // Draining after each operation delivers its notification before the next one begins, which
    // the count at the end relies on.
    drainEvents();
    // Missing content becomes a JSON null here, which differs from the empty object expected, so
    // the check fails cleanly instead of following a null pointer.
    EXPECT_EQ(created.content ? *created.content : Json(), Json::object());
    EXPECT_EQ(created.updatedAt, clock().now());
    EXPECT_EQ(repo().mindmapCount(), 1);

    clock().advance(1s);
    // The date in 2000 is deliberately wrong: saveMindmap must put the clock's time in its place.
    FlashMindmap edited =
        created.copyWith({.title = u"Plan B"_s, .updatedAt = Timestamp::fromParts(2000, 1, 1)});
    await(repo().saveMindmap(edited));
    drainEvents();
    EXPECT_EQ(repo().allMindmaps().first().updatedAt, clock().now()); // the caller's is replaced

    clock().advance(1s);
    await(repo().setMindmapIcon(created.id, u"🧠"_s));
    drainEvents();
    EXPECT_EQ(repo().allMindmaps().first().icon, u"🧠"_s);
    // An icon change does not stamp the map. It was saved one second after its creation and the
    // icon was set at two seconds, so the stamp still lies one second back. The rename below does
    // move it to now.
    EXPECT_EQ(repo().allMindmaps().first().updatedAt, clock().now().addMicroseconds(-1000000));
    await(repo().renameMindmap(created.id, u"Final"_s));
    drainEvents();
    EXPECT_EQ(repo().allMindmaps().first().title, u"Final"_s);
    EXPECT_EQ(repo().allMindmaps().first().updatedAt, clock().now());

    // Renaming an unknown map or setting its icon must not reach the backend, as the list of calls
    // below shows.
    await(repo().renameMindmap(u"unknown"_s, u"x"_s));
    drainEvents();
    await(repo().setMindmapIcon(u"unknown"_s, std::nullopt));
    drainEvents();
    await(repo().deleteMindmap(u"unknown"_s)); // deleted in the backend all the same
    drainEvents();
    await(repo().deleteMindmap(created.id));
    drainEvents();
    EXPECT_EQ(repo().mindmapCount(), 0);
    // As many as there are backend calls in the list below.
    EXPECT_EQ(notified.count(), 6);
    EXPECT_EQ(backend().calls,
              (QStringList{u"saveMindmap:"_s + created.id, u"saveMindmap:"_s + created.id,
                           u"setMindmapIcon:"_s + created.id + u",🧠"_s,
                           u"renameMindmap:"_s + created.id + u",Final"_s,
                           u"deleteMindmap:unknown"_s, u"deleteMindmap:"_s + created.id}));
    settle();
    // The title was saved twice in the backend, as Plan and Plan B, and neither may appear in the
    // library file.
    EXPECT_FALSE(fileBytes().contains("Plan"));
}

TEST_F(FlashRepositoryFoldersTest, ListLoadsReplaceTheIndexButTheFullLoadKeepsOpenedContent)
{
    const Timestamp t0 = Timestamp::fromParts(2024, 1, 1, 0, 0, 0, 0, 0, true);
    // Both maps are saved with content, so that each load can show whether it keeps or drops it.
    await(repo().saveMindmap(map(u"m1"_s, u"f1"_s, u"Opened"_s, t0, true)));
    await(repo().saveMindmap(map(u"m2"_s, u"f1"_s, u"Other"_s, t0, true)));

    // These rows carry no content, and m2 is absent. M1 must take the new title and stamp but keep
    // its opened content, m3 is added, and m2 stays, which makes three.
    backend().everyMindmap = {map(u"m1"_s, u"f1"_s, u"Renamed"_s, t0.addDays(1)),
                              map(u"m3"_s, QString(), u"At root"_s, t0.addDays(2))};
    await(repo().loadAllMindmaps());
    // Returns a copy from the present index, or an empty record when the id is missing, so it has
    // to be called again after each load.
    const auto byId = [this](const QString& id) {
        for (const FlashMindmap& m : repo().allMindmaps())
            if (m.id == id)
                return m;
        return FlashMindmap{};
    };
    EXPECT_TRUE(byId(u"m1"_s).content);
    EXPECT_EQ(byId(u"m1"_s).title, u"Renamed"_s);
    EXPECT_EQ(byId(u"m1"_s).updatedAt, t0.addDays(1));
    EXPECT_EQ(repo().mindmapCount(), 3); // loads never remove entries

    backend().folderMindmaps = {map(u"m2"_s, u"f1"_s, u"Other"_s, t0)};
    await(repo().loadMindmapsForFolder(u"f1"_s));
    // Unlike the full load, the folder load replaces the whole record, so content that was opened
    // before is gone.
    EXPECT_FALSE(byId(u"m2"_s).content);

    QStringList inFolder;
    for (const FlashMindmap& m : repo().mindmapsForFolder(u"f1"_s))
        inFolder << m.id;
    // M1 was not among the folder rows but remains listed. It is stamped one day after t0 and m2
    // at t0, so m1 comes first.
    EXPECT_EQ(inFolder, (QStringList{u"m1"_s, u"m2"_s})); // newest first
    ASSERT_EQ(repo().mindmapsForFolder(QString()).size(), 1);
    EXPECT_EQ(repo().mindmapsForFolder(QString()).first().id, u"m3"_s);
    settle();
}

TEST_F(FlashRepositoryFoldersTest, AListReadBeforeALocalEditDoesNotUndoIt)
{
    // Both loads, answered with what the backend held before the edits made meanwhile.
    const Timestamp t0 = Timestamp::fromParts(2024, 1, 1, 0, 0, 0, 0, 0, true);
    await(repo().saveMindmap(map(u"m1"_s, u"f1"_s, u"Old"_s, t0)));
    await(repo().saveMindmap(map(u"m2"_s, u"f1"_s, u"Gone"_s, t0)));
    // The answer to both kinds of load: the old title of m1, the m2 that is about to be deleted,
    // and m3, which is known only to the backend and must still be added.
    backend().everyMindmap = backend().folderMindmaps = {
        map(u"m1"_s, u"f1"_s, u"Old"_s, t0.addDays(9)), map(u"m2"_s, u"f1"_s, u"Gone"_s, t0),
        map(u"m3"_s, u"f1"_s, u"New elsewhere"_s, t0)};
    for (const bool all : {true, false}) {
        SCOPED_TRACE(all ? "all" : "folder");
        // Puts both maps back to their state before the edits, since the first pass has renamed
        // one and deleted the other.
        await(repo().renameMindmap(u"m1"_s, u"Old"_s));
        await(repo().saveMindmap(map(u"m2"_s, u"f1"_s, u"Gone"_s, t0)));
        // Holds back the answer to the list load until the gate is completed, and so must be in
        // place before the load starts.
        backend().mindmapListGate.emplace();
        // A QCoro task starts running when it is called, so the load is already under way while
        // the two edits below are made.
        auto loading = all ? repo().loadAllMindmaps() : repo().loadMindmapsForFolder(u"f1"_s);
        await(repo().renameMindmap(u"m1"_s, u"Cells"_s));
        await(repo().deleteMindmap(u"m2"_s));
        backend().mindmapListGate->complete(true);
        // Removed so that the later read at the end of the pass is not held back.
        backend().mindmapListGate.reset();
        await(std::move(loading));
        QStringList titles;
        for (const FlashMindmap& m : repo().mindmapsForFolder(u"f1"_s))
            titles << m.title;
        // The index lists newest first; sorting by title keeps the check independent of the
        // stamps.
        titles.sort();
        EXPECT_EQ(titles, (QStringList{u"Cells"_s, u"New elsewhere"_s}));
        // A later read is taken as it comes.
        await(all ? repo().loadAllMindmaps() : repo().loadMindmapsForFolder(u"f1"_s));
        // This read began after the edits, so the backend's rows count again: m2 returns beside m1
        // and m3.
        EXPECT_EQ(repo().mindmapCount(), 3);
    }
    settle();
}

} // namespace
} // namespace tavora::test
