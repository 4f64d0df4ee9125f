// A public set with a picture, added by another user against the local backend: its cards in
// the publisher's order, the picture copied into the new set's folder, its origin kept so a
// second add finds the copy, and the storage's refusal of files that belong to no card.

#include "set_preview_model.h"
#include "src/shared/data/account_data_fixture.h"
#include "src/shared/data/flash_repository.h"
#include "src/shared/data/supabase_sync.h"

namespace tavora::search {
namespace {

using namespace tavora::test;

// The hex escape ends at P, which is no hex digit, so the first byte is 0x89. The data is only
// stored and compared byte for byte, so it need not be a decodable image.
const QByteArray kPicture = QByteArrayLiteral("\x89PNG picture bytes");

// Runs the preview model against real accounts: one publishes a set, others open it through
// previewOf with their own repository and sync.
class SetPreviewBackendTest : public AccountDataTest {
protected:
    // Stores the bytes under bucket and key as the given account, always declared as image/png
    // whatever they contain.
    void upload(Account& who, const QString& bucket, const QString& key, const QByteArray& bytes)
    {
        await(who.client().sendChecked("POST",
                                       QStringLiteral("/storage/v1/object/") + bucket + u'/' + key,
                                       {}, bytes, {{"Content-Type", "image/png"}}));
    }

    // Ada's public set "Rome": "First" (newest, with a picture) and "Second".
    void publishRome(Account& ada)
    {
        ada.insert(QStringLiteral("decks"), Json{{"id", "rome"}, {"name", "Rome"}});
        // The older card is inserted first, so a list that merely followed insertion order would
        // show Second before First and fail the test.
        ada.insert(QStringLiteral("cards"), Json{{"id", "c2"},
                                                 {"deck_id", "rome"},
                                                 {"prompt", "Second"},
                                                 {"answer", "b"},
                                                 {"updated_at", "2026-12-01T10:00:00Z"}});
        ada.insert(QStringLiteral("cards"), Json{{"id", "c1"},
                                                 {"deck_id", "rome"},
                                                 {"prompt", "First"},
                                                 {"answer", "a"},
                                                 {"updated_at", "2026-12-02T10:00:00Z"}});
        upload(ada, QStringLiteral("flashcard-images"), QStringLiteral("rome/c1/forum.png"),
               kPicture);
        // This file lies in the set's folder but gets no card_attachments row, which makes it the
        // case for a copy that must be refused.
        upload(ada, QStringLiteral("flashcard-images"), QStringLiteral("rome/private.png"),
               QByteArrayLiteral("not attached"));
        ada.insert(QStringLiteral("card_attachments"), Json{{"deck_id", "rome"},
                                                            {"card_id", "c1"},
                                                            {"storage_key", "rome/c1/forum.png"},
                                                            {"mime_type", "image/png"},
                                                            {"side", "question"},
                                                            {"label", "Forum"}});
        // The set becomes public last, when its cards, files and attachment row are already in
        // place.
        await(ada.client().sendChecked("PATCH", QStringLiteral("/rest/v1/decks"),
                                       QUrlQuery(QStringLiteral("id=eq.rome")),
                                       QByteArrayLiteral(R"({"is_public":true})")));
    }

    // Builds the model on the visitor's own services, with every call going to the backend. The
    // callbacks hold references to the visitor and its sync, so the account must outlive the
    // model. Services such as report, updateCopy and the two counters are left unset.
    std::unique_ptr<SetPreviewModel> previewOf(Account& visitor, const QString& publisherId)
    {
        SupabaseSync& sync = visitor.context().service<SupabaseSync>();
        SetPreviewModel::Input input;
        input.name = QStringLiteral("Rome");
        input.publicDeckId = QStringLiteral("rome");
        input.publisherUserId = publisherId;
        SetPreviewModel::Services services;
        services.fetchCards = [&sync](QString id) { return sync.fetchPublicDeckCards(id); };
        services.copyObject = [&sync](QString bucket, QString from, QString to, QString deck) {
            return sync.copyDeckAttachmentObject(bucket, from, to, deck);
        };
        services.pushDeck = [&sync](FlashSet set) { return sync.upsertDeck(std::move(set)); };
        services.block = [&sync](QString owner) { return sync.blockPublicDeckOwner(owner); };
        services.signedInUserId = [&visitor]() -> std::optional<QString> { return visitor.id(); };
        return std::make_unique<SetPreviewModel>(
            std::move(input), visitor.context().service<FlashRepository>(), std::move(services));
    }
};

// Follows one set through its whole life: Bob adds Ada's set, opens it again, opens it on another
// device, tries forbidden copies and finally blocks her. Later steps reuse the copy made by the
// first, so their order matters.
TEST_F(SetPreviewBackendTest, AddingCopiesTheCardsInOrderWithTheirPicturesOnce)
{
    auto ada = account(QStringLiteral("ada@example.com"));
    publishRome(*ada);
    auto bob = account(QStringLiteral("bob@example.com"));
    FlashRepository& library = bob->context().service<FlashRepository>();

    auto preview = previewOf(*bob, ada->id());
    await(preview->start());
    ASSERT_EQ(preview->cards().size(), 2);
    EXPECT_EQ(preview->cards()[0].prompt, QStringLiteral("First"));
    EXPECT_TRUE(preview->cards()[0].hasImage);
    EXPECT_TRUE(preview->canModerate());
    EXPECT_TRUE(preview->showsAdd());

    EXPECT_EQ(await(preview->add()), QStringLiteral("Rome added to your files."));
    // The copy is found by its origin, the same mark that later previews are expected to
    // recognise. The assertion must stop the test if there is none, as the pointer is dereferenced
    // right after.
    std::shared_ptr<FlashSet> copy;
    for (const auto& set : library.sets())
        if (set->origin == publicCopyOrigin(QStringLiteral("rome")))
            copy = set;
    ASSERT_TRUE(copy);
    // A copy of a public set is marked through origin alone; originSharedId stays empty.
    EXPECT_FALSE(copy->originSharedId);
    ASSERT_EQ(copy->cards.size(), 2);
    EXPECT_EQ(copy->cards[0].question, QStringLiteral("First"));
    EXPECT_EQ(copy->cards[1].question, QStringLiteral("Second"));
    ASSERT_EQ(copy->cards[0].attachments.size(), 1);
    const CardAttachment& picture = copy->cards[0].attachments[0];
    // The picture moves under the new ids and keeps its file name: rome/c1/forum.png becomes the
    // copy's id, the new card's id and then forum.png.
    EXPECT_EQ(picture.storageKey,
              copy->id + u'/' + copy->cards[0].id + QStringLiteral("/forum.png"));
    EXPECT_EQ(picture.label, QStringLiteral("Forum"));
    EXPECT_EQ(picture.side, AttachmentSide::question);
    // Downloading with Bob's own client shows that the file really exists at the new key and that
    // he may read it, not just that the key was rewritten.
    const HttpReply stored = await(bob->client().sendChecked(
        "GET", QStringLiteral("/storage/v1/object/flashcard-images/") + *picture.storageKey));
    EXPECT_EQ(stored.body, kPicture);
    // The copy's own attachment rows sync like any set's.
    await(bob->context().service<SupabaseSync>().syncCardAttachments({*copy}));
    // Readable once the copy's deck row, pushed by the library's own sync, is there too.
    EXPECT_TRUE(runUntil([&] {
        // Polled, because the deck row arrives through a sync that this test does not await;
        // exactly one row is expected for the one picture.
        return bob->rows(QStringLiteral("card_attachments"),
                         QStringLiteral("deck_id=eq.") + copy->id)
                   .size() == 1;
    }));

    // A second preview of the same set finds the copy instead of making another.
    auto again = previewOf(*bob, ada->id());
    await(again->start());
    EXPECT_TRUE(again->added());
    EXPECT_EQ(again->existingCopy()->id, copy->id);
    // With a copy already there, add has no message to return, and the count below confirms that
    // it made no second set.
    EXPECT_EQ(await(again->add()), std::nullopt);
    qsizetype copies = 0;
    // Each comparison adds 0 or 1, so the sum is the number of copies.
    for (const auto& set : library.sets())
        copies += set->origin == publicCopyOrigin(QStringLiteral("rome"));
    EXPECT_EQ(copies, 1);

    // The backend keeps the origin: Bob's other device, loaded from it, finds the same copy.
    const QList<Json> copyRows =
        bob->rows(QStringLiteral("decks"), QStringLiteral("id=eq.") + copy->id);
    ASSERT_EQ(copyRows.size(), 1);
    EXPECT_EQ(toQString(copyRows[0]["origin"]), publicCopyOrigin(QStringLiteral("rome")));
    // The same user with fresh device paths, so the library has to get the copy from the backend
    // and not from Bob's first device.
    Account laptop(bob->email, newDevicePaths(), settings);
    await(laptop.client().initialize());
    await(laptop.client().signInWithPassword(bob->email, kAccountPassword));
    FlashRepository& laptopLibrary = laptop.context().service<FlashRepository>();
    // The cloud load has to finish before the preview starts, since the preview can only find a
    // copy that is in the laptop's library.
    await(laptopLibrary.loadFromCloud());
    auto onLaptop = previewOf(laptop, ada->id());
    await(onLaptop->start());
    EXPECT_TRUE(onLaptop->added());
    ASSERT_TRUE(onLaptop->existingCopy());
    EXPECT_EQ(onLaptop->existingCopy()->id, copy->id);
    EXPECT_EQ(await(onLaptop->add()), std::nullopt);

    // Only files of the set's cards are copied, and only into the caller's own sets.
    SupabaseSync& sync = bob->context().service<SupabaseSync>();
    // True when the copy call fails: errorOf turns the outcome into a text, and an empty one means
    // success.
    const auto refused = [&](const QString& from, const QString& to, const QString& deck) {
        return !await(errorOf(sync.copyDeckAttachmentObject(QStringLiteral("flashcard-images"),
                                                            from, to, deck)))
                    .isEmpty();
    };
    // A destination inside Bob's own set. It is valid by itself, so the next two refusals must
    // come from the source file or the deck id.
    const QString mine = copy->id + QStringLiteral("/x/y.png");
    EXPECT_TRUE(refused(QStringLiteral("rome/private.png"), mine, QStringLiteral("rome")));
    // The file is attached to a card, but of rome and not of the deck named in the call.
    EXPECT_TRUE(refused(QStringLiteral("rome/c1/forum.png"), mine, QStringLiteral("other")));
    // Here the source is allowed and the destination is wrong, as it lies in the folder of Ada's
    // set.
    EXPECT_TRUE(refused(QStringLiteral("rome/c1/forum.png"), QStringLiteral("rome/c9/z.png"),
                        QStringLiteral("rome")));
    // The counterpart of the refusals: the same source, destination and deck id together are
    // accepted, so each refusal above is due to the one part that was changed.
    EXPECT_FALSE(refused(QStringLiteral("rome/c1/forum.png"), mine, QStringLiteral("rome")));

    // Blocked, the publisher's set neither lists its cards nor lets its files be copied.
    await(preview->blockPublisher());
    // A blocked publisher's set gives an empty list rather than an error, so the call can be
    // awaited directly.
    EXPECT_TRUE(await(sync.fetchPublicDeckCards(QStringLiteral("rome"))).isEmpty());
    // The same source was copied successfully just before, again into Bob's own set, so the block
    // is what makes the difference.
    EXPECT_TRUE(refused(QStringLiteral("rome/c1/forum.png"), copy->id + QStringLiteral("/q.png"),
                        QStringLiteral("rome")));
}

} // namespace
} // namespace tavora::search
