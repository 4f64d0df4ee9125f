/*
 * Exercises the page tree of a multi-page notes document: listing, adding, renaming, deleting,
 * moving and navigating pages, while the link blocks leading to sub-pages follow along. The free
 * tests call EditorPages on plain page lists. The fixture tests write a document into a temporary
 * library, open it in a NotesEditorState and drive it through navigation(). Helpers flatten rows,
 * blocks and documents to string lists, so one comparison covers a whole structure. Many tests
 * start from family(), stored in the order a, b, a1, a2, a11, a12, with a1 and a2 under a, and a11
 * and a12 under a1.
 */
#include <QDir>
#include <QSet>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

#include "notes_editor_state.h"
#include "src/core/clock.h"
#include "src/features/notes/library/app_settings.h"
#include "src/features/notes/library/document_library.h"
#include "src/features/notes/model/persistence_service.h"
#include "src/features/notes/model/test_documents.h"
#include "src/shared/data/storage/library_file_hub.h"
#include "tests/support/test_support.h"

namespace tavora::notes::pages_tests {
namespace {

using namespace tavora::test;
using Row = EditorPages::PageTreeRow;
using samples::family;
using samples::linkTo;
using samples::pageNamed;

// Position of the first page with this id in document order, which is not the tree order, or -1 if
// there is none. Callers that cast the result to an unsigned index must know that the page exists.
int indexOf(const DocumentPages& pages, const QString& id)
{
    for (std::size_t i = 0; i < pages.size(); ++i)
        if (pages[i].id == id)
            return int(i);
    return -1;
}

// "id@depth" per row, "*" after the current one.
QStringList treeOf(const QList<Row>& rows)
{
    // The row for a11, two levels down and currently shown, becomes "a11@2*"; the same row when
    // another page is shown is "a11@2".
    QStringList out;
    for (const Row& row : rows)
        out << row.pageId + u'@' + QString::number(row.depth) + (row.current ? "*" : "");
    return out;
}

QStringList blockIds(const DocumentPageData& page)
{
    QStringList ids;
    for (const BlockNode& node : page.nodes)
        ids << node.id;
    return ids;
}

// Everything in the pages that points at something missing: links to no page, parents that
// are gone, listed children that are gone. Empty for a sound document.
QStringList danglingRefs(const DocumentPages& pages)
{
    // All ids are gathered before any reference is checked, since a parent or child may stand
    // anywhere in the document order.
    QSet<QString> ids;
    for (const DocumentPageData& page : pages)
        ids.insert(page.id);
    QStringList out;
    for (const DocumentPageData& page : pages) {
        if (page.parentPageId && !ids.contains(*page.parentPageId))
            out << page.id + QStringLiteral(" parent ") + *page.parentPageId;
        for (const QString& child : page.childPageIds)
            if (!ids.contains(child))
                out << page.id + QStringLiteral(" child ") + child;
        // Blocks without text content yield null and are skipped. Only the linked page is checked,
        // not linkTargetBlockId, and a page's sourceBlockId is not looked at either: a page may
        // outlive the link block that led to it, and navigateToParent() copes with that.
        for (const BlockNode& node : page.nodes)
            if (const TextContent* t = TextContent::of(node);
                t && t->linkPageId && !ids.contains(*t->linkPageId))
                out << node.id + QStringLiteral(" links ") + *t->linkPageId;
    }
    return out;
}

// What the tree of pages is, for comparing documents: per page its parent, link block,
// children and blocks.
QStringList shapeOf(const DocumentPages& pages)
{
    // Page b, with no parent, source block or children and one block, ends in "|-|-||b-b0". Pages
    // keep their document order, so a reordering shows as a difference too. Block contents are
    // left out: a link whose text changed does not alter the shape, which is why retitled links
    // are tested separately.
    QStringList out;
    for (const DocumentPageData& page : pages)
        out << QStringList{page.id,
                           page.title,
                           page.parentPageId.value_or("-"),
                           page.sourceBlockId.value_or("-"),
                           page.childPageIds.join(','),
                           blockIds(page).join(',')}
                   .join('|');
    return out;
}

class NotesEditorPagesTest : public ::testing::Test {
protected:
    // The documents folder must exist before a test uses the library. A fatal failure here makes
    // gtest skip the test body.
    void SetUp() override { ASSERT_TRUE(QDir().mkpath(docs)); }

    // Stores the pages as a new document, then opens that document in a fresh editor state.
    // Waiting for start() matters: before the document is loaded the state is read-only and page
    // edits do nothing. Pass idOut when the test wants to read the stored document back with
    // stored().
    std::unique_ptr<NotesEditorState> openWith(DocumentPages pages, QString* idOut = nullptr)
    {
        const DocumentMeta made = await(library.create(std::nullopt, QStringLiteral("Doc"), pages));
        if (idOut)
            *idOut = made.id;
        auto state =
            std::make_unique<NotesEditorState>(library, settings, clock, std::nullopt, made.id);
        await(state->start());
        return state;
    }
    // Reads the document through the library rather than from the editor state, so it shows what
    // was really saved. A failed load gives an empty list, which then differs from any expected
    // shape with pages in it.
    DocumentPages stored(const QString& id)
    {
        auto pages = await(library.load(std::nullopt, id));
        return pages ? std::move(*pages) : DocumentPages{};
    }
    // Moves the fake clock on by the autosave delay and runs until no save is in progress. The
    // ASSERT returns from this helper only, so after a timeout the failure is recorded but the
    // calling test carries on.
    void autosave(NotesEditorState& state)
    {
        clock.advance(NotesEditorState::kAutosaveDelay);
        ASSERT_TRUE(runUntil([&] { return !state.isSaving(); }));
    }
    // Selects a page by id, as selectPage() takes a position. An unknown id fails here instead of
    // passing -1 on, which selectPage() would silently ignore.
    static void show(NotesEditorState& state, const QString& pageId)
    {
        const int index = indexOf(state.pages(), pageId);
        ASSERT_GE(index, 0) << pageId.toStdString();
        state.navigation().selectPage(index);
    }

    // The order of these members matters, because they are constructed from top to bottom: docs is
    // built from the path of dir, and library and settings take hub, clock and docs.
    QTemporaryDir dir;
    QString docs = dir.path() + QStringLiteral("/documents");
    FakeClock clock;
    LibraryFileHub hub;
    DocumentLibrary library{hub, clock, docs, nullptr};
    AppSettings settings{clock, docs};
};

// ---- The page tree

TEST(PageTreeRows, ListsEveryPageOnceInTreeOrder)
{
    // Each case builds its own pages, names the position of the current page (-1 for none) and
    // gives the expected rows in the notation of treeOf().
    struct Case {
        const char* name;
        std::function<DocumentPages()> make;
        int current;
        QStringList expected;
    };
    const std::vector<Case> cases{
        {"sub-pages under their parent, in the parent's order",
         family,
         4,
         {"a@0", "a1@1", "a11@2*", "a12@2", "a2@1", "b@0"}},
        {"the parent's list decides the order of its sub-pages",
         [] {
             // The lists of a parent and the parent ids of its sub-pages can disagree. The listed
             // order wins over the document order, and a1 brings its own sub-pages along to its
             // new place.
             DocumentPages pages = family();
             pages[0].childPageIds = {"a2", "a1"};
             return pages;
         },
         0,
         {"a@0*", "a2@1", "a1@1", "a11@2", "a12@2", "b@0"}},
        {"sub-pages the parent does not list follow in document order",
         [] {
             // Only a2 is listed, so it comes first. a1 and the appended a3 name a as their parent
             // without being listed, and follow in document order, giving a2, a1, a3.
             DocumentPages pages = family();
             pages[0].childPageIds = {"a2"};
             pages.push_back(pageNamed("a3", 0, "a"));
             return pages;
         },
         -1,
         {"a@0", "a2@1", "a1@1", "a11@2", "a12@2", "a3@1", "b@0"}},
        {"a page whose parent is gone is a top-level page",
         [] {
             // Position 2 is a1. Without it a11 and a12 name a parent that does not exist, so they
             // rise to depth 0 instead of vanishing. The current position 1 still means b, which
             // stood before the erased page.
             DocumentPages pages = family();
             pages.erase(pages.begin() + 2); // a1
             return pages;
         },
         1,
         {"a@0", "a2@1", "b@0*", "a11@0", "a12@0"}},
        {"a page that is its own parent",
         [] {
             // x cannot hang below itself, so it is treated as top-level, while y is an ordinary
             // sub-page of x.
             DocumentPages pages;
             pages.push_back(pageNamed("x", 0, "x"));
             pages.push_back(pageNamed("y", 0, "x"));
             return pages;
         },
         0,
         {"x@0*", "y@1"}},
        {"pages on a loop of parents are top-level, a page hanging from it is not",
         [] {
             // p and q name each other, so no top-level page leads to them and a plain walk from
             // the roots would miss both. Each is listed at depth 0, and leaf keeps its place
             // below q at depth 1.
             DocumentPages pages;
             pages.push_back(pageNamed("top", 0));
             pages.push_back(pageNamed("p", 0, "q"));
             pages.push_back(pageNamed("q", 0, "p"));
             pages.push_back(pageNamed("leaf", 0, "q"));
             return pages;
         },
         -1,
         {"top@0", "p@0", "q@0", "leaf@1"}},
        {"no pages", [] { return DocumentPages{}; }, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const DocumentPages pages = c.make();
        const QList<Row> rows = EditorPages::pageTreeRows(pages, c.current);
        EXPECT_EQ(treeOf(rows), c.expected);
        for (const Row& row : rows) {
            // These are fatal checks because the next lines index pages with the value; a row out
            // of range must end the test before that.
            ASSERT_GE(row.pageIndex, 0);
            ASSERT_LT(row.pageIndex, int(pages.size()));
            EXPECT_EQ(pages[std::size_t(row.pageIndex)].id, row.pageId);
            EXPECT_EQ(pages[std::size_t(row.pageIndex)].title, row.title);
        }
    }
    // hasChildren is not part of the treeOf() notation, so it is checked on its own: in the family
    // only a and a1 have sub-pages.
    const QList<Row> rows = EditorPages::pageTreeRows(family(), 0);
    QStringList parents;
    for (const Row& row : rows)
        if (row.hasChildren)
            parents << row.pageId;
    EXPECT_EQ(parents, (QStringList{"a", "a1"}));
}

// One level of recursion per page would need 20000 nested calls here, enough to threaten the
// stack, so both the listing and descendantPageIds() have to walk the tree iteratively.
TEST(PageTreeRows, ADeepChainIsListedWithoutRecursion)
{
    // A file may nest pages far deeper than anyone would by hand.
    constexpr int kDepth = 20000;
    DocumentPages pages;
    pages.push_back(pageNamed("p0", 0));
    for (int i = 1; i < kDepth; ++i)
        pages.push_back(
            pageNamed(QStringLiteral("p%1").arg(i), 0, QStringLiteral("p%1").arg(i - 1)));
    // Reversed, each page comes before its parent and the root p0 is last, so the listing cannot
    // lean on parents being stored first. Position 0 is now the deepest page, p19999, which is why
    // the last row is the current one.
    std::reverse(pages.begin(), pages.end());
    const QList<Row> rows = EditorPages::pageTreeRows(pages, 0);
    ASSERT_EQ(rows.size(), kDepth);
    EXPECT_EQ(rows.front().pageId, QStringLiteral("p0"));
    EXPECT_EQ(rows.back().depth, kDepth - 1);
    EXPECT_TRUE(rows.back().current);
    // The page itself is not among its descendants: 20000 pages in the chain leave 19999.
    EXPECT_EQ(EditorPages::descendantPageIds(pages, "p0").size(), kDepth - 1);
}

// ---- Adding pages

TEST_F(NotesEditorPagesTest, ANewSubPageIsLinkedWhereTheUserIsAndTheCurrentPageStays)
{
    // linkAt is the position the new link must take among the blocks of the page. With pg-b1
    // active, the second block at position 1, the link goes to position 2 and the later blocks
    // move down by one.
    struct Case {
        const char* name;
        int blocks;
        std::optional<QString> active; // none: no block active
        int linkAt;
    };
    const std::vector<Case> cases{
        {"after the active second of five", 5, QStringLiteral("pg-b1"), 2},
        {"at the end without an active block", 5, std::nullopt, 5},
        {"alone on an empty page", 0, std::nullopt, 0},
        {"at the end when the active block is on another page", 3, QStringLiteral("elsewhere"), 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DocumentPages pages;
        pages.push_back(pageNamed("other", 1));
        pages.push_back(pageNamed("pg", c.blocks));
        auto state = openWith(std::move(pages));
        state->navigation().selectPage(1);
        // Selecting a page that has blocks makes one of them active. Restoring the state's own
        // pages as a snapshot leaves the content as it is but clears the active block, which the
        // cases without one need.
        state->restoreSnapshot(PersistenceService::encode(state->pages())); // none active
        if (c.active)
            state->navigation().jumpToBlock(1, *c.active);
        // Guards the setup. In the last case the jump makes "elsewhere" active although pg holds
        // no such block, and addPage() must then fall back to the end of the page.
        ASSERT_EQ(state->activeBlockId(), c.active);

        // Created after the setup, so that selecting and jumping are not counted and the single
        // request expected below must come from addPage().
        QSignalSpy focus(state.get(), &NotesEditorState::focusRequested);
        // Ids are made from the clock, which stands still between this line and addPage(). At 1000
        // ms the page is "page-1000", its link "pg-link-1000" and its first block
        // "page-1000-text-1"; a text content adds "-data" to the id of its block.
        const qint64 ms = clock.now().millisecondsSinceEpoch();
        state->navigation().addPage();
        const QString pageId = QStringLiteral("page-%1").arg(ms);
        const QString linkId = QStringLiteral("pg-link-%1").arg(ms);

        EXPECT_EQ(state->currentPageIndex(), 1);
        // Taken after addPage(), since adding a page can move the stored pages and leave an
        // earlier reference dangling.
        const DocumentPageData& here = *state->currentPage();
        ASSERT_EQ(int(here.nodes.size()), c.blocks + 1);
        const BlockNode& link = here.nodes[std::size_t(c.linkAt)];
        EXPECT_EQ(link.id, linkId);
        ASSERT_NE(TextContent::of(link), nullptr);
        EXPECT_EQ(TextContent::of(link)->id(), linkId + "-data");
        EXPECT_EQ(TextContent::of(link)->plainText(), QStringLiteral("New page"));
        EXPECT_EQ(TextContent::of(link)->fontSize, 14);
        EXPECT_EQ(TextContent::of(link)->linkPageId, pageId);
        EXPECT_EQ(TextContent::of(link)->linkTargetBlockId, pageId + "-text-1");
        EXPECT_EQ(state->activeBlockId(), linkId);
        EXPECT_EQ(focus.size(), 1);
        // value() returns an empty default when there is no such signal, so a missing request
        // shows as a failed comparison, not as a crash.
        EXPECT_EQ(focus.value(0).value(0).toString(), linkId);
        EXPECT_EQ(here.childPageIds, QStringList{pageId});

        ASSERT_EQ(state->pages().size(), 3u);
        const DocumentPageData& fresh = state->pages().back();
        EXPECT_EQ(fresh.id, pageId);
        EXPECT_EQ(fresh.title, QStringLiteral("New page"));
        EXPECT_EQ(fresh.parentPageId, QStringLiteral("pg"));
        EXPECT_EQ(fresh.sourceBlockId, linkId);
        ASSERT_EQ(fresh.nodes.size(), 1u);
        EXPECT_EQ(fresh.nodes.front().id, pageId + "-text-1");
        EXPECT_EQ(TextContent::of(fresh.nodes.front())->id(), pageId + "-text-1-data");
        EXPECT_EQ(TextContent::of(fresh.nodes.front())->fontSize, 18);
        EXPECT_TRUE(TextContent::of(fresh.nodes.front())->plainText().isEmpty());
        EXPECT_FALSE(fresh.freeLayout);
    }
}

// The clock does not advance between the three calls, so ids built from the time alone would
// collide. Page and block ids go into one set, which means that a block may not share its id with
// a page either.
TEST_F(NotesEditorPagesTest, PagesAddedInOneTickGetTheirOwnIds)
{
    auto state = openWith(family());
    state->navigation().addPage();
    state->navigation().addPage();
    state->navigation().addTopLevelPage();
    QSet<QString> ids;
    for (const DocumentPageData& page : state->pages()) {
        EXPECT_FALSE(ids.contains(page.id)) << page.id.toStdString();
        ids.insert(page.id);
        for (const BlockNode& node : page.nodes) {
            EXPECT_FALSE(ids.contains(node.id)) << node.id.toStdString();
            ids.insert(node.id);
        }
    }
    // The top-level page is shown at once, ready for typing.
    EXPECT_EQ(state->currentPageIndex(), int(state->pages().size()) - 1);
    // A top-level page has no parent and gets no link, so unlike addPage() this call moves the
    // view to the new page and makes its first block active.
    EXPECT_FALSE(state->currentPage()->parentPageId);
    EXPECT_EQ(state->activeBlockId(), state->currentPage()->nodes.front().id);
    EXPECT_EQ(treeOf(state->navigation().pageTree()).last(), state->currentPage()->id + "@0*");
}

// ---- Saving and undo

TEST_F(NotesEditorPagesTest, EveryPageEditIsSavedAndUndoneInOneStep)
{
    // Each edit touches several places at once, such as the page, its parent's list and the link
    // block. They must form one undo step, so that a single undo never leaves a half-changed tree.
    struct Case {
        const char* name;
        std::function<void(NotesEditorState&)> edit;
    };
    const std::vector<Case> cases{
        {"sub-page", [](NotesEditorState& s) { s.navigation().addPage(); }},
        {"top-level page", [](NotesEditorState& s) { s.navigation().addTopLevelPage(); }},
        {"rename", [](NotesEditorState& s) { s.navigation().renamePage("a1", "  Cells "); }},
        {"delete", [](NotesEditorState& s) { EXPECT_TRUE(s.navigation().deletePage("a1")); }},
        {"move", [](NotesEditorState& s) { EXPECT_TRUE(s.navigation().movePage("a12", "b")); }},
    };
    // Each case gets a new document, so no undo history or pending save carries over from the one
    // before.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QString id;
        auto state = openWith(family(), &id);
        const QStringList before = shapeOf(state->pages());
        c.edit(*state);
        EXPECT_TRUE(state->hasPendingAutosave());
        const QStringList after = shapeOf(state->pages());
        // An edit that changed nothing would pass the save, undo and redo checks trivially, so the
        // difference is required first.
        ASSERT_NE(after, before);
        autosave(*state);
        EXPECT_FALSE(state->isDirty());
        EXPECT_EQ(shapeOf(stored(id)), after);

        state->triggerUndo();
        EXPECT_EQ(shapeOf(state->pages()), before);
        state->triggerRedo();
        EXPECT_EQ(shapeOf(state->pages()), after);
    }
}

// start() is never called here, so no document is loaded and the state is still read-only. Adding
// and renaming do nothing, deleting and moving return false, and no autosave may be scheduled.
TEST_F(NotesEditorPagesTest, PageEditsWaitForTheDocument)
{
    auto state =
        std::make_unique<NotesEditorState>(library, settings, clock, std::nullopt, std::nullopt);
    ASSERT_TRUE(state->isReadOnly());
    const QStringList seed = shapeOf(state->pages());
    state->navigation().addPage();
    state->navigation().addTopLevelPage();
    state->navigation().renamePage("page-2", "X");
    EXPECT_FALSE(state->navigation().deletePage("page-2"));
    EXPECT_FALSE(state->navigation().movePage("page-2", "page-1"));
    EXPECT_EQ(shapeOf(state->pages()), seed);
    EXPECT_FALSE(state->hasPendingAutosave());
}

// A page can end up with no blocks at all, and then has no active block to place a link after. The
// test empties a page, adds a sub-page from there, and follows the link there and back.
TEST_F(NotesEditorPagesTest, APageEmptiedOfItsLastBlockStaysUsable)
{
    DocumentPages pages;
    pages.push_back(pageNamed("x", 1));
    auto state = openWith(std::move(pages));
    // The reminder becomes the active block, which is how its id is found. Deleting x-b0 leaves it
    // as the only block on the page.
    state->insertReminder("x-b0");
    const QString reminder = *state->activeBlockId();
    state->deleteBlock("x-b0");
    state->toggleReminderDone(reminder);
    state->toggleReminderDone(reminder); // a done reminder goes: the page is empty now
    ASSERT_TRUE(state->currentPage()->nodes.empty());
    EXPECT_FALSE(state->activeBlockId());

    state->navigation().addPage();
    ASSERT_EQ(state->currentPage()->nodes.size(), 1u);
    const QString link = state->currentPage()->nodes.front().id;
    EXPECT_EQ(state->activeBlockId(), link);
    state->navigation().navigateToPage(
        *TextContent::of(state->currentPage()->nodes.front())->linkPageId);
    state->navigation().navigateToParent();
    EXPECT_EQ(state->currentPage()->id, QStringLiteral("x"));
    EXPECT_EQ(state->activeBlockId(), link);
    EXPECT_EQ(danglingRefs(state->pages()), QStringList{});
}

// ---- Moving between pages

TEST_F(NotesEditorPagesTest, SelectingAndFollowingLinks)
{
    DocumentPages pages = family();
    auto state = openWith(std::move(pages));
    QSignalSpy changed(state.get(), &NotesEditorState::changed);

    show(*state, "a12"); // a page without blocks
    EXPECT_EQ(state->currentPage()->id, QStringLiteral("a12"));
    EXPECT_FALSE(state->activeBlockId());

    // With a block id that block becomes active; without one, as for a11 below, it is the first
    // block of the page.
    state->navigation().navigateToPage("a1", QStringLiteral("a1-b0"));
    EXPECT_EQ(state->currentPage()->id, QStringLiteral("a1"));
    EXPECT_EQ(state->activeBlockId(), QStringLiteral("a1-b0"));
    state->navigation().navigateToPage("a11");
    EXPECT_EQ(state->activeBlockId(), QStringLiteral("a11-b0"));
    EXPECT_FALSE(state->isDirty()); // looking around is no edit

    const int before = int(changed.size());
    // An unknown page is ignored as a whole: the valid block id passed along must not become
    // active. Neither this nor the two positions out of range may emit changed, hence the count
    // taken before.
    state->navigation().navigateToPage("nowhere", QStringLiteral("a-b0"));
    state->navigation().selectPage(99);
    state->navigation().selectPage(-1);
    EXPECT_EQ(state->currentPage()->id, QStringLiteral("a11"));
    EXPECT_EQ(int(changed.size()), before);

    // Back to the parent, where the link that leads here becomes active.
    ASSERT_TRUE(state->navigation().canNavigateToParent());
    state->navigation().navigateToParent();
    EXPECT_EQ(state->currentPage()->id, QStringLiteral("a1"));
    EXPECT_EQ(state->activeBlockId(), QStringLiteral("a1-to-a11"));
    state->navigation().navigateToParent();
    EXPECT_EQ(state->currentPage()->id, QStringLiteral("a"));
    EXPECT_EQ(state->activeBlockId(), QStringLiteral("a-to-a1"));
    // At a top-level page there is nowhere further up, and navigateToParent() leaves the page as
    // it is.
    EXPECT_FALSE(state->navigation().canNavigateToParent());
    state->navigation().navigateToParent();
    EXPECT_EQ(state->currentPage()->id, QStringLiteral("a"));

    // The link was deleted since: the parent opens at its top.
    state->deleteBlock("a-to-a2");
    // a2 still has a as its parent, but the block that linked to it is gone, so the first block
    // a-b0 becomes active instead.
    show(*state, "a2");
    state->navigation().navigateToParent();
    EXPECT_EQ(state->currentPage()->id, QStringLiteral("a"));
    EXPECT_EQ(state->activeBlockId(), QStringLiteral("a-b0"));
}

// A jump to the block that is already active must still ask for a scroll, because the user may
// have scrolled away from it.
TEST_F(NotesEditorPagesTest, JumpingScrollsEveryTimeAndShowsThePageFirst)
{
    auto state = openWith(family());
    QSignalSpy scrolls(state.get(), &NotesEditorState::scrollToBlockRequested);
    // What the screen sees at each rebuild: page and active block.
    QStringList seen;
    // Records the state while the signal is being emitted, so that the steps in between are caught
    // and not just the final result.
    QObject::connect(state.get(), &NotesEditorState::changed, state.get(), [&] {
        seen << state->currentPage()->id + u'#' + state->activeBlockId().value_or("-");
    });

    state->navigation().jumpToBlock(0, "a-b1");
    state->navigation().jumpToBlock(0, "a-b1");
    EXPECT_EQ(scrolls.size(), 2);
    EXPECT_EQ(state->activeBlockId(), QStringLiteral("a-b1"));

    seen.clear();
    const int a1 = indexOf(state->pages(), "a1");
    state->navigation().jumpToBlock(a1, "a1-to-a12");
    // Two rebuilds are expected: first a1 with its first block active, then the target block. The
    // page is thus on show before the scroll to a block on it is requested.
    EXPECT_EQ(seen, (QStringList{"a1#a1-b0", "a1#a1-to-a12"}));
    EXPECT_EQ(scrolls.size(), 3);
    EXPECT_EQ(scrolls.last().value(0).toString(), QStringLiteral("a1-to-a12"));

    // Out of range: the jump happens on the page shown.
    for (const int index : {-1, 99}) {
        state->navigation().jumpToBlock(index, "a1-b0");
        EXPECT_EQ(state->currentPageIndex(), a1);
        EXPECT_EQ(state->activeBlockId(), QStringLiteral("a1-b0"));
    }
    EXPECT_EQ(scrolls.size(), 5);
    EXPECT_FALSE(state->isDirty());
}

// ---- Renaming

TEST_F(NotesEditorPagesTest, RenamingAPageRetitlesItsLinks)
{
    auto state = openWith(family());
    show(*state, "b");
    state->navigation().renamePage("a1", "  Cells  ");
    // A live reference to the state's pages, so the checks after the next rename see the new
    // titles without fetching them again.
    const DocumentPages& pages = state->pages();
    EXPECT_EQ(pages[std::size_t(indexOf(pages, "a1"))].title, QStringLiteral("Cells"));
    const DocumentPageData& a = pages[std::size_t(indexOf(pages, "a"))];
    // The blocks of a are a-b0, a-b1, a-to-a1 and a-to-a2, so position 2 holds the link to the
    // renamed page and position 3 the one to a2.
    EXPECT_EQ(TextContent::of(a.nodes[2])->plainText(), QStringLiteral("Cells"));
    EXPECT_EQ(TextContent::of(a.nodes[3])->plainText(), QStringLiteral("a2")); // other links stay
    EXPECT_EQ(state->currentPage()->id, QStringLiteral("b"));

    // The name is trimmed before use, and nothing is left of this one, so the page falls back to
    // "Untitled".
    state->navigation().renamePage("a2", "   ");
    EXPECT_EQ(pages[std::size_t(indexOf(pages, "a2"))].title, QStringLiteral("Untitled"));
    // Clears the save left pending by the renames above, so the last check speaks only for the two
    // calls that follow.
    autosave(*state);
    state->navigation().renamePage("a2", "Untitled"); // unchanged: nothing to save
    state->navigation().renamePage("nowhere", "X");
    EXPECT_FALSE(state->hasPendingAutosave());
}

// The name follows the first page in the document, not the page shown. It therefore changes when
// that page is renamed and also when a move or a deletion puts another page first.
TEST_F(NotesEditorPagesTest, TheDocumentIsNamedAfterWhicheverPageIsFirst)
{
    auto state = openWith(family());
    show(*state, "b");
    state->navigation().renamePage("a", "Cells"); // from the navigator, another page shown
    EXPECT_EQ(state->currentDocName(), QStringLiteral("Cells"));
    state->navigation().renamePage("a2", "Other");
    EXPECT_EQ(state->currentDocName(), QStringLiteral("Cells"));
    ASSERT_TRUE(state->navigation().movePage("b", std::nullopt, 0));
    EXPECT_EQ(state->currentDocName(), QStringLiteral("B"));
    ASSERT_TRUE(state->navigation().deletePage("b"));
    EXPECT_EQ(state->currentDocName(), QStringLiteral("Cells"));
}

// ---- Deleting

TEST_F(NotesEditorPagesTest, DeletingAPageTakesItsSubPagesAndEveryLinkToThem)
{
    // If the shown page goes, the view moves to the parent of the deleted page: deleting a1 while
    // a11 is shown leads to a, not to a1. A deleted top-level page has no parent, so b, the page
    // left over, is shown.
    struct Case {
        const char* name;
        QString deleted;
        QString shown;      // before
        QString shownAfter; // page shown afterwards
        QStringList remaining;
    };
    const std::vector<Case> cases{
        {"a leaf, another page shown", "a12", "b", "b", {"a", "b", "a1", "a2", "a11"}},
        {"a subtree while a page inside it is shown", "a1", "a11", "a", {"a", "b", "a2"}},
        {"the shown page, which is the last one",
         "a12",
         "a12",
         "a1",
         {"a", "b", "a1", "a2", "a11"}},
        {"a top-level page with sub-pages", "a", "a2", "b", {"b"}},
        {"a top-level page shown first", "a", "a", "b", {"b"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DocumentPages pages = family();
        // A link to a page of the subtree from outside it.
        pages[1].nodes.push_back(linkTo("b-to-a11", "a11"));
        auto state = openWith(std::move(pages));
        show(*state, c.shown);
        ASSERT_TRUE(state->navigation().deletePage(c.deleted));

        QStringList remaining;
        for (const DocumentPageData& page : state->pages())
            remaining << page.id;
        EXPECT_EQ(remaining, c.remaining);
        EXPECT_EQ(danglingRefs(state->pages()), QStringList{});
        ASSERT_NE(state->currentPage(), nullptr);
        EXPECT_EQ(state->currentPage()->id, c.shownAfter);
        // The active block must belong to the page now shown; having none is accepted only if that
        // page has no blocks.
        if (state->activeBlockId())
            EXPECT_TRUE(blockIds(*state->currentPage()).contains(*state->activeBlockId()));
        else
            EXPECT_TRUE(state->currentPage()->nodes.empty());
    }

    // The link to the sub-page was active: the page keeps an active block of its own.
    auto state = openWith(family());
    state->navigation().jumpToBlock(0, "a-to-a2");
    ASSERT_TRUE(state->navigation().deletePage("a2"));
    EXPECT_EQ(blockIds(*state->currentPage()), (QStringList{"a-b0", "a-b1", "a-to-a1"}));
    EXPECT_EQ(state->activeBlockId(), QStringLiteral("a-b0"));
}

// A document keeps at least one page. What counts is the whole subtree: root has a sub-page, but
// deleting it would take kid along and leave nothing, so it is refused.
TEST_F(NotesEditorPagesTest, TheLastPagesCannotBeDeleted)
{
    DocumentPages one;
    one.push_back(pageNamed("only", 1));
    auto single = openWith(std::move(one));
    EXPECT_FALSE(single->navigation().deletePage("only"));
    EXPECT_EQ(single->pages().size(), 1u);

    DocumentPages pages;
    pages.push_back(pageNamed("root", 1, {}, {"kid"}));
    pages.push_back(pageNamed("kid", 1, "root"));
    auto state = openWith(std::move(pages));
    EXPECT_FALSE(state->navigation().deletePage("root")); // would take every page
    EXPECT_FALSE(state->navigation().deletePage("nowhere"));
    EXPECT_EQ(state->pages().size(), 2u);
    EXPECT_FALSE(state->hasPendingAutosave());
    EXPECT_TRUE(state->navigation().deletePage("kid"));
    EXPECT_EQ(blockIds(state->pages().front()), QStringList{"root-b0"});
}

// Two pages that name each other as parent must not trap the walks up or down the tree, and must
// not be lost. Opening keeps the odd references as they are; deleting and moving mend the ones
// they touch.
TEST_F(NotesEditorPagesTest, PagesOnALoopOfParentsAreMendedNotLost)
{
    // As a damaged or hand-made file may hold them.
    DocumentPages pages;
    pages.push_back(pageNamed("top", 1));
    pages.back().childPageIds = {"ghost"};
    pages.push_back(pageNamed("p", 1, "q"));
    pages.push_back(pageNamed("q", 1, "p"));
    pages.push_back(pageNamed("leaf", 1, "q"));
    auto state = openWith(std::move(pages));
    EXPECT_EQ(treeOf(state->navigation().pageTree()),
              (QStringList{"top@0*", "p@0", "q@0", "leaf@1"}));

    // Both moves would put a page below itself: q has p as its parent, and leaf hangs from q.
    EXPECT_FALSE(state->navigation().movePage("p", "q"));
    EXPECT_FALSE(state->navigation().movePage("q", "leaf"));
    EXPECT_FALSE(state->hasPendingAutosave());

    // p goes alone: q is no page of p's in the tree, and stops naming it as its parent.
    ASSERT_TRUE(state->navigation().deletePage("p"));
    EXPECT_EQ(treeOf(state->navigation().pageTree()), (QStringList{"top@0*", "q@0", "leaf@1"}));
    EXPECT_EQ(danglingRefs(state->pages()), QStringList{"top child ghost"}); // as read

    // The child list of top is rewritten by the move and then holds only leaf, so the unknown
    // "ghost" drops out and no dangling reference remains.
    ASSERT_TRUE(state->navigation().movePage("leaf", "top"));
    EXPECT_EQ(state->pages().front().childPageIds, QStringList{"leaf"}); // no ghost kept
    EXPECT_EQ(treeOf(state->navigation().pageTree()), (QStringList{"top@0*", "leaf@1", "q@0"}));
    EXPECT_EQ(danglingRefs(state->pages()), QStringList{});
}

// ---- Moving

TEST_F(NotesEditorPagesTest, APageCannotMoveUnderItselfOrItsOwnSubPages)
{
    auto state = openWith(family());
    const QStringList before = shapeOf(state->pages());
    // In turn: the page itself, its two sub-pages, and a parent that does not exist.
    for (const QString parent : {"a1", "a11", "a12", "nowhere"}) {
        SCOPED_TRACE(parent.toStdString());
        EXPECT_FALSE(state->navigation().movePage("a1", parent));
    }
    EXPECT_FALSE(state->navigation().movePage("a", "a12"));
    EXPECT_FALSE(state->navigation().movePage("nowhere", "b"));
    EXPECT_EQ(shapeOf(state->pages()), before);
    EXPECT_FALSE(state->hasPendingAutosave());
}

// A link block belongs to the page it leads to: it moves with the page to a new parent, disappears
// when the page becomes top-level, and is made anew when the page gets a parent again. The moves
// build on each other, so their order matters.
TEST_F(NotesEditorPagesTest, AMovedPageTakesItsLinkAlong)
{
    auto state = openWith(family());
    // Looks the page up anew on each call, because a move can change positions and make earlier
    // references invalid.
    const auto pageAt = [&](const QString& id) -> const DocumentPageData& {
        return state->pages()[std::size_t(indexOf(state->pages(), id))];
    };
    show(*state, "a1");

    // Under another parent: the link leaves a1 for the end of b.
    ASSERT_TRUE(state->navigation().movePage("a12", "b"));
    EXPECT_EQ(pageAt("a12").parentPageId, QStringLiteral("b"));
    // The link block keeps its id when it moves to b, so the "a1" in it no longer says which page
    // holds it.
    EXPECT_EQ(pageAt("a12").sourceBlockId, QStringLiteral("a1-to-a12"));
    EXPECT_EQ(blockIds(pageAt("a1")), (QStringList{"a1-b0", "a1-to-a11"}));
    EXPECT_EQ(blockIds(pageAt("b")), (QStringList{"b-b0", "a1-to-a12"}));
    EXPECT_EQ(pageAt("a1").childPageIds, QStringList{"a11"});
    EXPECT_EQ(pageAt("b").childPageIds, QStringList{"a12"});
    EXPECT_EQ(state->currentPage()->id, QStringLiteral("a1"));

    // To the top level, second of the top-level pages: no link leads there any more.
    ASSERT_TRUE(state->navigation().movePage("a11", std::nullopt, 1));
    EXPECT_FALSE(pageAt("a11").parentPageId);
    EXPECT_FALSE(pageAt("a11").sourceBlockId);
    EXPECT_EQ(blockIds(pageAt("a1")), QStringList{"a1-b0"});
    EXPECT_TRUE(pageAt("a1").childPageIds.isEmpty());
    EXPECT_EQ(state->currentPage()->id, QStringLiteral("a1")); // still shown, index followed

    // A top-level page under a parent, first among its siblings: a new link on the parent.
    state->navigation().renamePage("a11", "Moved");
    ASSERT_TRUE(state->navigation().movePage("a11", "a", 0));
    const DocumentPageData& a = pageAt("a");
    EXPECT_EQ(a.childPageIds, (QStringList{"a11", "a1", "a2"}));
    const BlockNode& link = a.nodes.back();
    EXPECT_EQ(pageAt("a11").sourceBlockId, link.id);
    ASSERT_NE(TextContent::of(link), nullptr);
    EXPECT_EQ(TextContent::of(link)->linkPageId, QStringLiteral("a11"));
    EXPECT_EQ(TextContent::of(link)->linkTargetBlockId, QStringLiteral("a11-b0"));
    EXPECT_EQ(TextContent::of(link)->plainText(), QStringLiteral("Moved"));

    // Reordering among siblings keeps the links where they are.
    const QStringList aBlocks = blockIds(a);
    // Position 1 among the siblings turns a11, a1, a2 into a11, a2, a1. Only the child list
    // changes; the blocks on the page stay in the order the user gave them.
    ASSERT_TRUE(state->navigation().movePage("a2", "a", 1));
    EXPECT_EQ(pageAt("a").childPageIds, (QStringList{"a11", "a2", "a1"}));
    EXPECT_EQ(blockIds(pageAt("a")), aBlocks);
    EXPECT_EQ(treeOf(state->navigation().pageTree()),
              (QStringList{"a@0", "a11@1", "a2@1", "a1@1*", "b@0", "a12@1"}));
    ASSERT_TRUE(state->navigation().movePage("b", std::nullopt, 0));
    EXPECT_EQ(treeOf(state->navigation().pageTree()).first(), QStringLiteral("b@0"));
    EXPECT_EQ(state->currentPage()->id, QStringLiteral("a1"));

    EXPECT_EQ(danglingRefs(state->pages()), QStringList{});
    // Back from a moved page leads to its new parent's link.
    show(*state, "a12");
    state->navigation().navigateToParent();
    EXPECT_EQ(state->currentPage()->id, QStringLiteral("b"));
    EXPECT_EQ(state->activeBlockId(), QStringLiteral("a1-to-a12"));
}

} // namespace
} // namespace tavora::notes::pages_tests
