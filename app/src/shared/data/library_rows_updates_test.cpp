#include <chrono>
#include <stdexcept>

#include "src/shared/data/account_data_fixture.h"
#include "src/shared/data/supabase_library_backend.h"
#include "src/shared/data/supabase_sync.h"

namespace tavora::test {
namespace {

using std::chrono::seconds;

class FailingUnpublisher final : public ArtifactUnpublisher {
public:
    QCoro::Task<> unpublishArtifact(QString sourceId, QString sourceType) override
    {
        calls << sourceType + u':' + sourceId;
        throw std::runtime_error("storage unreachable");
        co_return;
    }
    QStringList calls;
};

class LibraryRowsUpdatesTest : public AccountDataTest {
protected:
    static SupabaseLibraryBackend& libraryBackend(Account& user)
    {
        return static_cast<SupabaseLibraryBackend&>(user.context().service<LibraryBackend>());
    }

    static Json cardRow(Account& user, const QString& cardId)
    {
        const QList<Json> rows = user.rows(
            QStringLiteral("cards"), QStringLiteral("select=metadata,updated_at&id=eq.") + cardId);
        return rows.isEmpty() ? Json() : rows.first();
    }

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

TEST_F(LibraryRowsUpdatesTest, MindMapsRoundTripWithContentAndStayTheirOwners)
{
    auto ada = account(kAda);
    auto bob = account(kBob);
    LibraryBackend& api = libraryBackend(*ada);
    LibraryBackend& bobApi = libraryBackend(*bob);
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
    EXPECT_TRUE(loaded->updatedAt.isAtSameMomentAs(t0))
        << loaded->updatedAt.toIsoText().toStdString();
    const auto empty = await(api.loadMindmapContent(QStringLiteral("m2")));
    ASSERT_TRUE(empty && empty->content);
    EXPECT_EQ(*empty->content, Json::object());
    EXPECT_FALSE(await(api.loadMindmapContent(QStringLiteral("nope"))));

    const QList<Json> stored = ada->rows(QStringLiteral("mindmaps"), QStringLiteral("select=*"));
    ASSERT_EQ(stored.size(), 2);
    for (const Json& row : stored)
        EXPECT_EQ(readString(row, "user_id"), ada->id());

    // A map without a folder is found only in the whole list.
    const QList<FlashMindmap> all = await(api.loadAllMindmaps());
    ASSERT_EQ(all.size(), 2);
    EXPECT_EQ(all[0].id, "m2");
    EXPECT_FALSE(all[0].content);
    EXPECT_TRUE(await(api.loadMindmapsForFolder(QString())).isEmpty());
    const QList<FlashMindmap> inF1 = await(api.loadMindmapsForFolder(QStringLiteral("f1")));
    ASSERT_EQ(inF1.size(), 1);
    EXPECT_EQ(inF1[0].id, "m2");

    // Renaming keeps the time and so the order.
    await(api.renameMindmap(QStringLiteral("m1"), QStringLiteral("Renamed")));
    await(api.setMindmapIcon(QStringLiteral("m2"), std::nullopt));
    const QList<FlashMindmap> after = await(api.loadAllMindmaps());
    ASSERT_EQ(after.size(), 2);
    EXPECT_EQ(after[1].title, "Renamed");
    EXPECT_TRUE(after[1].updatedAt.isAtSameMomentAs(t0));
    EXPECT_FALSE(after[0].icon);

    // The other user sees none of them and changes none.
    EXPECT_FALSE(await(bobApi.loadMindmapContent(QStringLiteral("m1"))));
    EXPECT_TRUE(await(bobApi.loadAllMindmaps()).isEmpty());
    await(bobApi.renameMindmap(QStringLiteral("m1"), QStringLiteral("Taken")));
    await(bobApi.deleteMindmap(QStringLiteral("m2")));
    EXPECT_EQ(await(api.loadMindmapContent(QStringLiteral("m1")))->title, "Renamed");
    EXPECT_EQ(await(api.loadAllMindmaps()).size(), 2);

    // A failed take-down of the publication does not keep the map.
    auto& unpublisher = static_cast<FailingUnpublisher&>(
        ada->context().provide<ArtifactUnpublisher>(std::make_unique<FailingUnpublisher>()));
    LogCapture log;
    await(api.deleteMindmap(QStringLiteral("m1")));
    EXPECT_EQ(unpublisher.calls, QStringList{"mindmap:m1"});
    EXPECT_TRUE(log.has(QStringLiteral("⚠️ Could not unpublish deleted mindmap: storage "
                                       "unreachable")));
    EXPECT_FALSE(await(api.loadMindmapContent(QStringLiteral("m1"))));
}

TEST_F(LibraryRowsUpdatesTest, MindMapFailuresAreLoggedAndSignedOutNothingIsSent)
{
    auto ada = account(kAda);
    LibraryBackend& api = libraryBackend(*ada);
    backend->stop();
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
    EXPECT_ANY_THROW(await(ada->client().signOut(SignOutScope::local)));
    {
        LogCapture log;
        runAll();
        EXPECT_FALSE(log.contains(QStringLiteral(" failed: ")));
    }
}

TEST_F(LibraryRowsUpdatesTest, CardMetadataUpdatesKeepTheOtherKeysAndTheRowTime)
{
    auto ada = account(kAda);
    LibraryBackend& api = libraryBackend(*ada);
    ada->addDeck(QStringLiteral("d1"), {QStringLiteral("c1")});
    const Json before = cardRow(*ada, QStringLiteral("c1"));
    ada->clock().advance(seconds(60));

    LogCapture log;
    await(api.setCardSavedHints(QStringLiteral("c1"),
                                {QStringLiteral("one"), QStringLiteral("two")}));
    await(
        api.setCardMnemonicImage(QStringLiteral("c1"), QStringLiteral("https://img.test/c1.png")));
    EXPECT_EQ(unordered(cardRow(*ada, QStringLiteral("c1"))["metadata"]),
              unordered(Json{{"saved_hints", Json::array({"one", "two"})},
                             {"mnemonic_image_url", "https://img.test/c1.png"}}));

    await(api.setCardAiVerdict(QStringLiteral("c1"), QStringLiteral("close"),
                               QStringLiteral("partial")));
    EXPECT_EQ(unordered(cardRow(*ada, QStringLiteral("c1"))["metadata"]),
              unordered(Json{{"saved_hints", Json::array({"one", "two"})},
                             {"mnemonic_image_url", "https://img.test/c1.png"},
                             {"ai_verdict", "partial"},
                             {"ai_verdict_note", "close"}}));

    await(api.setCardMnemonicImage(QStringLiteral("c1"), std::nullopt));
    const Json after = cardRow(*ada, QStringLiteral("c1"));
    EXPECT_EQ(unordered(after["metadata"]),
              unordered(Json{{"saved_hints", Json::array({"one", "two"})},
                             {"ai_verdict", "partial"},
                             {"ai_verdict_note", "close"}}));
    EXPECT_EQ(after["updated_at"], before["updated_at"]);

    // A card the backend does not have: nothing changes and nothing is logged.
    await(api.setCardSavedHints(QStringLiteral("ghost"), {QStringLiteral("x")}));
    EXPECT_FALSE(log.contains(QStringLiteral("failed"))) << log.lines().join(u'\n').toStdString();

    backend->stop();
    await(api.setCardSavedHints(QStringLiteral("c1"), {}));
    await(api.setCardMnemonicImage(QStringLiteral("c1"), std::nullopt));
    await(api.setCardAiVerdict(QStringLiteral("c1"), QString(), QString()));
    for (const char* operation : {"setCardSavedHints", "setCardMnemonicImage", "setCardAiVerdict"})
        EXPECT_TRUE(log.hasStart(QStringLiteral("⚠️ ") + QLatin1String(operation) +
                                 QStringLiteral(" failed: ")))
            << operation;
}

TEST_F(LibraryRowsUpdatesTest, DeckFlagsStampTheRowAndTouchOnlyTheUsersOwnDeck)
{
    auto ada = account(kAda);
    auto bob = account(kBob);
    LibraryBackend& api = libraryBackend(*ada);
    ada->addDeck(QStringLiteral("d1"), {});
    bob->addDeck(QStringLiteral("d2"), {});
    ada->clock().advance(seconds(3600));
    const Timestamp now = ada->clock().now();

    await(api.setPublished(QStringLiteral("d1"), true));
    await(api.setShowInLanguageApp(QStringLiteral("d1"), true));
    const Json deck = ada->rows(QStringLiteral("decks"),
                                QStringLiteral("select=is_public,show_in_language_app,updated_at"))
                          .first();
    EXPECT_TRUE(readBool(deck, "is_public"));
    EXPECT_TRUE(readBool(deck, "show_in_language_app"));
    const auto stamped = Timestamp::parse(readString(deck, "updated_at"));
    ASSERT_TRUE(stamped);
    EXPECT_TRUE(stamped->isAtSameMomentAs(now)) << stamped->toIsoText().toStdString();

    await(api.setPublished(QStringLiteral("d2"), true));
    EXPECT_FALSE(
        readBool(bob->rows(QStringLiteral("decks"), QStringLiteral("select=is_public")).first(),
                 "is_public"));

    backend->stop();
    EXPECT_FALSE(await(errorOf(api.setPublished(QStringLiteral("d1"), false))).isEmpty());
    EXPECT_ANY_THROW(await(ada->client().signOut(SignOutScope::local)));
    EXPECT_EQ(await(errorOf(api.setPublished(QStringLiteral("d1"), false))), "Not authenticated");
    EXPECT_EQ(await(errorOf(api.setShowInLanguageApp(QStringLiteral("d1"), false))),
              "Not authenticated");
}

} // namespace
} // namespace tavora::test
