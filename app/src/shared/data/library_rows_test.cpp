#include "src/shared/data/library_rows.h"

#include <gtest/gtest.h>

#include "src/core/json.h"
#include "tests/support/test_support.h"

namespace tavora::test {
namespace {

const QString kUser = QStringLiteral("u-1");

Json row(const char* text)
{
    return parseJson(QByteArray(text));
}

Timestamp localTime(int micro = 0)
{
    return Timestamp::fromParts(2024, 7, 1, 12, 30, 5, 250, micro, false);
}

TEST(LibraryRowsTest, TimesAreWrittenInUtcWithZoneAndMicrosecondsOnlyWhenThere)
{
    // The tests run in Europe/Berlin: a local noon is 10:00 UTC in summer.
    EXPECT_EQ(LibraryRows::timeText(localTime()), QStringLiteral("2024-07-01T10:30:05.250Z"));
    EXPECT_EQ(LibraryRows::timeText(localTime(7)), QStringLiteral("2024-07-01T10:30:05.250007Z"));
    const auto back = Timestamp::parse(LibraryRows::timeText(localTime(7)));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->microsecondsSinceEpoch(), localTime(7).microsecondsSinceEpoch());
}

TEST(LibraryRowsTest, DeckColourIsWrittenAsRgbHexAndReadOpaque)
{
    EXPECT_EQ(LibraryRows::colorHex(0xFF5E8BFF), QStringLiteral("#5e8bff"));
    EXPECT_EQ(LibraryRows::colorHex(0x80010203), QStringLiteral("#010203"));

    const struct {
        std::optional<QString> text;
        std::uint32_t color;
    } cases[] = {
        {QStringLiteral("#5e8bff"), 0xFF5E8BFF},
        {QStringLiteral("#010203"), 0xFF010203},
        {QStringLiteral("#FFFFFF"), 0xFFFFFFFF},
        {QStringLiteral("5e8bff"), kDefaultLibraryColor},
        {QStringLiteral("#zz00gg"), kDefaultLibraryColor},
        {QStringLiteral("#"), kDefaultLibraryColor},
        {std::nullopt, kDefaultLibraryColor},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LibraryRows::colorFromHex(c.text), c.color)
            << c.text.value_or("<none>").toStdString();
}

TEST(LibraryRowsTest, WritersCutLongTextsAndLeaveTheModelWhole)
{
    FlashFolder folder;
    folder.name = QString(501, u'f');
    const Json folderRow = LibraryRows::folderRow(folder, kUser, localTime());
    EXPECT_EQ(toQString(folderRow["name"]).size(), 500);
    EXPECT_EQ(folder.name.size(), 501);

    FlashCard card;
    card.id = QStringLiteral("c1");
    card.question = QString(10001, u'q');
    card.answer = QStringLiteral("short");
    const Json cardRow = LibraryRows::cardRow(QStringLiteral("d1"), card, kUser, localTime());
    EXPECT_EQ(toQString(cardRow["prompt"]).size(), 10000);
    EXPECT_EQ(toQString(cardRow["answer"]), QStringLiteral("short"));
}

TEST(LibraryRowsTest, CardRowHasItsColumnsInOrderAndStampsMissingTimes)
{
    FlashCard card;
    card.id = QStringLiteral("c1");
    card.status = CardStatus::good;
    Json cardRow = LibraryRows::cardRow(QStringLiteral("d1"), card, kUser, localTime());
    QStringList keys;
    for (auto it = cardRow.begin(); it != cardRow.end(); ++it)
        keys << QString::fromStdString(it.key());
    EXPECT_EQ(keys.join(u','), QStringLiteral("id,user_id,deck_id,prompt,answer,options,table_data,"
                                              "diagram_data,srs_next_due,review_interval,status,"
                                              "srs_last_review,updated_at"));
    EXPECT_EQ(cardRow["status"], "good");
    EXPECT_TRUE(cardRow["srs_next_due"].is_null());
    EXPECT_TRUE(cardRow["srs_last_review"].is_null());
    EXPECT_EQ(cardRow["updated_at"], "2024-07-01T10:30:05.250Z");

    card.nextReviewDate = Timestamp::fromParts(2024, 8, 1, 0, 0, 0, 0, 0, true);
    card.updatedAt = localTime(1);
    cardRow = LibraryRows::cardRow(QStringLiteral("d1"), card, kUser, localTime());
    EXPECT_EQ(cardRow["srs_next_due"], "2024-08-01T00:00:00.000Z");
    EXPECT_EQ(cardRow["srs_last_review"], "2024-07-01T10:30:05.250Z");
    EXPECT_EQ(cardRow["updated_at"], "2024-07-01T10:30:05.250001Z");
}

TEST(LibraryRowsTest, DeckRowLeavesOutAnUnsetSubject)
{
    FlashSet set;
    EXPECT_FALSE(LibraryRows::deckRow(set, kUser, localTime()).contains("subject"));
    set.subject = QStringLiteral("Biology");
    EXPECT_EQ(LibraryRows::deckRow(set, kUser, localTime())["subject"], "Biology");
}

TEST(LibraryRowsTest, DiagramsAreWrittenOnlyWhenTheirPathIsJson)
{
    CardAttachment good;
    good.type = AttachmentType::diagram;
    good.path = QStringLiteral(R"({"nodes":[1,2]})");
    good.label = QStringLiteral("Cycle");
    good.side = AttachmentSide::question;
    CardAttachment broken = good;
    broken.path = QStringLiteral("not json");
    CardAttachment image;
    image.path = QStringLiteral("a.png");

    const Json entries = LibraryRows::serializeDiagrams({good, broken, image});
    EXPECT_EQ(dumpJson(entries), R"([{"side":"question","label":"Cycle","data":{"nodes":[1,2]}}])");
}

TEST(LibraryRowsTest, CardReaderReadsStatusByExactNameOnly)
{
    const struct {
        const char* json;
        CardStatus status;
    } cases[] = {
        {R"({"id":"c","status":"good"})", CardStatus::good},
        {R"({"id":"c","status":"bad"})", CardStatus::bad},
        {R"({"id":"c","status":"GOOD"})", CardStatus::neutral},
        {R"({"id":"c","status":"great"})", CardStatus::neutral},
        {R"({"id":"c"})", CardStatus::neutral},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LibraryRows::cardFromRow(row(c.json)).status, c.status) << c.json;
}

TEST(LibraryRowsTest, CardReaderIsLenientWhereTheRowsAreLoose)
{
    const FlashCard card = LibraryRows::cardFromRow(row(R"({
        "id": "c1", "prompt": "Q", "answer": null, "options": ["a", "b"],
        "srs_next_due": "soon", "table_data": {"rows": "two"},
        "diagram_data": [{"side": "sideways", "label": "L", "data": {"k": 1}}, 42,
                         {"side": "question", "label": 7, "data": {}}],
        "updated_at": "not a time", "review_interval": 3,
        "metadata": {"ai_verdict": "ok", "saved_hints": ["h"]}
    })"));
    EXPECT_EQ(card.question, QStringLiteral("Q"));
    EXPECT_EQ(card.answer, QString());
    EXPECT_EQ(card.options, QStringList({QStringLiteral("a"), QStringLiteral("b")}));
    EXPECT_FALSE(card.nextReviewDate);
    EXPECT_FALSE(card.table);
    EXPECT_FALSE(card.updatedAt);
    EXPECT_EQ(card.reviewInterval, 3);
    EXPECT_EQ(card.aiVerdict, QStringLiteral("ok"));
    EXPECT_EQ(card.savedHints, QStringList{QStringLiteral("h")});
    EXPECT_FALSE(card.mnemonicImageUrl);
    EXPECT_FALSE(card.isFlagged);
    ASSERT_EQ(card.attachments.size(), 1); // the number and the bad label are skipped
    EXPECT_EQ(card.attachments[0].type, AttachmentType::diagram);
    EXPECT_EQ(card.attachments[0].side, AttachmentSide::answer);
    EXPECT_EQ(card.attachments[0].path, QStringLiteral(R"({"k":1})"));
    EXPECT_TRUE(card.attachments[0].isUploaded);
}

TEST(LibraryRowsTest, ReadersFailOnMissingIdsAndWrongTypes)
{
    for (const char* json : {R"({"prompt":"Q"})", R"({"id":5})", R"({"id":"c","prompt":5})",
                             R"({"id":"c","review_interval":"3"})"})
        EXPECT_THROW(LibraryRows::cardFromRow(row(json)), JsonTypeError) << json;
    EXPECT_THROW(LibraryRows::folderFromSupabase(row(R"({"name":"F"})")), JsonTypeError);
    EXPECT_THROW(LibraryRows::deckFromSupabase(row(R"({"id":"d","is_public":"yes"})"), {}),
                 JsonTypeError);
}

TEST(LibraryRowsTest, LegacyAudioIsAddedOnlyWithoutAnAudioAttachment)
{
    CardAttachment audioRow;
    audioRow.type = AttachmentType::audio;
    audioRow.path = QStringLiteral("d/c/a.m4a");

    const Json withLink = row(R"({"id":"c","audio_url":"  https://x.test/a.m4a  ",
                                  "diagram_data":[{"data":{"d":1}}]})");
    const FlashCard card = LibraryRows::cardFromSupabase(withLink, {});
    ASSERT_EQ(card.attachments.size(), 2);
    EXPECT_EQ(card.attachments[0].path, QStringLiteral("https://x.test/a.m4a"));
    EXPECT_EQ(card.attachments[0].type, AttachmentType::audio);
    EXPECT_EQ(card.attachments[0].side, AttachmentSide::answer);
    EXPECT_EQ(card.attachments[0].mimeType, QStringLiteral("audio/mp4"));
    EXPECT_EQ(card.attachments[1].type, AttachmentType::diagram); // diagrams come last

    EXPECT_EQ(LibraryRows::cardFromSupabase(withLink, {audioRow}).attachments.size(), 2);
    EXPECT_TRUE(
        LibraryRows::cardFromRow(row(R"({"id":"c","audio_url":"   "})")).attachments.isEmpty());
}

TEST(LibraryRowsTest, AttachmentReaderNeedsAStorageKey)
{
    EXPECT_FALSE(LibraryRows::attachmentFromSupabase(row(R"({"card_id":"c1"})")));

    auto empty = LibraryRows::attachmentFromSupabase(row(R"({"card_id":"c1","storage_key":""})"));
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->path, QStringLiteral("remote-c1"));
    EXPECT_EQ(LibraryRows::attachmentFromSupabase(row(R"({"storage_key":""})"))->path,
              QStringLiteral("remote-card"));

    auto full =
        LibraryRows::attachmentFromSupabase(row(R"({"card_id":"c1","storage_key":"d/c1/a.mp3",
        "mime_type":"audio/mpeg","byte_size":12,"side":"both","duration_ms":900})"));
    ASSERT_TRUE(full);
    EXPECT_EQ(full->path, QStringLiteral("d/c1/a.mp3"));
    EXPECT_EQ(full->type, AttachmentType::audio);
    EXPECT_EQ(full->byteSize, 12);
    EXPECT_EQ(full->side, AttachmentSide::both);
    EXPECT_EQ(full->durationMs, 900);
    EXPECT_TRUE(full->isUploaded);

    for (const char* side : {R"({"storage_key":"k","side":"top"})",
                             R"({"storage_key":"k","side":3})", R"({"storage_key":"k"})"})
        EXPECT_EQ(LibraryRows::attachmentFromSupabase(row(side))->side, AttachmentSide::answer)
            << side;
}

TEST(LibraryRowsTest, AttachmentTypeFollowsTheMimeType)
{
    const struct {
        std::optional<QString> mime;
        AttachmentType type;
    } cases[] = {
        {QStringLiteral("AUDIO/MPEG"), AttachmentType::audio},
        {QStringLiteral("image/png"), AttachmentType::image},
        {QStringLiteral("application/zip"), AttachmentType::document},
        {QStringLiteral("text/x-pdf"), AttachmentType::document},
        {QStringLiteral("video/mp4"), AttachmentType::image},
        {std::nullopt, AttachmentType::image},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LibraryRows::inferAttachmentType(c.mime), c.type)
            << c.mime.value_or("<none>").toStdString();
}

TEST(LibraryRowsTest, FolderIconIsReadOnlyWithoutACodePoint)
{
    const FlashFolder withCodePoint = LibraryRows::folderFromSupabase(
        row(R"({"id":"f","icon_code_point":57344,"icon_font_family":"🌿"})"));
    EXPECT_FALSE(withCodePoint.icon);
    const FlashFolder withText = LibraryRows::folderFromSupabase(
        row(R"({"id":"f","icon_code_point":null,"icon_font_family":"🌿","color_value":-10580993})"));
    EXPECT_EQ(withText.icon, QStringLiteral("🌿"));
    EXPECT_EQ(withText.color, 0xFF5E8BFFu); // signed values of other clients read right
    const FlashFolder bare = LibraryRows::folderFromSupabase(row(R"({"id":"f"})"));
    EXPECT_EQ(bare.name, QStringLiteral("Folder"));
    EXPECT_EQ(bare.color, kDefaultLibraryColor);
    EXPECT_TRUE(bare.setIds.isEmpty());
}

TEST(LibraryRowsTest, DeckReaderTakesShareFieldsAndLocalIdFromTheCaller)
{
    DeckShareFields share;
    share.isShared = true;
    share.localId = QStringLiteral("share-1");
    share.sharedMode = QStringLiteral("view");
    const FlashSet set = LibraryRows::deckFromSupabase(
        row(R"({"id":"d1","origin":null,"lang":"de","tags":["x"]})"), {}, share);
    EXPECT_EQ(set.id, QStringLiteral("share-1"));
    EXPECT_TRUE(set.isShared);
    EXPECT_EQ(set.sharedMode, QStringLiteral("view"));
    EXPECT_FALSE(set.originSharedId);
    EXPECT_EQ(set.name, QStringLiteral("Untitled"));
    EXPECT_EQ(set.emoji, QStringLiteral("📚"));
    EXPECT_EQ(set.origin, QStringLiteral("user"));
    EXPECT_EQ(set.lang, QStringLiteral("de"));
    EXPECT_EQ(set.color, kDefaultLibraryColor);
}

TEST(LibraryRowsTest, MissingStatusColumnIsRecognisedFromTheErrorText)
{
    EXPECT_TRUE(LibraryRows::isMissingStatusColumn(
        QStringLiteral("Could not find the 'status' column of 'cards' in the schema cache")));
    EXPECT_TRUE(LibraryRows::isMissingStatusColumn(QStringLiteral("PGRST204 status")));
    EXPECT_TRUE(
        LibraryRows::isMissingStatusColumn(QStringLiteral("column \"Status\" does not exist")));
    EXPECT_FALSE(LibraryRows::isMissingStatusColumn(QStringLiteral("schema cache is stale")));
    EXPECT_FALSE(LibraryRows::isMissingStatusColumn(QStringLiteral("status unknown")));
}

} // namespace
} // namespace tavora::test
