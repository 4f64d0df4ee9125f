#include "src/shared/models/entities.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace tavora {
namespace {

Json parse(std::string_view text)
{
    return parseJson(QByteArrayView(text.data(), qsizetype(text.size())));
}

// ---- folders

TEST(FlashFolderJson, ObjectWithOnlyANameReadsDefaults)
{
    const FlashFolder folder = FlashFolder::fromJson(parse(R"({"name":"Biology"})"));
    EXPECT_TRUE(isUuidText(folder.id));
    EXPECT_EQ(folder.name, "Biology");
    EXPECT_EQ(folder.subtitle, "");
    EXPECT_EQ(folder.color, 0xFF5E8BFFu);
    EXPECT_EQ(folder.icon, std::nullopt);
    EXPECT_TRUE(folder.setIds.isEmpty());
    EXPECT_TRUE(folder.files.isEmpty());
    EXPECT_EQ(folder.sortOrder, 0);
    EXPECT_EQ(folder.parentId, std::nullopt);
    EXPECT_EQ(folder.updatedAt, std::nullopt);
    EXPECT_FALSE(folder.isCaptureInbox);
    EXPECT_EQ(FlashFolder::fromJson(Json::object()).name, "Folder");
}

TEST(FlashFolderJson, IconFallsBackToTheOldKeyOnlyWhenMissing)
{
    struct Case {
        const char* json;
        std::optional<QString> icon;
    };
    const std::vector<Case> cases = {
        {R"({"icon":"🧪"})", QString("🧪")},
        {R"({"icon":null,"iconFontFamily":"🌱"})", QString("🌱")},
        {R"({"iconFontFamily":"🌱"})", QString("🌱")},
        {R"({"icon":"lib/assets/a.png","iconFontFamily":"🌱"})", QString("lib/assets/a.png")},
        {R"({"icon":12,"iconFontFamily":"🌱"})", std::nullopt},
        {R"({"icon":{"codePoint":1}})", std::nullopt},
        {R"({"icon":null,"iconFontFamily":3})", std::nullopt},
        {R"({})", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FlashFolder::fromJson(parse(c.json)).icon, c.icon) << c.json;
}

TEST(FlashFolderJson, MistypedValuesFailTheRead)
{
    for (const char* json : {
             R"({"name":1})",
             R"({"sortOrder":2.0})",
             R"({"setIds":["a",1]})",
             R"({"setIds":"a"})",
             R"({"files":[1]})",
             R"({"parentId":5})",
             R"({"isCaptureInbox":"true"})",
             R"({"color":"blue"})",
             R"({"updatedAt":1})",
             R"([])",
         }) {
        EXPECT_THROW(FlashFolder::fromJson(parse(json)), JsonTypeError) << json;
    }
    EXPECT_EQ(FlashFolder::fromJson(parse(R"({"updatedAt":"later"})")).updatedAt, std::nullopt);
}

TEST(FlashFolderJson, RepeatedSetIdsCollapseAtTheirFirstPosition)
{
    const FlashFolder folder = FlashFolder::fromJson(parse(R"({"setIds":["b","a","b","c"]})"));
    EXPECT_EQ(folder.setIds.items(), (QList<QString>{"b", "a", "c"}));
}

TEST(FlashFolderJson, WritesIconKeysAlwaysAndTheInboxFlagOnlyWhenSet)
{
    FlashFolder folder{.id = "f", .name = "My Library", .subtitle = "Personal collections"};
    EXPECT_EQ(dumpJson(folder.toJson()),
              R"({"id":"f","name":"My Library","subtitle":"Personal collections",)"
              R"("color":4284386303,"icon":null,"iconFontFamily":null,"setIds":[],"files":[],)"
              R"("sortOrder":0,"parentId":null})");

    folder.isCaptureInbox = true;
    folder.icon = "📥";
    folder.parentId = "root";
    folder.updatedAt = Timestamp::fromParts(2024, 5, 1, 9, 30);
    folder.setIds = {"s2", "s1"};
    EXPECT_EQ(dumpJson(folder.toJson()),
              R"({"id":"f","name":"My Library","subtitle":"Personal collections",)"
              R"("color":4284386303,"icon":"📥","iconFontFamily":null,"setIds":["s2","s1"],)"
              R"("files":[],"sortOrder":0,"parentId":"root",)"
              R"("updatedAt":"2024-05-01T09:30:00.000","isCaptureInbox":true})");
    EXPECT_EQ(FlashFolder::fromJson(folder.toJson()), folder);
}

// ---- stored files

TEST(StoredFileJson, IsStricterThanTheAttachmentReader)
{
    const StoredFile bare = StoredFile::fromJson(Json::object());
    EXPECT_TRUE(isUuidText(bare.id));
    EXPECT_EQ(bare.name, "file");
    EXPECT_EQ(bare.path, "");
    EXPECT_EQ(bare.type, AttachmentType::document);
    EXPECT_FALSE(bare.isUploaded);

    EXPECT_EQ(StoredFile::fromJson(parse(R"({"type":"spreadsheet"})")).type,
              AttachmentType::document);
    EXPECT_EQ(StoredFile::fromJson(parse(R"({"type":"audio"})")).type, AttachmentType::audio);
    EXPECT_EQ(StoredFile::fromJson(parse(R"({"lastFetchedAt":"x"})")).lastFetchedAt, std::nullopt);

    for (const char* json :
         {R"({"isUploaded":"true"})", R"({"isUploaded":1})", R"({"sizeBytes":"2048"})",
          R"({"sizeBytes":1.5})", R"({"type":3})", R"({"checksum":false})"}) {
        EXPECT_THROW(StoredFile::fromJson(parse(json)), JsonTypeError) << json;
    }
}

TEST(StoredFileJson, WritesOptionalKeysOnlyWhenSet)
{
    StoredFile file{.id = "1", .name = "n.pdf", .path = "/tmp/n.pdf"};
    EXPECT_EQ(dumpJson(file.toJson()),
              R"({"id":"1","name":"n.pdf","path":"/tmp/n.pdf","type":"document",)"
              R"("isUploaded":false})");
    file.sizeBytes = 10;
    file.checksum = "ab";
    EXPECT_EQ(dumpJson(file.toJson()),
              R"({"id":"1","name":"n.pdf","path":"/tmp/n.pdf","type":"document",)"
              R"("sizeBytes":10,"checksum":"ab","isUploaded":false})");
}

// ---- mind-map records

TEST(FlashMindmapJson, ReadsRowsWithDefaults)
{
    const Timestamp now = Timestamp::fromParts(2024, 5, 1, 9, 30);
    const FlashMindmap bare = FlashMindmap::fromJson(parse(R"({"id":"m"})"), now);
    EXPECT_EQ(bare.id, "m");
    EXPECT_EQ(bare.title, "Untitled");
    EXPECT_EQ(bare.folderId, "");
    EXPECT_EQ(bare.content, nullptr);
    EXPECT_EQ(bare.icon, std::nullopt);
    EXPECT_EQ(bare.updatedAt, now);
    EXPECT_EQ(FlashMindmap::fromJson(parse(R"({"id":"m","updated_at":"never"})"), now).updatedAt,
              now);

    const FlashMindmap row = FlashMindmap::fromJson(
        parse(R"({"id":"m","folder_id":null,"title":"Cells","content":{"nodes":[]},)"
              R"("icon":"🧠","updated_at":"2024-05-01T07:30:00.123456+00:00"})"),
        now);
    EXPECT_EQ(row.folderId, "");
    ASSERT_NE(row.content, nullptr);
    EXPECT_EQ(*row.content, parse(R"({"nodes":[]})"));
    EXPECT_EQ(row.updatedAt, Timestamp::fromParts(2024, 5, 1, 7, 30, 0, 123, 456, true));

    for (const char* json :
         {R"({})", R"({"id":null})", R"({"id":"m","title":1})", R"({"id":"m","content":[]})",
          R"({"id":"m","icon":2})", R"({"id":"m","updated_at":5})"}) {
        EXPECT_THROW(FlashMindmap::fromJson(parse(json), now), JsonTypeError) << json;
    }
}

TEST(FlashMindmapJson, WritesSnakeCaseKeysAndContentOnlyWhenSet)
{
    FlashMindmap map{.id = "m",
                     .folderId = "f",
                     .title = "Cells",
                     .updatedAt = Timestamp::fromParts(2024, 5, 1, 9, 30, 0, 0, 0, true)};
    EXPECT_EQ(dumpJson(map.toJson()), R"({"id":"m","folder_id":"f","title":"Cells","icon":null,)"
                                      R"("updated_at":"2024-05-01T09:30:00.000Z"})");
    map.content = std::make_shared<const Json>(parse(R"({"nodes":[1]})"));
    map.icon = "🧠";
    EXPECT_EQ(dumpJson(map.toJson()),
              R"({"id":"m","folder_id":"f","title":"Cells","content":{"nodes":[1]},)"
              R"("icon":"🧠","updated_at":"2024-05-01T09:30:00.000Z"})");
    EXPECT_EQ(FlashMindmap::fromJson(map.toJson(), Timestamp()), map);
}

TEST(FlashMindmap, CopyWithKeepsWhatIsNotGiven)
{
    const FlashMindmap map{.id = "m",
                           .folderId = "f",
                           .title = "Old",
                           .content = std::make_shared<const Json>(parse(R"({"a":1})")),
                           .icon = "🧠",
                           .updatedAt = Timestamp::fromParts(2024, 5, 1, 9, 30)};
    const FlashMindmap renamed = map.copyWith({.title = "New"});
    EXPECT_EQ(renamed.title, "New");
    EXPECT_EQ(renamed.id, map.id);
    EXPECT_EQ(renamed.icon, map.icon);
    EXPECT_EQ(renamed.folderId, map.folderId);
    EXPECT_EQ(renamed.content, map.content);
    EXPECT_EQ(renamed.updatedAt, map.updatedAt);

    const Timestamp later = map.updatedAt.addDays(1);
    const FlashMindmap moved =
        map.copyWith({.content = std::make_shared<const Json>(parse(R"({"a":2})")),
                      .folderId = "g",
                      .updatedAt = later});
    EXPECT_EQ(moved.folderId, "g");
    EXPECT_EQ(*moved.content, parse(R"({"a":2})"));
    EXPECT_EQ(moved.updatedAt, later);
    EXPECT_EQ(moved.title, "Old");
}

// ---- the library document

// A library file with every field of every record, in the writers' key order: reading it into
// records and writing them back must give the very same text.
TEST(LibraryJson, RoundTripsByteForByte)
{
    const std::string table =
        R"({"rows":2,"cols":2,"cells":{"1,1":"hablo","0,0":"yo"},"visibleRows":[0],)"
        R"("visibleCols":[1],"boldCells":["0,0"],"italicCells":["1,1"],)"
        R"("columnWidths":{"0":120.0},"rowHeights":{"1":40.5},)"
        R"("cellStyles":{"0,0":{"bold":true,"italic":false,"underline":false,"fontSize":13.0,)"
        R"("textColor":4294901760,"backgroundColor":null,"alignment":2,"future":[1,2]}},)"
        R"("zoomLevel":1.25,"permanentlyVisibleCells":["0,1"],"permanentlyVisibleRows":[1],)"
        R"("permanentlyVisibleCols":[0]})";
    const std::string fullCard =
        R"({"id":"c1","question":"hablar","answer":"to \"speak\"\nor talk","status":"good",)"
        R"("attachments":[{"path":"/tmp/a.png","type":"image","label":"a.png","side":"both",)"
        R"("storageKey":"u/s1/c1/a.png","mimeType":"image/png","byteSize":10,)"
        R"("checksum":"ff00","isUploaded":true,"lastFetchedAt":"2024-05-01T09:30:00.000",)"
        R"("blurHash":"LKO2?U%2Tw=w","durationMs":1500},)"
        R"({"path":"data:audio/mp4;base64,AAAA","type":"audio","side":"question",)"
        R"("isUploaded":false}],)"
        R"("options":["to eat","to sleep"],"table":)" +
        table +
        R"(,"nextReviewDate":"2024-05-03T00:00:00.000","reviewInterval":2,)"
        R"("updatedAt":"2024-05-01T09:30:00.000250Z","isFlagged":true,"aiVerdict":"imprecise",)"
        R"("aiVerdictNote":"Also 'to talk'.","savedHints":["starts with h"],)"
        R"("mnemonicImageUrl":"https://example.com/m.png"})";
    const std::string bareCard =
        R"({"id":"c2","question":"comer","answer":"to eat","status":"neutral","attachments":[],)"
        R"("options":[],"reviewInterval":0,"isFlagged":false})";
    const std::string text =
        R"({"folders":[{"id":"f1","name":"Languages","subtitle":"Evening study",)"
        R"("color":4281558681,"icon":"🌍","iconFontFamily":null,"setIds":["s1","gone"],)"
        R"("files":[{"id":"file1","name":"notes.pdf","path":"/tmp/notes.pdf","type":"document",)"
        R"("sizeBytes":2048,"storageKey":"u/f1/notes.pdf","mimeType":"application/pdf",)"
        R"("checksum":"ab12","isUploaded":true,"lastFetchedAt":"2024-05-02T10:00:00.000Z"}],)"
        R"("sortOrder":1,"parentId":"root","updatedAt":"2024-05-01T09:30:00.000",)"
        R"("isCaptureInbox":true},)"
        R"({"id":"f2","name":"Empty","subtitle":"","color":0,"icon":null,)"
        R"("iconFontFamily":null,"setIds":[],"files":[],"sortOrder":0,"parentId":null}],)"
        R"("sets":[{"id":"s1","name":"Spanish","context":"Verbs","color":4284386303,)"
        R"("emoji":"🇪🇸","iconAsset":"lib/assets/icons/es.png","folderId":"f1",)"
        R"("averageGoodMs":1234.5,"cards":[)" +
        fullCard + "," + bareCard +
        R"(],"isShared":true,"sharedMode":"collaborate","sharedBy":"user-2",)"
        R"("sharedAt":"2024-04-30T08:00:00.000Z","originSharedId":"s0","isPublic":true,)"
        R"("sortOrder":3,"updatedAt":"2024-05-01T09:30:00.000250Z","tags":["verbs","a1"],)"
        R"("subject":"languages","origin":"import","lang":"es","showInLanguageApp":true},)"
        R"({"id":"s2","name":"Empty","context":"","color":4284386303,"emoji":"📚",)"
        R"("iconAsset":null,"folderId":null,"averageGoodMs":null,"cards":[],)"
        R"("isShared":false,"sharedMode":null,"sharedBy":null,"sharedAt":null,)"
        R"("originSharedId":null,"isPublic":false,"sortOrder":0,"tags":[],"origin":"user",)"
        R"("showInLanguageApp":false}]})";

    const Json document = parse(text);
    QList<FlashFolder> folders;
    for (const Json& item : document["folders"])
        folders.append(FlashFolder::fromJson(item));
    QList<FlashSet> sets;
    for (const Json& item : document["sets"])
        sets.append(FlashSet::fromJson(item));

    Json written = Json::object();
    written["folders"] = Json::array();
    for (const FlashFolder& folder : folders)
        written["folders"].push_back(folder.toJson());
    written["sets"] = Json::array();
    for (const FlashSet& set : sets)
        written["sets"].push_back(set.toJson());
    EXPECT_EQ(dumpJson(written), text);

    // Spot checks that the records hold typed values, not just text passed along.
    ASSERT_EQ(sets.size(), 2);
    const FlashCard& card = sets[0].cards[0];
    EXPECT_EQ(card.status, CardStatus::good);
    EXPECT_EQ(card.answer, "to \"speak\"\nor talk");
    EXPECT_EQ(card.attachments[0].byteSize, 10);
    EXPECT_EQ(card.table->getCellValue(1, 1), "hablo");
    EXPECT_EQ(card.updatedAt, Timestamp::fromParts(2024, 5, 1, 9, 30, 0, 0, 250, true));
    EXPECT_EQ(sets[0].averageGoodMs, 1234.5);
    EXPECT_EQ(folders[0].files[0].sizeBytes, 2048);
    EXPECT_EQ(folders[0].color, 0xFF336699u);
}

} // namespace
} // namespace tavora
