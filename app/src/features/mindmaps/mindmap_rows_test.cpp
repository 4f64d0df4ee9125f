// The mind-map rows against the local backend.

#include <stdexcept>

#include "mindmap_rows.h"
#include "mindmaps_feature.h"
#include "src/shared/data/account_data_fixture.h"
#include "src/shared/data/supabase_sync.h"
#include "src/shared/data/sync/artifact_unpublisher.h"

namespace tavora::mindmaps {
namespace {

using namespace tavora::test;

// Notes the call and then fails, to show that deleting a map goes on when its publication cannot
// be taken down.
class FailingMindmapUnpublisher final : public ArtifactUnpublisher {
public:
    QCoro::Task<> unpublishArtifact(QString sourceId, QString sourceType) override
    {
        calls << sourceType + u':' + sourceId;
        throw std::runtime_error("storage unreachable");
        // Never reached, but it makes the function a coroutine: the exception is then kept in the
        // task and thrown at the caller's await, as with a real failed request.
        co_return;
    }
    QStringList calls;
};

class MindmapRowsTest : public AccountDataTest {
protected:
    // The engine's rows, as the mind-map feature defines them.
    static MindmapRows& rowsOf(Account& user)
    {
        // Safe to repeat for one account, since services that are already defined are skipped.
        defineServices(user.context());
        // The cast holds because these tests provide no other MindmapBackend, so the service is
        // the MindmapRows that defineServices makes.
        return static_cast<MindmapRows&>(user.context().service<MindmapBackend>());
    }

    // Content and icon stay unset. The title follows from the id: "m1" gives "Map m1", which the
    // round-trip test compares with.
    static FlashMindmap map(const QString& id, const QString& folderId, const Timestamp& at)
    {
        FlashMindmap record;
        record.id = id;
        record.folderId = folderId;
        record.title = QStringLiteral("Map ") + id;
        record.updatedAt = at;
        return record;
    }
};

// Follows two maps of one user through saving, listing, editing and deleting, with a second user
// trying to reach them. The steps build on each other: m1 has no folder and time t0, m2 is in f1
// and one day newer, and later checks rely on that order.
TEST_F(MindmapRowsTest, MindMapsRoundTripWithContentAndStayTheirOwners)
{
    auto ada = account(kAda);
    auto bob = account(kBob);
    MindmapRows& api = rowsOf(*ada);
    MindmapRows& bobApi = rowsOf(*bob);
    const Timestamp t0 = ada->clock().now(); // local time, as the repository stamps it

    FlashMindmap rootMap = map(QStringLiteral("m1"), QString(), t0);
    rootMap.content = std::make_shared<const Json>(Json{{"nodes", Json::array({"a", "b"})}});
    rootMap.icon = QStringLiteral("🌿");
    await(api.saveMindmap(rootMap));
    // Without content the row gets an empty object.
    await(api.saveMindmap(map(QStringLiteral("m2"), QStringLiteral("f1"), t0.addDays(1))));

    const auto loaded = await(api.loadMindmapContent(QStringLiteral("m1")));
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->title, "Map m1");
    EXPECT_EQ(loaded->icon, QStringLiteral("🌿"));
    EXPECT_TRUE(loaded->folderId.isEmpty());
    ASSERT_TRUE(loaded->content);
    EXPECT_EQ(*loaded->content, *rootMap.content);
    // Compares the instant and not the text, because the time went out in UTC and came back as
    // local time.
    EXPECT_TRUE(loaded->updatedAt.isAtSameMomentAs(t0))
        << loaded->updatedAt.toIsoText().toStdString();
    const auto empty = await(api.loadMindmapContent(QStringLiteral("m2")));
    ASSERT_TRUE(empty && empty->content);
    EXPECT_EQ(*empty->content, Json::object());
    EXPECT_FALSE(await(api.loadMindmapContent(QStringLiteral("nope"))));

    // Read from the table itself, past the code under test, to see which owner was written.
    const QList<Json> stored = ada->rows(QStringLiteral("mindmaps"), QStringLiteral("select=*"));
    ASSERT_EQ(stored.size(), 2);
    for (const Json& row : stored)
        EXPECT_EQ(readString(row, "user_id"), ada->id());

    // A map without a folder is found only in the whole list.
    const QList<FlashMindmap> all = await(api.loadAllMindmaps());
    ASSERT_EQ(all.size(), 2);
    // m2 is stamped a day after t0, so it comes before m1.
    EXPECT_EQ(all[0].id, "m2");
    EXPECT_FALSE(all[0].content);
    // m1's folder is null in the table, and comparing with empty text does not match null.
    EXPECT_TRUE(await(api.loadMindmapsForFolder(QString())).isEmpty());
    const QList<FlashMindmap> inF1 = await(api.loadMindmapsForFolder(QStringLiteral("f1")));
    ASSERT_EQ(inF1.size(), 1);
    EXPECT_EQ(inF1[0].id, "m2");

    // Renaming keeps the time and so the order.
    await(api.renameMindmap(QStringLiteral("m1"), QStringLiteral("Renamed")));
    await(api.setMindmapIcon(QStringLiteral("m2"), std::nullopt));
    const QList<FlashMindmap> after = await(api.loadAllMindmaps());
    ASSERT_EQ(after.size(), 2);
    // Still second: the rename did not touch updated_at, so m1 did not move ahead of m2.
    EXPECT_EQ(after[1].title, "Renamed");
    EXPECT_TRUE(after[1].updatedAt.isAtSameMomentAs(t0));
    EXPECT_FALSE(after[0].icon);

    // The other user sees none of them and changes none.
    EXPECT_FALSE(await(bobApi.loadMindmapContent(QStringLiteral("m1"))));
    EXPECT_TRUE(await(bobApi.loadAllMindmaps()).isEmpty());
    // Bob's writes report no error, because his user id in the filter simply leaves no row to
    // change. The proof is what Ada reads afterwards: m1 keeps her title and both maps remain.
    await(bobApi.renameMindmap(QStringLiteral("m1"), QStringLiteral("Taken")));
    await(bobApi.deleteMindmap(QStringLiteral("m2")));
    EXPECT_EQ(await(api.loadMindmapContent(QStringLiteral("m1")))->title, "Renamed");
    EXPECT_EQ(await(api.loadAllMindmaps()).size(), 2);

    // A failed take-down of the publication does not keep the map.
    auto& unpublisher = static_cast<FailingMindmapUnpublisher&>(
        ada->context().provide<ArtifactUnpublisher>(std::make_unique<FailingMindmapUnpublisher>()));
    LogCapture log;
    await(api.deleteMindmap(QStringLiteral("m1")));
    // One call, recorded as type and id. The last check of the test then shows that the row went
    // away although this call threw.
    EXPECT_EQ(unpublisher.calls, QStringList{"mindmap:m1"});
    EXPECT_TRUE(log.has(QStringLiteral("⚠️ Could not unpublish deleted mindmap: storage "
                                       "unreachable")));
    EXPECT_FALSE(await(api.loadMindmapContent(QStringLiteral("m1"))));
}

// Runs the same operations twice. With the backend stopped each one must log a failure under its
// own name; signed out they must return before sending, so no failure may be logged although the
// backend is still down.
TEST_F(MindmapRowsTest, MindMapFailuresAreLoggedAndSignedOutNothingIsSent)
{
    auto ada = account(kAda);
    MindmapRows& api = rowsOf(*ada);
    // Stopped only after the account has signed in, so the operations get past the user id check
    // and fail at the request.
    backend->stop();
    // The results are checked here as well, because both passes must give the same empty answers;
    // only the log tells them apart.
    const auto runAll = [&] {
        await(api.saveMindmap(map(QStringLiteral("m1"), QString(), ada->clock().now())));
        EXPECT_FALSE(await(api.loadMindmapContent(QStringLiteral("m1"))));
        EXPECT_TRUE(await(api.loadMindmapsForFolder(QStringLiteral("f1"))).isEmpty());
        EXPECT_TRUE(await(api.loadAllMindmaps()).isEmpty());
        await(api.renameMindmap(QStringLiteral("m1"), QStringLiteral("T")));
        await(api.setMindmapIcon(QStringLiteral("m1"), QStringLiteral("x")));
        await(api.deleteMindmap(QStringLiteral("m1")));
    };
    {
        LogCapture log;
        runAll();
        for (const char* operation :
             {"saveMindmap", "loadMindmapContent", "loadMindmapsForFolder", "loadAllMindmaps",
              "renameMindmap", "setMindmapIcon", "deleteMindmap"})
            EXPECT_TRUE(log.hasStart(QStringLiteral("❌ ") + QLatin1String(operation) +
                                     QStringLiteral(" failed: ")))
                << operation;
        // The engine's unpublisher tried the map's publication first.
        EXPECT_TRUE(log.hasStart(QStringLiteral("⚠️ Could not unpublish deleted mindmap: ")));
    }
    // With the backend stopped the sign-out call throws, yet the local session has to be over:
    // otherwise the second pass would send requests and log their failures.
    EXPECT_ANY_THROW(await(ada->client().signOut(SignOutScope::local)));
    {
        LogCapture log;
        runAll();
        EXPECT_FALSE(log.contains(QStringLiteral(" failed: ")));
    }
}

// Starts signed out, where a save is dropped quietly, then signs in and takes a map through
// saving, renaming, moving and deleting.
TEST_F(MindmapRowsTest, RowsRoundTripAndNothingIsSentSignedOut)
{
    auto solo = account(QStringLiteral("solo@example.com"), false);
    MindmapRows& rows = rowsOf(*solo);
    FlashMindmap root;
    root.title = QStringLiteral("Root map");
    root.content = std::make_shared<const Json>(Json{{"nodes", Json::array()}});
    root.updatedAt = solo->clock().now();
    await(rows.saveMindmap(root));
    EXPECT_TRUE(await(rows.loadAllMindmaps()).isEmpty());

    await(solo->client().signInWithPassword(solo->email, kAccountPassword));
    await(rows.saveMindmap(root));
    FlashMindmap inFolder = root;
    inFolder.id = QStringLiteral("map-2");
    inFolder.folderId = QStringLiteral("folder-1");
    inFolder.title = QStringLiteral("Folder map");
    // One day later than the root map, which puts this map first in the list.
    inFolder.updatedAt = root.updatedAt.addDays(1);
    await(rows.saveMindmap(inFolder));

    const QList<FlashMindmap> all = await(rows.loadAllMindmaps());
    ASSERT_EQ(all.size(), 2);
    EXPECT_EQ(all[0].id, inFolder.id); // newest first
    EXPECT_FALSE(all[0].content);      // the index comes without content
    // Maps without a folder are listed only with all the others.
    EXPECT_TRUE(await(rows.loadMindmapsForFolder(QString())).isEmpty());
    EXPECT_EQ(all[1].title, "Root map");

    await(rows.renameMindmap(inFolder.id, QStringLiteral("Renamed")));
    await(rows.setMindmapIcon(inFolder.id, QStringLiteral("🌿")));
    const QList<FlashMindmap> inIt = await(rows.loadMindmapsForFolder(QStringLiteral("folder-1")));
    ASSERT_EQ(inIt.size(), 1);
    EXPECT_EQ(inIt[0].title, "Renamed");
    EXPECT_EQ(inIt[0].icon, QStringLiteral("🌿"));

    // A move changes the folder only: the content stays.
    await(rows.moveMindmap(inFolder.id, QStringLiteral("folder-2")));
    EXPECT_TRUE(await(rows.loadMindmapsForFolder(QStringLiteral("folder-1"))).isEmpty());
    const QList<FlashMindmap> moved = await(rows.loadMindmapsForFolder(QStringLiteral("folder-2")));
    ASSERT_EQ(moved.size(), 1);
    EXPECT_EQ(moved[0].title, "Renamed");
    // Listings carry no content, so the full row is fetched to see that the move left it alone.
    const std::optional<FlashMindmap> withContent = await(rows.fetchMindmapContent(inFolder.id));
    ASSERT_TRUE(withContent && withContent->content);
    EXPECT_EQ(*withContent->content, *root.content);

    await(rows.deleteMindmap(inFolder.id));
    EXPECT_EQ(await(rows.loadAllMindmaps()).size(), 1);
}

// Covers the real path from deleteMindmap through the engine's unpublisher to the stored
// publication. No map row is saved first: the delete then matches nothing, and only the
// publication is of interest.
TEST_F(MindmapRowsTest, DeletingAPublishedMindMapTakesItsPublicationDown)
{
    // The engine's own unpublisher: nothing is set up for it.
    auto lena = account(QStringLiteral("lena@example.com"));
    SupabaseSync& sync = lena->context().service<SupabaseSync>();
    ArtifactPublication publication;
    publication.bytes = QByteArrayLiteral("PK map bundle");
    publication.fileName = QStringLiteral("Map.mirel");
    publication.itemCounts.insert(QStringLiteral("total"), 1);
    publication.mimeType = QStringLiteral("application/zip");
    // The id and type must equal what deleteMindmap passes on, "m1" and "mindmap", or the
    // publication would not be found.
    publication.sourceId = QStringLiteral("m1");
    publication.sourceType = QStringLiteral("mindmap");
    publication.title = QStringLiteral("Map");
    await(sync.publishArtifact(publication));
    // Shows that the publication exists first; without this the empty result at the end would
    // prove nothing.
    EXPECT_FALSE(await(sync.loadMyPublishedArtifactKeys()).isEmpty());
    await(rowsOf(*lena).deleteMindmap(QStringLiteral("m1")));
    EXPECT_TRUE(await(sync.loadMyPublishedArtifactKeys()).isEmpty());
}

} // namespace
} // namespace tavora::mindmaps
