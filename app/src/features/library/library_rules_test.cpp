/*
 * Checks the library rules with GoogleTest, plus the tile width of FolderContentTile. Small
 * builders make folders and set summaries with just the fields the rules read, and each case sets
 * up its own data, so the cases can run in any order. Inside the organizer and icon cases the
 * steps do build on each other: the same rows, draft and asset list are changed again and again,
 * so moving a line there changes what later lines expect.
 */
#include "library_rules.h"

#include <gtest/gtest.h>

#include "folder_content_tile.h"
#include "src/shared/models/entities.h"

using namespace Qt::Literals::StringLiterals;

namespace tavora::library {
namespace {

// Without a parent argument the folder lies at the root. Tests pass an empty string as parent to
// get the other form of a root folder.
std::shared_ptr<FlashFolder> folder(const QString& id, const QString& name,
                                    const std::optional<QString>& parent = {},
                                    const QString& subtitle = {})
{
    auto made = std::make_shared<FlashFolder>();
    made->id = id;
    made->name = name;
    made->parentId = parent;
    made->subtitle = subtitle;
    return made;
}

// The name doubles as the id, so names should differ within a test.
SetSummary summary(const QString& name, const QString& context = {},
                   const std::optional<QString>& folderId = {})
{
    SetSummary made;
    made.id = name;
    made.name = name;
    made.context = context;
    made.folderId = folderId;
    return made;
}

// Reduces entries to their ids in order, so one comparison checks both which destinations are
// offered and their sequence.
QStringList ids(const QList<FinderMoveEntry>& entries)
{
    QStringList out;
    for (const FinderMoveEntry& entry : entries)
        out << entry.id;
    return out;
}

TEST(LibraryRulesTest, TileWidthsFollowTheGridRule)
{
    // The expected widths fit equal columns with gaps of 20: 600 gives (600 - 20) / 2 = 290, 1100
    // gives (1100 - 40) / 3 = 353.333 and 1200 gives (1200 - 60) / 4 = 285. No width exceeds 360.
    // The pairs 599 and 600 and 1100 and 1200 lie on either side of a change in the column count.
    const std::pair<double, double> cases[] = {
        {100, 100},  {280, 280},      {281, 281},  {500, 360},  {599, 360},  {600, 290},
        {1099, 353}, {1100, 353.333}, {1200, 285}, {1500, 360}, {2000, 360},
    };
    // The tolerance is needed because thirds such as 353.333 are written rounded.
    for (const auto& [available, width] : cases)
        EXPECT_NEAR(FolderContentTile::widthFor(available), width, 0.001) << available;
    EXPECT_NEAR(FolderContentTile::widthFor(900), 286.667, 0.001);
    // Infinity and NaN both fall back to the window's width; a finite width wins even when the
    // window is wider.
    EXPECT_EQ(effectiveWidth(qInf(), 1024), 1024);
    EXPECT_EQ(effectiveWidth(qQNaN(), 800), 800);
    EXPECT_EQ(effectiveWidth(640, 1024), 640);
}

TEST(LibraryRulesTest, RelativeDatesCountWholeDaysAndKeepThePlural)
{
    const Timestamp now = Timestamp::fromParts(2025, 3, 30, 12, 0);
    // 3600LL makes the product 64-bit: 65 days are about 5.6 million million microseconds, far
    // beyond a 32-bit int.
    const auto hoursAgo = [&](int hours) { return now.addMicroseconds(-hours * 3600LL * 1000000); };
    // The values sit close to the limits: 23 and 25 hours around the first day, 47 hours just
    // before the second, 29 and 30 days around the change from weeks to months. The plural stays
    // even for one, as in "1 weeks ago".
    const std::pair<int, QString> cases[] = {
        {0, u"Today"_s},
        {23, u"Today"_s},
        {25, u"Yesterday"_s},
        {47, u"Yesterday"_s},
        {6 * 24, u"6 days ago"_s},
        {7 * 24, u"1 weeks ago"_s},
        {29 * 24, u"4 weeks ago"_s},
        {30 * 24, u"1 months ago"_s},
        {65 * 24, u"2 months ago"_s},
    };
    for (const auto& [hours, text] : cases)
        EXPECT_EQ(relativeDate(hoursAgo(hours), now), text) << hours;
}

TEST(LibraryRulesTest, CountsUseTheSingularOnlyForOne)
{
    // Zero takes the plural, like any count other than one.
    EXPECT_EQ(folderCountText(0), u"0 folders in your library"_s);
    EXPECT_EQ(folderCountText(1), u"1 folder in your library"_s);
    EXPECT_EQ(folderCountText(3), u"3 folders in your library"_s);
    EXPECT_EQ(calendarBarSubtitle(2, true), u"2 sets · auto-syncs daily"_s);
    EXPECT_EQ(calendarBarSubtitle(0, false), u"0 sets selected"_s);
    EXPECT_EQ(calendarBarSubtitle(1, false), u"1 set selected"_s);
    EXPECT_EQ(countText(1, u"card"_s), u"1 card"_s);
    EXPECT_EQ(emptyFoldersText(false),
              u"No folders yet. Tap the big plus to start your library."_s);
    EXPECT_EQ(tileLookFor(u"mirel_pure"_s), TileLook::Papyrus);
    EXPECT_EQ(tileLookFor(u"mirel_minimal"_s), TileLook::Minimal);
    // An id that is neither of the two named ones falls through to glass.
    EXPECT_EQ(tileLookFor(u"aurora_mirel"_s), TileLook::Glass);
}

TEST(LibraryRulesTest, SearchShowsRootItemsMatchingNameAndSubtitleOrContext)
{
    // One folder for each path through the filter: "a" matches by name, "b" only by subtitle, "c"
    // matches but has a parent, and "d" has an empty parent id, so it is a root item that does not
    // match.
    const QList<std::shared_ptr<FlashFolder>> folders{
        folder(u"a"_s, u"Biology"_s), folder(u"b"_s, u"Chem"_s, std::nullopt, u"bio lab"_s),
        folder(u"c"_s, u"Bio inside"_s, u"a"_s), folder(u"d"_s, u"Art"_s, u""_s)};
    QStringList shown;
    for (const auto& f : visibleFolders(folders, u"  BIO "_s))
        shown << f->id;
    EXPECT_EQ(shown, (QStringList{u"a"_s, u"b"_s}));
    EXPECT_EQ(visibleFolders(folders, QString()).size(), 3);     // the subfolder never shows
    EXPECT_EQ(visibleFolders(folders, u"chem bio"_s).size(), 1); // across the joining blank

    // "Biology" lies in folder "a", so the search for "bio" below finds nothing although the name
    // matches.
    const QList<SetSummary> sets{summary(u"Biology"_s, {}, u"a"_s), summary(u"Cells"_s),
                                 summary(u"Verbs"_s, u"Spanish"_s)};
    QStringList names;
    for (const SetSummary& s : visibleSets(sets, u"personal"_s))
        names << s.name;
    EXPECT_EQ(names, QStringList{u"Cells"_s}); // "Personal deck" stands in for no context
    EXPECT_TRUE(visibleSets(sets, u"bio"_s).isEmpty());
}

TEST(LibraryRulesTest, AFolderCannotMoveIntoItselfOrBelowItself)
{
    const QList<std::shared_ptr<FlashFolder>> folders{
        folder(u"root"_s, u"Root"_s), folder(u"child"_s, u"Child"_s, u"root"_s),
        folder(u"grand"_s, u"Grand"_s, u"child"_s), folder(u"other"_s, u"Other"_s),
        folder(u"otherChild"_s, u"Other child"_s, u"other"_s)};
    // The whole branch under "root" goes, the grandchild included, although its parent is "child"
    // and not "root".
    EXPECT_EQ(ids(folderMoveEntries(folders, u"root"_s)),
              (QStringList{u"other"_s, u"otherChild"_s}));
    // The present parent "root" is still offered; only the folder itself and what lies below it
    // are left out.
    EXPECT_EQ(ids(folderMoveEntries(folders, u"child"_s)),
              (QStringList{u"root"_s, u"other"_s, u"otherChild"_s}));
    // A folder without children excludes just itself, which leaves 4 of the 5. The first has no
    // subtitle and so shows "Folder".
    const auto entries = folderMoveEntries(folders, u"grand"_s);
    EXPECT_EQ(entries.size(), 4);
    EXPECT_EQ(entries.first().subtitle, u"Folder"_s);
    EXPECT_TRUE(folderMoveEntries({folder(u"only"_s, u"Only"_s)}, u"only"_s).isEmpty());
    EXPECT_EQ(folderMoveTitle(u"Maths"_s), u"Move \"Maths\" into"_s);
}

TEST(LibraryRulesTest, SetDestinationsStartWithTheRootAndOnlyOfferedOnesConfirm)
{
    auto withSets = folder(u"f"_s, u"Physics"_s);
    withSets->setIds.insert(u"s1"_s);
    withSets->setIds.insert(u"s2"_s);
    // The second folder is a child of the first and is offered all the same, which makes three
    // entries with the root.
    const auto entries = setMoveEntries({withSets, folder(u"g"_s, u"Sub"_s, u"f"_s)});
    ASSERT_EQ(entries.size(), 3);
    EXPECT_EQ(entries[0].id, QString());
    EXPECT_EQ(entries[0].title, u"No folder"_s);
    EXPECT_EQ(entries[0].subtitle, u"Keep in workspace root"_s);
    EXPECT_EQ(entries[1].subtitle, u"2 sets"_s);
    EXPECT_EQ(entries[2].title, u"Sub"_s);

    // An optional equals a plain string only when it holds a value, so this also proves that
    // choosing the root is not taken for choosing nothing.
    EXPECT_EQ(confirmableMoveChoice(entries, QString()), QString());
    EXPECT_EQ(confirmableMoveChoice(entries, u"g"_s), u"g"_s);
    // An id that no entry offers is refused, as when the folder has gone since it was selected.
    EXPECT_FALSE(confirmableMoveChoice(entries, u"deleted-folder"_s));
    EXPECT_FALSE(confirmableMoveChoice(entries, std::nullopt));
    EXPECT_EQ(setMoveTitle(u"Verbs"_s), u"Move \"Verbs\""_s);
}

TEST(LibraryRulesTest, OrganizerMovesRowsAndSortsByLowerCaseName)
{
    QList<int> rows{1, 2, 3};
    // The target 3 is counted with the row still in place. Taking row 0 out shifts it to 2, so the
    // 1 lands at the end.
    moveRow(rows, 0, 3);
    EXPECT_EQ(rows, (QList<int>{2, 3, 1}));
    moveRow(rows, 2, 0);
    EXPECT_EQ(rows, (QList<int>{1, 2, 3}));
    moveRow(rows, 1, 2); // onto its own place
    EXPECT_EQ(rows, (QList<int>{1, 2, 3}));
    // A source outside the list leaves the rows as they are.
    moveRow(rows, 5, 0);
    EXPECT_EQ(rows, (QList<int>{1, 2, 3}));

    // Lower-casing puts "Banana" after "apple", where raw code units would put the capital first.
    // "Élan" still comes last, since é (U+00E9) lies after z (U+007A).
    QList<SetSummary> sets{summary(u"cherry"_s), summary(u"Élan"_s), summary(u"Banana"_s),
                           summary(u"apple"_s), summary(u"zebra"_s)};
    sortSetsByName(sets);
    QStringList names;
    for (const SetSummary& s : sets)
        names << s.name;
    EXPECT_EQ(names, (QStringList{u"apple"_s, u"Banana"_s, u"cherry"_s, u"zebra"_s, u"Élan"_s}));
}

TEST(LibraryRulesTest, EditorDefaultsAndTags)
{
    EXPECT_EQ(newFolderName(3), u"Folder 4"_s);
    EXPECT_EQ(newSetName(5), u"Set 6"_s);
    // The blank part between two commas disappears, while the blank inside "year 2" stays.
    EXPECT_EQ(parseTags(u"Cells, ,Biology ,year 2"_s),
              (QStringList{u"cells"_s, u"biology"_s, u"year 2"_s}));
    EXPECT_EQ(subjects().size(), 12);
    const QStringList emoji = suggestedEmoji();
    // The exact size guards the blanks between the literal pieces: a lost one merges two emoji, a
    // doubled one adds an empty entry. ASSERT stops here, before the fixed positions below could
    // run past the end.
    ASSERT_EQ(emoji.size(), 30);
    // Some emoji end in the variation selector U+FE0F, which is easily lost when the list is
    // edited.
    for (int at : {7, 11, 15, 16})
        EXPECT_TRUE(emoji[at].endsWith(QChar(0xFE0F))) << at;
    // The stand-alone picker's 38: temple, alembic, map, swords and heart carry U+FE0F.
    const QStringList picker = iconPickerEmoji();
    ASSERT_EQ(picker.size(), 38);
    EXPECT_EQ(picker.first(), u"📘"_s);
    EXPECT_EQ(picker.last(), u"📎"_s);
    for (int at = 0; at < picker.size(); ++at)
        EXPECT_EQ(picker[at].endsWith(QChar(0xFE0F)), QList<int>({12, 16, 20, 21, 34}).contains(at))
            << at;
    const QList<std::shared_ptr<FlashFolder>> folders{folder(u"f"_s, u"F"_s)};
    // Only "f" exists. A vanished own folder gives way to the preset, an existing one wins
    // whatever the preset is, and with both gone there is none.
    EXPECT_EQ(initialSetFolder(u"gone"_s, u"f"_s, folders), u"f"_s);
    EXPECT_EQ(initialSetFolder(u"f"_s, u"x"_s, folders), u"f"_s);
    EXPECT_FALSE(initialSetFolder(u"gone"_s, u"missing"_s, folders));
}

TEST(LibraryRulesTest, AnExistingSetKeepsItsEmojiUnlessTheUserPicksAnIcon)
{
    const QString first = u"lib/assets/subject_icons/arts.svg"_s;
    QStringList assets{first, u"lib/assets/subject_icons/history.svg"_s};

    // A new set starts on the first subject icon and stores the book beside it.
    SetIconDraft fresh = initialSetIcon(true, std::nullopt, u"📚"_s, assets);
    EXPECT_EQ(fresh.iconAsset, first);
    StoredSetIcon stored = storedSetIcon(fresh, true, true);
    EXPECT_EQ(stored.iconAsset, first);
    EXPECT_EQ(stored.emoji, u"📚"_s);

    // An existing set with only an emoji keeps it when saved untouched.
    SetIconDraft existing = initialSetIcon(false, std::nullopt, u"🧬"_s, assets);
    EXPECT_FALSE(existing.iconAsset);
    stored = storedSetIcon(existing, true, false);
    EXPECT_FALSE(stored.iconAsset);
    EXPECT_EQ(stored.emoji, u"🧬"_s);

    // Picking an icon replaces it; picking an emoji afterwards removes the icon again.
    applyIconChange(existing, first);
    // The draft still holds 🧬, but saving with an asset writes the default book instead.
    stored = storedSetIcon(existing, true, false);
    EXPECT_EQ(stored.iconAsset, first);
    EXPECT_EQ(stored.emoji, u"📚"_s);
    applyIconChange(existing, u"🎯"_s);
    stored = storedSetIcon(existing, true, false);
    EXPECT_FALSE(stored.iconAsset);
    // The set is not new and has no asset left, so the repository is asked to remove the stored
    // one.
    EXPECT_TRUE(stored.clearIconAsset);
    EXPECT_EQ(stored.emoji, u"🎯"_s);
    applyIconChange(existing, std::nullopt);
    EXPECT_EQ(existing.emoji, u"📚"_s);

    // A set's own asset missing from the list goes to its front.
    const QString own = u"lib/assets/subject_icons/old.png"_s;
    // The returned draft is not needed; the check is on the list, which the call changes in place.
    initialSetIcon(false, own, u"📚"_s, assets);
    EXPECT_EQ(assets.first(), own);

    // Without subject icons an untouched asset stays.
    QStringList none;
    // The empty list stays empty, and the draft is untouched. With haveSubjectIcons false as well,
    // storedSetIcon has no reason to clear the asset.
    SetIconDraft kept = initialSetIcon(false, own, u"📚"_s, none);
    stored = storedSetIcon(kept, false, false);
    EXPECT_FALSE(stored.clearIconAsset);
}

TEST(LibraryRulesTest, SubjectIconsComeFromTheirFolderWithImageExtensions)
{
    // Listed out of order, with two that must go: "c.PNG" because the extension is compared
    // case-sensitively, and "d.png" because it lies in another folder. The svg stays only when
    // asked for.
    const QStringList paths{u"lib/assets/subject_icons/b.svg"_s,
                            u"lib/assets/subject_icons/a.png"_s,
                            u"lib/assets/subject_icons/c.PNG"_s, u"lib/assets/other/d.png"_s,
                            u"lib/assets/subject_icons/e.webp"_s};
    EXPECT_EQ(subjectIconPaths(paths, true),
              (QStringList{u"lib/assets/subject_icons/a.png"_s, u"lib/assets/subject_icons/b.svg"_s,
                           u"lib/assets/subject_icons/e.webp"_s}));
    EXPECT_EQ(subjectIconPaths(paths, false), (QStringList{u"lib/assets/subject_icons/a.png"_s,
                                                           u"lib/assets/subject_icons/e.webp"_s}));
}

} // namespace
} // namespace tavora::library
