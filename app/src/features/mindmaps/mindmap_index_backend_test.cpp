// The mind-map index against the local backend, seen from a second device.

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "mindmap_index.h"
#include "mindmaps_feature.h"
#include "src/providers/home_state_fixture.h"
#include "src/shared/data/account_data_fixture.h"
#include "src/shared/data/sync_device_fixture.h"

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

} // namespace
} // namespace tavora::test
