/*
 * Builds archives in memory, reads them back through the folder and room readers, and checks the
 * resulting previews and the exact text of most refusals. zipOf() stands in for outside tools by
 * packing arbitrary entries, while buildFolderBundle() supplies archives in the App's own layout.
 * folderOf() and roomOf() give every call a fresh budget; the tests that measure inflated bytes
 * make their own and inspect it afterwards. The entry name rule is also checked directly, without
 * an archive.
 */
#include "public_artifact_bundle.h"

#include <gtest/gtest.h>

#include "src/core/json.h"
#include "src/core/zip_archive.h"
#include "src/core/zip_writer.h"
#include "tests/support/hostile_files.h"

namespace tavora::search {
namespace {

QByteArray zipOf(const QList<std::pair<QString, QByteArray>>& entries)
{
    ZipWriter writer;
    // The writer can refuse a name, so each add is checked; otherwise a refused entry would just
    // be absent and a later expectation would fail for the wrong reason.
    for (const auto& [name, bytes] : entries)
        EXPECT_TRUE(writer.add(name, bytes)) << name.toStdString();
    return writer.finish();
}

QByteArray json(const char* text)
{
    return QByteArray(text);
}

PublicFolderBundlePreview folderOf(const QByteArray& bytes)
{
    // A new budget for each call keeps the cost of one case from exhausting the next. It is gone
    // after the call, so tests that need its counters cannot use this helper.
    ReadBudget budget(folderReadLimits());
    return parseFolderBundle(bytes, budget);
}

PublicRoomBundlePreview roomOf(const QByteArray& bytes)
{
    ReadBudget budget(roomReadLimits());
    return parseRoomBundle(bytes, budget);
}

// The manifest names a cover and a room document, but every test chooses which of them the archive
// really holds.
const char* kRoomManifest =
    R"({"format":"mirelroom","version":1,"id":"r1","title":"Museum","contentKind":"room",
        "entrypoints":{"room":"room.json","cover":"cover.png"}})";

TEST(PublicArtifactBundle, AFolderBundleReadsBackItemByItem)
{
    // Six cards, the first empty and the second only spaces. The count takes all six, while the
    // preview lines skip the two blanks and stop after three, so Q4 is left out.
    const QByteArray set = json(R"({"name":"Rome","context":"Empire","emoji":"🏛","color":4283215871,
        "cards":[{"question":""},{"question":"  "},{"question":"Q1"},{"question":"Q2"},
                 {"question":"Q3"},{"question":"Q4"}]})");
    // The node-id line and the bracketed side markers are not labels, and a marker followed only
    // by spaces adds nothing, which leaves Root and Child.
    const QByteArray map = QStringLiteral("VAZOVIRAZEVA 1.0\n---\nRoot\n  node-id: a7\n  [right] Child\n"
                                          "    [left]   \n")
                               .toUtf8();
    // The file names exercise the renaming: "a:b.json" and "a?b.json" both become "a_b.json", so
    // the second gets "-2"; a run of spaces shrinks to one; a blank name becomes "Untitled"; and
    // "../paper.pdf" loses its leading dots and its slash.
    const QByteArray bytes = buildFolderBundle(
        {{QStringLiteral("set"), QStringLiteral("Rome"), QStringLiteral("a:b.json"), set},
         {QStringLiteral("set"), QStringLiteral("Rome 2"), QStringLiteral("a?b.json"), set},
         {QStringLiteral("mindmap"), QStringLiteral("Map"), QStringLiteral("Week   1.mirel"), map},
         {QStringLiteral("note"), QStringLiteral("Blank"), QStringLiteral("  "), QByteArray()},
         {QStringLiteral("pdf"), QStringLiteral("Paper"), QStringLiteral("../paper.pdf"),
          QByteArrayLiteral("%PDF")}},
        QStringLiteral("History"));

    ZipArchive archive(ZipBytes{bytes});
    // The comparison covers order too: entries follow the item list and the manifest comes last. A
    // kind without a folder of its own, here "pdf", goes under files/.
    EXPECT_EQ(archive.names(),
              (QStringList{QStringLiteral("sets/a_b.json"), QStringLiteral("sets/a_b-2.json"),
                           QStringLiteral("mindmaps/Week 1.mirel"), QStringLiteral("notes/Untitled"),
                           QStringLiteral("files/_paper.pdf"), QStringLiteral("manifest.json")}));
    const Json manifest = parseJson(archive.read(QStringLiteral("manifest.json")));
    EXPECT_EQ(manifest["format"], "mirelfolder");
    EXPECT_EQ(manifest["name"], "History");
    // The manifest keeps the item's own kind even though its path only says files/, which is how
    // the reader can give "pdf" back below.
    EXPECT_EQ(manifest["items"][4]["type"], "pdf");

    const PublicFolderBundlePreview preview = folderOf(bytes);
    ASSERT_EQ(preview.items.size(), 5);
    const PublicFolderPreviewItem& rome = preview.items[0];
    EXPECT_EQ(rome.title, QStringLiteral("Rome"));
    EXPECT_EQ(rome.count, 6);
    EXPECT_EQ(rome.previewLines,
              (QStringList{QStringLiteral("Q1"), QStringLiteral("Q2"), QStringLiteral("Q3")}));
    EXPECT_EQ(rome.context, QStringLiteral("Empire"));
    // The colour is above 2,147,483,647, so it would not survive a signed 32-bit integer.
    EXPECT_EQ(rome.colour, 4283215871u);
    EXPECT_EQ(preview.items[2].previewLines,
              (QStringList{QStringLiteral("Root"), QStringLiteral("Child")}));
    EXPECT_EQ(preview.items[3].count, std::nullopt); // an unreadable note is a plain tile
    EXPECT_EQ(preview.items[4].type, QStringLiteral("pdf"));
    EXPECT_TRUE(preview.items[4].previewLines.isEmpty());
}

TEST(PublicArtifactBundle, FolderBundlesFromOutsideAreChecked)
{
    // The only item names a path the archive does not hold and has neither type nor title. It
    // still becomes a tile with default values, and version 2 is accepted for a folder.
    const QByteArray manifest =
        json(R"({"format":"mirelfolder","version":2,"items":[{"path":"sets/none.json"}]})");
    const PublicFolderBundlePreview lenient =
        folderOf(zipOf({{QStringLiteral("manifest.json"), manifest}}));
    ASSERT_EQ(lenient.items.size(), 1);
    EXPECT_EQ(lenient.items[0].type, QStringLiteral("file"));
    EXPECT_EQ(lenient.items[0].title, QStringLiteral("Untitled"));

    // Each row breaks one rule. The .hidden entry is refused although the manifest does not list
    // it, so unlisted entries count too, and the nested archive is caught although its name ends
    // in .json.
    const struct {
        QList<std::pair<QString, QByteArray>> entries;
        const char* message;
    } refused[] = {
        {{{QStringLiteral("notes/a.json"), "{}"}}, "The folder preview manifest is missing."},
        {{{QStringLiteral("manifest.json"), R"({"format":"other"})"}},
         "This is not an Tavora folder export."},
        {{{QStringLiteral("manifest.json"), R"({"format":"mirelfolder","name":3})"}},
         "The folder manifest field \"name\" is not a text."},
        {{{QStringLiteral(".hidden/x"), "x"}, {QStringLiteral("manifest.json"), manifest}},
         "The folder export contains an unsafe file path."},
        {{{QStringLiteral("sets/x.json"), zipOf({{QStringLiteral("a"), "b"}})},
          {QStringLiteral("manifest.json"),
           R"({"format":"mirelfolder","items":[{"type":"set","path":"sets/x.json"}]})"}},
         "The folder export contains a nested archive."},
    };
    for (const auto& c : refused) {
        try {
            folderOf(zipOf(c.entries));
            // Reached only when the bundle was accepted; without it a reader that stopped refusing
            // would pass unnoticed.
            ADD_FAILURE() << c.message;
        } catch (const BundleError& error) {
            EXPECT_STREQ(error.what(), c.message);
        }
    }
    // Only the type is checked, because the text for a damaged archive comes from the archive
    // reader.
    EXPECT_THROW(folderOf(QByteArrayLiteral("not a zip")), BundleError);
}

// No file of a folder is read twice. A note too large for a tile is a plain tile, and the
// folder still shows. (Hostile folders through the preview: public_artifact_preview_test.)
TEST(PublicArtifactBundle, NestedNotesAreReadOnceAndWithinATilesSize)
{
    const QByteArray repeated =
        test::nestedNotesFolder(test::floodNoteBundle(150LL * 1024 * 1024, " "), 5'000, true);
    // The whole folder takes under 204,800 bytes although its note unpacks to about 150 MB, so a
    // limit on the file's own size would let it through.
    ASSERT_LT(repeated.size(), 200 * 1024);
    // Made here and not through folderOf(), so that the inflated bytes can still be read after the
    // exception.
    ReadBudget budget(folderReadLimits());
    try {
        parseFolderBundle(repeated, budget);
        ADD_FAILURE() << "the folder was read";
    } catch (const BundleError& error) {
        EXPECT_STREQ(error.what(), "The folder export lists the same file more than once.");
    }
    EXPECT_LT(budget.inflatedBytes(), 1024 * 1024); // refused before any note was opened

    // The two note sizes, 9 MB and 1 MB, lie on either side of what a tile may read. Both folders
    // must show two items, so an oversized note costs only its own lines.
    const PublicFolderBundlePreview big =
        folderOf(test::nestedNotesFolder(test::floodNoteBundle(9LL * 1024 * 1024, " "), 2, false));
    const PublicFolderBundlePreview small =
        folderOf(test::nestedNotesFolder(test::floodNoteBundle(1024 * 1024, " "), 2, false));
    ASSERT_EQ(big.items.size(), 2);
    ASSERT_EQ(small.items.size(), 2);
    EXPECT_TRUE(big.items[1].previewLines.isEmpty());
    EXPECT_EQ(small.items[1].previewLines, QStringList{QStringLiteral("Flood")});

    // A set too large for a tile is not even inflated.
    const QByteArray hugeSet = QByteArray(R"({"cards":[{"question":")") +
                               QByteArray(9 * 1024 * 1024, 'q') + QByteArray(R"("}]})");
    // A separate budget shows that the 9 MB set was skipped: under 1 MB is counted, and the tile
    // simply has no count.
    ReadBudget sets(folderReadLimits());
    const PublicFolderBundlePreview shown =
        parseFolderBundle(buildFolderBundle({{QStringLiteral("set"), QStringLiteral("Huge"),
                                              QStringLiteral("huge.json"), hugeSet}},
                                            QStringLiteral("F")),
                          sets);
    ASSERT_EQ(shown.items.size(), 1);
    EXPECT_EQ(shown.items[0].count, std::nullopt);
    EXPECT_LT(sets.inflatedBytes(), 1024 * 1024);
}

TEST(PublicArtifactBundle, EntryNames)
{
    // An empty segment, as in "a//b.png", is accepted, and a dot matters only at the start of a
    // segment. "C:/x" is refused although it does not begin with a slash.
    const struct {
        const char* name;
        bool safe;
    } cases[] = {
        {"a//b.png", true},      {"notes/Plan.vidazurero", true}, {"assets/../notes.txt", false},
        {"./cover.png", false},  {"/etc/room.json", false},       {"a\\b", false},
        {".manifest", false},    {"x/.git/config", false},        {"C:/x", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(isSafeBundleEntryName(QString::fromUtf8(c.name)), c.safe) << c.name;
}

TEST(PublicArtifactBundle, RoomBundles)
{
    // All three exhibits are counted, including the untitled one and the bare number 7, but only "
    // Vase " yields a title, trimmed.
    const QByteArray room = json(R"({"description":"Old things","rooms":[{"exhibits":[
        {"title":" Vase "},{"title":""},7]}]})");
    const PublicRoomBundlePreview preview = roomOf(zipOf(
        {{QStringLiteral("manifest.json"), kRoomManifest}, {QStringLiteral("room.json"), room}}));
    EXPECT_EQ(preview.title, QStringLiteral("Museum"));
    EXPECT_EQ(preview.roomCount, 1);
    EXPECT_EQ(preview.exhibitCount, 3);
    EXPECT_EQ(preview.exhibitTitles, QStringList{QStringLiteral("Vase")});
    // The manifest names cover.png and the archive lacks it. That only leaves the cover empty,
    // whereas an absent room.json is refused below.
    EXPECT_FALSE(preview.coverBytes);

    const QByteArray twoRooms = json(R"({"rooms":[{},{}]})");
    // The trailing comma in the pattern limits the change to contentKind; the "room" key under
    // entrypoints is followed by a colon and stays.
    QByteArray setManifest(kRoomManifest);
    setManifest.replace("\"room\",", "\"room-set\",");
    EXPECT_EQ(roomOf(zipOf({{QStringLiteral("manifest.json"), setManifest},
                            {QStringLiteral("room.json"), twoRooms}}))
                  .roomCount,
              2);

    // The first row holds the same two rooms that passed above as a "room-set". Unlike a folder, a
    // room with version 2 is refused. In the last row the zeros pack small but unpack to one byte
    // over the limit, in an entry the manifest never mentions.
    const struct {
        QList<std::pair<QString, QByteArray>> entries;
        const char* message;
    } refused[] = {
        {{{QStringLiteral("manifest.json"), kRoomManifest}, {QStringLiteral("room.json"), twoRooms}},
         "A standalone room must have one root."},
        {{{QStringLiteral("room.json"), room}}, "The room manifest is missing."},
        {{{QStringLiteral("manifest.json"), R"({"format":"mirelroom","version":2})"}},
         "This is not a supported Mirel room."},
        {{{QStringLiteral("manifest.json"), R"({"format":"mirelroom","version":1,"id":" "})"}},
         "The room manifest is incomplete."},
        {{{QStringLiteral("manifest.json"), kRoomManifest}}, "The room document is missing."},
        {{{QStringLiteral("manifest.json"), kRoomManifest},
          {QStringLiteral("room.json"), R"({"rooms":[]})"}},
         "The publication contains no room."},
        {{{QStringLiteral("manifest.json"), kRoomManifest},
          {QStringLiteral("room.json"), zipOf({{QStringLiteral("a"), "b"}})}},
         "The room contains a nested archive."},
        {{{QStringLiteral("manifest.json"), kRoomManifest},
          {QStringLiteral("big.bin"), QByteArray(kRoomBundleMaxBytes + 1, '\0')}},
         "The unpacked room exceeds 100 MB."},
    };
    for (const auto& c : refused) {
        try {
            roomOf(zipOf(c.entries));
            ADD_FAILURE() << c.message;
        } catch (const BundleError& error) {
            EXPECT_STREQ(error.what(), c.message);
        }
    }
    EXPECT_THROW(roomOf(QByteArray(kRoomBundleMaxBytes + 1, 'x')), BundleError);

    // The writer refuses names that climb out, so the test renames an entry in place.
    QByteArray climbing = zipOf({{QStringLiteral("assets/XX/notes.txt"), "x"},
                                 {QStringLiteral("manifest.json"), kRoomManifest}});
    // Both names have the same length, so the offsets stored in the archive stay right. The
    // replacement reaches every occurrence, which matters because a zip keeps each name in its
    // local header and again in the central directory.
    climbing.replace("assets/XX/", "assets/../");
    try {
        roomOf(climbing);
        ADD_FAILURE() << "a name with .. was read";
    } catch (const BundleError& error) {
        EXPECT_STREQ(error.what(), "The room contains an unsafe file path.");
    }
}

} // namespace
} // namespace tavora::search
