// The folder page and the create sheet, offscreen, over a real repository and home state.

#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include "create_sheet.h"
#include "folder_content_tile.h"
#include "folder_detail_page.h"
#include "mirel_chat_fab.h"
#include "set_folder_tile.h"
#include "src/core/keyboard/palette_context.h"
#include "src/features/cards/cards_screens.h"
#include "src/providers/home_state_fixture.h"
#include "src/shared/data/flash_repository_fixture.h"
#include "src/shared/widgets/icon_button.h"
#include "src/shared/widgets/sheet.h"
#include "src/shared/widgets/snack_bar.h"
#include "src/shell/adaptive_navigation.h"
#include "tile_painter.h"

using namespace Qt::Literals::StringLiterals;

namespace tavora::library {
namespace {

using test::await;
using test::drainEvents;
using test::runUntil;

// Gives each test a started engine, a ready home state and one folder named Biology. The page is
// made by the test through `makePage`, so sets and mind maps can be put in place before it loads.
class FolderPageTest : public test::FlashRepositoryTest {
protected:
    void SetUp() override
    {
        FlashRepositoryTest::SetUp();
        start();
        home = test::makeHomeState(engine->context);
        ASSERT_TRUE(runUntil([&] { return home->isReady(); }));
        // Removes the folders the home state already holds, so Biology is the sole one; the
        // subfolder test relies on that when it expects a count of 1.
        for (const auto& folder : home->folderEntities())
            home->deleteFolder(folder->id);
        folder = home->createFolder(NewFolderFields{.name = u"Biology"_s});
        window.resize(1100, 900);
        snacks = new SnackBarHost(&window, clock());
        window.show();
    }

    void TearDown() override
    {
        // The page goes first because it was given a reference to `*home`. A test that deletes the
        // page itself must reset `page` to null or make a new page, or this would delete it twice.
        delete page;
        home->dispose();
        drainEvents();
        FlashRepositoryTest::TearDown();
    }

    // The kinds as the library, mind-map and notes features register them; `maps` are the
    // folder's mind maps.
    QList<LibraryItemKind> kinds()
    {
        // Builds a kind's `create` function for one screen name. The inner lambda keeps the bare
        // pointer, so callers must pass a string that outlives it, such as a literal.
        const auto creates = [](const char* screen) {
            return [screen](const QString& folderId) {
                return screenRequest(QString::fromLatin1(screen), QString(),
                                     {{u"folderId"_s, folderId}});
            };
        };
        LibraryItemKind sets{.kind = u"set"_s, .tabTitle = u"Cards"_s, .icon = u"style"_s};
        // Empty on purpose: the sets the tests see in the grid come from `home->createSet`, not
        // from this function.
        sets.items = [](const QString&) { return QList<LibraryItem>{}; };
        LibraryItemKind mindmaps{.kind = u"mindmap"_s,
                                 .order = 10,
                                 .tabTitle = u"Mindmaps"_s,
                                 .icon = u"account_tree"_s,
                                 .itemWord = u"mindmap"_s};
        // Reads `maps` at call time, so a test changes the list and then emits `mapsChanged` to
        // have the page ask again.
        mindmaps.items = [this](const QString&) { return maps; };
        // The page's `context` is the receiver, so Qt drops the connection when that object is
        // destroyed, and `onChange` cannot run after it.
        mindmaps.watch = [this](QObject* context, std::function<void()> onChange) {
            return QObject::connect(&mapsChanged, &QTimer::timeout, context, std::move(onChange));
        };
        mindmaps.actions.open = [](const QString& id) {
            return screenRequest(u"openMindmap"_s, QString(), {{u"mindmapId"_s, id}});
        };
        mindmaps.actions.remove = [this](const QString& id) { removed << id; };
        mindmaps.create = creates("newMindmap");
        LibraryItemKind notes{.kind = u"note"_s,
                              .order = 20,
                              .tabTitle = u"Notes"_s,
                              .icon = u"article"_s,
                              .itemWord = u"note"_s};
        notes.items = [](const QString&) { return QList<LibraryItem>{}; };
        notes.create = creates("newNote");
        return {sets, mindmaps, notes};
    }

    // Makes the page, shows it and waits until it has left the loading state; the result may be
    // `ready` or `notFound`. The pointer is also kept in `page` for TearDown, which frees just the
    // latest one.
    FolderDetailPage* makePage(FolderDetailPage::Actions actions = {})
    {
        // Fills in a recorder when the test gave no `openScreen`. It writes the screen, a colon
        // and the two ids run together; as a request here carries one of them, opening map m1
        // reads "openMindmap:m1".
        if (!actions.openScreen)
            actions.openScreen = [this](ScreenRequest r) {
                opened << r.screen + u":"_s + r.text(u"folderId"_s) + r.text(u"mindmapId"_s);
            };
        page = new FolderDetailPage(
            folder->id, false, FolderDetailPage::Services{*home, repo(), kinds(), palette, nullptr},
            std::move(actions), &window);
        page->resize(1100, 900);
        page->show();
        // EXPECT, not ASSERT: a fatal assertion returns without a value, which does not compile in
        // a function that returns a pointer.
        EXPECT_TRUE(runUntil([&] { return page->state() != FolderDetailPage::State::loading; }));
        return page;
    }

    std::unique_ptr<HomeState> home;
    std::shared_ptr<FlashFolder> folder;
    QList<LibraryItem> maps;
    // Never started, so nothing changes between the test's own emits.
    QTimer mapsChanged; // fired by hand: the mind-map kind's change signal
    QStringList opened;
    QStringList removed;
    PaletteContextService palette;
    QWidget window;
    SnackBarHost* snacks = nullptr;
    FolderDetailPage* page = nullptr;
};

TEST_F(FolderPageTest, ShowsItsSetsAndFollowsTheRepository)
{
    home->createSet(u"Cells"_s, NewSetFields{.folderId = folder->id});
    home->createSet(u"Elsewhere"_s);
    makePage();
    ASSERT_EQ(page->state(), FolderDetailPage::State::ready);
    // Elsewhere was created without a folder and must not be counted.
    ASSERT_EQ(page->gridEntries().size(), 4); // the set and three add tiles
    EXPECT_EQ(page->gridEntries().first().item.name, u"Cells"_s);
    // The entries are there at once, but the tiles are waited for with the event loop running.
    EXPECT_TRUE(runUntil([&] { return page->findChildren<SetFolderTile*>().size() == 1; }));

    home->createSet(u"Genes"_s, NewSetFields{.folderId = folder->id});
    // Read with no wait in between: the entries must follow the repository's change synchronously.
    EXPECT_EQ(page->gridEntries().size(), 5);

    home->deleteFolder(folder->id);
    // The state also changes at once, while the label that tells the user is awaited.
    EXPECT_EQ(page->state(), FolderDetailPage::State::notFound);
    EXPECT_TRUE(runUntil([&] { return page->findChild<QLabel*>(u"folderNotFound"_s); }));
}

// Another feature's items join the grid as document tiles, follow its change signal, and
// their tiles and add tiles run what the kind says.
TEST_F(FolderPageTest, OtherKindsItemsShowAsDocumentTilesThatRunTheKindsActions)
{
    home->createSet(u"Cells"_s, NewSetFields{.folderId = folder->id});
    // An icon and no cover; the second map below has it the other way round, to reach the painted
    // cover.
    maps = {LibraryItem{.id = u"m1"_s,
                        .name = u"Atoms"_s,
                        .updatedAt = Timestamp::fromParts(2026, 3, 1),
                        .icon = u"🧠"_s,
                        .preview = std::nullopt}};
    makePage();
    const auto describe = [&] {
        QStringList out;
        for (const FolderGridEntry& e : page->gridEntries())
            out << (e.isAddTile ? u"+"_s + QString::number(e.kind) : e.item.name);
        return out;
    };
    EXPECT_EQ(describe(), (QStringList{u"Cells"_s, u"Atoms"_s, u"+0"_s, u"+1"_s, u"+2"_s}));
    // The alphabetical order mixes the kinds and drops the add tiles, leaving Atoms as the one
    // document tile; Cells, a set, is drawn by another tile class.
    page->setSortMode(FolderSortMode::alpha);
    EXPECT_EQ(describe(), (QStringList{u"Atoms"_s, u"Cells"_s}));
    const QList<FolderContentTile*> tiles = page->itemGrid()->findChildren<FolderContentTile*>();
    ASSERT_EQ(tiles.size(), 1);
    FolderContentTile* tile = tiles.first();
    EXPECT_EQ(tile->shownTitle(), u"Atoms"_s);
    // The menu value goes to the kind's `remove` with the item's id. The test's `remove` just
    // records it, so Atoms is still there to be clicked next.
    tile->chooseMenuValue(u"delete"_s);
    EXPECT_EQ(removed, QStringList{u"m1"_s});
    QTest::mouseClick(tile, Qt::LeftButton, {}, QPoint(20, 20));
    EXPECT_EQ(opened, QStringList{u"openMindmap:m1"_s});

    // An item's painted cover fills the tile's cover when it has no icon.
    int painted = 0;
    maps = {LibraryItem{.id = u"m2"_s, .name = u"Plan"_s, .updatedAt = Timestamp()}};
    // Counts calls with a real area to paint in; a call with an empty rectangle would prove
    // nothing about the cover.
    maps[0].cover = [&painted](QPainter&, const QRectF& area) {
        if (area.width() > 0 && area.height() > 0)
            ++painted;
    };
    // `timeout` takes a private tag argument that outside code cannot name; the empty braces
    // create it, which lets the test fire the signal by hand.
    emit mapsChanged.timeout({});
    // Looked up again, since the change signal replaces the grid's items and `tile` was found for
    // m1.
    FolderContentTile* covered = page->itemGrid()->findChild<FolderContentTile*>();
    ASSERT_TRUE(covered && covered->hasCover());
    // `grab` renders the tile at once, without waiting for a paint event. It may paint more than
    // once, hence at least 1 below.
    covered->grab();
    EXPECT_GE(painted, 1);

    maps.clear();
    emit mapsChanged.timeout({});
    EXPECT_EQ(describe(), QStringList{u"Cells"_s});

    // The tabs come from the kinds, and each add tile opens its kind's "new" screen.
    page->setSortMode(FolderSortMode::kind);
    QStringList tabs;
    // The tabs are sought from the grid's parent, as they are not inside the grid itself, and are
    // told by object name from other buttons.
    for (auto* tab :
         page->itemGrid()->parentWidget()->findChildren<QPushButton*>(u"folderKindTab"_s))
        tabs << tab->accessibleName();
    EXPECT_EQ(tabs, (QStringList{u"Cards"_s, u"Mindmaps"_s, u"Notes"_s}));
    // The Mindmaps tab is chosen, yet both actions below must work: an action finds its kind by
    // itself and does not follow the tab.
    page->setKindTab(1);
    opened.clear();
    page->runAction(FolderAction::newMindmap);
    page->runAction(FolderAction::newNote);
    EXPECT_EQ(opened, (QStringList{u"newMindmap:"_s + folder->id, u"newNote:"_s + folder->id}));
}

TEST_F(FolderPageTest, TheBarsMenuButtonOpensTheNavigationPanel)
{
    makePage();
    auto* toggle = page->findChild<AdaptiveNavToggleButton*>();
    ASSERT_TRUE(toggle);
    auto* overlay = AdaptiveNavigationOverlay::maybeOf(toggle);
    ASSERT_TRUE(overlay);
    toggle->click();
    EXPECT_TRUE(overlay->isExpanded());
}

TEST_F(FolderPageTest, TheHelpButtonShowsOnlyWithATourAndStartsIt)
{
    makePage();
    ASSERT_TRUE(page->tourButton());
    // Without a tour the button exists but is hidden, so callers can rely on a pointer and must
    // check its visibility.
    EXPECT_TRUE(page->tourButton()->isHidden());
    // Must go before the next `makePage`, which overwrites the pointer; TearDown would then free
    // just the second page.
    delete page;
    int started = 0;
    makePage(FolderDetailPage::Actions{.startFolderTour = [&] { ++started; }});
    ASSERT_TRUE(page->tourButton());
    EXPECT_FALSE(page->tourButton()->isHidden());
    EXPECT_EQ(page->tourButton()->toolTip(), u"Folder tour"_s);
    static_cast<IconButton*>(page->tourButton())->click();
    EXPECT_EQ(started, 1);
    // The tour's two targets are the page's own.
    EXPECT_TRUE(page->actionsRow() && page->actionsRow()->objectName() == u"folderActions"_s);
    EXPECT_TRUE(page->itemGrid());
}

TEST_F(FolderPageTest, ContentTileMenuRunsTheChosenActionAndHoldsPublishingBack)
{
    QStringList ran;
    const auto record = [&ran](const char* what) {
        return [&ran, what] { ran << QString::fromLatin1(what); };
    };
    struct Case {
        const char* name;
        bool published, publishing;
        QString publishLabel;
        bool publishRuns;
    };
    // Publishing under way wins over the published flag: both such cases show "Publishing…", and
    // choosing the row runs nothing.
    const QList<Case> cases{
        {"unpublished", false, false, u"Publish"_s, true},
        {"published", true, false, u"Unpublish"_s, true},
        {"changing", false, true, u"Publishing…"_s, false},
        {"published and changing", true, true, u"Publishing…"_s, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ran.clear();
        FolderContentTileActions actions{.onRename = record("rename"),
                                         .onChangeIcon = record("icon"),
                                         .onExport = record("export"),
                                         .onTogglePublish = record("publish"),
                                         .onDelete = record("delete"),
                                         .isPublished = c.published,
                                         .isPublishing = c.publishing};
        FolderContentTile tile(FolderContentKind::mindmap, u"Map"_s, std::nullopt, std::nullopt,
                               std::nullopt, {}, actions, &window);
        EXPECT_EQ(tile.menuLabels(), (QStringList{u"Change icon"_s, u"Rename"_s, u"Export"_s,
                                                  c.publishLabel, u"Delete"_s}));
        // Chooses every menu value in turn, so `ran` shows both which callbacks ran and that each
        // ran once, in menu order.
        for (const QString& value : FolderContentTile::menuValues())
            tile.chooseMenuValue(value);
        QStringList expected{u"icon"_s, u"rename"_s, u"export"_s};
        if (c.publishRuns)
            expected << u"publish"_s;
        expected << u"delete"_s;
        EXPECT_EQ(ran, expected);
        ASSERT_TRUE(tile.menuButton());
        EXPECT_EQ(tile.menuButton()->toolTip(), u"Options"_s);
    }
    // Rows follow the actions given: "Move" after "Rename" when there is a move, and no row
    // for an action the kind does not offer.
    ran.clear();
    // `onMove` is set last here but its row comes before "Delete": the menu has its own order,
    // independent of the fields'.
    FolderContentTile partial(FolderContentKind::note, u"Note"_s, std::nullopt, std::nullopt,
                              std::nullopt, {},
                              FolderContentTileActions{.onRename = record("rename"),
                                                       .onChangeIcon = record("icon"),
                                                       .onDelete = record("delete"),
                                                       .onMove = record("move")},
                              &window);
    EXPECT_EQ(partial.menuLabels(),
              (QStringList{u"Change icon"_s, u"Rename"_s, u"Move"_s, u"Delete"_s}));
    EXPECT_EQ(partial.shownMenuValues(),
              (QStringList{u"icon"_s, u"rename"_s, u"move"_s, u"delete"_s}));
    partial.chooseMenuValue(u"move"_s);
    // A value whose action was not given is ignored, so only "move" is recorded.
    partial.chooseMenuValue(u"export"_s);
    EXPECT_EQ(ran, QStringList{u"move"_s});

    // Without actions: no menu button (the published preview).
    FolderContentTile bare(FolderContentKind::note, u"  "_s, std::nullopt, std::nullopt,
                           std::nullopt, {}, std::nullopt, &window);
    EXPECT_FALSE(bare.menuButton());
    EXPECT_TRUE(bare.menuLabels().isEmpty());
    EXPECT_EQ(bare.shownTitle(), u"Untitled"_s);
}

TEST_F(FolderPageTest, TheMirelButtonStaysOnTopAndOpensTheChatOnThisFolder)
{
    home->createSet(u"Cells"_s, NewSetFields{.folderId = folder->id});
    QList<ScreenRequest> requests;
    makePage(FolderDetailPage::Actions{.openScreen = [&](ScreenRequest r) { requests << r; }});
    auto* fab = page->findChild<MirelChatFab*>();
    // `childAt` returns the topmost child at a point, so this fails if new content is stacked
    // above the button. It is polled because that content arrives through the event loop.
    ASSERT_TRUE(fab);
    // The page makes its content anew after loading: the button is still the one hit.
    EXPECT_TRUE(runUntil([&] { return page->childAt(fab->geometry().center()) == fab; }));
    // The page is 900 high, so the button's top must lie below 450.
    EXPECT_GT(fab->geometry().top(), page->height() / 2);
    EXPECT_FALSE(fab->isDarkBackdrop());
    fab->click();
    ASSERT_EQ(requests.size(), 1);
    EXPECT_EQ(requests[0].screen, u"assistant"_s);
    EXPECT_EQ(requests[0].text(u"scope"_s), u"folder:"_s + folder->id);
}

TEST_F(FolderPageTest, OrderChoiceResetsTheKindTab)
{
    makePage();
    page->setSortMode(FolderSortMode::kind);
    page->setKindTab(2);
    // An empty folder by kind shows one cell, the add tile of the chosen tab; this proves tab 2
    // was valid before the order changes.
    EXPECT_EQ(page->gridEntries().size(), 1);
    page->setSortMode(FolderSortMode::alpha);
    // Without the reset, going back to the kind order would open on the tab left behind.
    EXPECT_EQ(page->kindTab(), 0);
    // An empty folder in the alphabetical order says so.
    EXPECT_TRUE(page->gridEntries().isEmpty());
    EXPECT_TRUE(runUntil([&] { return page->findChild<QLabel*>(u"folderNothingHere"_s); }));
}

TEST_F(FolderPageTest, RegistersItsCommandsWhileOnTop)
{
    FolderDetailPage::Actions actions;
    // Writes to the same `opened` list as the recorder from `makePage`, so one comparison covers
    // both routes and their order.
    actions.library.onCreateSet = [&](const std::optional<QString>& id) {
        opened << u"set:"_s + id.value_or(QString());
    };
    makePage(std::move(actions));
    ASSERT_EQ(palette.title(), std::optional(u"Biology"_s));
    const QList<PaletteCommand> commands = palette.current();
    ASSERT_EQ(commands.size(), 5);
    EXPECT_EQ(commands[0].title, u"New note in Biology"_s);
    // Commands 0 and 2 are the new note and the new set: the first goes through the kind's
    // `create` screen, the second through the library callback with the folder's id.
    commands[0].action();
    commands[2].action();
    EXPECT_EQ(opened, (QStringList{u"newNote:"_s + folder->id, u"set:"_s + folder->id}));
    // Destroying the page must withdraw its title from the palette, which outlives it. The null
    // stops TearDown from deleting it again.
    delete page;
    page = nullptr;
    EXPECT_FALSE(palette.title().has_value());
}

TEST_F(FolderPageTest, AddSubfolderIsRefused)
{
    makePage();
    page->runAction(FolderAction::addSubfolder);
    // The refusal is told in a snack bar, and the count below shows that Biology is still the sole
    // folder.
    EXPECT_TRUE(runUntil([&] { return snacks->isVisible(); }));
    EXPECT_EQ(home->folderEntities().size(), 1);
}

TEST_F(FolderPageTest, CreateSheetDisablesCardsWithoutSets)
{
    // False stands for no sets: row 2, the card row, is disabled but still among the six, while
    // row 5, the import, stays usable.
    Sheet* sheet = CreateFlows::openSheet(&window, false);
    const QList<QPushButton*> rows = sheet->findChildren<QPushButton*>(u"createSheetRow"_s);
    ASSERT_EQ(rows.size(), 6);
    EXPECT_FALSE(rows[2]->isEnabled());
    EXPECT_TRUE(rows[5]->isEnabled());
    sheet->dismiss();
}

TEST_F(FolderPageTest, CardFlowWithPresetSetOpensTheComposer)
{
    QList<ScreenRequest> requests;
    // The opener may return null, as here; the flow must still finish, since `await` waits for it.
    CreateFlows flows(*home, {}, [&](ScreenRequest r) -> QWidget* {
        requests << r;
        return nullptr;
    });
    await(flows.createCardFlow(&window, u"set-1"_s));
    // With the set given, the composer is the one screen requested, and it receives that set's id.
    ASSERT_EQ(requests.size(), 1);
    EXPECT_EQ(requests[0].screen, QString::fromLatin1(cards::kCardComposerScreen));
    EXPECT_EQ(requests[0].text(u"setId"_s), u"set-1"_s);
}

} // namespace
} // namespace tavora::library

namespace tavora::library {
namespace {

// A note's preview holds one paragraph per line; each must start a line of the cover, or
// the lines are drawn over each other.
TEST(ContentTileCoverTest, PreviewParagraphsStartLinesOfTheirOwn)
{
    QFont font;
    // A fixed pixel size and a width of 2000 leave plenty of room, so the first two checks break
    // at newlines and not at the width.
    font.setPixelSize(12);
    const QString preview = u"Cells are small.\nMitosis splits.\nGenes"_s;
    EXPECT_EQ(elidedLines(font, 2000, preview, 6),
              (QStringList{u"Cells are small."_s, u"Mitosis splits."_s, u"Genes"_s}));
    // The last line shown runs the rest together, cut when it does not fit.
    EXPECT_EQ(elidedLines(font, 2000, preview, 2),
              (QStringList{u"Cells are small."_s, u"Mitosis splits. Genes"_s}));
    // At 60 pixels the joined second line cannot fit, so it must end in an ellipsis (U+2026) while
    // the count stays at the limit of 2.
    const QStringList narrow = elidedLines(font, 60, preview, 2);
    ASSERT_EQ(narrow.size(), 2);
    EXPECT_TRUE(narrow.last().endsWith(QChar(0x2026))) << narrow.last().toStdString();
    // Empty text may give no line or one blank line; both are accepted.
    EXPECT_TRUE(elidedLines(font, 200, QString(), 6).size() <= 1);
}

} // namespace
} // namespace tavora::library
