// The library tab's widgets, offscreen, over a real repository and home state.

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

#include "accent_swatches.h"
#include "calendar_device.h"
#include "calendar_sync_service.h"
#include "create_sheet.h"
#include "finder_move_dialog.h"
#include "folder_content_tile.h"
#include "folder_editor.h"
#include "folder_tile.h"
#include "folders_view.h"
#include "icon_picker_dialog.h"
#include "icon_picker_section.h"
#include "library_calendar_bar.h"
#include "library_commands.h"
#include "library_tile_grid.h"
#include "library_tile_model.h"
#include "organizer_sheet.h"
#include "set_commands.h"
#include "set_editor.h"
#include "set_folder_tile.h"
#include "src/core/async.h"
#include "src/features/mindmaps/mindmaps_screens.h"
#include "src/features/notes/notes_screens.h"
#include "src/providers/home_state_fixture.h"
#include "src/shared/data/flash_repository_fixture.h"
#include "src/shared/data/public_content_moderation_service.h"
#include "src/shared/widgets/dialogs.h"
#include "src/shared/widgets/icon_button.h"
#include "src/shared/widgets/menu.h"
#include "src/shared/widgets/sheet.h"
#include "src/shared/widgets/snack_bar.h"
#include "src/shared/widgets/wrap_grid.h"
#include "subject_icon_catalog.h"

using namespace Qt::Literals::StringLiterals;

namespace tavora::library {
namespace {

using test::await;
using test::drainEvents;
using test::runUntil;

// Runs events until a visible overlay of type T that is not done exists under the window. If
// several qualify, the last one found wins. When the wait runs out it records a failure and
// returns null, so callers that go on to use the pointer assert it first.
template <typename T>
T* openOverlay(QWidget* window)
{
    // Closed overlays linger until their deferred deletion.
    T* found = nullptr;
    EXPECT_TRUE(runUntil([&] {
        for (T* overlay : window->findChildren<T*>())
            if (overlay->isVisible() && !overlay->isDone())
                found = overlay;
        return found != nullptr;
    }));
    return found;
}

// Gives each test a shown window, a ready home state without folders, and a calendar service over
// its own device. Tests that need the library tab call makeView after preparing their data; tests
// of single dialogs or tiles use the window as parent directly. Teardown takes the view away
// before the home state it was built on.
class LibraryWidgetsTest : public test::FlashRepositoryTest {
protected:
    void SetUp() override
    {
        FlashRepositoryTest::SetUp();
        start();
        home = test::makeHomeState(engine->context);
        // Loading the home state needs the event loop; until it is ready there are no seeded
        // folders to delete below.
        ASSERT_TRUE(runUntil([&] { return home->isReady(); }));
        // The seeded library's folder is not part of these stories.
        for (const auto& folder : home->folderEntities())
            home->deleteFolder(folder->id);
        device = std::make_unique<CalendarDevice>(engine->context.channels(), clock(), dir.path());
        calendar = std::make_unique<CalendarSyncService>(repo(), engine->context.preferences(),
                                                         clock(), *device);
        // The window has to be shown, because openOverlay looks for visible overlays and a child
        // of a hidden window is not visible.
        window.resize(1100, 900);
        snacks = new SnackBarHost(&window, clock());
        window.show();
    }

    void TearDown() override
    {
        // The view was given a reference to the home state, so it goes first. A test that never
        // called makeView leaves the pointer null, and deleting null does nothing.
        delete view;
        home->dispose();
        // Lets events still queued by the test run while the repository beneath is up, before the
        // base class takes it down.
        drainEvents();
        FlashRepositoryTest::TearDown();
    }

    // The kinds as the library, mind-map and notes features register them: the mind maps count
    // `mapCounts` and notify through `mapsChanged`; the notes count nothing.
    QList<LibraryItemKind> kinds()
    {
        LibraryItemKind sets{.kind = u"set"_s, .tabTitle = u"Cards"_s};
        LibraryItemKind mindmaps{.kind = u"mindmap"_s, .order = 10, .tabTitle = u"Mindmaps"_s};
        // Reads the member at call time, so a test can replace mapCounts and then fire mapsChanged
        // to have the new numbers picked up.
        mindmaps.countsByFolder = [this] { return mapCounts; };
        // The connection is bound to the context object, so Qt drops it when that object is
        // destroyed, and it is also returned so that the caller can end it earlier.
        mindmaps.watch = [this](QObject* context, std::function<void()> onChange) {
            return QObject::connect(&mapsChanged, &QTimer::timeout, context, std::move(onChange));
        };
        LibraryItemKind notes{.kind = u"note"_s, .order = 20, .tabTitle = u"Notes"_s};
        // The notes listen to the same signal but have no countsByFolder, which lets a test see
        // that their count stays 0 when the mind maps change.
        notes.watch = [this](QObject* context, std::function<void()> onChange) {
            return QObject::connect(&mapsChanged, &QTimer::timeout, context, std::move(onChange));
        };
        return {sets, mindmaps, notes};
    }

    // Builds the view over whatever the home state holds by now and lets its first events run, so
    // a test can read the tiles straight after the call. The typing trainer is replaced by a plain
    // label.
    FoldersView* makeView(LibraryCallbacks callbacks = {})
    {
        view = new FoldersView(
            *home, kinds(), *calendar, std::move(callbacks),
            [](QWidget* parent) { return new QLabel(u"typing"_s, parent); }, &window);
        view->resize(1100, 900);
        view->show();
        drainEvents();
        return view;
    }

    // The grid's cells as the old tile widgets were named: folders and sets by their name,
    // the typing tile and the add tile by their object names.
    QStringList tileNames(LibraryTileGrid* grid)
    {
        QStringList names;
        for (const LibraryTileEntry& entry : grid->tileModel()->entries()) {
            switch (entry.kind) {
            case LibraryTileEntry::Kind::folder:
                names << entry.folder.name;
                break;
            case LibraryTileEntry::Kind::set:
                names << entry.set.name;
                break;
            case LibraryTileEntry::Kind::typing:
                // Takes the name from the real embedded widget, so a typing entry in the list also
                // requires that the grid was given its widget.
                names << grid->embeddedWidget()->objectName();
                break;
            case LibraryTileEntry::Kind::add:
                names << u"addTile"_s;
                break;
            }
        }
        return names;
    }

    QWidget window;
    SnackBarHost* snacks = nullptr;
    // Members are destroyed in reverse order, so the calendar service goes before the device it
    // was built with, and both go before the window.
    std::unique_ptr<HomeState> home;
    std::unique_ptr<CalendarDevice> device;
    std::unique_ptr<CalendarSyncService> calendar;
    // A QPointer, since the view is a child of the window and turns null here whenever it is
    // deleted.
    QPointer<FoldersView> view;
    QHash<QString, int> mapCounts;
    QTimer mapsChanged; // fired by hand: the mind-map kind's change signal
};

// Even with nothing in the library both grids keep their add tile at the end, and the set grid
// also keeps the typing tile before it. The two empty boxes are shown beside these tiles, not in
// place of them.
TEST_F(LibraryWidgetsTest, AnEmptyLibraryShowsItsBoxesAndAddTiles)
{
    makeView();
    EXPECT_EQ(view->countLabel()->text(), u"0 folders in your library"_s);
    ASSERT_TRUE(view->emptyFoldersLabel());
    EXPECT_EQ(view->emptyFoldersLabel()->text(),
              u"No folders yet. Tap the big plus to start your library."_s);
    ASSERT_TRUE(view->emptySetsLabel());
    EXPECT_EQ(view->emptySetsLabel()->text(), u"No sets yet. Create one to see it here."_s);
    EXPECT_EQ(tileNames(view->folderGrid()), QStringList{u"addTile"_s});
    EXPECT_EQ(tileNames(view->setGrid()), (QStringList{u"libraryTypingTile"_s, u"addTile"_s}));
    EXPECT_EQ(view->calendarBar()->subtitleLabel()->text(), u"0 sets selected"_s);
}

// Every set inside a folder leaves the root's set section empty without any search.
TEST_F(LibraryWidgetsTest, TheEmptySetsBoxSpeaksOfTheSearchOnlyWhileOneIsTyped)
{
    const auto bio = home->createFolder({.name = u"Biology"_s});
    home->createSet(u"Cells"_s, {.folderId = bio->id});
    makeView();
    // Two spaces count as no search, so the box keeps its ordinary text. "cells" would match the
    // set by name, but the set lies in Biology and not in the root, so the section stays empty and
    // the box speaks of the search.
    const struct {
        QString query;
        QString text;
    } cases[] = {
        {u""_s, u"No sets yet. Create one to see it here."_s},
        {u"  "_s, u"No sets yet. Create one to see it here."_s},
        {u"cells"_s, u"No sets match your search."_s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.query.toStdString());
        view->searchField()->setText(c.query);
        drainEvents();
        EXPECT_FALSE(view->emptySetsLabel()->isHidden());
        EXPECT_EQ(view->emptySetsLabel()->text(), c.text);
    }
}

// The folder tiles' chips count the sets and what the kinds count, and follow the kinds'
// changes.
TEST_F(LibraryWidgetsTest, FolderTilesCountTheKindsItemsAndFollowTheirChanges)
{
    const auto bio = home->createFolder({.name = u"Biology"_s});
    const auto chem = home->createFolder({.name = u"Chemistry"_s});
    home->createSet(u"Cells"_s, {.folderId = bio->id});
    // Set before the view is made, so the first build of the tiles already sees the 2 mind maps.
    mapCounts = {{bio->id, 2}};
    makeView();
    // Looks the folder up in the grid's model anew at each call and returns a copy, so checks
    // after a change read the new counts. An unknown name fails the test and gives an empty node,
    // not a crash.
    const auto tile = [&](const QString& name) {
        for (const LibraryTileEntry& entry : view->folderGrid()->tileModel()->entries())
            if (entry.kind == LibraryTileEntry::Kind::folder && entry.folder.name == name)
                return entry.folder;
        ADD_FAILURE() << "no tile " << name.toStdString();
        return entities::FolderNode{};
    };
    EXPECT_EQ(tile(u"Biology"_s).setCount, 1);
    EXPECT_EQ(tile(u"Biology"_s).mindmapCount, 2);
    EXPECT_EQ(tile(u"Biology"_s).noteCount, 0);
    EXPECT_EQ(tile(u"Chemistry"_s).mindmapCount, 0);

    mapCounts = {{bio->id, 1}, {chem->id, 3}};
    // The timer is never started; its signal is emitted by hand. The braces build the private
    // argument that Qt adds to this signal. No drainEvents follows, so the counts must be updated
    // during the emit itself.
    emit mapsChanged.timeout({});
    EXPECT_EQ(tile(u"Biology"_s).mindmapCount, 1);
    EXPECT_EQ(tile(u"Chemistry"_s).mindmapCount, 3);
    EXPECT_EQ(tile(u"Chemistry"_s).noteCount, 0);
}

// Follows one view through three sources of change without rebuilding it: edits to the home state,
// text in the search field, and a new backdrop. Events are drained after each kind of change
// before the tiles are read.
TEST_F(LibraryWidgetsTest, TheViewFollowsTheHomeStateTheSearchAndTheDesign)
{
    makeView();
    const auto bio = home->createFolder({.name = u"Biology"_s});
    home->createFolder({.name = u"Sub"_s});
    // The newest folder is last in the list, so this puts "Sub" inside Biology. It still counts in
    // "2 folders", while the root's grid shows only Biology and the add tile.
    home->moveFolder(home->folderEntities().last()->id, bio->id);
    home->createSet(u"Cells"_s, {.folderId = bio->id});
    home->createSet(u"Verbs"_s, {.context = u"Spanish"_s});
    drainEvents();
    EXPECT_EQ(view->countLabel()->text(), u"2 folders in your library"_s);
    EXPECT_EQ(tileNames(view->folderGrid()), (QStringList{u"Biology"_s, u"addTile"_s}));
    EXPECT_EQ(tileNames(view->setGrid()),
              (QStringList{u"Verbs"_s, u"libraryTypingTile"_s, u"addTile"_s}));
    // Biology counts only "Cells"; "Verbs" was made without a folder and appears in the root's set
    // grid instead.
    EXPECT_EQ(view->folderGrid()->tileModel()->entryAt(0).folder.setCount, 1);
    EXPECT_EQ(view->folderGrid()->look(), TileLook::Glass);
    // Every tile of a grid has the grid rule's width.
    EXPECT_EQ(view->tileWidth(), int(FolderContentTile::widthFor(view->width())));
    EXPECT_EQ(view->folderGrid()->cellRect(0).width(), view->tileWidth());
    // The typing tile is a child of the grid, so its geometry and cellRect use the same
    // coordinates and can be compared directly.
    const int typingRow = view->setGrid()->tileModel()->rowOf(LibraryTileEntry::Kind::typing);
    EXPECT_EQ(view->typingTile()->geometry(), view->setGrid()->cellRect(typingRow));

    // "SPAN" finds the set "Verbs" through its context "Spanish", not its name, and regardless of
    // case. No folder matches, but the typing and add tiles stay while searching.
    QTest::keyClicks(view->searchField(), u"SPAN"_s);
    drainEvents();
    EXPECT_EQ(view->emptyFoldersLabel()->text(), u"No folders match your search."_s);
    EXPECT_EQ(tileNames(view->setGrid()),
              (QStringList{u"Verbs"_s, u"libraryTypingTile"_s, u"addTile"_s}));
    view->searchField()->clear();

    // The new backdrop switches both grids from Glass to Papyrus, so the look follows the selected
    // design without a new view.
    home->selectBackdrop(u"mirel_pure"_s);
    drainEvents();
    EXPECT_EQ(view->folderGrid()->look(), TileLook::Papyrus);
    EXPECT_EQ(view->setGrid()->look(), TileLook::Papyrus);
}

// Drives the grids through real mouse and key events and notes each callback as a word in calls,
// so both the action and its order are checked. Clearing the list between sections keeps each
// comparison to the actions just made.
TEST_F(LibraryWidgetsTest, TheGridsTilesAndButtonsActAsTheTileWidgetsDid)
{
    QStringList calls;
    LibraryCallbacks callbacks{
        .onCreateFolder = [&] { calls << u"new folder"_s; },
        .onCreateSet =
            [&](const std::optional<QString>& folderId) {
                // A missing folder id is written as "root", which tells the set grid's add tile
                // from a folder menu's "Add set to folder".
                calls << u"new set in "_s + folderId.value_or(u"root"_s);
            },
        .onEditFolder = [&](const QString&) { calls << u"edit folder"_s; },
        .onEditSet = [&](const QString&) { calls << u"edit set"_s; },
        .onOpenFolder = [&](QWidget*, const QString&) { calls << u"open folder"_s; },
        .onDeleteFolder = [&](const QString&) { calls << u"delete folder"_s; },
        .onOpenSet = [&](const QString&) { calls << u"open set"_s; },
    };
    const auto folder = home->createFolder({.name = u"Maths"_s});
    const auto set = home->createSet(u"Cells"_s);
    makeView(std::move(callbacks));
    LibraryTileGrid* folders = view->folderGrid();
    LibraryTileGrid* sets = view->setGrid();
    // Clicks the centre of a part as the delegate reports it, in grid coordinates. For the tile
    // part this relies on the centre not lying on a button.
    const auto click = [](LibraryTileGrid* grid, int row, TilePart part) {
        QTest::mouseClick(grid, Qt::LeftButton, {}, grid->partRect(row, part).center());
    };
    // Waits for a visible popup under the window and clicks the entry at the index. If none
    // appears, the expectation fails and the click is skipped, so the test goes on without a null
    // pointer.
    const auto chooseInMenu = [&](int index) {
        PopupMenu* menu = nullptr;
        EXPECT_TRUE(runUntil([&] {
            for (PopupMenu* open : window.findChildren<PopupMenu*>())
                if (open->isVisible())
                    menu = open;
            return menu != nullptr;
        }));
        if (menu)
            QTest::mouseClick(menu, Qt::LeftButton, {}, menu->itemRect(index).center());
        drainEvents();
    };

    // Folder row 1 is the add tile. In the set grid row 0 is the set, row 1 the typing tile and
    // row 2 the add tile, which is why the last click goes to row 2.
    click(folders, 0, TilePart::tile);
    click(folders, 1, TilePart::tile);
    click(sets, 0, TilePart::tile);
    click(sets, 2, TilePart::tile);
    EXPECT_EQ(calls, (QStringList{u"open folder"_s, u"new folder"_s, u"open set"_s,
                                  u"new set in root"_s}));
    calls.clear();

    // The folder menu: "Add set to folder", then "Delete folder" after its confirmation.
    click(folders, 0, TilePart::menu);
    chooseInMenu(0);
    EXPECT_EQ(calls, QStringList{u"new set in "_s + folder->id});
    click(folders, 0, TilePart::menu);
    // Entry 4 is the last of the folder menu's five. It only opens the confirmation; the callback
    // is noted after its Delete button is clicked.
    chooseInMenu(4);
    auto* dialog = openOverlay<DialogCard>(&window);
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->findChild<QLabel*>(u"dialogTitle"_s)->text(), u"Delete \"Maths\"?"_s);
    for (QPushButton* button : dialog->findChildren<QPushButton*>())
        if (button->text() == u"Delete")
            button->click();
    drainEvents();
    EXPECT_EQ(calls.last(), u"delete folder"_s);
    calls.clear();

    // The set menu's "Edit style", and its reminder toggle with its tooltip.
    click(sets, 0, TilePart::menu);
    chooseInMenu(1);
    EXPECT_EQ(calls, QStringList{u"edit set"_s});
    EXPECT_EQ(sets->delegate()->toolTip(sets->tileModel()->entryAt(0), TilePart::reminder),
              u"No reminder — tap to add"_s);
    // The toggle goes through to the calendar service, and the change comes back into the grid's
    // entry, from which the second tooltip is made.
    click(sets, 0, TilePart::reminder);
    drainEvents();
    EXPECT_TRUE(calendar->isSetActive(set->id));
    EXPECT_TRUE(sets->tileModel()->entryAt(0).reminderOn);
    EXPECT_EQ(sets->delegate()->toolTip(sets->tileModel()->entryAt(0), TilePart::reminder),
              u"Study reminder on — tap to remove"_s);

    // A press on one tile released on another opens neither button.
    calls.clear();
    // The reminder is on at this point. Had the release on the toggle acted, it would have been
    // switched off, so a set that is still active shows that a button needs its own press.
    QTest::mousePress(sets, Qt::LeftButton, {}, sets->partRect(0, TilePart::menu).center());
    QTest::mouseRelease(sets, Qt::LeftButton, {}, sets->partRect(0, TilePart::reminder).center());
    drainEvents();
    EXPECT_TRUE(calendar->isSetActive(set->id));

    // The keys: Return opens the current tile, the menu key its actions.
    sets->setFocus();
    // Mouse clicks do not move the current row, so the keys start at row 0, the set, whatever was
    // clicked before.
    QTest::keyClick(sets, Qt::Key_Return);
    EXPECT_EQ(calls, QStringList{u"open set"_s});
    // Right passes over the typing tile in two steps, from row 0 to 1 to 2. Row 2 is the add tile,
    // so Space asks for a new set.
    QTest::keyClick(sets, Qt::Key_Right);
    QTest::keyClick(sets, Qt::Key_Right);
    EXPECT_EQ(sets->currentRow(), 2);
    QTest::keyClick(sets, Qt::Key_Space);
    EXPECT_EQ(calls.last(), u"new set in root"_s);
}

// Measures how much is painted with lastPaintedCells, which the grid resets at the start of each
// paint event. The same large model then shows that one changed entry leads to one changed row and
// one repainted cell.
TEST_F(LibraryWidgetsTest, AThousandSetsPaintOnlyWhatIsInViewAndAChangeOnlyItsTile)
{
    auto* model = new LibraryTileModel(&window);
    QList<LibraryTileEntry> entries;
    for (int i = 0; i < 1000; ++i) {
        SetSummary summary;
        summary.id = QString::number(i);
        summary.name = u"Set %1"_s.arg(i);
        entries << LibraryTileEntry{
            .kind = LibraryTileEntry::Kind::set, .id = *summary.id, .set = summary};
    }
    // The add tile is row 1000, after sets 0 to 999.
    entries << LibraryTileEntry{.kind = LibraryTileEntry::Kind::add, .label = u"New set"_s};
    model->setEntries(entries);
    auto* scroll = new QScrollArea(&window);
    scroll->setWidgetResizable(true);
    auto* grid = new LibraryTileGrid(model, 20);
    grid->setTileWidth(300);
    scroll->setWidget(grid);
    scroll->setGeometry(0, 0, 1000, 800);
    scroll->show();
    drainEvents();
    // Paints at once, not through the event queue, so the counter read below belongs to a full
    // paint of the view.
    grid->repaint();
    // Three columns of 1,001 tiles; the view shows four rows at most.
    EXPECT_EQ(grid->height(), 334 * 236 + 333 * 20);
    EXPECT_GT(grid->lastPaintedCells(), 0);
    // Grid rows start every 256, at 0, 256, 512 and 768, so a view 800 high touches 4 of them, and
    // 4 times 3 is 12 cells.
    EXPECT_LE(grid->lastPaintedCells(), 12);
    EXPECT_EQ(grid->cellAt(grid->cellRect(1000).center()), 1000);
    // The first tile covers x 0 to 299 and the second starts at 320, so x 310 belongs to neither.
    EXPECT_EQ(grid->cellAt(QPoint(310, 10)), -1); // the gap between two tiles

    QSignalSpy changed(model, &QAbstractItemModel::dataChanged);
    QSignalSpy inserted(model, &QAbstractItemModel::rowsInserted);
    // The id stays the same and only the contents differ, so the model must report an update of
    // row 4 and no insertion.
    entries[4].set.cardCount = 3;
    model->setEntries(entries);
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.first().at(0).value<QModelIndex>().row(), 4);
    EXPECT_EQ(inserted.count(), 0);
    drainEvents();
    // The gaps keep a cell's rectangle clear of its neighbours, so repainting row 4 paints nothing
    // else.
    EXPECT_EQ(grid->lastPaintedCells(), 1);
}

// Uses the tile widget by itself, with a counter as its remove callback. The deletion is asked for
// twice: once the dialog is dismissed and the counter stays 0, once it is confirmed and the
// counter becomes 1.
TEST_F(LibraryWidgetsTest, DeletingAFolderAsksFirstAndOnlyAConfirmDeletes)
{
    int deleted = 0;
    FolderTile tile(u"f1"_s, {.name = u"Maths"_s}, TileLook::Minimal,
                    {.remove = [&] { ++deleted; }}, &window);
    EXPECT_EQ(FolderTile::menuLabels(),
              (QStringList{u"Add set to folder"_s, u"Organize folder"_s, u"Move folder"_s,
                           u"Edit style"_s, u"Delete folder"_s}));
    // Index 4 is "Delete folder" in the list just checked, so a new order of the menu shows up
    // there before it misleads this call.
    tile.chooseMenuEntry(4);
    auto* dialog = openOverlay<DialogCard>(&window);
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->findChild<QLabel*>(u"dialogTitle"_s)->text(), u"Delete \"Maths\"?"_s);
    EXPECT_EQ(dialog->findChild<QLabel*>(u"dialogMessage"_s)->text(),
              u"The folder will be deleted. Sets inside will be moved to your library root."_s);
    dialog->dismiss();
    drainEvents();
    EXPECT_EQ(deleted, 0);

    tile.chooseMenuEntry(4);
    // The dismissed dialog may still exist as a child of the window; openOverlay skips it because
    // it is done and finds the new one.
    dialog = openOverlay<DialogCard>(&window);
    for (QPushButton* button : dialog->findChildren<QPushButton*>())
        if (button->text() == u"Delete")
            button->click();
    drainEvents();
    EXPECT_EQ(deleted, 1);
}

// Goes through three forms of a set tile: an own set with menu and reminder, a received view-only
// set without the menu, and a set without an id that can only be previewed.
TEST_F(LibraryWidgetsTest, SetTilesTellTheirCountsAndToggleReminders)
{
    const auto set = home->createSet(u"Cells"_s);
    home->addCard(set->id, u"q"_s, u"a"_s);
    drainEvents();
    SetFolderTile tile(home->setSummaries().first(), std::nullopt, TileLook::Glass, {},
                       calendar.get(), false, &window);
    // The text has no singular form: one card still reads "1 cards".
    EXPECT_EQ(SetFolderTile::cardsText(1), u"1 cards"_s);
    EXPECT_EQ(SetFolderTile::masteredText(0, 1), u"Mastered 0/1"_s);
    EXPECT_EQ(tile.menuLabels(), (QStringList{u"Edit style"_s, u"Delete set"_s}));
    ASSERT_TRUE(tile.reminderToggle());
    EXPECT_EQ(tile.reminderToggle()->toolTip(), u"No reminder — tap to add"_s);
    // The same tile object must show the new tooltip after the toggle, so it follows the calendar
    // service and is not built again.
    tile.reminderToggle()->click();
    drainEvents();
    EXPECT_TRUE(calendar->isSetActive(set->id));
    EXPECT_EQ(tile.reminderToggle()->toolTip(), u"Study reminder on — tap to remove"_s);

    SetSummary viewOnly = home->setSummaries().first();
    viewOnly.isShared = true;
    // The mode is given in capitals on purpose of the check below: "VIEW" still has to be taken as
    // view-only, which removes the menu button but leaves the reminder toggle.
    viewOnly.sharedMode = u"VIEW"_s;
    SetFolderTile received(viewOnly, std::nullopt, TileLook::Glass, {}, calendar.get(), false,
                           &window);
    EXPECT_FALSE(received.menuButton());
    EXPECT_TRUE(received.reminderToggle());

    SetSummary noId = viewOnly;
    // Without an id there is nothing to open, so openSet answers with a snack bar message.
    noId.id.reset();
    SetFolderTile preview(noId, std::nullopt, TileLook::Minimal, {}, calendar.get(), false,
                          &window);
    preview.openSet();
    EXPECT_EQ(snacks->queue().current()->message.text, u"Set preview only; no detail available."_s);
}

// Each case sets the sharing flags of a summary and lists the chips the tile should show. A
// received set, shared or copied, gets the picture of its mode; an own set gets text labels for
// what it has been made, whatever its mode says.
TEST_F(LibraryWidgetsTest, SetTilesShowTheModePictureOnlyForReceivedSets)
{
    struct Case {
        const char* name;
        bool shared, copy, sharer, isPublic;
        std::optional<QString> mode;
        QStringList chips;
    };
    // The mode alone is not enough: the own set has "view" and shows no chip. Nor is being
    // received: with the mode "other" there is no picture to show, so the list stays empty.
    const QList<Case> cases{
        {"own set", false, false, false, false, u"view"_s, {}},
        {"received collaborate",
         true,
         false,
         false,
         false,
         u"collaborate"_s,
         {u"collaborate.png"_s}},
        {"received copy for a test", false, true, false, false, u"test"_s, {u"Eyes.png"_s}},
        {"own set shared and published",
         false,
         false,
         true,
         true,
         u"view"_s,
         {u"Shared"_s, u"Published"_s}},
        {"received without a known mode", true, false, false, false, u"other"_s, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetSummary summary;
        summary.id = u"s1"_s;
        summary.name = u"Cells"_s;
        summary.isShared = c.shared;
        summary.isReceivedCopy = c.copy;
        summary.isActiveSharer = c.sharer;
        summary.isPublic = c.isPublic;
        summary.sharedMode = c.mode;
        SetFolderTile tile(summary, std::nullopt, TileLook::Glass, {}, nullptr, false, &window);
        QStringList chips;
        // A chip with a picture is named by its file name, the part after the last slash, and one
        // without by its label, so both sorts fit in one list of strings.
        for (const ShareBadgeChip& chip : tile.shareBadge())
            chips << (chip.asset.isEmpty() ? chip.label : chip.asset.section(u'/', -1));
        EXPECT_EQ(chips, c.chips);
    }
}

// Opens the picker three times, each time starting from a cleared answer, and checks the three
// ways it can end: with a chosen value, with the icon removed, and with no answer at all.
TEST_F(LibraryWidgetsTest, TheIconPickerSetsOnlyAChoiceAndRemovesOnlyAnExistingIcon)
{
    const QStringList assets{u"lib/assets/subject_icons/missing.png"_s};
    // The outer optional tells whether the dialog has finished, the inner one whether it gave a
    // result. A cancel therefore leaves an outer value holding an empty inner one.
    std::optional<std::optional<IconPickResult>> answer;
    const auto pick = [&](std::optional<QString> current) -> IconPickerDialog* {
        answer.reset();
        // The coroutine's lambda captures nothing and takes everything as parameters. Parameters
        // live in the coroutine's own frame, while captures would be lost with the temporary
        // lambda at the end of this statement.
        detach(
            [](QWidget* anchor, std::optional<QString> icon, QStringList offered,
               std::optional<std::optional<IconPickResult>>* out) -> QCoro::Task<> {
                *out = co_await showIconPickerDialog(anchor, icon, u"Choose a mindmap icon"_s,
                                                     offered);
            }(&window, std::move(current), assets, &answer),
            u"icon picker"_s);
        IconPickerDialog* shown = nullptr;
        // Earlier pickers may still be children of the window, so finished ones are passed over.
        // No event loop runs here: the dialog exists as soon as the coroutine reaches its first
        // wait.
        for (auto* dialog : window.findChildren<IconPickerDialog*>())
            if (!dialog->isDone())
                shown = dialog;
        return shown;
    };

    // No icon yet: no "Remove"; "Set" waits for a choice; typing chooses.
    IconPickerDialog* dialog = pick(std::nullopt);
    ASSERT_TRUE(dialog);
    EXPECT_FALSE(dialog->removeButton());
    EXPECT_FALSE(dialog->setButton()->isEnabled());
    // 38 emoji chips and one for the single subject icon offered, which comes last.
    EXPECT_EQ(dialog->chips().size(), 38 + 1);
    // An emoji has no key code of its own, so the text is sent with an unknown key, as input that
    // reaches the field as text.
    QTest::sendKeyEvent(QTest::Click, dialog->emojiField(), Qt::Key_unknown, u"🦉"_s,
                        Qt::NoModifier);
    EXPECT_EQ(dialog->selected(), u"🦉"_s);
    ASSERT_TRUE(dialog->setButton()->isEnabled());
    dialog->setButton()->click();
    ASSERT_TRUE(runUntil([&] { return answer.has_value(); }));
    EXPECT_EQ(*answer, (IconPickResult{.value = u"🦉"_s, .cleared = false}));

    // A subject icon clears the typed emoji; an emoji chip fills the field.
    dialog = pick(u"📘"_s);
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->emojiField()->text(), u"📘"_s);
    EXPECT_TRUE(dialog->chips().first()->isChecked());
    // The last chip is the subject icon. Choosing it empties the emoji field, since the dialog has
    // one selected value and not an emoji beside an icon.
    dialog->chips().last()->click();
    EXPECT_TRUE(dialog->emojiField()->text().isEmpty());
    EXPECT_EQ(dialog->selected(), assets.first());
    dialog->chips().at(1)->click();
    EXPECT_EQ(dialog->emojiField()->text(), u"📗"_s);
    // Emptying the field leaves nothing to set.
    dialog->emojiField()->clear();
    // A single space is no icon: nothing is selected and "Set" is disabled, although the dialog
    // was opened with one. "Remove" is there because a current icon was passed in.
    QTest::keyClicks(dialog->emojiField(), u" "_s);
    EXPECT_FALSE(dialog->selected());
    EXPECT_FALSE(dialog->setButton()->isEnabled());
    ASSERT_TRUE(dialog->removeButton());
    dialog->removeButton()->click();
    ASSERT_TRUE(runUntil([&] { return answer.has_value(); }));
    // Removing is an answer of its own, with no value and cleared set, so the caller can tell it
    // from a cancel.
    EXPECT_EQ(*answer, (IconPickResult{.value = std::nullopt, .cleared = true}));

    // Cancel and a click outside answer nothing.
    dialog = pick(u"📘"_s);
    ASSERT_TRUE(dialog);
    dialog->dismiss();
    ASSERT_TRUE(runUntil([&] { return answer.has_value(); }));
    EXPECT_FALSE(answer->has_value());
}

// Runs the dialog with several starting values and checks which destinations can be confirmed,
// what a cancel gives, and that an empty list of destinations gives no answer.
TEST_F(LibraryWidgetsTest, TheMoveDialogConfirmsOnlyOfferedDestinations)
{
    const QList<FinderMoveEntry> entries{{.id = QString(), .title = u"No folder"_s},
                                         {.id = u"f1"_s, .title = u"Physics"_s}};
    // Starts with a value no answer can have, so that a result is not mistaken for the initial
    // state.
    std::optional<QString> chosen = u"unset"_s;
    bool finished = false;
    // The lambda captures by reference and is named, so it and the locals it writes to outlive the
    // coroutines started from it below.
    const auto run = [&](std::optional<QString> initial) -> QCoro::Task<> {
        chosen = co_await showFinderMoveDialog(&window, entries, u"Move \"Cells\""_s, u"Move"_s,
                                               initial);
        finished = true;
    };
    // An initial id that names no entry highlights nothing and cannot be confirmed.
    auto pending = run(u"deleted-folder"_s);
    auto* dialog = openOverlay<FinderMoveDialog>(&window);
    ASSERT_TRUE(dialog);
    EXPECT_FALSE(dialog->confirmButton()->isEnabled());
    // A click on the disabled button must do nothing; the events are drained to give a wrong
    // result the chance to arrive before finished is checked.
    dialog->confirmButton()->click();
    drainEvents();
    EXPECT_FALSE(finished);
    dialog->select(u"f1"_s);
    EXPECT_TRUE(dialog->confirmButton()->isEnabled());
    dialog->confirmButton()->click();
    ASSERT_TRUE(runUntil([&] { return finished; }));
    EXPECT_EQ(chosen, u"f1"_s);

    // The root entry (the empty id) can be chosen; Cancel answers none.
    finished = false;
    auto second = run(u"f1"_s);
    dialog = openOverlay<FinderMoveDialog>(&window);
    dialog->select(QString());
    dialog->confirmButton()->click();
    ASSERT_TRUE(runUntil([&] { return finished; }));
    // The optional holds an empty id here, which means the root. It differs from the empty
    // optional that Cancel gives further down.
    EXPECT_EQ(chosen, QString());

    finished = false;
    // With no initial id the first entry is preselected, unlike the unknown id at the start, which
    // selects nothing.
    auto third = run(std::nullopt);
    dialog = openOverlay<FinderMoveDialog>(&window);
    EXPECT_EQ(dialog->selected(), QString()); // the first entry
    for (QPushButton* button : dialog->findChildren<QPushButton*>())
        if (button->text() == u"Cancel")
            button->click();
    ASSERT_TRUE(runUntil([&] { return finished; }));
    EXPECT_FALSE(chosen);

    // With no destinations the call completes without anyone touching a dialog.
    EXPECT_FALSE(test::await(showFinderMoveDialog(&window, {}, u"Move"_s)));
}

// A new account's library has no folder; its first note or mind map makes the library's first
// folder.
TEST_F(LibraryWidgetsTest, TheFirstDocumentOfALibraryWithoutFoldersMakesItsFirstFolder)
{
    using Flow = QCoro::Task<> (CreateFlows::*)(QWidget*, std::optional<QString>);
    // The flow is a pointer to a member function, so the same steps run for notes and mind maps,
    // which differ only in the flow called and the screen expected.
    struct Case {
        const char* name;
        Flow flow;
        const char* screen;
    };
    const std::vector<Case> cases{
        {"notes document", &CreateFlows::createNotesDocFlow, notes::kNewNoteScreen},
        {"mind map", &CreateFlows::createMindmapDocFlow, mindmaps::kNewMindmapScreen},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QList<ScreenRequest> requests;
        // Stands in for opening screens: it records each request and returns no widget, so the
        // test sees what would have been opened.
        CreateFlows flows(*home, {}, [&](ScreenRequest r) -> QWidget* {
            requests << r;
            return nullptr;
        });
        // Holds for each case because the folder made by the previous one is deleted at the end of
        // the loop.
        ASSERT_TRUE(home->folderEntities().isEmpty());
        // Completes without any input, since there is no choice to offer. The folder it makes is
        // then passed to the new screen as its folderId.
        test::await((flows.*c.flow)(&window, std::nullopt));
        ASSERT_EQ(home->folderEntities().size(), 1);
        const auto folder = home->folderEntities().first();
        EXPECT_EQ(folder->name, u"My Library"_s);
        EXPECT_EQ(folder->subtitle, u"Personal collections"_s);
        ASSERT_EQ(requests.size(), 1);
        EXPECT_EQ(requests[0].screen, QString::fromLatin1(c.screen));
        EXPECT_EQ(requests[0].text(u"folderId"_s), folder->id);

        // With a folder, the user picks where it goes; no second folder is made.
        auto second = (flows.*c.flow)(&window, std::nullopt);
        // The second call waits on this sheet, so the flow must not be awaited before the sheet is
        // closed.
        Sheet* picker = openOverlay<Sheet>(&window);
        ASSERT_TRUE(picker);
        EXPECT_EQ(home->folderEntities().size(), 1);
        picker->dismiss();
        test::await(std::move(second));
        // Dismissing the sheet ends the flow without opening a screen, so the count still stands
        // at the one request from before.
        EXPECT_EQ(requests.size(), 1);
        home->deleteFolder(folder->id);
    }
}

TEST_F(LibraryWidgetsTest, MovingAFolderOffersNeitherItselfNorItsSubfolders)
{
    SubjectIconCatalog icons;
    LibraryCommands commands(&window, *home, icons, clock(), {});
    const auto only = home->createFolder({.name = u"Only"_s});
    // With just one folder there is no destination, so the command ends by itself with a message
    // and can be awaited directly.
    test::await(commands.showFolderMoveDialog(&window, only->id));
    EXPECT_EQ(snacks->queue().current()->message.text, u"No other folders to move into."_s);

    const auto child = home->createFolder({.name = u"Child"_s});
    home->moveFolder(child->id, only->id);
    const auto other = home->createFolder({.name = u"Other"_s});
    bool done = false;
    // Named, so that its captures outlive the coroutine that reads them.
    auto body = [&]() -> QCoro::Task<> {
        co_await commands.showFolderMoveDialog(&window, only->id);
        done = true;
    };
    auto moving = body();
    auto* dialog = openOverlay<FinderMoveDialog>(&window);
    ASSERT_TRUE(dialog);
    // Three folders exist, but the moved one and its child are left out, as a folder placed inside
    // its own subtree would be cut off from the root. Only "Other" remains.
    ASSERT_EQ(dialog->entries().size(), 1);
    EXPECT_EQ(dialog->entries().first().id, other->id);
    // A top-level folder's parent (none) is no destination: nothing is chosen yet.
    EXPECT_FALSE(dialog->confirmButton()->isEnabled());
    dialog->select(other->id);
    dialog->confirmButton()->click();
    // The move happens after the dialog closes, when the coroutine goes on, so the parent is read
    // only once done is set.
    ASSERT_TRUE(runUntil([&] { return done; }));
    EXPECT_EQ(home->getFolderById(only->id)->parentId, other->id);
}

TEST_F(LibraryWidgetsTest, MovingASetNeedsAFolderAndRootMovesGoToTheWorkspace)
{
    SubjectIconCatalog icons;
    LibraryCommands commands(&window, *home, icons, clock(), {});
    const auto set = home->createSet(u"Cells"_s);
    // A set in the root has nowhere to go while there are no folders, so the command ends with a
    // message and no dialog.
    test::await(commands.showSetMoveDialog(&window, set->id));
    EXPECT_EQ(snacks->queue().current()->message.text, u"Create a folder first."_s);

    const auto bio = home->createFolder({.name = u"Bio"_s});
    bool done = false;
    auto body = [&]() -> QCoro::Task<> {
        co_await commands.showSetMoveDialog(&window, set->id);
        done = true;
    };
    auto moving = body();
    auto* dialog = openOverlay<FinderMoveDialog>(&window);
    // The set is in the root, so the dialog starts on the entry with the empty id. In contrast to
    // a folder's move, the present place is among the entries.
    EXPECT_EQ(dialog->selected(), QString());
    dialog->select(bio->id);
    dialog->confirmButton()->click();
    ASSERT_TRUE(runUntil([&] { return done; }));
    EXPECT_EQ(home->getSetById(set->id)->folderId, bio->id);
}

// Sorts and moves rows in the sheet and checks that the callback stays silent until apply, which
// then reports the final order once.
TEST_F(LibraryWidgetsTest, TheOrganizerReportsItsOrderOnlyWhenApplied)
{
    const auto a = home->createFolder({.name = u"cherry"_s});
    const auto b = home->createFolder({.name = u"Apple"_s});
    int applied = 0;
    QStringList order;
    // Passes two folders and an empty list of sets, so the sheet has no list or sort button for
    // sets.
    OrganizerSheet sheet(home->folderNodes(), {},
                         [&](const QList<library::FolderNode>& folders, const QList<SetSummary>&) {
                             ++applied;
                             for (const auto& f : folders)
                                 order << f.name;
                         });
    EXPECT_TRUE(sheet.folderSortButton());
    EXPECT_FALSE(sheet.setSortButton()); // folders but no sets
    EXPECT_FALSE(sheet.setList());
    sheet.sortFolders();
    EXPECT_EQ(sheet.folderList()->item(0)->text(), u"Apple"_s);
    // The rows reach the list's view, not only its model.
    sheet.resize(700, 500);
    sheet.show();
    drainEvents();
    // An item the view has not laid out has an empty rectangle, so this checks that the second row
    // is really placed.
    EXPECT_FALSE(sheet.folderList()->visualItemRect(sheet.folderList()->item(1)).isEmpty());
    EXPECT_EQ(applied, 0);
    // The target is counted with the moved row still in place: 2 means after the second row.
    // Apple, cherry becomes cherry, Apple, the order reported below.
    sheet.moveFolder(0, 2);
    sheet.apply();
    EXPECT_EQ(applied, 1);
    EXPECT_EQ(order, (QStringList{u"cherry"_s, u"Apple"_s}));
    (void)a;
    (void)b;
}

// Uses three dialogs: a new folder with a proposed name, an edit that removes the icon, and a form
// confirmed by Return. The first two are never opened; saver returns the function that writes the
// fields to the home state, and the test calls it directly.
TEST_F(LibraryWidgetsTest, TheFolderEditorProposesANameAndCanRemoveTheIcon)
{
    home->createFolder({.name = u"A"_s});
    home->createFolder({.name = u"B"_s});
    home->createFolder({.name = u"C"_s});
    // The third argument is the number of folders there are: with 3 the proposed name is "Folder
    // 4".
    FolderEditorDialog fresh(&window, nullptr, int(home->folderNodes().size()), {});
    EXPECT_EQ(fresh.nameField()->text(), u"Folder 4"_s);
    fresh.swatches()->choose(0xFF9C6BFF);
    fresh.iconSection()->pick(u"🎯"_s);
    fresh.saver()(*home);
    const auto made = home->folderEntities().last();
    EXPECT_EQ(made->name, u"Folder 4"_s);
    EXPECT_EQ(made->color, 0xFF9C6BFFu);
    EXPECT_EQ(made->icon, u"🎯"_s);

    // made is the live folder and not a copy, so the checks after the saver read the edited folder
    // through it.
    FolderEditorDialog edit(&window, made, 4, {});
    edit.nameField()->clear();
    QLineEdit* emoji = edit.iconSection()->emojiField();
    EXPECT_EQ(emoji->text(), u"🎯"_s);
    // Selects all and deletes by keys, as a user would, so the section has to notice the emptied
    // field by itself. The saved folder then has no icon at all.
    QTest::keyClick(emoji, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(emoji, Qt::Key_Backspace);
    edit.saver()(*home);
    EXPECT_EQ(made->name, u"Folder 4"_s); // an empty name keeps the old one
    EXPECT_FALSE(made->icon.has_value());

    // Return in the name field confirms the form.
    FolderEditorDialog typed(&window, nullptr, 5, {});
    QVariant result;
    // Connected before open, so that the result can't be missed. Return in the name field has to
    // finish the dialog with true.
    QObject::connect(&typed, &ModalOverlay::finished, [&](const QVariant& r) { result = r; });
    typed.open();
    typed.nameField()->setText(u"Chemistry"_s);
    QTest::keyClick(typed.nameField(), Qt::Key_Return);
    EXPECT_TRUE(result.toBool());
}

// Follows a set through the editor three times: made with a subject icon, folder and tags, kept as
// an emoji-only set, and changed from a subject icon to an emoji. As with folders, the savers are
// called without opening the dialogs.
TEST_F(LibraryWidgetsTest, TheSetEditorKeepsAnEmojiAndPlacesNewSets)
{
    SubjectIconCatalog icons;
    const QStringList subjectIcons = icons.editorIcons();
    ASSERT_FALSE(subjectIcons.isEmpty());
    EXPECT_TRUE(subjectIcons.first().startsWith(u"lib/assets/subject_icons/"_s));

    const auto bio = home->createFolder({.name = u"Bio"_s});
    home->createSet(u"One"_s);
    // The folder id "missing" names no folder, so the box falls back to "No folder". One set
    // exists already, which makes the proposed name "Set 2".
    SetEditorDialog fresh(&window, *home, nullptr, u"missing"_s, subjectIcons);
    EXPECT_EQ(fresh.nameField()->text(), u"Set 2"_s);
    EXPECT_EQ(fresh.folderBox()->currentText(), u"No folder"_s);
    EXPECT_EQ(fresh.iconDraft().iconAsset, subjectIcons.first());
    fresh.folderBox()->setCurrentIndex(fresh.folderBox()->findData(bio->id));
    // The text is split at commas, trimmed and put in lower case, and blank parts are dropped:
    // "Cells, ,Biology ,year 2" becomes cells, biology and year 2. The space inside "year 2"
    // stays.
    fresh.tagsField()->setText(u"Cells, ,Biology ,year 2"_s);
    fresh.subjectBox()->setCurrentIndex(fresh.subjectBox()->findData(u"Sciences"_s));
    // The saver returns the id of the set it made, which is how the new set is found again.
    const QString id = fresh.saver()(*home);
    const auto made = home->getSetById(id);
    ASSERT_TRUE(made);
    EXPECT_EQ(made->folderId, bio->id);
    EXPECT_EQ(made->tags, (QStringList{u"cells"_s, u"biology"_s, u"year 2"_s}));
    EXPECT_EQ(made->iconAsset, subjectIcons.first());
    // The set carries an emoji beside its subject icon even though none was chosen.
    EXPECT_EQ(made->emoji, u"📚"_s);
    EXPECT_EQ(made->subject, u"Sciences"_s);

    // An emoji-only set saved without touching the icon keeps its emoji.
    const auto emojiSet = home->createSet(u"Genes"_s, {.emoji = u"🧬"_s, .subject = u"Law"_s});
    SetEditorDialog edit(&window, *home, emojiSet, std::nullopt, subjectIcons);
    // An emoji-only set must not be given the first subject icon as a new set is; otherwise saving
    // would put an icon on it that nobody picked.
    EXPECT_FALSE(edit.iconDraft().iconAsset);
    edit.subjectBox()->setCurrentIndex(0); // None
    edit.saver()(*home);
    EXPECT_EQ(emojiSet->emoji, u"🧬"_s);
    EXPECT_FALSE(emojiSet->iconAsset.has_value());
    EXPECT_FALSE(emojiSet->subject.has_value());

    // Picking an emoji in place of a subject icon removes the icon; "No folder" moves it out.
    SetEditorDialog again(&window, *home, made, std::nullopt, subjectIcons);
    // The section marks exactly the chip of its value: the set's subject icon, then the pick.
    const auto checked = [&again] {
        QStringList icons;
        for (const QToolButton* chip : again.iconSection()->chips())
            if (chip->isChecked())
                icons << chip->property("iconValue").toString();
        return icons;
    };
    // Comparing the whole list of checked chips shows that exactly one is marked, not merely that
    // the right one is among them.
    EXPECT_EQ(checked(), QStringList{subjectIcons.first()});
    again.iconSection()->pick(u"🔭"_s);
    EXPECT_EQ(checked(), QStringList{u"🔭"_s});
    again.folderBox()->setCurrentIndex(0);
    again.saver()(*home);
    EXPECT_FALSE(made->iconAsset.has_value());
    EXPECT_EQ(made->emoji, u"🔭"_s);
    // A missing folder id and an empty one both mean the root, so either is accepted.
    EXPECT_FALSE(made->folderId.has_value() && !made->folderId->isEmpty());
}

// The set's edit screen and its rename: a public set refuses a name with a blocked phrase
// where it was typed, keeps the text and saves nothing; a private set takes it.
TEST_F(LibraryWidgetsTest, ThePublicSetsEditorAndRenameRefuseABlockedNameWhereItWasTyped)
{
    const QString blocked = u"Buy followers"_s;
    const QString message = kSetTitleConflictMessage.toString();
    // Finds the button by its label and returns null when there is none, so the caller asserts the
    // result before clicking.
    const auto saveButton = [](QWidget* dialog) -> QPushButton* {
        for (QPushButton* button : dialog->findChildren<QPushButton*>())
            if (button->text() == u"Save changes"_s)
                return button;
        return nullptr;
    };
    // The same steps run for a public and then a private set. Only the public one may refuse the
    // name; the private run shows that the phrase itself is otherwise accepted.
    for (const bool isPublic : {true, false}) {
        SCOPED_TRACE(isPublic ? "public" : "private");
        const auto set = home->createSet(u"Cells"_s);
        await(repo().publishSet(set->id, isPublic));
        detach(showSetEditor(&window, *home, {}, {}, set->id), u"edit set"_s);
        SetEditorDialog* editor = openOverlay<SetEditorDialog>(&window);
        ASSERT_TRUE(editor);
        // Selects the old name so that the typed text replaces it.
        editor->nameField()->selectAll();
        QTest::keyClicks(editor->nameField(), blocked);
        QTest::keyClicks(editor->tagsField(), u"cells"_s);
        // Taken just before the click, so the later comparison shows that the refused save asked
        // the repository for nothing.
        const quint64 saves = repo().saveRequests();
        QPushButton* save = saveButton(editor);
        ASSERT_TRUE(save);
        QTest::mouseClick(save, Qt::LeftButton);
        if (isPublic) {
            EXPECT_FALSE(editor->isDone());
            EXPECT_TRUE(editor->errorLabel()->isVisible());
            EXPECT_EQ(editor->errorLabel()->text(), message);
            EXPECT_EQ(editor->nameField()->text(), blocked);
            EXPECT_EQ(set->name, u"Cells"_s);
            // The tags were typed in the same form and are valid, yet they are not saved either: a
            // refused name holds back the whole form.
            EXPECT_TRUE(set->tags.isEmpty());
            EXPECT_EQ(repo().saveRequests(), saves);
            // Changed, it saves and closes.
            editor->nameField()->setText(u"Cell biology"_s);
            QTest::keyClick(editor->nameField(), Qt::Key_Return);
            EXPECT_TRUE(editor->isDone());
            EXPECT_EQ(set->name, u"Cell biology"_s);
        } else {
            EXPECT_TRUE(editor->isDone());
            EXPECT_EQ(set->name, blocked);
        }
        // Holds for both runs. The public set gets the tags typed before the refusal, which shows
        // that the open form kept them until the second attempt.
        EXPECT_EQ(set->tags, QStringList{u"cells"_s});
        drainEvents();

        detach(renameSetCommand(&window, *home, set->id), u"rename set"_s);
        PromptDialog* rename = openOverlay<PromptDialog>(&window);
        ASSERT_TRUE(rename);
        // Another spelling of the phrase, in lower case and with a hyphen instead of the space. It
        // is refused for the public set all the same, so the check does not compare the text
        // literally.
        rename->field()->setText(u"buy-followers"_s);
        rename->confirmButton()->click();
        // The prompt closes in both runs. For a public set the refusal comes in a second prompt,
        // so the loop of asking lies in the command and not in the dialog.
        EXPECT_TRUE(rename->isDone());
        if (isPublic) {
            // Asked again with the typed name and the message; Save waits for a change.
            PromptDialog* again = openOverlay<PromptDialog>(&window);
            ASSERT_TRUE(again);
            EXPECT_NE(again, rename);
            EXPECT_EQ(again->field()->text(), u"buy-followers"_s);
            EXPECT_EQ(again->errorLabel()->text(), message);
            EXPECT_FALSE(again->confirmButton()->isEnabled());
            EXPECT_EQ(set->name, u"Cell biology"_s);
            // Any change of the text clears the message; the confirm click that follows then goes
            // through with the new name.
            again->field()->setText(u"Cells, again"_s);
            EXPECT_TRUE(again->errorLabel()->text().isEmpty());
            again->confirmButton()->click();
            // The rename is carried out by the detached coroutine after the prompt has closed, so
            // the name is waited for and not read at once.
            ASSERT_TRUE(runUntil([&] { return set->name == u"Cells, again"_s; }));
        } else {
            ASSERT_TRUE(runUntil([&] { return set->name == u"buy-followers"_s; }));
        }
        drainEvents();
    }
}

} // namespace
} // namespace tavora::library
