// The library tab's operations against the local backend, seen from a second device.

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "src/providers/home_state_fixture.h"
#include "src/shared/data/account_data_fixture.h"
#include "src/shared/data/supabase_sync.h"
#include "src/shared/data/sync_device_fixture.h"

using namespace Qt::Literals::StringLiterals;

namespace tavora::test {
namespace {

// Gives a test devices that share one account and backend settings but have separate paths, so
// what one device reads can only have come from the other through the backend.
class LibraryBackendTest : public AccountDataTest {
protected:
    // Pass true for `signUp` on the first device, which creates the account, and false on later
    // ones, which sign in to it.
    std::unique_ptr<SyncDevice> device(const QString& name, bool signUp)
    {
        auto made = std::make_unique<SyncDevice>(name, newDevicePaths(), settings);
        made->signIn(kAda, kAccountPassword, signUp);
        return made;
    }

    // The user's notes rows as the backend holds them.
    static QList<Json> noteRows(SyncDevice& device)
    {
        // Asks the backend directly instead of reading the device's local data, so the answer does
        // not depend on a sync having run.
        const HttpReply reply = await(device.engine.client->sendChecked(
            "GET", u"/rest/v1/notes_documents"_s, QUrlQuery(u"select=id,folder_id"_s)));
        QList<Json> rows;
        for (const Json& row : parseJson(reply.body))
            rows.append(row);
        return rows;
    }

    // Keeps the order of folderEntities, which lets the test compare positions as well as names.
    static QStringList folderNames(const HomeState& state)
    {
        QStringList names;
        for (const auto& folder : state.folderEntities())
            names << folder->name;
        return names;
    }
};

// Goes through create, push, edit, push, delete, push on the laptop, then opens the desktop and
// checks that it ends with the final state. The intermediate syncs matter: they make the edits and
// the deletion act on rows that were already pushed.
TEST_F(LibraryBackendTest, FoldersAndSetsMadeInTheTabReachAnotherDeviceAfterSync)
{
    auto laptop = device(u"laptop"_s, true);
    laptop->start();
    auto state = makeHomeState(laptop->engine.context);
    ASSERT_TRUE(runUntil([&] { return state->isReady(); }));

    const auto biology = state->createFolder({.name = u"Biology"_s});
    const auto chemistry = state->createFolder({.name = u"Chemistry"_s});
    const auto physics = state->createFolder({.name = u"Physics"_s});
    const auto cells = state->createSet(u"Cells"_s, {.folderId = biology->id});
    state->addCard(cells->id, u"q"_s, u"a"_s);
    laptop->runSync();
    // Each change is later than the last push, as it is on a real clock.
    laptop->clock().advance(std::chrono::seconds(1));
    state->updateFolder(biology->id, u"Life sciences"_s, {.color = 0xFFFF8C42, .icon = u"🧬"_s});
    state->updateSet(u"Cell biology"_s, cells->id, {.color = 0xFF34D6B6, .emoji = u"🔬"_s});
    // The three folders in the reverse of the order they were made in. Any other folder the
    // account has is appended, so that reorderFolders gets the complete list.
    QStringList order{physics->id, chemistry->id, biology->id};
    for (const auto& folder : state->folderEntities())
        if (!order.contains(folder->id))
            order << folder->id;
    state->reorderFolders(order);
    state->moveSetToFolder(cells->id, chemistry->id);
    EXPECT_EQ(state->getSetById(cells->id)->folderId, chemistry->id);

    // Chemistry also holds a note.
    const QString noteId = u"5d8f3b1e-2a41-4c6e-9f7a-0b1c2d3e4f50"_s;
    // Written straight to the backend, since the test has no notes object on the laptop. It names
    // Chemistry, which the first sync has already pushed.
    await(laptop->engine.client->sendChecked(
        "POST", u"/rest/v1/notes_documents"_s, {},
        QByteArray::fromStdString(
            dumpJson(Json{{"id", toJson(noteId)},
                          {"user_id", toJson(laptop->engine.client->currentUserId().value())},
                          {"folder_id", toJson(chemistry->id)},
                          {"name", "Reactions"},
                          {"content", Json::object()}})),
        {{"Prefer", "return=minimal"}}));
    laptop->runSync();
    laptop->clock().advance(std::chrono::seconds(1));

    // Deleting a folder must not delete what it holds. The set loses its folder in the local state
    // at once, while the note's row changes on the backend a little later, so that is polled for.
    state->deleteFolder(chemistry->id);
    EXPECT_FALSE(state->getFolderById(chemistry->id));
    EXPECT_FALSE(state->getSetById(cells->id)->folderId.has_value());
    ASSERT_TRUE(runUntil([&] {
        const QList<Json> notes = noteRows(*laptop);
        // Still one row, with a null folder: the note outlived Chemistry.
        return notes.size() == 1 && notes.first()["folder_id"].is_null();
    }));
    laptop->runSync();

    // The desktop, another data folder signed in as the same user.
    auto desktop = device(u"desktop"_s, false);
    desktop->start();
    auto other = makeHomeState(desktop->engine.context);
    // Waits for the new name, not just for the set: a set still called "Cells" would mean that the
    // later edits had not arrived. getSetById is asked only once the state is ready.
    ASSERT_TRUE(runUntil(
        [&] {
            const auto set = other->isReady() ? other->getSetById(cells->id) : nullptr;
            return set && set->name == u"Cell biology"_s;
        },
        std::chrono::seconds(20)));
    const auto seen = other->getSetById(cells->id);
    // No folder may arrive as none or as an empty id; both pass.
    EXPECT_FALSE(seen->folderId.has_value() && !seen->folderId->isEmpty());
    EXPECT_EQ(seen->color, 0xFF34D6B6u);
    EXPECT_EQ(seen->emoji, u"🔬"_s);
    EXPECT_FALSE(other->getFolderById(chemistry->id));
    const auto life = other->getFolderById(biology->id);
    ASSERT_TRUE(life);
    EXPECT_EQ(life->name, u"Life sciences"_s);
    EXPECT_EQ(life->color, 0xFFFF8C42u);
    EXPECT_EQ(life->icon, u"🧬"_s);
    QStringList names;
    // Both names must be present before their positions are compared, because indexOf gives -1 for
    // a missing name and -1 would pass as "earlier".
    ASSERT_TRUE(runUntil([&] {
        names = folderNames(*other);
        return names.contains(u"Physics"_s) && names.contains(u"Life sciences"_s);
    }));
    EXPECT_LT(names.indexOf(u"Physics"_s), names.indexOf(u"Life sciences"_s));
    EXPECT_FALSE(names.contains(u"Chemistry"_s));

    // Both states are disposed while the devices whose contexts they were made from still exist,
    // and events left in the queue are handled before the locals go.
    laptop->idle();
    desktop->idle();
    state->dispose();
    other->dispose();
    drainEvents();
}

} // namespace
} // namespace tavora::test
