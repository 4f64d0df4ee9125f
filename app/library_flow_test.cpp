// The product tours, a folder's mind-map tiles and a new set's first cards as a new user meets
// them, in whole windows against the local backend.

#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

#include "src/features/cards/card_composer_page.h"
#include "src/features/home/design_choice_dialog.h"
#include "src/features/home/tutorial_button.h"
#include "src/features/library/finder_move_dialog.h"
#include "src/features/library/folder_content_tile.h"
#include "src/features/library/folder_detail_page.h"
#include "src/features/library/icon_picker_dialog.h"
#include "src/features/library/set_editor.h"
#include "src/features/mindmaps/editor/mindmap_editor_page.h"
#include "src/features/mindmaps/editor/mindmap_editor_state.h"
#include "src/features/mindmaps/mindmap_index.h"
#include "src/features/notes/library/document_library.h"
#include "src/features/onboarding/onboarding_feature.h"
#include "src/features/onboarding/tutorial_bubble.h"
#include "src/features/onboarding/tutorial_overlay.h"
#include "src/features/onboarding/zendro_tutorial_layer.h"
#include "src/features/onboarding/zendro_tutorial_service.h"
#include "src/features/sets/set_detail_page.h"
#include "src/providers/home_state.h"
#include "src/routing/app_router.h"
#include "src/shared/data/flash_repository.h"
#include "src/shared/widgets/dialogs.h"
#include "src/shared/widgets/page_stack.h"
#include "src/shared/widgets/snack_bar.h"
#include "whole_window_fixture.h"

namespace tavora::test {
namespace {

using library::FolderContentTile;
using library::FolderDetailPage;
using onboarding::TutorialBubble;
using onboarding::ZendroTutorialLayer;
using onboarding::ZendroTutorialService;

// Adds the steps the tests below share: bringing a new user past the dialogs that follow signing
// up, and finding the page, bubble or title that shows at the moment. The helpers keep no state of
// their own. They search the live window at each call, so they can be used again after pages have
// come and gone.
class LibraryFlowTest : public WholeWindowTest {
protected:
    // A new user at home: signed up, AI sharing answered, the first design chosen and the
    // greeting tour skipped.
    std::unique_ptr<Window> newUserAtHome(const QString& name, const QString& email)
    {
        auto window = openWindow(name);
        signUp(*window, email);
        answerAiConsent(*window);
        // The dialog comes some time after the consent answer, so it is polled for. This helper
        // returns a value, which rules out the ASSERT macros; a failed EXPECT is recorded and the
        // steps go on.
        EXPECT_TRUE(runUntil([&] { return window->view.findChild<home::DesignChoiceDialog*>(); }));
        // A finished dialog may still be among the view's children, and one may not have its tiles
        // yet. Both are passed over, and first() is only reached on a list that has something in
        // it.
        for (auto* dialog : window->view.findChildren<home::DesignChoiceDialog*>())
            if (!dialog->isDone() && !dialog->tiles().isEmpty())
                QTest::mouseClick(dialog->tiles().first(), Qt::LeftButton);
        drainEvents();
        ZendroTutorialService* tour = onboarding::tutorialOf(window->tree());
        // The start of the greeting tour is waited for before it is ended, so that it does not
        // begin later, over the steps of the test itself.
        EXPECT_TRUE(runUntil([tour] { return tour->active(); }));
        tour->end();
        drainEvents();
        return window;
    }

    static HomeState& home(Window& window) { return window.tree().homeState(); }
    static FlashRepository& repo(Window& window)
    {
        return window.engine->context.service<FlashRepository>();
    }
    static PageStack* navigator(Window& window) { return window.app().routerView()->navigator(); }

    // The bubble on screen: the one of the overlay that shows.
    static TutorialBubble* bubble(Window& window)
    {
        // The search covers the whole view and can return bubbles that are hidden, so visibility
        // decides. A null result means that no bubble shows, which the tests use to check that a
        // tour has left the screen.
        for (auto* b : window.view.findChildren<TutorialBubble*>())
            if (b->isVisible())
                return b;
        return nullptr;
    }

    static void next(Window& window)
    {
        TutorialBubble* shown = bubble(window);
        // A failed ASSERT leaves only this helper. The calling test records the failure and
        // carries on with its next line.
        ASSERT_NE(shown, nullptr);
        QTest::mouseClick(shown->nextButton(), Qt::LeftButton);
        // The click is worked off before returning, so that the caller sees the step, and the
        // bubble, that follow from it.
        drainEvents();
    }

    static void skip(Window& window)
    {
        TutorialBubble* shown = bubble(window);
        ASSERT_NE(shown, nullptr);
        // The button is looked up by object name below the visible bubble, so a button of the same
        // name in a hidden bubble is not hit.
        QTest::mouseClick(shown->findChild<QPushButton*>(QStringLiteral("tutorialSkip")),
                          Qt::LeftButton);
        drainEvents();
    }

    // Opens a folder's page as its tile does; answers the page inside the tour's layer.
    static FolderDetailPage* openFolder(Window& window, const QString& folderId)
    {
        window.app().openScreen(screenRequest(
            QString::fromLatin1(screens::kFolder), QStringLiteral("Folder"),
            {{QStringLiteral("folderId"), folderId}, {QStringLiteral("dark"), false}}));
        // A QPointer turns null by itself if the page is deleted while events run, so neither the
        // wait nor the return hands out a dangling pointer. Callers check the result for null.
        QPointer<FolderDetailPage> page;
        runUntil([&] {
            // The top of the stack is asked again on each round, since it may still be the former
            // page when the wait begins. findChild searches only below the widget it is called on,
            // never the widget itself.
            page = navigator(window)->top()
                       ? navigator(window)->top()->findChild<FolderDetailPage*>()
                       : nullptr;
            // Finding the page is not enough. The tests go straight on to its grid and buttons, so
            // the wait lasts until the page reports itself ready.
            return page && page->state() == FolderDetailPage::State::ready;
        });
        drainEvents();
        return page;
    }

    static QString topTitle(Window& window)
    {
        QWidget* top = navigator(window)->top();
        // An empty stack gives an empty title, so a wait that compares titles can run while pages
        // change.
        return top ? top->accessibleName() : QString();
    }
};

TEST_F(LibraryFlowTest, TheHomeTourStartsFromTheHelpButtonAndFromTheAccountPanelOnToday)
{
    auto window = newUserAtHome(QStringLiteral("main"), QStringLiteral("tour@example.com"));
    ZendroTutorialService* tour = onboarding::tutorialOf(window->tree());
    auto* help = window->view.findChild<home::TutorialButton*>();
    ASSERT_NE(help, nullptr);
    QTest::mouseClick(help, Qt::LeftButton);
    drainEvents();
    ASSERT_TRUE(tour->active());
    // The home tour is recognised by what it is not: active, with neither the folder flag nor the
    // library flag set.
    EXPECT_FALSE(tour->folderTour() || tour->libraryTour());
    ASSERT_EQ(tour->totalSteps(), 8);
    // Eight steps have the indexes 0 to 7, so seven clicks lead from the first step to the last.
    // The eighth click, on the button that now reads "Get started!", ends the tour.
    for (int step = 0; step < 7; ++step)
        next(*window);
    EXPECT_EQ(tour->stepIndex(), 7);
    EXPECT_EQ(bubble(*window)->nextButton()->text(), QStringLiteral("Get started!"));
    next(*window);
    EXPECT_FALSE(tour->active());
    // The service being inactive and the bubble being gone are two separate facts, one about the
    // state and one about the window, so both are checked.
    EXPECT_EQ(bubble(*window), nullptr);

    // "App Tour" on the Profile tab goes back to Today for the tour.
    home(*window).selectTab(3);
    QPushButton* appTour = nullptr;
    // The button may exist before its tab is on screen, so the wait asks for visibility as well.
    // The pointer is declared outside the lambda because it is used after the wait.
    ASSERT_TRUE(runUntil([&] {
        appTour = window->view.findChild<QPushButton*>(QStringLiteral("appTourButton"));
        return appTour && appTour->isVisible();
    }));
    // click() triggers the button without a mouse position, so the panel need not be scrolled to
    // it.
    appTour->click();
    drainEvents();
    EXPECT_EQ(home(*window).selectedTab(), 0);
    ASSERT_TRUE(tour->active());
    EXPECT_FALSE(tour->folderTour() || tour->libraryTour());
    skip(*window);
    EXPECT_FALSE(tour->active());
}

TEST_F(LibraryFlowTest, TheLibraryTourRunsOnceWhenTheLibraryFirstShows)
{
    auto window = newUserAtHome(QStringLiteral("main"), QStringLiteral("lib@example.com"));
    ZendroTutorialService* tour = onboarding::tutorialOf(window->tree());
    home(*window).selectTab(1);
    // Both conditions are needed, because active() alone does not tell which tour is running.
    ASSERT_TRUE(runUntil([tour] { return tour->active() && tour->libraryTour(); }));
    // The preference is already set while the tour is still on its first step, so the tour counts
    // as shown from its start and not from its end. A missing entry reads as false and fails the
    // check.
    EXPECT_TRUE(
        window->engine->context.preferences().getBool("tv_library_tour_v1").value_or(false));
    ASSERT_EQ(tour->totalSteps(), 4);
    next(*window);
    // The folder section is found and lit.
    ASSERT_TRUE(runUntil([tour] { return tour->spotlightRect().has_value(); }));
    next(*window);
    ASSERT_TRUE(runUntil([tour] { return tour->spotlightRect().has_value(); }));
    // Two clicks lead from index 0 to index 2, the third of four steps. Skipping from there shows
    // that a tour can be ended before its last step.
    EXPECT_EQ(tour->stepIndex(), 2);
    skip(*window);
    EXPECT_FALSE(tour->active());
}

TEST_F(LibraryFlowTest, TheFolderTourStartsFromTheFolderPagesHelpButtonOnlyOverThatPage)
{
    auto window = newUserAtHome(QStringLiteral("main"), QStringLiteral("folder@example.com"));
    ZendroTutorialService* tour = onboarding::tutorialOf(window->tree());
    // The folder is made straight in the repository, without a dialog, as the test is only about
    // the tour on its page.
    const QString folderId = repo(*window).createFolder({.name = QStringLiteral("Biology")})->id;
    FolderDetailPage* page = openFolder(*window, folderId);
    ASSERT_NE(page, nullptr);
    ASSERT_NE(page->tourButton(), nullptr);
    EXPECT_EQ(page->tourButton()->toolTip(), QStringLiteral("Folder tour"));
    QTest::mouseClick(page->tourButton(), Qt::LeftButton);
    drainEvents();
    ASSERT_TRUE(tour->active());
    ASSERT_TRUE(tour->folderTour());
    ASSERT_EQ(tour->totalSteps(), 4);
    // Only the folder page's layer shows it.
    int showing = 0;
    // The view may hold several tour layers, one around each page that has one. A layer has an
    // overlay only while it shows the tour, so the count must come to 1, and that layer must
    // enclose the folder page.
    for (auto* layer : window->view.findChildren<ZendroTutorialLayer*>())
        if (layer->overlay()) {
            ++showing;
            EXPECT_TRUE(layer->isAncestorOf(page));
        }
    EXPECT_EQ(showing, 1);

    // Step 2 lights the item grid, step 3 the actions row.
    next(*window);
    // The rectangle is an optional that may be empty until the target is found, so it has to be
    // waited for before it is dereferenced below.
    ASSERT_TRUE(runUntil([tour] { return tour->spotlightRect().has_value(); }));
    // The spotlight is kept in screen coordinates. The expected rectangle is therefore the grid's
    // top left corner mapped to the screen, with the grid's own size and no margin around it.
    EXPECT_EQ(*tour->spotlightRect(),
              QRect(page->itemGrid()->mapToGlobal(QPoint()), page->itemGrid()->size()));
    next(*window);
    ASSERT_TRUE(runUntil([tour] { return tour->spotlightRect().has_value(); }));
    EXPECT_EQ(*tour->spotlightRect(),
              QRect(page->actionsRow()->mapToGlobal(QPoint()), page->actionsRow()->size()));
    // This third click reaches index 3, the last of the four steps, where the button changes its
    // text. The click after it ends the tour.
    next(*window);
    EXPECT_EQ(bubble(*window)->nextButton()->text(), QStringLiteral("Get started!"));
    next(*window);
    EXPECT_FALSE(tour->active());

    // Again, and skipped half way.
    QTest::mouseClick(page->tourButton(), Qt::LeftButton);
    drainEvents();
    // The second run has to start again at the first step: one click leads to the second, and the
    // skip is made from there.
    next(*window);
    skip(*window);
    EXPECT_FALSE(tour->active());
    EXPECT_EQ(bubble(*window), nullptr);
}

TEST_F(LibraryFlowTest, AMindMapsTileMenuRenamesChangesTheIconExportsPublishesAndDeletes)
{
    auto window = newUserAtHome(QStringLiteral("main"), QStringLiteral("maps@example.com"));
    const QString folderId = repo(*window).createFolder({.name = QStringLiteral("Biology")})->id;
    mindmaps::MindmapIndex& maps = window->engine->context.service<mindmaps::MindmapIndex>();
    // The map gets the same title as its folder, "Biology". The rename checks below start from
    // that title.
    const FlashMindmap made = await(maps.createMindmap(folderId, QStringLiteral("Biology")));
    FolderDetailPage* page = openFolder(*window, folderId);
    ASSERT_NE(page, nullptr);
    // The tile is looked up at each use instead of being kept, because a change to the map may
    // make the page rebuild its tiles. Taking the first tile found is enough while the folder
    // holds a single item.
    const auto tile = [&]() -> FolderContentTile* {
        return page->itemGrid() ? page->itemGrid()->findChild<FolderContentTile*>() : nullptr;
    };
    ASSERT_TRUE(runUntil([&] { return tile() != nullptr; }));
    ASSERT_TRUE(tile()->hasMenu());
    EXPECT_EQ(tile()->menuLabels(),
              (QStringList{"Change icon", "Rename", "Move", "Export", "Publish", "Delete"}));

    // Rename: a blank name changes nothing, a new one is stored trimmed.
    const auto rename = [&](const QString& text) {
        tile()->chooseMenuValue(QStringLiteral("rename"));
        PromptDialog* dialog = nullptr;
        // This lambda runs twice, and the dialog of the first run may still be in the widget tree
        // during the second. The isDone() check makes sure that the open one is used.
        ASSERT_TRUE(runUntil([&] {
            for (auto* shown : window->view.findChildren<PromptDialog*>())
                if (!shown->isDone())
                    dialog = shown;
            return dialog != nullptr;
        }));
        // The field starts with the current title. That is "Biology" in both runs, because the
        // blank name of the first run changed nothing.
        EXPECT_EQ(dialog->field()->text(), maps.mindmapsForFolder(folderId)[0].title);
        dialog->field()->setText(text);
        QTest::keyClick(dialog->field(), Qt::Key_Return);
        drainEvents();
    };
    rename(QStringLiteral("   "));
    EXPECT_EQ(maps.mindmapsForFolder(folderId)[0].title, QStringLiteral("Biology"));
    rename(QStringLiteral("  Cells  "));
    // The input "  Cells  " has to arrive as exactly "Cells". The change is polled for, since it
    // need not have reached the index when the events are drained.
    ASSERT_TRUE(runUntil([&] { return maps.mindmapsForFolder(folderId)[0].title == "Cells"; }));

    // Change icon: the picker's "Set" stays off until something is chosen.
    tile()->chooseMenuValue(QStringLiteral("icon"));
    library::IconPickerDialog* picker = nullptr;
    ASSERT_TRUE(runUntil([&] {
        picker = window->view.findChild<library::IconPickerDialog*>();
        return picker && !picker->isDone();
    }));
    // The map has no icon yet, so the picker offers nothing to remove.
    EXPECT_EQ(picker->removeButton(), nullptr);
    EXPECT_FALSE(picker->setButton()->isEnabled());
    // The position is tied to the order of the picker's chips. If that order changes, the wait
    // below for this very icon fails.
    picker->chips().at(6)->click(); // 🧠
    ASSERT_TRUE(picker->setButton()->isEnabled());
    picker->setButton()->click();
    ASSERT_TRUE(runUntil(
        [&] { return maps.mindmapsForFolder(folderId)[0].icon == QStringLiteral("🧠"); }));

    // Export leads to its screen; publishing opens no page but asks over this one (or tells
    // why it cannot), and the page stays.
    const int depth = navigator(*window)->depth();
    tile()->chooseMenuValue(QStringLiteral("export"));
    drainEvents();
    EXPECT_EQ(topTitle(*window), QStringLiteral("Export mindmap"));
    // Going back restores the depth noted above, which the publish check compares against.
    navigator(*window)->pop();
    drainEvents();
    tile()->chooseMenuValue(QStringLiteral("publish"));
    DialogCard* asked = nullptr;
    // Either outcome ends the wait: a dialog that is still open, or a message in the snack bar.
    ASSERT_TRUE(runUntil([&] {
        asked = window->view.findChild<DialogCard*>();
        const SnackBarHost* snacks = window->view.findChild<SnackBarHost*>();
        return (asked && !asked->isDone()) || (snacks && snacks->queue().current());
    }));
    EXPECT_EQ(navigator(*window)->depth(), depth);
    // An open dialog would lie over the page and be in the way of the mouse tap that follows, so
    // it is closed first. In the other outcome there is nothing to close.
    if (asked && !asked->isDone())
        asked->dismiss();
    drainEvents();
    ASSERT_EQ(navigator(*window)->depth(), depth);

    // A tap opens the editor once the stored map is read; back stores the edited map first.
    QTest::mouseClick(tile(), Qt::LeftButton, {}, QPoint(40, 40));
    ASSERT_TRUE(runUntil([&] { return topTitle(*window) == QStringLiteral("Mind-map editor"); }));
    // The cast gives null if the top page carries the expected title but is of another class.
    auto* editor = qobject_cast<mindmaps::MindMapEditorPage*>(navigator(*window)->top());
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->state().map().title, QStringLiteral("Cells"));
    // The node is added through the editor's own service, below the root, which makes it an
    // unsaved edit of the open map.
    editor->state().service().addNode(QStringLiteral("Nucleus"), mindmap::kRootId, QString());
    QTest::mouseClick(editor->backButton(), Qt::LeftButton);
    ASSERT_TRUE(runUntil([&] { return topTitle(*window) != QStringLiteral("Mind-map editor"); }));
    // The saved map is checked in two places: first the entry that the index lists, then the copy
    // loaded from the store. An edit that only reached the list would pass the first check and
    // fail the second.
    const FlashMindmap saved = maps.mindmapsForFolder(folderId)[0];
    ASSERT_TRUE(saved.content);
    // Two nodes are the root and the added "Nucleus".
    EXPECT_EQ(mindmap::MindMapData::fromJson(*saved.content).nodeCount(), 2);
    const std::optional<FlashMindmap> stored = await(maps.loadStoredMindmap(saved.id));
    ASSERT_TRUE(stored && stored->content);
    EXPECT_EQ(mindmap::MindMapData::fromJson(*stored->content).nodeCount(), 2);
    drainEvents();

    // Delete asks nothing.
    tile()->chooseMenuValue(QStringLiteral("delete"));
    // No dialog is answered between the menu choice and this wait, so the list can only become
    // empty if deleting needs no confirmation.
    ASSERT_TRUE(runUntil([&] { return maps.mindmapsForFolder(folderId).isEmpty(); }));

    // "New mindmap" stores a map titled with the folder's name and opens its editor.
    window->app().openScreen(mindmaps::newMindmapRequest(folderId));
    ASSERT_TRUE(runUntil([&] { return topTitle(*window) == QStringLiteral("Mind-map editor"); }));
    auto* fresh = qobject_cast<mindmaps::MindMapEditorPage*>(navigator(*window)->top());
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(fresh->state().map().title, QStringLiteral("Biology"));
    // Exactly one map shows that the new one is stored while its editor is still open, and that
    // the deleted one has not come back.
    ASSERT_EQ(maps.mindmapsForFolder(folderId).size(), 1);
    EXPECT_EQ(maps.mindmapsForFolder(folderId)[0].title, QStringLiteral("Biology"));
    navigator(*window)->pop();
    drainEvents();
    tile()->chooseMenuValue(QStringLiteral("delete"));
    ASSERT_TRUE(runUntil([&] { return maps.mindmapsForFolder(folderId).isEmpty(); }));
    // The tile leaves the page separately from the index entry, so its going is waited for on its
    // own.
    EXPECT_TRUE(runUntil([&] { return tile() == nullptr; }));
    EXPECT_EQ(made.folderId, folderId);
}

TEST_F(LibraryFlowTest, ANotesTileOpensRenamesChangesTheIconMovesAndDeletes)
{
    auto window = newUserAtHome(QStringLiteral("main"), QStringLiteral("notes@example.com"));
    const QString bio = repo(*window).createFolder({.name = QStringLiteral("Biology")})->id;
    const QString chem = repo(*window).createFolder({.name = QStringLiteral("Chemistry")})->id;
    notes::DocumentLibrary& library = window->engine->context.service<notes::DocumentLibrary>();
    const notes::DocumentMeta made =
        await(library.createEncoded(bio, QStringLiteral("Lecture"), "{\"pages\":[]}"));
    // The last argument is the text that the tile shows as its cover. Creating the note passes no
    // such text, so this second save is needed for the cover check below.
    await(library.saveEncoded(bio, made.id, "{\"pages\":[]}", QStringLiteral("Cells divide")));

    FolderDetailPage* page = openFolder(*window, bio);
    ASSERT_NE(page, nullptr);
    // The lambda captures `page` by reference. When `page` is set to the other folder's page
    // further down, the same lambda searches there.
    const auto tile = [&]() -> FolderContentTile* {
        return page->itemGrid() ? page->itemGrid()->findChild<FolderContentTile*>() : nullptr;
    };
    ASSERT_TRUE(runUntil([&] { return tile() != nullptr; }));
    EXPECT_EQ(tile()->shownTitle(), QStringLiteral("Lecture"));
    EXPECT_EQ(tile()->coverText(), QStringLiteral("Cells divide"));
    // Notes have no exporters: that row is left out.
    EXPECT_EQ(tile()->menuLabels(),
              (QStringList{"Change icon", "Rename", "Move", "Publish", "Delete"}));

    // A tap opens the notes editor's screen over the page.
    const int depth = navigator(*window)->depth();
    QTest::mouseClick(tile(), Qt::LeftButton, {}, QPoint(40, 60));
    // Only the depth is checked, one more than before the tap, and not which class of page was
    // opened.
    ASSERT_TRUE(runUntil([&] { return navigator(*window)->depth() == depth + 1; }));
    navigator(*window)->pop();
    drainEvents();

    // Each call asks the library for the folder's list again, so these checks do not depend on
    // what the tile shows.
    const auto onDisk = [&](const QString& folder) { return await(library.list(folder)); };
    // Rename: stored trimmed, by hand, and the tile follows.
    tile()->chooseMenuValue(QStringLiteral("rename"));
    PromptDialog* prompt = nullptr;
    ASSERT_TRUE(runUntil([&] {
        for (auto* shown : window->view.findChildren<PromptDialog*>())
            if (!shown->isDone())
                prompt = shown;
        return prompt != nullptr;
    }));
    EXPECT_EQ(prompt->field()->text(), QStringLiteral("Lecture"));
    prompt->field()->setText(QStringLiteral("  Mitosis  "));
    QTest::keyClick(prompt->field(), Qt::Key_Return);
    // There may be no tile for a moment while the page takes over the change, so the pointer is
    // tested before its title is read.
    ASSERT_TRUE(runUntil([&] { return tile() && tile()->shownTitle() == "Mitosis"; }));
    // A title given through the prompt also sets this flag, which is stored beside the name.
    EXPECT_TRUE(onDisk(bio).first().nameManuallySet);

    tile()->chooseMenuValue(QStringLiteral("icon"));
    library::IconPickerDialog* picker = nullptr;
    ASSERT_TRUE(runUntil([&] {
        picker = window->view.findChild<library::IconPickerDialog*>();
        return picker && !picker->isDone();
    }));
    picker->chips().at(0)->click();
    picker->setButton()->click();
    // The check asks only that some icon is stored, not which one. first() can be called because
    // the folder still holds its one note.
    ASSERT_TRUE(runUntil([&] { return onDisk(bio).first().icon.has_value(); }));

    // Move: the dialog offers the folders; the note leaves this page for the other's.
    tile()->chooseMenuValue(QStringLiteral("move"));
    library::FinderMoveDialog* mover = nullptr;
    ASSERT_TRUE(runUntil([&] {
        for (auto* shown : window->view.findChildren<library::FinderMoveDialog*>())
            if (!shown->isDone())
                mover = shown;
        return mover != nullptr;
    }));
    EXPECT_EQ(mover->entries().size(), 2);
    mover->select(chem);
    mover->confirmButton()->click();
    // The note was the only item here, so the move is done on this page when no tile is left.
    ASSERT_TRUE(runUntil([&] { return tile() == nullptr; }));
    EXPECT_TRUE(onDisk(bio).isEmpty());
    ASSERT_EQ(onDisk(chem).size(), 1);
    // The kept name shows that the renamed note itself arrived in the other folder.
    EXPECT_EQ(onDisk(chem).first().name, QStringLiteral("Mitosis"));
    navigator(*window)->pop();
    drainEvents();

    // Delete, from the other folder's page, asks nothing.
    page = openFolder(*window, chem);
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(runUntil([&] { return tile() != nullptr; }));
    tile()->chooseMenuValue(QStringLiteral("delete"));
    ASSERT_TRUE(runUntil([&] { return tile() == nullptr; }));
    EXPECT_TRUE(onDisk(chem).isEmpty());
}

TEST_F(LibraryFlowTest, ANewSetOpensTheComposerForItsFirstCardsThenItsPage)
{
    auto window = newUserAtHome(QStringLiteral("main"), QStringLiteral("sets@example.com"));
    FlashRepository& repository = repo(*window);
    const QString folderId = repository.createFolder({.name = QStringLiteral("Biology")})->id;
    FolderDetailPage* page = openFolder(*window, folderId);
    ASSERT_NE(page, nullptr);

    // Creates a set named `name` from the folder page's "New set".
    const auto createSet = [&](const QString& name) {
        page->runAction(library::FolderAction::newSet);
        library::SetEditorDialog* editor = nullptr;
        ASSERT_TRUE(runUntil([&] {
            editor = window->view.findChild<library::SetEditorDialog*>();
            return editor && !editor->isDone();
        }));
        editor->nameField()->setText(name);
        // The button is found by its text among all the buttons of the dialog.
        for (auto* button : editor->findChildren<QPushButton*>())
            if (button->text() == QStringLiteral("Create"))
                button->click();
        drainEvents();
    };
    // Null until the composer itself is the top page, so the same lambda serves as the condition
    // of a wait and then as the way to reach the page.
    const auto composer = [&]() -> cards::CardComposerPage* {
        return qobject_cast<cards::CardComposerPage*>(navigator(*window)->top());
    };
    const auto setPage = [&]() -> sets::SetDetailPage* {
        QWidget* top = navigator(*window)->top();
        // The set's page may be the top widget or sit inside a wrapper. The cast comes first
        // because findChild does not consider the widget it is called on.
        return top ? (qobject_cast<sets::SetDetailPage*>(top)
                          ? qobject_cast<sets::SetDetailPage*>(top)
                          : top->findChild<sets::SetDetailPage*>())
                   : nullptr;
    };

    // The composer's page goes when it closes; then the set's page opens.
    const auto closedThenSetPage = [&] {
        // The events are worked off at the start of each round, so that the closing of the
        // composer and the opening that follows can take place before the top page is looked at.
        drainEvents();
        return setPage() != nullptr;
    };

    createSet(QStringLiteral("Cells"));
    ASSERT_TRUE(runUntil([&] { return composer() != nullptr; }));
    // Finds a set by name, which is enough here because the two names differ. An unknown name
    // gives an empty pointer, and each call searches again, so the number of cards is current.
    const auto made = [&](const QString& name) {
        for (const auto& set : repository.sets())
            if (set->name == name)
                return set;
        return std::shared_ptr<FlashSet>();
    };
    // The set is already in the repository, with its folder, while the composer is still open.
    // Saving the cards is not what creates it.
    ASSERT_TRUE(made(QStringLiteral("Cells")));
    EXPECT_EQ(made(QStringLiteral("Cells"))->folderId, folderId);
    // Each line is one card and the comma parts its two sides, so this text gives the two cards
    // counted below.
    composer()->importPlainCsv(QStringLiteral("Nucleus,Holds the DNA\nRibosome,Makes proteins"));
    composer()->save();
    ASSERT_TRUE(runUntil(closedThenSetPage));
    EXPECT_EQ(made(QStringLiteral("Cells"))->cards.size(), 2);

    // Closing the composer without cards still leads to the new, empty set's page.
    navigator(*window)->popUntil([page](QWidget* w) { return w->isAncestorOf(page); });
    // The folder page was only covered and never popped, so the pointer from the start of the test
    // is still good for the second "New set".
    drainEvents();
    createSet(QStringLiteral("Tissues"));
    ASSERT_TRUE(runUntil([&] { return composer() != nullptr; }));
    composer()->close();
    ASSERT_TRUE(runUntil(closedThenSetPage));
    // The set has to be there although nothing was saved in the composer, and it has no cards.
    ASSERT_TRUE(made(QStringLiteral("Tissues")));
    EXPECT_TRUE(made(QStringLiteral("Tissues"))->cards.isEmpty());
}

} // namespace
} // namespace tavora::test
