/*
 * Checks which side wins, field by field, when a backend copy meets a local object. Most tests
 * build a local object at one of two fixed times and a row at the other, then look at what the
 * merge returns. Rows for folders and decks come from LibraryRows' own writers, so those tests
 * also depend on what the writers put into a row. The last test concerns the queue of flag changes
 * in SupabaseSync, not the merge.
 */
#include "src/shared/data/own_data_merge.h"

#include <gtest/gtest.h>

#include "src/shared/data/library_rows.h"
#include "src/shared/data/supabase_sync.h"
#include "tests/support/test_support.h"

namespace tavora::test {
namespace {

const Timestamp kEarlier = Timestamp::fromParts(2024, 7, 1, 10, 0, 0, 0, 0, true);
// One microsecond is the smallest step isNewer can see, so a comparison or time text that rounds
// to milliseconds would make the two equal and fail the tests. It is computed from kEarlier and
// must stay defined after it.
const Timestamp kLater = kEarlier.addMicroseconds(1);

// The default status is neutral, the one value that lets a local rating stand. The row has no
// diagrams and no audio link; tests that need them add them.
Json cardRowAt(const Timestamp& time, const char* status = "neutral")
{
    Json row = Json::object();
    row["id"] = "c1";
    row["deck_id"] = "d1";
    row["prompt"] = "from the backend";
    row["status"] = status;
    row["updated_at"] = toJson(LibraryRows::timeText(time));
    return row;
}

CardAttachment attachment(AttachmentType type, const char* path, bool uploaded)
{
    CardAttachment a;
    a.type = type;
    a.path = QString::fromLatin1(path);
    a.isUploaded = uploaded;
    return a;
}

// Differs from cardRowAt in question, status and flag, so each assertion can tell which side a
// value came from. The attachments mix uploaded and not uploaded, and tests rely on their order:
// image, diagram, recording.
FlashCard localCard(const Timestamp& time)
{
    FlashCard card;
    card.id = QStringLiteral("c1");
    card.question = QStringLiteral("edited here");
    card.status = CardStatus::good;
    card.isFlagged = true;
    card.updatedAt = time;
    card.attachments = {attachment(AttachmentType::image, "d1/c1/a.png", true),
                        attachment(AttachmentType::diagram, R"({"old":1})", true),
                        attachment(AttachmentType::audio, "/tmp/rec.m4a", false)};
    return card;
}

TEST(OwnDataMergeTest, OnlyStrictlyNewerRowsReplaceALocalObject)
{
    EXPECT_TRUE(OwnDataMerge::isNewer(kLater, kEarlier));
    EXPECT_FALSE(OwnDataMerge::isNewer(kEarlier, kEarlier));
    EXPECT_FALSE(OwnDataMerge::isNewer(kEarlier, kLater));
    EXPECT_TRUE(OwnDataMerge::isNewer(std::nullopt, kLater));
    EXPECT_TRUE(OwnDataMerge::isNewer(kEarlier, std::nullopt));

    // The local card is at the later time, so the first row is older and the second exactly as
    // old; both must yield nothing.
    const FlashCard local = localCard(kLater);
    EXPECT_FALSE(OwnDataMerge::cardFromRow(cardRowAt(kEarlier), &local));
    EXPECT_FALSE(OwnDataMerge::cardFromRow(cardRowAt(kLater), &local));

    FlashFolder folder;
    folder.id = QStringLiteral("f1");
    folder.name = QStringLiteral("renamed here");
    folder.updatedAt = kLater;
    Json folderRow = LibraryRows::folderRow(folder, QStringLiteral("u"), kEarlier);
    // Overwritten by hand so that the row is older than the folder whichever time folderRow wrote,
    // the folder's own or the one passed in.
    folderRow["updated_at"] = toJson(LibraryRows::timeText(kEarlier));
    EXPECT_FALSE(OwnDataMerge::folderFromRow(folderRow, &folder));

    FlashSet set;
    set.id = QStringLiteral("d1");
    set.updatedAt = kLater;
    Json deckRow = LibraryRows::deckRow(set, QStringLiteral("u"), kEarlier);
    deckRow["updated_at"] = toJson(LibraryRows::timeText(kEarlier));
    EXPECT_FALSE(OwnDataMerge::deckFromRow(deckRow, &set, false));
}

TEST(OwnDataMergeTest, NewerCardRowKeepsLocalFilesFlagAndRating)
{
    const FlashCard local = localCard(kEarlier);
    Json row = cardRowAt(kLater);
    row["diagram_data"] = parseJson(R"([{"side":"answer","label":null,"data":{"new":2}}])");
    // The row offers a legacy audio link on purpose while the local card already has a recording,
    // so the link has to be left out.
    row["audio_url"] = "https://x.test/legacy.m4a";

    const auto merged = OwnDataMerge::cardFromRow(row, &local);
    ASSERT_TRUE(merged);
    EXPECT_EQ(merged->question, QStringLiteral("from the backend"));
    EXPECT_TRUE(merged->isFlagged);
    EXPECT_EQ(merged->status, CardStatus::good); // the row's neutral does not undo a rating
    // Comparing the paths as a list also fixes the order: the local files first, then the diagrams
    // of the row.
    QStringList paths;
    for (const CardAttachment& a : merged->attachments)
        paths << a.path;
    // The uploaded image survives although the row carries no attachment rows; the local
    // audio makes the legacy link redundant; the row's diagram replaces the old one.
    EXPECT_EQ(paths, QStringList({QStringLiteral("d1/c1/a.png"), QStringLiteral("/tmp/rec.m4a"),
                                  QStringLiteral(R"({"new":2})")}));

    // A status other than neutral does replace the local rating: good becomes bad.
    const auto rated = OwnDataMerge::cardFromRow(cardRowAt(kLater, "bad"), &local);
    ASSERT_TRUE(rated);
    EXPECT_EQ(rated->status, CardStatus::bad);
}

TEST(OwnDataMergeTest, RowOfAnUnknownCardIsTakenAsItIs)
{
    // With no local card there is no time to compare, so even the earlier row is accepted.
    const auto card = OwnDataMerge::cardFromRow(cardRowAt(kEarlier), nullptr);
    ASSERT_TRUE(card);
    EXPECT_EQ(card->question, QStringLiteral("from the backend"));
    // These two are turned away at different points: the first has no id and never reaches the
    // reader, the second has one but its numeric prompt makes the reading throw.
    EXPECT_FALSE(OwnDataMerge::cardFromRow(parseJson(R"({"prompt":"no id"})"), nullptr));
    EXPECT_FALSE(OwnDataMerge::cardFromRow(parseJson(R"({"id":"c1","prompt":5})"), nullptr));
}

TEST(OwnDataMergeTest, NewerDeckRowKeepsLocalOnlyFields)
{
    FlashSet local;
    local.id = QStringLiteral("d1");
    local.updatedAt = kEarlier;
    local.averageGoodMs = 1800.0;
    local.isShared = true;
    local.sharedMode = QStringLiteral("collaborate");
    local.sharedBy = QStringLiteral("Ana");
    local.sharedAt = kEarlier;
    local.originSharedId = QStringLiteral("d1");
    // The deck holds a card so that the last assertion shows the cards come from the local deck.
    local.cards = {localCard(kEarlier)};

    // Starts as a copy of the local deck, so the name is the only deliberate difference besides
    // the time set on the row.
    FlashSet remote = local;
    remote.name = QStringLiteral("renamed elsewhere");
    Json row = LibraryRows::deckRow(remote, QStringLiteral("u"), kLater);
    row["updated_at"] = toJson(LibraryRows::timeText(kLater));

    // The active sharer mark comes from this argument; the local deck above never sets it.
    const auto merged = OwnDataMerge::deckFromRow(row, &local, true);
    ASSERT_TRUE(merged);
    EXPECT_EQ(merged->name, QStringLiteral("renamed elsewhere"));
    EXPECT_EQ(merged->averageGoodMs, 1800.0);
    EXPECT_TRUE(merged->isShared);
    EXPECT_EQ(merged->sharedMode, QStringLiteral("collaborate"));
    EXPECT_EQ(merged->sharedBy, QStringLiteral("Ana"));
    EXPECT_EQ(merged->sharedAt, kEarlier);
    EXPECT_EQ(merged->originSharedId, QStringLiteral("d1"));
    EXPECT_TRUE(merged->isActiveSharer);
    EXPECT_EQ(merged->cards, local.cards);
}

TEST(OwnDataMergeTest, NewerFolderRowKeepsSetIdsFilesAndInboxMark)
{
    FlashFolder local;
    local.id = QStringLiteral("f1");
    local.updatedAt = kEarlier;
    local.setIds.insert(QStringLiteral("d1"));
    // An empty entry is enough, since only the survival of the list is compared.
    local.files = {StoredFile{}};
    local.isCaptureInbox = true;
    FlashFolder remote = local;
    remote.name = QStringLiteral("renamed elsewhere");
    // Both the folder's own time and the one passed to folderRow are the later one, so the row is
    // newer whichever is written.
    remote.updatedAt = kLater;

    const auto merged = OwnDataMerge::folderFromRow(
        LibraryRows::folderRow(remote, QStringLiteral("u"), kLater), &local);
    ASSERT_TRUE(merged);
    EXPECT_EQ(merged->name, QStringLiteral("renamed elsewhere"));
    EXPECT_EQ(merged->setIds, local.setIds);
    EXPECT_EQ(merged->files, local.files);
    EXPECT_TRUE(merged->isCaptureInbox);
}

TEST(OwnDataMergeTest, PulledCardMergeFollowsTheBackendButKeepsLocalState)
{
    const FlashCard local = localCard(kEarlier);
    FlashCard pulled;
    pulled.id = QStringLiteral("c1");
    pulled.question = QStringLiteral("newer");
    pulled.updatedAt = kLater;

    // `pulled` never sets a status, and the local good survives, so this also relies on a new card
    // starting out neutral.
    FlashCard merged = OwnDataMerge::mergePulledCard(local, pulled);
    EXPECT_EQ(merged.question, QStringLiteral("newer"));
    EXPECT_EQ(merged.attachments, local.attachments); // none in the backend: all local kept
    EXPECT_TRUE(merged.isFlagged);
    EXPECT_EQ(merged.status, CardStatus::good);

    // Now that the backend has an attachment, the local image and diagram, both marked as
    // uploaded, drop out; only the recording is added.
    pulled.attachments = {attachment(AttachmentType::image, "d1/c1/b.png", true)};
    pulled.status = CardStatus::bad;
    merged = OwnDataMerge::mergePulledCard(local, pulled);
    ASSERT_EQ(merged.attachments.size(), 2); // the backend's plus the one not yet uploaded
    EXPECT_EQ(merged.attachments[0].path, QStringLiteral("d1/c1/b.png"));
    EXPECT_EQ(merged.attachments[1].path, QStringLiteral("/tmp/rec.m4a"));
    EXPECT_EQ(merged.status, CardStatus::bad);
}

// An entry may leave the queue only if its value is still the one that was sent. "same" matches
// and goes; "toggled" was sent as true but is now false, so it has to stay to be sent again;
// "failed" was never among the sent and stays too.
TEST(OwnDataMergeTest, SentFlagChangeLeavesTheQueueOnlyWhileItsValueIsUnchanged)
{
    OrderedMap<QString, bool> queue;
    queue.insert(QStringLiteral("same"), true);
    queue.insert(QStringLiteral("toggled"), false); // was true when sent
    queue.insert(QStringLiteral("failed"), true);   // not among the sent
    OrderedMap<QString, bool> sent;
    sent.insert(QStringLiteral("same"), true);
    sent.insert(QStringLiteral("toggled"), true);

    SupabaseSync::dropSentFlagChanges(queue, sent);
    EXPECT_EQ(queue.keys(), QStringList({QStringLiteral("toggled"), QStringLiteral("failed")}));
    // The entry that stays must keep the newer value and not take over the one that was sent.
    EXPECT_FALSE(queue.value(QStringLiteral("toggled")));
}

} // namespace
} // namespace tavora::test
