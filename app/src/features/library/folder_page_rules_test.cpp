/*
 * Checks the folder page's decisions as plain function calls, with no widgets or event loop. Grids
 * are flattened to short strings by a helper, so a whole grid compares as one list, and buttons,
 * commands and rows are likewise reduced to their labels or titles. The tests build their own
 * fixed inputs and share no state, so they can run in any order. Most expected lists pin the order
 * as well as the content.
 */
#include "folder_page_rules.h"

#include <gtest/gtest.h>

#include "l10n/app_localizations_en.h"

using namespace Qt::Literals::StringLiterals;

namespace tavora::library {
namespace {

// The id stays empty because no test here reads it. `day` falls in March 2026 and is what the date
// order sorts by.
FolderItem item(int kind, const QString& name, int day)
{
    return FolderItem{kind, QString(), name, Timestamp::fromParts(2026, 3, day)};
}

// Gives one string per cell: an item's name, or "+" and the kind's index for an add tile, so the
// third kind's add tile reads "+2".
QStringList describe(const QList<FolderGridEntry>& entries)
{
    QStringList out;
    for (const FolderGridEntry& e : entries) {
        if (e.isAddTile)
            out << u"+"_s + QString::number(int(e.kind));
        else
            out << e.item.name;
    }
    return out;
}

TEST(FolderGridTest, OrdersAndAddTiles)
{
    // Given newest first, as the function expects: Biology on day 10 comes before algebra on day
    // 2. The manual and kind orders must keep that sequence.
    const QList<FolderItem> sets{item(0, u"Biology"_s, 10), item(0, u"algebra"_s, 2)};
    const QList<FolderItem> maps{item(1, u"Cells"_s, 5)};
    const QList<FolderItem> notes{item(2, u"ärger"_s, 9)};
    struct Case {
        FolderSortMode mode;
        int tab;
        QStringList expected;
    };
    // By date the kinds mix: days 10, 9, 5 and 2 give Biology, ärger, Cells, algebra. By kind,
    // `tab` picks one kind's items and its add tile; the other cases pass tab 0.
    const Case cases[] = {
        {FolderSortMode::manual,
         0,
         {u"Biology"_s, u"algebra"_s, u"Cells"_s, u"ärger"_s, u"+0"_s, u"+1"_s, u"+2"_s}},
        {FolderSortMode::date, 0, {u"Biology"_s, u"ärger"_s, u"Cells"_s, u"algebra"_s}},
        // Lower-cased code-unit order: accented letters after z.
        {FolderSortMode::alpha, 0, {u"algebra"_s, u"Biology"_s, u"Cells"_s, u"ärger"_s}},
        {FolderSortMode::kind, 0, {u"Biology"_s, u"algebra"_s, u"+0"_s}},
        {FolderSortMode::kind, 1, {u"Cells"_s, u"+1"_s}},
        {FolderSortMode::kind, 2, {u"ärger"_s, u"+2"_s}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(describe(folderGridEntries({sets, maps, notes}, c.mode, c.tab)), c.expected)
            << int(c.mode) << " tab " << c.tab;
}

TEST(FolderGridTest, EmptyFolderShowsAddTilesOrNothing)
{
    EXPECT_EQ(describe(folderGridEntries({{}, {}, {}}, FolderSortMode::manual, 0)),
              (QStringList{u"+0"_s, u"+1"_s, u"+2"_s}));
    EXPECT_EQ(describe(folderGridEntries({{}, {}, {}}, FolderSortMode::kind, 2)),
              QStringList{u"+2"_s});
    // The date and alphabetical orders add no tiles, so an empty folder gives an empty list, which
    // stands for the "Nothing here yet" state.
    EXPECT_TRUE(folderGridEntries({{}, {}, {}}, FolderSortMode::date, 0).isEmpty());
    EXPECT_TRUE(folderGridEntries({{}, {}, {}}, FolderSortMode::alpha, 0).isEmpty());
}

TEST(FolderGridTest, SortModesListedInOrder)
{
    QStringList titles;
    for (const SortModeEntry& e : sortModeEntries())
        titles << e.title;
    EXPECT_EQ(titles, (QStringList{u"Manual"_s, u"By date"_s, u"A → Z"_s, u"By kind"_s}));
}

TEST(FolderActionsTest, NarrowAt599WideAt600)
{
    EXPECT_TRUE(isNarrowWidth(599));
    EXPECT_FALSE(isNarrowWidth(600));
    const auto labels = [](const QList<FolderActionButton>& buttons) {
        QStringList out;
        for (const FolderActionButton& b : buttons)
            out << b.label + (b.iconOnly ? u"/icon"_s : QString());
        return out;
    };
    // Narrow and unpublished: six buttons, with the last two reduced to icons. They keep their
    // labels, which is why the helper marks them with "/icon".
    EXPECT_EQ(labels(folderActionButtons(true, false)),
              (QStringList{u"Organize"_s, u"Publish folder"_s, u"New note"_s, u"New mindmap"_s,
                           u"Add sub folder/icon"_s, u"Edit folder/icon"_s}));
    EXPECT_EQ(labels(folderActionButtons(false, true)),
              (QStringList{u"Organize"_s, u"Unpublish folder"_s, u"Public link"_s, u"New note"_s,
                           u"New mindmap"_s, u"Add sub folder"_s, u"Edit folder"_s, u"New set"_s}));
    EXPECT_TRUE(folderActionButtons(false, false).last().filled);
}

TEST(FolderCommandsTest, TitlesFollowTheFolderName)
{
    QStringList titles;
    for (const FolderCommandSpec& c : folderCommandSpecs(std::nullopt, false))
        titles << c.title;
    // Without a name the titles take "this folder" as it stands, even after "Edit folder"; the
    // palette's own title is capitalised.
    EXPECT_EQ(titles, (QStringList{u"New note in this folder"_s, u"New mindmap in this folder"_s,
                                   u"New set in this folder"_s, u"Edit folder this folder"_s,
                                   u"Publish folder this folder"_s}));
    EXPECT_EQ(folderPaletteTitle(std::nullopt), u"This folder"_s);
    const auto named = folderCommandSpecs(u"Bio"_s, true);
    EXPECT_EQ(named.first().title, u"New note in Bio"_s);
    EXPECT_EQ(named.last().title, u"Unpublish folder Bio"_s);
    EXPECT_TRUE(named[2].keywords.contains(u"deck"_s));
}

TEST(CreateSheetTest, CardRowNeedsASet)
{
    const AppLocalizationsEn english;
    const QList<CreateSheetRow> without = createSheetRows(false, english);
    // The card row stays in the list without sets, disabled and with a hint as its subtitle, so
    // row indexes do not shift: index 2 is the card row either way.
    ASSERT_EQ(without.size(), 6);
    QStringList titles;
    for (const CreateSheetRow& r : without)
        titles << r.title;
    EXPECT_EQ(titles,
              (QStringList{u"Create folder"_s, u"Create set"_s, u"Create card"_s,
                           u"New notes document"_s, u"New mindmap"_s, u"Import Vovava CSV"_s}));
    EXPECT_FALSE(without[2].enabled);
    EXPECT_EQ(without[2].subtitle, u"Create a set first"_s);
    EXPECT_TRUE(createSheetRows(true, english)[2].enabled);
    EXPECT_TRUE(createSheetRows(true, english)[2].subtitle.isEmpty());
}

TEST(CreateSheetTest, SetPickerSortsCaseInsensitivelyAndNamesFolders)
{
    // The input order 1, 2, 3 comes out as 2, 3, 1. A missing folder id and an empty one are both
    // valid input; botany has the empty one and must read "No folder".
    const QList<PickableSet> sets = pickableSets({{u"1"_s, u"zoology"_s, std::nullopt},
                                                  {u"2"_s, u"Anatomy"_s, u"f"_s},
                                                  {u"3"_s, u"botany"_s, u""_s}},
                                                 {{u"f"_s, u"Biology"_s}});
    ASSERT_EQ(sets.size(), 3);
    EXPECT_EQ(sets[0].name, u"Anatomy"_s);
    EXPECT_EQ(sets[0].folderName, u"Biology"_s);
    EXPECT_EQ(sets[1].folderName, u"No folder"_s);
    EXPECT_EQ(sets[2].name, u"zoology"_s);
}

} // namespace
} // namespace tavora::library
