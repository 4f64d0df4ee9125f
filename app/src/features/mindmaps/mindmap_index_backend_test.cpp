// The mind-map index against the local backend, seen from a second device.

#include <QLabel>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "editor/mindmap_editor_page.h"
#include "editor/mindmap_editor_state.h"
#include "mindmap_commands.h"
#include "mindmap_index.h"
#include "mindmaps_feature.h"
#include "src/providers/home_state_fixture.h"
#include "src/shared/data/account_data_fixture.h"
#include "src/shared/data/sync_device_fixture.h"
#include "src/shared/models/mindmap/mindmap_model.h"

using namespace Qt::Literals::StringLiterals;

namespace tavora::test {
namespace {

class MindmapIndexBackendTest : public AccountDataTest {
protected:
    std::unique_ptr<SyncDevice> device(const QString& name, bool signUp)
    {
        auto made = std::make_unique<SyncDevice>(name, newDevicePaths(), settings);
        // Before the sign-in, so that the index follows it.
        mindmaps::defineServices(made->engine.context);
        made->signIn(kAda, kAccountPassword, signUp);
        return made;
    }

    static mindmaps::MindmapIndex& mindmapsOf(SyncDevice& device)
    {
        return device.engine.context.service<mindmaps::MindmapIndex>();
    }

    // A device of the signed-up user on `devicePaths` (a restart: the same ones).
    std::unique_ptr<SyncDevice> restartOn(const QString& name, const AppPaths& devicePaths)
    {
        auto made = std::make_unique<SyncDevice>(name, devicePaths, settings);
        mindmaps::defineServices(made->engine.context);
        if (!made->engine.client->currentUserId())
            made->signIn(kAda, kAccountPassword, false);
        return made;
    }

    // Until `check` holds; what waits on the device's clock (retries, autosaves) runs meanwhile.
    static bool eventually(SyncDevice& device, const std::function<bool()>& check)
    {
        return runUntil(
            [&] {
                if (check())
                    return true;
                if (const auto due = device.clock().nextDueIn())
                    device.clock().advance(*due);
                return false;
            },
            std::chrono::seconds(60));
    }

    static std::optional<QString> storedTitle(SyncDevice& device, const QString& id)
    {
        const std::optional<FlashMindmap> stored = await(mindmapsOf(device).loadStoredMindmap(id));
        return stored ? std::optional<QString>(stored->title) : std::nullopt;
    }
};

TEST_F(MindmapIndexBackendTest, ADeletedFoldersMapsGoToTheRootHereAndOnAnotherDevice)
{
    auto laptop = device(u"laptop"_s, true);
    laptop->start();
    auto state = makeHomeState(laptop->engine.context);
    ASSERT_TRUE(runUntil([&] { return state->isReady(); }));
    const auto chemistry = state->createFolder({.name = u"Chemistry"_s});
    laptop->runSync();
    // Each change is later than the last push, as it is on a real clock.
    laptop->clock().advance(std::chrono::seconds(1));
    const FlashMindmap map = await(mindmapsOf(*laptop).createMindmap(chemistry->id, u"Bonds"_s));
    laptop->runSync();
    laptop->clock().advance(std::chrono::seconds(1));

    state->deleteFolder(chemistry->id);
    ASSERT_EQ(mindmapsOf(*laptop).mindmapsForFolder(QString()).size(), 1);
    EXPECT_TRUE(mindmapsOf(*laptop).mindmapsForFolder(chemistry->id).isEmpty());
    laptop->runSync();

    // The desktop, another data folder signed in as the same user.
    auto desktop = device(u"desktop"_s, false);
    desktop->start();
    mindmaps::MindmapIndex& desktopMaps = mindmapsOf(*desktop);
    await(desktopMaps.loadAllMindmaps());
    ASSERT_EQ(desktopMaps.allMindmaps().size(), 1);
    EXPECT_EQ(desktopMaps.allMindmaps().first().id, map.id);
    EXPECT_TRUE(desktopMaps.allMindmaps().first().folderId.isEmpty());

    laptop->idle();
    desktop->idle();
    state->dispose();
    drainEvents();
}

// Two editors of one map on two devices: the one that read the map before the other saved it
// is refused until it chooses to overwrite; a label holding NUL (the canvas's rich-text
// marker) comes back as it was written.
TEST_F(MindmapIndexBackendTest, AStaleEditorsSaveIsRefusedAndNulLabelsSurvive)
{
    auto laptop = device(u"laptop"_s, true);
    laptop->start();
    mindmaps::MindmapIndex& laptopMaps = mindmapsOf(*laptop);
    const FlashMindmap created = await(laptopMaps.createMindmap(QString(), u"Cells"_s));

    auto desktop = device(u"desktop"_s, false);
    desktop->start();
    mindmaps::MindmapIndex& desktopMaps = mindmapsOf(*desktop);
    const std::optional<FlashMindmap> desktopRead =
        await(desktopMaps.loadStoredMindmap(created.id));
    ASSERT_TRUE(desktopRead.has_value());
    const std::optional<FlashMindmap> laptopRead = await(laptopMaps.loadStoredMindmap(created.id));
    ASSERT_TRUE(laptopRead.has_value());

    auto data = mindmap::MindMapData::withTitle(u"Cells"_s);
    mindmap::MindMapNode child;
    child.parentId = mindmap::kRootId;
    child.label = QStringLiteral("Nucleus") + QChar(u'\0') + u"SPANS:[{\"bold\":true}]"_s;
    data.rootNode().childrenIds << child.id;
    const QString childId = child.id;
    data.insertNode(std::move(child));
    const Json content = data.toJson();

    laptop->clock().advance(std::chrono::seconds(5));
    const auto laptopSave = await(laptopMaps.saveEditedMindmap(
        laptopRead->copyWith({.content = std::make_shared<const Json>(content)}),
        laptopRead->updatedAt, false));
    ASSERT_EQ(laptopSave.outcome, mindmaps::MindmapSaveOutcome::saved);
    // Its own write is what it knows next: the time read back is the time it wrote.
    laptop->clock().advance(std::chrono::microseconds(1'234'567));
    const auto laptopAgain = await(laptopMaps.saveEditedMindmap(
        laptopRead->copyWith({.content = std::make_shared<const Json>(content)}),
        laptopSave.storedAt, false));
    ASSERT_EQ(laptopAgain.outcome, mindmaps::MindmapSaveOutcome::saved);

    desktop->clock().advance(std::chrono::seconds(10));
    const FlashMindmap stale = desktopRead->copyWith(
        {.content = std::make_shared<const Json>(Json::object()), .title = u"Stale"_s});
    EXPECT_EQ(await(desktopMaps.saveEditedMindmap(stale, desktopRead->updatedAt, false)).outcome,
              mindmaps::MindmapSaveOutcome::newerElsewhere);
    // The laptop's map is what is stored, NUL and all.
    const std::optional<FlashMindmap> stored = await(desktopMaps.loadStoredMindmap(created.id));
    ASSERT_TRUE(stored && stored->content);
    EXPECT_EQ(stored->title, u"Cells"_s);
    const auto reread = mindmap::MindMapData::fromJson(*stored->content);
    ASSERT_NE(reread.node(childId), nullptr);
    EXPECT_EQ(reread.node(childId)->label, data.node(childId)->label);
    EXPECT_EQ(reread.node(childId)->plainLabel(), u"Nucleus"_s);

    // "Keep mine" writes over it.
    EXPECT_EQ(await(desktopMaps.saveEditedMindmap(stale, desktopRead->updatedAt, true)).outcome,
              mindmaps::MindmapSaveOutcome::saved);
    EXPECT_EQ(await(laptopMaps.loadStoredMindmap(created.id))->title, u"Stale"_s);

    laptop->idle();
    desktop->idle();
    drainEvents();
}

// The backend is away while the map is edited: the screen says so, the edit is kept, and it is
// saved once the backend is back, without the user doing anything.
TEST_F(MindmapIndexBackendTest, AnEditMadeWhileTheBackendIsAwayIsShownNotSavedAndSavedOnceBack)
{
    auto laptop = device(u"laptop"_s, true);
    laptop->start();
    mindmaps::MindmapIndex& maps = mindmapsOf(*laptop);
    const FlashMindmap created = await(maps.createMindmap(QString(), u"Cells"_s));
    auto page = std::make_unique<mindmaps::MindMapEditorPage>(
        mindmaps::editorRequestFor(mindmaps::storeOf(maps), created, std::nullopt,
                                   created.updatedAt),
        laptop->clock(), mindmaps::MindMapEditorPage::Options{});
    EXPECT_TRUE(page->notSavedLabel()->isHidden());

    backend->stop();
    laptop->clock().advance(std::chrono::seconds(2));
    ASSERT_TRUE(page->state().rename(u"Cells, offline"_s));
    EXPECT_EQ(await(page->saveNow()), mindmaps::MindmapSaveOutcome::pending);
    EXPECT_FALSE(page->notSavedLabel()->isHidden());
    EXPECT_EQ(page->notSavedLabel()->text(), u"Not saved yet — will retry"_s);
    EXPECT_TRUE(maps.isPending(created.id));
    // Leaving loses nothing and asks nothing.
    EXPECT_FALSE(page->state().hasUnsavedChanges());

    backend->restart();
    ASSERT_TRUE(eventually(*laptop, [&] { return page->notSavedLabel()->isHidden(); }));
    EXPECT_FALSE(maps.isPending(created.id));
    auto desktop = device(u"desktop"_s, false);
    EXPECT_EQ(storedTitle(*desktop, created.id), u"Cells, offline"_s);
    // The editor's next save is not taken for someone else's.
    laptop->clock().advance(std::chrono::seconds(2));
    ASSERT_TRUE(page->state().rename(u"Cells, again"_s));
    EXPECT_EQ(await(page->saveNow()), mindmaps::MindmapSaveOutcome::saved);
    EXPECT_EQ(storedTitle(*desktop, created.id), u"Cells, again"_s);

    page.reset();
    laptop->idle();
    desktop->idle();
    drainEvents();
}

// Kept when the App ends before the backend took it: the next start saves it; a map another
// device wrote meanwhile keeps both.
TEST_F(MindmapIndexBackendTest, AMapKeptWhenTheAppEndsIsSavedAtTheNextStartOrKeptBeside)
{
    auto laptop = device(u"laptop"_s, true);
    const AppPaths laptopPaths = laptop->engine.context.paths();
    laptop->start();
    mindmaps::MindmapIndex& maps = mindmapsOf(*laptop);
    const FlashMindmap alone = await(maps.createMindmap(QString(), u"Alone"_s));
    const FlashMindmap shared = await(maps.createMindmap(QString(), u"Shared"_s));
    auto desktop = device(u"desktop"_s, false);
    desktop->start();
    const std::optional<FlashMindmap> desktopRead =
        await(mindmapsOf(*desktop).loadStoredMindmap(shared.id));
    ASSERT_TRUE(desktopRead.has_value());

    backend->stop();
    laptop->clock().advance(std::chrono::seconds(2));
    const auto content =
        std::make_shared<const Json>(mindmap::MindMapData::withTitle(u"Laptop's"_s).toJson());
    for (const FlashMindmap& map : {alone, shared})
        EXPECT_EQ(await(maps.saveEditedMindmap(
                            map.copyWith({.content = content, .title = map.title + u", laptop"_s}),
                            map.updatedAt, false))
                      .outcome,
                  mindmaps::MindmapSaveOutcome::pending);
    laptop->idle();
    laptop.reset();
    backend->restart();

    // Meanwhile the desktop writes the shared map.
    desktop->clock().advance(std::chrono::seconds(30));
    ASSERT_EQ(await(mindmapsOf(*desktop).saveEditedMindmap(
                        desktopRead->copyWith({.title = u"Shared, desktop"_s}),
                        desktopRead->updatedAt, false))
                  .outcome,
              mindmaps::MindmapSaveOutcome::saved);

    laptop = restartOn(u"laptop"_s, laptopPaths);
    laptop->start();
    mindmaps::MindmapIndex& restarted = mindmapsOf(*laptop);
    ASSERT_TRUE(eventually(*laptop, [&] {
        return storedTitle(*desktop, alone.id) == u"Alone, laptop"_s &&
               !restarted.isPending(alone.id) && !restarted.isPending(shared.id);
    }));
    EXPECT_EQ(storedTitle(*desktop, shared.id), u"Shared, desktop"_s);
    await(mindmapsOf(*desktop).loadAllMindmaps());
    QStringList titles;
    for (const FlashMindmap& map : mindmapsOf(*desktop).allMindmaps())
        titles << map.title;
    titles.sort();
    EXPECT_EQ(titles, (QStringList{u"Alone, laptop"_s, u"Shared, desktop"_s,
                                   u"Shared, laptop (conflicted copy)"_s}));

    laptop->idle();
    desktop->idle();
    drainEvents();
}

} // namespace
} // namespace tavora::test
