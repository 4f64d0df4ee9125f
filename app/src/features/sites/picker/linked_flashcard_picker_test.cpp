/*
 * Checks the picker's navigation, search and ticking without widgets or a repository. The fixture
 * builds a small library by hand: two folders with one set each and two sets outside folders.
 * Tests pass it to the picker at each call, so they can alter it midway to imitate a changing
 * store. Card ids follow from the set id, which lets the expected selections be written out
 * literally.
 */
#include "linked_flashcard_picker.h"

#include <gtest/gtest.h>

namespace tavora::sites {
namespace {

using namespace Qt::Literals::StringLiterals;
using Level = LinkedFlashcardPicker::Level;

std::shared_ptr<FlashFolder> pickerFolder(const QString& id, const QString& name,
                                          QStringList setIds = {})
{
    auto folder = std::make_shared<FlashFolder>();
    folder->id = id;
    folder->name = name;
    for (const QString& setId : setIds)
        folder->setIds.insert(setId);
    return folder;
}

std::shared_ptr<FlashSet> pickerSet(const QString& id, const QString& name,
                                    std::optional<QString> folderId,
                                    QList<std::pair<QString, QString>> cards = {})
{
    auto set = std::make_shared<FlashSet>();
    set->id = id;
    set->name = name;
    set->folderId = std::move(folderId);
    int n = 0;
    for (const auto& [question, answer] : cards) {
        FlashCard card;
        // Numbered from 1 in list order: the second card of "s-cell" gets the id "s-cell-c2".
        card.id = u"%1-c%2"_s.arg(id).arg(++n);
        card.question = question;
        card.answer = answer;
        set->cards << card;
    }
    return set;
}

class LinkedFlashcardPickerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // "gone" names a set that the library lacks. Folder listings go by each set's folderId and
        // not by these ids, so it must not show up anywhere.
        library.folders = {pickerFolder(u"f-bio"_s, u"Biology"_s, {u"s-cell"_s, u"gone"_s}),
                           pickerFolder(u"f-hist"_s, u"History"_s, {u"s-rome"_s})};
        library.sets = {
            pickerSet(u"s-cell"_s, u"Cells"_s, u"f-bio"_s,
                      {{u"What is a cell?"_s, u"The unit of life"_s},
                       {u"Powerhouse?"_s, u"MITOCHONDRIA, BIOenergetics"_s},
                       {u"Nucleus holds?"_s, u"DNA"_s}}),
            pickerSet(u"s-rome"_s, u"Rome"_s, u"f-hist"_s, {{u"Founded?"_s, u"753 BC"_s}}),
            pickerSet(u"s-micro"_s, u"Microbiology"_s, std::nullopt, {{u"Q"_s, u"A"_s}}),
            pickerSet(u"s-words"_s, u"Words"_s, std::nullopt),
        };
    }

    // Gives null for an unknown id, and the tests dereference the result directly, so call it only
    // with ids from SetUp().
    std::shared_ptr<FlashSet> set(const QString& id) const
    {
        for (const auto& s : library.sets)
            if (s->id == id)
                return s;
        return nullptr;
    }

    // Serves folders and sets alike, as both lists hold pointers to something with a name.
    static QStringList names(const auto& items)
    {
        QStringList result;
        for (const auto& item : items)
            result << item->name;
        return result;
    }

    PickerLibrary library;
    LinkedFlashcardPicker picker;
};

// Runs one search through all three levels per case. For "bio", the top level keeps Biology and
// Microbiology, the Biology folder lists nothing because "Cells" lacks the text, and of the cards
// only the one answered "MITOCHONDRIA, BIOenergetics" remains. A folder's own name thus does not
// carry its sets through the filter.
TEST_F(LinkedFlashcardPickerTest, SearchFiltersEachLevel)
{
    struct Case {
        QString search;
        QStringList folders;
        QStringList looseSets;
        QStringList setsOfBiology;
        QStringList cellCards; // questions
    };
    const QList<Case> cases = {
        {u""_s,
         {u"Biology"_s, u"History"_s},
         {u"Microbiology"_s, u"Words"_s},
         {u"Cells"_s},
         {u"What is a cell?"_s, u"Powerhouse?"_s, u"Nucleus holds?"_s}},
        {u"   "_s,
         {u"Biology"_s, u"History"_s},
         {u"Microbiology"_s, u"Words"_s},
         {u"Cells"_s},
         {u"What is a cell?"_s, u"Powerhouse?"_s, u"Nucleus holds?"_s}},
        // Any letter case; at the card level the capitals of an answer match.
        {u"bio"_s, {u"Biology"_s}, {u"Microbiology"_s}, {}, {u"Powerhouse?"_s}},
        {u"  BIO "_s, {u"Biology"_s}, {u"Microbiology"_s}, {}, {u"Powerhouse?"_s}},
        {u"CELL"_s, {}, {}, {u"Cells"_s}, {u"What is a cell?"_s}},
        // Question and answer are searched as one text joined by a space.
        {u"? the unit"_s, {}, {}, {}, {u"What is a cell?"_s}},
        {u"dna"_s, {}, {}, {}, {u"Nucleus holds?"_s}},
        {u"zzz"_s, {}, {}, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.search.toStdString());
        // A new picker for each case, because the previous one ends with a set open.
        LinkedFlashcardPicker p;
        p.setSearch(c.search);
        const auto top = p.topLevel(library);
        EXPECT_EQ(names(top.folders), c.folders);
        EXPECT_EQ(names(top.setsWithoutFolder), c.looseSets);
        EXPECT_EQ(top.isEmpty(), c.folders.isEmpty() && c.looseSets.isEmpty());
        // Opening a folder or a set keeps the search, so it is set just once per case.
        p.openFolder(u"f-bio"_s);
        EXPECT_EQ(names(p.folderSets(library)), c.setsOfBiology);
        p.openSet(*set(u"s-cell"_s));
        QStringList questions;
        for (const FlashCard& card : p.visibleCards())
            questions << card.question;
        EXPECT_EQ(questions, c.cellCards);
    }
}

TEST_F(LinkedFlashcardPickerTest, EmptyLibraryAndSharedSetsListNothing)
{
    EXPECT_TRUE(picker.topLevel(PickerLibrary{}).isEmpty());

    // A received set that slipped into the list is never offered.
    auto shared = pickerSet(u"s-shared"_s, u"Shared biology"_s, std::nullopt);
    shared->isShared = true;
    auto sharedInFolder = pickerSet(u"s-shared2"_s, u"Shared cells"_s, u"f-bio"_s);
    sharedInFolder->isShared = true;
    // Changes this test's library only, since googletest builds a new fixture for each test.
    library.sets << shared << sharedInFolder;
    EXPECT_FALSE(names(picker.topLevel(library).setsWithoutFolder).contains(u"Shared biology"_s));
    picker.openFolder(u"f-bio"_s);
    // An exact comparison: the shared set has the right folder id and is still left out, while the
    // user's own set stays.
    EXPECT_EQ(names(picker.folderSets(library)), QStringList{u"Cells"_s});
}

TEST_F(LinkedFlashcardPickerTest, LevelsTitlesAndBack)
{
    EXPECT_EQ(picker.level(), Level::top);
    EXPECT_EQ(picker.title(library), u"Choose flashcards"_s);
    picker.openFolder(u"f-bio"_s);
    EXPECT_EQ(picker.level(), Level::folder);
    EXPECT_EQ(picker.title(library), u"Biology"_s);
    // Opened on top of the folder, which the picker remembers for the way back.
    picker.openSet(*set(u"s-cell"_s));
    EXPECT_EQ(picker.level(), Level::set);
    EXPECT_EQ(picker.title(library), u"Cells"_s);

    // The search stays while moving between levels.
    picker.setSearch(u"bio"_s);
    EXPECT_TRUE(picker.back());
    EXPECT_EQ(picker.level(), Level::folder);
    EXPECT_EQ(picker.search(), u"bio"_s);

    // A folder that left the store while open.
    library.folders.removeFirst();
    // The title falls back to a fixed word, yet the level is still the folder one, because the
    // picker holds on to the id and does not check it against the library.
    EXPECT_EQ(picker.title(library), u"Folder"_s);
    EXPECT_TRUE(picker.back());
    EXPECT_EQ(picker.level(), Level::top);
    // At the top there is nothing left to close, and the page takes this false as the signal to
    // leave.
    EXPECT_FALSE(picker.back());

    // A set opened from "Without a folder" goes back to the top level.
    picker.openSet(*set(u"s-micro"_s));
    EXPECT_TRUE(picker.back());
    EXPECT_EQ(picker.level(), Level::top);
}

// Ticks cards as 3, 1, 2 and expects that order throughout, whatever the search shows.
TEST_F(LinkedFlashcardPickerTest, SelectionKeepsTickOrderAndHiddenTicks)
{
    picker.openSet(*set(u"s-cell"_s));
    // An open set alone is not a choice yet; at least one tick is needed.
    EXPECT_EQ(picker.chosenCards(), std::nullopt);
    EXPECT_EQ(picker.selectButtonText(), u"Select 0 cards"_s);

    picker.toggle(u"s-cell-c3"_s);
    EXPECT_EQ(picker.selectButtonText(), u"Select 1 cards"_s);
    picker.toggle(u"s-cell-c1"_s);
    picker.toggle(u"s-cell-c2"_s);
    picker.setTicked(u"s-cell-c1"_s, true); // a second tick adds nothing
    picker.setTicked(u"s-rome-c1"_s, true); // not a card of the open set
    picker.setTicked(u""_s, true);

    // The search hides two of them; the selection still holds all three.
    picker.setSearch(u"nucleus"_s);
    // Only the third card contains "nucleus", so the ticks of cards 1 and 2 are now out of sight.
    EXPECT_EQ(picker.visibleCards().size(), 1);
    EXPECT_EQ(picker.selectButtonText(), u"Select 3 cards"_s);
    const LinkedFlashcardSelection expected{u"s-cell"_s,
                                            {u"s-cell-c3"_s, u"s-cell-c1"_s, u"s-cell-c2"_s}};
    EXPECT_EQ(picker.chosenCards(), expected);

    // A second toggle removes the tick from the middle, and the others keep their order: 3, 1, 2
    // becomes 3, 2.
    picker.toggle(u"s-cell-c1"_s);
    EXPECT_EQ(picker.tickedIds(), (QStringList{u"s-cell-c3"_s, u"s-cell-c2"_s}));

    // Going back and opening the set again starts with no ticks.
    picker.back();
    // The set is the same, but ticks are dropped on leaving and on opening, so none can come back.
    picker.openSet(*set(u"s-cell"_s));
    EXPECT_EQ(picker.tickedCount(), 0);
    EXPECT_EQ(picker.chosenCards(), std::nullopt);
}

TEST_F(LinkedFlashcardPickerTest, SelectAllTicksShownCardsAndNoneClearsEverything)
{
    picker.openSet(*set(u"s-cell"_s));
    picker.toggle(u"s-cell-c3"_s);
    // All three questions contain a question mark, so each card is shown. Card 3 was ticked before
    // and stays first; cards 1 and 2 follow in set order.
    picker.setSearch(u"?"_s);
    picker.selectAllVisible();
    EXPECT_EQ(picker.tickedIds(), (QStringList{u"s-cell-c3"_s, u"s-cell-c1"_s, u"s-cell-c2"_s}));

    picker.selectNone();
    picker.setSearch(u"dna"_s);
    // Now just the card answered "DNA" is shown, so the other two must stay unticked.
    picker.selectAllVisible();
    EXPECT_EQ(picker.tickedIds(), QStringList{u"s-cell-c3"_s});

    picker.setSearch(u""_s);
    picker.selectNone();
    EXPECT_EQ(picker.chosenCards(), std::nullopt);
}

// Pins down the convention that the page relies on for its "Select this set" button: a set id with
// no card ids means the whole set.
TEST_F(LinkedFlashcardPickerTest, WholeSetHasNoCardIds)
{
    const auto selection = LinkedFlashcardPicker::wholeSet(*set(u"s-cell"_s));
    EXPECT_EQ(selection.setId, u"s-cell"_s);
    EXPECT_TRUE(selection.cardIds.isEmpty());
    EXPECT_TRUE(selection.isWholeSet());
}

} // namespace
} // namespace tavora::sites
