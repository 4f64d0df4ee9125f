/*
 * Checks the navigator, the document tabs and the gallery by clicking their widgets and then
 * reading the resulting state. The tests on the fixture run a whole editor page, where a click has
 * to travel through the page's state and come back as changed widgets. The widget tests build a
 * gallery or a sidebar alone and give it callbacks that record what they receive. Row clicks are
 * reported through the event loop, so a test waits with runUntil for their result. Widgets are
 * looked up again after anything that may rebuild a list.
 */
#include <QBuffer>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

#include "document_gallery.h"
#include "document_tabs.h"
#include "page_sidebar.h"
#include "src/features/notes/canvas/editor_page_fixture.h"
#include "src/features/notes/editor/notes_editor_navigator_host.h"
#include "src/features/notes/editor/panels/editor_toolbar.h"
#include "src/features/notes/library/library_files.h"
#include "src/features/notes/thumbnails/thumbnail_cache.h"
#include "src/shared/widgets/dialogs.h"

namespace tavora::notes::navigator_page_tests {
namespace {

using tavora::test::await;
using tavora::test::runUntil;

// The point 4 pixels from the left lies inside the left margin of a document row (6) or a page row
// (8), so the click counts for the frame itself and not for its icon or buttons. A failed
// assertion returns from this helper only; the test that called it goes on.
void tap(QWidget* widget)
{
    ASSERT_NE(widget, nullptr);
    QTest::mouseClick(widget, Qt::LeftButton, {}, QPoint(4, widget->height() / 2));
}

// Clicking the confirm button goes through the same handler a user would reach. An empty text is
// passed on as it is, which the sidebar test relies on.
void answerPrompt(PromptDialog* dialog, const QString& text)
{
    ASSERT_NE(dialog, nullptr);
    dialog->field()->setText(text);
    dialog->confirmButton()->click();
}

// Clicks the dialog's button with that label.
void press(DialogCard* dialog, const QString& label)
{
    ASSERT_NE(dialog, nullptr);
    // Matches the visible text exactly, so a changed button label has to be changed in the tests
    // too. The first match wins, and the early return keeps FAIL for the case without a match.
    for (QPushButton* button : dialog->findChildren<QPushButton*>())
        if (button->text() == label) {
            button->click();
            return;
        }
    FAIL() << "no button " << label.toStdString();
}

class NavigatorPageTest : public canvas::EditorPageFixture {
protected:
    // A second document next to the first; both end up open in tabs, the second shown.
    void openTwo()
    {
        // 1400 is wide enough for the navigator to dock; the test for narrow areas uses 880
        // instead.
        ASSERT_TRUE(openPage(1400, 800));
        // Both ids fall back to the same value when nothing is open, so the ASSERT_NE below
        // catches a missing document as well as a second one that did not become the open one.
        first = state->document().openDocumentId().value_or(QString());
        // Time comes from the fixture's clock and moves only by hand, so the second document is
        // made two seconds after the first by that clock.
        clock.advance(std::chrono::seconds(2));
        await(state->document().createDocument(QStringLiteral("Second")));
        second = state->document().openDocumentId().value_or(QString());
        ASSERT_NE(first, second);
        QCoreApplication::processEvents();
    }
    QString docPath(const QString& id) const
    {
        // The directory is dereferenced without a test, so this may only be called while the
        // library can name one for std::nullopt.
        return files::documentPath(*library.directoryOf(std::nullopt), id);
    }

    // Both ids are filled by openTwo and stay empty in tests that do not call it.
    QString first;
    QString second;
};

// Follows one docked navigator through three kinds of choice, a document, a page and a block, and
// ends by checking that none of the later ones hid it.
TEST_F(NavigatorPageTest, DockedNavigatorSwitchesDocumentsPagesAndBlocks)
{
    openTwo();
    state->setNavigatorShown(true);
    PageSidebar* floating = page->navigator().floating();
    EXPECT_TRUE(floating->isVisible()) << "not docked until chosen";
    // A sidebar decides in its constructor whether it has a documents section. The floating and
    // the docked navigator are therefore two separate PageSidebar objects, and each must be asked
    // for its own rows.
    EXPECT_FALSE(floating->hasDocumentsSection());
    // "dock" is the key under which the sidebar files the button; the tooltip changes with the
    // docked state and would be a poor handle.
    tap(floating->headerButton(QStringLiteral("dock")));
    ASSERT_TRUE(runUntil([&] { return page->navigator().docked()->isVisible(); }));
    EXPECT_FALSE(floating->isVisible());
    PageSidebar* docked = page->navigator().docked();
    EXPECT_EQ(docked->width(), PageSidebar::kDockedWidth);
    ASSERT_TRUE(docked->documentRowWidget(first));

    tap(docked->documentRowWidget(first));
    // The row posts its callback to the event loop, so the switch cannot have happened yet when
    // tap returns.
    ASSERT_TRUE(runUntil([&] { return state->document().openDocumentId() == first; }));

    // Switching documents puts the navigator away; the new page on the toolbar's toggle.
    state->setNavigatorShown(true);
    state->navigation().addTopLevelPage();
    QCoreApplication::processEvents();
    // The document had one page, so a count of two proves that the add went through before the
    // front page is picked.
    ASSERT_EQ(state->pages().size(), 2u);
    const QString firstPage = state->pages().front().id;
    tap(docked->pageRowWidget(firstPage));
    ASSERT_TRUE(runUntil([&] { return state->currentPageIndex() == 0; }));
    // The current page's outline is open; its lines jump to their block.
    const QString blockId = state->pages().front().nodes.back().id;
    // The line exists only after a new view has reached the sidebar and opened the outline of the
    // page that became current.
    ASSERT_TRUE(runUntil([&] { return docked->outlineLineWidget(blockId) != nullptr; }));
    tap(docked->outlineLineWidget(blockId));
    ASSERT_TRUE(runUntil([&] { return state->activeBlockId() == blockId; }));
    EXPECT_TRUE(docked->isVisible()) << "the docked navigator stays";
}

TEST_F(NavigatorPageTest, FloatingNavigatorHidesAfterAChoiceAndNarrowAreasNeverDock)
{
    // 880 lies under the limit of 900, so the choice to dock is stored but has no visible effect
    // yet.
    ASSERT_TRUE(openPage(880, 700));
    state->navigation().addTopLevelPage();
    state->setNavigatorShown(true);
    tap(page->navigator().floating()->headerButton(QStringLiteral("dock")));
    QCoreApplication::processEvents();
    // The choice and its effect are separate: dockChosen turns true although the docked sidebar
    // stays hidden.
    EXPECT_TRUE(page->navigator().dockChosen());
    EXPECT_FALSE(page->navigator().docked()->isVisible()) << "an area of 900 or less floats";
    PageSidebar* floating = page->navigator().floating();
    ASSERT_TRUE(floating->isVisible());
    // The fixed width belongs to the widget that holds the floating sidebar, so the parent is
    // measured.
    EXPECT_EQ(floating->parentWidget()->width(), PageSidebar::kFloatingWidth);
    tap(floating->pageRowWidget(state->pages().front().id));
    ASSERT_TRUE(runUntil([&] { return !state->navigatorShown(); }));
    // No second wait here: by the time the navigator is put away, the page must already be
    // selected.
    EXPECT_EQ(state->currentPageIndex(), 0);
    EXPECT_FALSE(floating->isVisible());
}

TEST_F(NavigatorPageTest, TabsFollowSwitchingAndClosing)
{
    openTwo();
    DocumentTabBar* bar = page->tabBar();
    ASSERT_TRUE(bar->isVisible());
    // Tabs stand in the order in which they were opened, whichever is current. "Untitled" is the
    // name of the document the page opened with.
    EXPECT_EQ(bar->labels(), (QStringList{QStringLiteral("Untitled"), QStringLiteral("Second")}));
    tap(bar->tab(first));
    ASSERT_TRUE(runUntil([&] { return state->document().openDocumentId() == first; }));
    // Closing the current tab opens its neighbour; one tab left hides the bar.
    tap(bar->closeButton(first));
    ASSERT_TRUE(runUntil([&] { return state->document().openDocumentId() == second; }));
    // openTabs holds document ids, while labels above holds the names shown.
    EXPECT_EQ(state->document().openTabs(), QStringList{second});
    EXPECT_FALSE(bar->isVisible());
}

TEST_F(NavigatorPageTest, GalleryOpensRenamesAndDeletesWhileTabsAreOpen)
{
    openTwo();
    state->document().setGalleryShown(true);
    QCoreApplication::processEvents();
    DocumentGallery* gallery = page->gallery();
    ASSERT_TRUE(gallery->isVisible());
    // The gallery takes the place of the editing area and of the tab bar, even though two tabs
    // remain open behind it.
    EXPECT_FALSE(page->editingArea()->isVisible());
    EXPECT_FALSE(page->tabBar()->isVisible());
    // Looks the card up afresh on each call, so the wait does not depend on a card surviving a
    // refresh. Without a card it gives an empty name and the wait simply goes on.
    const auto cardName = [&](const QString& id) {
        QFrame* card = gallery->card(id);
        return card ? card->findChild<QLabel*>(QStringLiteral("galleryCardName"))->text()
                    : QString();
    };

    // Renaming the document of the other tab: the tab follows.
    answerPrompt(gallery->promptRename(first), QStringLiteral("Cells"));
    ASSERT_TRUE(runUntil([&] { return cardName(first) == QStringLiteral("Cells"); }));
    // Opening it from its card switches to it and puts the gallery away.
    tap(gallery->card(first));
    // Both conditions stand in one wait because the document and the gallery need not change in
    // the same pass of the event loop.
    ASSERT_TRUE(runUntil([&] {
        return state->document().openDocumentId() == first && !state->document().galleryShown();
    }));
    EXPECT_TRUE(page->editingArea()->isVisible());
    // The renamed document keeps its place as the first tab.
    EXPECT_EQ(page->tabBar()->labels(),
              (QStringList{QStringLiteral("Cells"), QStringLiteral("Second")}));

    // Deleting the other tab's document closes that tab; the open one stays.
    state->document().setGalleryShown(true);
    press(gallery->confirmDelete(second), QStringLiteral("Delete"));
    ASSERT_TRUE(runUntil([&] {
        // Tab and card are waited for together; the file is then checked at once, so it has to be
        // gone by the time both have disappeared.
        return !state->document().openTabs().contains(second) && gallery->card(second) == nullptr;
    }));
    EXPECT_FALSE(QFileInfo::exists(docPath(second)));
    EXPECT_EQ(state->document().openDocumentId(), first);
}

// Two editor states share one set of files. The second holds an unsaved edit of a document that
// the first deletes, and the test makes sure that neither the due autosave nor closing brings the
// file back.
TEST_F(NavigatorPageTest, ADocumentDeletedInAnotherWindowIsNotWrittenBack)
{
    openTwo();
    // The other window: its own library on the same files, showing the same document.
    DocumentLibrary otherLibrary{hub, clock, docs, nullptr};
    // It starts on `second` and then switches to `first`, so its tabs are in the opposite order to
    // this window's, and the document to be deleted is the one it has open.
    NotesEditorState other(otherLibrary, settings, clock, std::nullopt, second);
    await(other.start());
    ASSERT_EQ(other.document().openDocumentId(), second);
    await(other.document().switchDocument(first));
    ASSERT_EQ(other.document().openTabs(), (QStringList{second, first}));

    // Renamed here: the other window's tab name follows.
    await(state->document().renameDocument(second, QStringLiteral("Kept")));
    // The change arrives in the other window through the event loop, so its list is read again
    // until the entry with that id has both the new name and the flag.
    ASSERT_TRUE(runUntil([&] {
        for (const DocumentMeta& meta : other.document().documents())
            if (meta.id == second) // given by hand: no automatic name replaces it there
                return meta.name == QStringLiteral("Kept") && meta.nameManuallySet;
        return false;
    }));

    // The other window edits its open document, then this window deletes it before the save.
    other.inserting().insertTextBlock();
    // The save must still be waiting at this point, or the delete would not overlap with it and
    // the rest would prove nothing.
    ASSERT_TRUE(other.document().hasPendingAutosave());
    await(state->document().deleteDocument(first));
    EXPECT_FALSE(other.document().openTabs().contains(first));
    // Rules out only the deleted id: the other window may have no open document for a moment
    // before it settles on `second`, which the wait below covers.
    EXPECT_NE(other.document().openDocumentId(), std::optional<QString>(first));
    // Moves the clock by the whole delay, so a save still scheduled for the deleted document would
    // come due now.
    clock.advance(EditorDocument::kAutosaveDelay);
    ASSERT_TRUE(runUntil([&] { return other.document().openDocumentId() == second; }));
    // Disposed before the files are checked, so that a write made on closing would be noticed too.
    other.dispose();
    await(library.list(std::nullopt)); // lets queued file work finish
    EXPECT_FALSE(QFileInfo::exists(docPath(first))) << "nothing writes the deleted document back";
    // The listing is checked as well as the path, since a document written back under another file
    // name would still show up here.
    for (const DocumentMeta& meta : await(library.list(std::nullopt)))
        EXPECT_NE(meta.id, first);
}

// Goes through the wide toolbar first and then the compact bar, because each has its own buttons
// for the same two panels.
TEST_F(NavigatorPageTest, TheTopBarsOpenTheNavigatorAndTheGallery)
{
    ASSERT_TRUE(openPage(1400, 800));
    QToolButton* toggle = page->editorToolbar()->button(QStringLiteral("navigator"));
    ASSERT_NE(toggle, nullptr);
    toggle->click();
    EXPECT_TRUE(page->navigator().floating()->isVisible());
    // The tooltip names what the next click does, so it has to change along with the navigator.
    EXPECT_EQ(toggle->toolTip(), QStringLiteral("Hide navigator"));
    toggle->click();
    EXPECT_FALSE(page->navigator().floating()->isVisible());
    page->editorToolbar()->button(QStringLiteral("documents"))->click();
    EXPECT_TRUE(page->gallery()->isVisible());
    EXPECT_FALSE(page->editorToolbar()->isVisible());
    // The gallery hides the bars, so it is closed before the compact bar is tried.
    state->document().setGalleryShown(false);

    // The compact bar has both too.
    page->resize(500, 800);
    QCoreApplication::processEvents();
    auto* navigator =
        page->mobileBar()->findChild<QAbstractButton*>(QStringLiteral("editorMobileNavigator"));
    ASSERT_NE(navigator, nullptr);
    navigator->click();
    EXPECT_TRUE(page->navigator().floating()->isVisible());
    // The compact layout uses the floating sidebar and leaves the docked one hidden.
    EXPECT_FALSE(page->navigator().docked()->isVisible());
    page->mobileBar()
        ->findChild<QAbstractButton*>(QStringLiteral("editorMobileDocuments"))
        ->click();
    EXPECT_TRUE(page->gallery()->isVisible());
    EXPECT_FALSE(page->mobileBar()->isVisible());
    // The navigator was open when the gallery was asked for, so this checks that the gallery also
    // puts it away.
    EXPECT_FALSE(page->navigator().floating()->isVisible());
}

TEST(NavigatorGalleryWidget, AnEmptyNarrowGalleryStillMakesDocuments)
{
    // Counts the calls, so a click that reported twice would fail too.
    int created = 0;
    DocumentGallery gallery(DocumentGalleryActions{.onOpenDocument = {},
                                                   .onCreateDocument = [&] { ++created; },
                                                   .onRename = {},
                                                   .onDelete = {},
                                                   .onImportDocument = [] {},
                                                   .onOpenTutorial = {}});
    gallery.resize(400, 700);
    gallery.show();
    // `now` is a fixed time, so what the cards show does not depend on the day the test runs.
    gallery.setView(DocumentGalleryView{
        .documents = {}, .currentDocumentId = {}, .now = Timestamp::fromParts(2025, 1, 1)});
    EXPECT_TRUE(gallery.emptyLabel()->isVisible());
    // Without documents there is no card for making one, which leaves the header button as the way
    // to do it.
    EXPECT_EQ(gallery.card(QStringLiteral("new")), nullptr);
    ASSERT_NE(gallery.headerControl(QStringLiteral("newDocument")), nullptr);
    // headerControl hands back a more general type, so the cast relies on this control being a
    // button; the assertion above has ruled out null.
    static_cast<QAbstractButton*>(gallery.headerControl(QStringLiteral("newDocument")))->click();
    EXPECT_EQ(created, 1);
    // With documents the narrow header leaves making them to the card.
    DocumentMeta meta;
    meta.id = QStringLiteral("d1");
    gallery.setView(DocumentGalleryView{
        .documents = {meta}, .currentDocumentId = {}, .now = Timestamp::fromParts(2025, 1, 1)});
    EXPECT_EQ(gallery.headerControl(QStringLiteral("newDocument")), nullptr);
    ASSERT_NE(gallery.card(QStringLiteral("new")), nullptr);
    // The card for a new document is laid out as wide as a document's card, so the two line up.
    EXPECT_EQ(gallery.card(QStringLiteral("d1"))->width(),
              gallery.card(QStringLiteral("new"))->width());
}

// The gallery puts off making its header until it is needed. The three cases cover both triggers,
// the first show and a view given while hidden, and each must end with a working header.
TEST(NavigatorGalleryWidget, AGalleryMadeHiddenIsWholeAtItsFirstShowOrView)
{
    DocumentMeta meta;
    meta.id = QStringLiteral("d1");
    meta.name = QStringLiteral("Biology");
    // `name` labels a failure through SCOPED_TRACE; the other two say whether a view is given
    // before the first show and what it contains.
    struct Case {
        const char* name;
        bool viewWhileHidden;
        QList<DocumentMeta> documents;
    };
    for (const Case& c : {Case{"shown without a view", false, {}},
                          Case{"given documents while hidden", true, {meta}},
                          Case{"given none while hidden", true, {}}}) {
        SCOPED_TRACE(c.name);
        int created = 0;
        QStringList opened;
        // Declared before the gallery, its child, so the gallery is destroyed first and leaves the
        // window before the window deletes its children.
        QWidget window;
        window.resize(900, 700);
        DocumentGallery gallery(
            DocumentGalleryActions{.onOpenDocument = [&](const QString& id) { opened << id; },
                                   .onCreateDocument = [&] { ++created; },
                                   .onRename = {},
                                   .onDelete = {},
                                   .onImportDocument = {},
                                   .onOpenTutorial = {}},
            &window);
        gallery.resize(900, 700);
        // A child hidden explicitly stays hidden when its parent is shown, so window.show() does
        // not count as the gallery's first show.
        gallery.hide();
        window.show();
        // Nothing of the header is made while the editor keeps the gallery out of sight.
        EXPECT_TRUE(gallery.findChildren<QPushButton*>().isEmpty());
        if (c.viewWhileHidden)
            gallery.setView(DocumentGalleryView{.documents = c.documents,
                                                .currentDocumentId = {},
                                                .now = Timestamp::fromParts(2025, 1, 1)});
        gallery.show();
        tavora::test::drainEvents();
        // At 900 wide the button is there with documents too, unlike the narrow header in the test
        // above.
        auto* create =
            qobject_cast<QPushButton*>(gallery.headerControl(QStringLiteral("newDocument")));
        ASSERT_NE(create, nullptr);
        EXPECT_TRUE(create->isVisible());
        create->click();
        EXPECT_EQ(created, 1);
        // The label shows exactly when there are no documents, which includes the case that was
        // given no view at all.
        EXPECT_EQ(gallery.emptyLabel()->isVisible(), c.documents.isEmpty());
        if (!c.documents.isEmpty()) {
            ASSERT_NE(gallery.card(QStringLiteral("d1")), nullptr);
            EXPECT_TRUE(gallery.card(QStringLiteral("d1"))->isVisible());
            QTest::mouseClick(gallery.card(QStringLiteral("d1")), Qt::LeftButton);
            // Comparing the whole list also rejects a second report of the same click.
            EXPECT_TRUE(runUntil([&] { return opened == QStringList{QStringLiteral("d1")}; }));
        }
    }
}

TEST(NavigatorSidebarWidget, DialogsAndThumbnails)
{
    // Declared before the window, so it outlives the sidebar, which keeps a reference to it.
    ThumbnailCache cache;
    // A real PNG is encoded in memory because the thumbnail decodes the bytes it gets and keeps
    // showing its icon if that fails.
    QImage picture(60, 40, QImage::Format_ARGB32);
    picture.fill(Qt::red);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    // Answers every request with the same bytes, whichever block is asked for.
    cache.setCapture([png](QString) -> QCoro::Task<std::optional<QByteArray>> { co_return png; });

    QList<std::pair<QString, QString>> renames;
    QStringList deletes;
    PageSidebarActions actions;
    actions.onSwitchDocument = [](const QString&) {};
    actions.onRename = [&](const QString& id, const QString& name) { renames.append({id, name}); };
    actions.onDelete = [&](const QString& id) { deletes.append(id); };
    QWidget window;
    window.resize(300, 600);
    // Owned by the window. The dialogs below are opened on the sidebar's window, so it needs a
    // real one around it.
    auto* sidebar = new PageSidebar(cache, actions, &window);
    sidebar->resize(240, 600);
    window.show();
    DocumentPages pages;
    std::vector<BlockNode> nodes;
    // The block id "img" and the data id "img-data" differ on purpose: outline lines are found by
    // the block id.
    nodes.emplace_back(
        QStringLiteral("img"),
        std::make_unique<ImageContent>(QStringLiteral("img-data"), QStringLiteral("a.png")),
        BlockType::image);
    pages.emplace_back(QStringLiteral("p1"), QStringLiteral("One"), std::move(nodes));
    DocumentMeta doc;
    doc.id = QStringLiteral("d1");
    doc.name = QStringLiteral("Biology");
    // The view carries a pointer to `pages`, not a copy, so `pages` has to stay where it is while
    // the sidebar uses it.
    sidebar->setView(PageSidebarView{.pages = &pages,
                                     .currentIndex = 0,
                                     .docked = true,
                                     .documents = {doc},
                                     .currentDocumentId = doc.id});

    QFrame* line = sidebar->outlineLineWidget(QStringLiteral("img"));
    ASSERT_NE(line, nullptr) << "the current page's outline starts open";
    auto* thumb = line->findChild<OutlineThumbnail*>();
    ASSERT_NE(thumb, nullptr);
    // The picture takes a round trip: the thumbnail finds nothing, requests it, and refreshes when
    // the cache reports the block as changed.
    ASSERT_TRUE(runUntil([&] { return thumb->showsPicture(); }));

    // Each dialog is opened twice, cancelled once and confirmed once, so exactly one rename and
    // one delete may be recorded.
    press(sidebar->promptRename(doc.id), QStringLiteral("Cancel"));
    answerPrompt(sidebar->promptRename(doc.id), QString());
    press(sidebar->confirmDelete(doc.id), QStringLiteral("Cancel"));
    DialogCard* confirm = sidebar->confirmDelete(doc.id);
    ASSERT_NE(confirm, nullptr);
    // The sidebar asks for U+201D as the opening mark, so the same character stands on both sides
    // of the name.
    EXPECT_EQ(confirm->findChild<QLabel*>(QStringLiteral("dialogMessage"))->text(),
              QStringLiteral("\u201DBiology\u201D will be permanently deleted."));
    press(confirm, QStringLiteral("Delete"));
    QCoreApplication::processEvents();
    EXPECT_EQ(renames, (QList<std::pair<QString, QString>>{{doc.id, QString()}}))
        << "a cancelled rename calls nothing; an empty one passes the empty name";
    EXPECT_EQ(deletes, QStringList{doc.id});
}

TEST(NavigatorSidebarWidget, OutlinesOpenWithTheCurrentPageAndStayOpenUntilClosed)
{
    ThumbnailCache cache;
    // All actions are left empty; the sidebar tests each one before calling it, and outlines are
    // its own state, so toggling needs none.
    PageSidebar sidebar(cache, PageSidebarActions{});
    sidebar.resize(240, 600);
    sidebar.show();
    DocumentPages pages;
    for (const char* id : {"p1", "p2", "p3"}) {
        std::vector<BlockNode> nodes;
        // One text block per page, named after it, such as "p1-t", gives every page an outline
        // with a line to look for.
        nodes.emplace_back(QString::fromLatin1(id) + QStringLiteral("-t"),
                           std::make_unique<TextContent>(QStringLiteral("d"), QStringLiteral("x")),
                           BlockType::text);
        pages.emplace_back(QString::fromLatin1(id), QString::fromLatin1(id), std::move(nodes));
    }
    const auto show = [&](int current) {
        sidebar.setView(PageSidebarView{.pages = &pages, .currentIndex = current, .docked = true});
    };
    show(0);
    EXPECT_EQ(sidebar.expandedPages(), QSet<QString>{QStringLiteral("p1")});
    show(1);
    // Moving on adds the new current page to the open ones; "p1" is not closed in exchange.
    EXPECT_EQ(sidebar.expandedPages(), (QSet<QString>{QStringLiteral("p1"), QStringLiteral("p2")}));
    EXPECT_NE(sidebar.outlineLineWidget(QStringLiteral("p1-t")), nullptr);
    // The user's toggle wins until the current page changes again.
    tap(sidebar.pageRowWidget(QStringLiteral("p2"))
            ->findChild<QWidget*>(QStringLiteral("outlineToggle")));
    ASSERT_TRUE(
        runUntil([&] { return sidebar.outlineLineWidget(QStringLiteral("p2-t")) == nullptr; }));
    // The index is the same as before, so this view does not open the outline again.
    show(1);
    EXPECT_EQ(sidebar.outlineLineWidget(QStringLiteral("p2-t")), nullptr);
    // An index outside the pages opens nothing and marks no row as current.
    show(7);
    // Only "p1" is left: "p2" was closed by the toggle, and index 7 of three pages adds nothing.
    EXPECT_EQ(sidebar.expandedPages(), QSet<QString>{QStringLiteral("p1")});
    for (const PageRowModel& row : sidebar.rows())
        EXPECT_FALSE(row.current);
    // Forgets the open outlines and makes the next view count as the first, so "p1" does not come
    // back.
    sidebar.resetViewState();
    show(2);
    EXPECT_EQ(sidebar.expandedPages(), QSet<QString>{QStringLiteral("p3")});
}

// Tells apart the two ways a new view is taken in: a changed text goes into the existing labels,
// while a changed set of blocks rebuilds the list.
TEST(NavigatorSidebarWidget, TypedTextReachesTheLinesAlreadyMade)
{
    ThumbnailCache cache;
    PageSidebar sidebar(cache, PageSidebarActions{});
    sidebar.resize(240, 600);
    sidebar.show();
    DocumentPages pages;
    std::vector<BlockNode> nodes;
    nodes.emplace_back(
        QStringLiteral("t"),
        std::make_unique<TextContent>(QStringLiteral("t-data"), QStringLiteral("Cel")),
        BlockType::text);
    pages.emplace_back(QStringLiteral("p1"), QStringLiteral("One"), std::move(nodes));
    const auto show = [&] {
        sidebar.setView(PageSidebarView{.pages = &pages, .currentIndex = 0, .docked = true});
    };
    show();
    QFrame* line = sidebar.outlineLineWidget(QStringLiteral("t"));
    ASSERT_NE(line, nullptr);
    // Changes the block in place. The sidebar notices nothing by itself, because it compares only
    // when a view is set.
    TextContent::of(pages[0].nodes[0])->setText(QStringLiteral("Cells"));
    show();
    // Comparing pointers proves that the widget was reused and not replaced by one that looks the
    // same.
    EXPECT_EQ(sidebar.outlineLineWidget(QStringLiteral("t")), line) << "the line is kept";
    EXPECT_EQ(line->findChild<QLabel*>(QStringLiteral("outlineTitle"))->text(),
              QStringLiteral("Cells"));
    // A new block changes the shape: its line appears.
    pages[0].nodes.emplace_back(QStringLiteral("c"),
                                std::make_unique<CodeContent>(QStringLiteral("c-data"), QString(),
                                                              QStringLiteral("python")),
                                BlockType::code);
    show();
    ASSERT_NE(sidebar.outlineLineWidget(QStringLiteral("c")), nullptr);
    // The line is looked up again because the rebuild deleted the one `line` points to.
    EXPECT_EQ(sidebar.outlineLineWidget(QStringLiteral("t"))
                  ->findChild<QLabel*>(QStringLiteral("outlineTitle"))
                  ->text(),
              QStringLiteral("Cells"));
}

} // namespace
} // namespace tavora::notes::navigator_page_tests
