/*
 * Runs the editor state without widgets against a real document library in a temporary folder,
 * with a fake clock. Helpers build pages with predictable ids, store them, open them in a new
 * state and imitate what a text view does when the user types. Time moves when a test advances the
 * clock, so delays can be checked to the millisecond and ids made from the time can be computed
 * beforehand. Saves finish later than the call that starts them, so tests wait with runUntil(),
 * drainEvents() or a job on the hub before they judge a file.
 */
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <chrono>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

#include "notes_editor_state.h"
#include "src/core/clock.h"
#include "src/core/preferences.h"
#include "src/features/notes/library/app_settings.h"
#include "src/features/notes/library/document_library.h"
#include "src/features/notes/library/image_store.h"
#include "src/features/notes/library/note_assets.h"
#include "src/features/notes/model/persistence_service.h"
#include "src/shared/data/backend_client/backend_client.h"
#include "src/shared/data/storage/library_file_hub.h"
#include "tests/support/test_support.h"

namespace tavora::notes {
namespace {

using namespace std::chrono_literals;
using namespace tavora::test;
using Folder = DocumentLibrary::Folder;

// Keeps the page's order, so comparing the result checks where a block landed as well as that it
// exists.
QStringList idsOf(const DocumentPageData& page)
{
    QStringList ids;
    for (const BlockNode& node : page.nodes)
        ids << node.id;
    return ids;
}

BlockNode text(const QString& id, const QString& plain = {},
               TextBlockType style = TextBlockType::body)
{
    // The content has an id of its own, the block's id with "-data" added, in the same pattern
    // that the editor's tables and reminders are expected to follow below.
    auto content = std::make_unique<TextContent>(id + QStringLiteral("-data"), plain);
    content->blockType = style;
    return BlockNode(id, std::move(content), BlockType::text);
}

// One page "pg" with text blocks b0..b<n-1> ("t0", "t1", ...).
DocumentPages pageOf(int blocks, const QString& pageId = QStringLiteral("pg"))
{
    std::vector<BlockNode> nodes;
    for (int i = 0; i < blocks; ++i)
        nodes.push_back(text(QStringLiteral("b%1").arg(i), QStringLiteral("t%1").arg(i)));
    DocumentPages pages;
    pages.emplace_back(pageId, QStringLiteral("Page"), std::move(nodes));
    return pages;
}

// pageOf(blocks) followed by pages "p1".."p<extra>" of two blocks each.
DocumentPages pagesOf(int blocks, int extra)
{
    DocumentPages pages = pageOf(blocks);
    for (int p = 1; p <= extra; ++p) {
        std::vector<BlockNode> nodes;
        for (int i = 0; i < 2; ++i)
            nodes.push_back(text(QStringLiteral("p%1-b%2").arg(p).arg(i), QStringLiteral("x")));
        pages.emplace_back(QStringLiteral("p%1").arg(p), QStringLiteral("Page %1").arg(p),
                           std::move(nodes));
    }
    return pages;
}

// A document's text from its pages on: the save time differs from one encode to the next.
QByteArray withoutSaveTime(const QByteArray& document)
{
    // Without a pages key the whole text is returned, so a damaged file still differs from a
    // proper encode instead of both being cut down to nothing.
    const qsizetype pages = document.indexOf(R"(,"pages":)");
    return pages < 0 ? document : document.mid(pages);
}

// The plain text of a block anywhere in the pages; empty when there is none.
QString textOf(const DocumentPages& pages, const QString& blockId)
{
    // Gives the first match in page order, which matters when pages share block ids. An empty
    // result can also mean that the block is missing or holds no text, so the tests compare
    // against texts that are not empty.
    for (const DocumentPageData& page : pages)
        for (const BlockNode& node : page.nodes)
            if (node.id == blockId && TextContent::of(node))
                return TextContent::of(node)->plainText();
    return {};
}

class NotesEditorStateTest : public ::testing::Test {
protected:
    // The library's root is a subfolder of the temporary directory and has to exist before a
    // document is created in it.
    void SetUp() override { ASSERT_TRUE(QDir().mkpath(docs)); }

    // Builds the state without starting it: it shows the seed pages and is read-only. Tests of the
    // time before loading use this, the others openState().
    std::unique_ptr<NotesEditorState> makeState(Folder folder = std::nullopt,
                                                std::optional<QString> documentId = std::nullopt)
    {
        return std::make_unique<NotesEditorState>(library, settings, clock, std::move(folder),
                                                  std::move(documentId));
    }
    std::unique_ptr<NotesEditorState> openState(Folder folder = std::nullopt,
                                                std::optional<QString> documentId = std::nullopt)
    {
        auto state = makeState(std::move(folder), std::move(documentId));
        await(state->start());
        return state;
    }
    // A document made of `pages` in the root library, opened in a new editor.
    std::unique_ptr<NotesEditorState> openWith(DocumentPages pages, QString* idOut = nullptr)
    {
        // The document is stored first and then opened by its id, so the state works on pages that
        // were read back from storage, not on the ones passed in. Pointers into the caller's pages
        // say nothing about the state's.
        const DocumentMeta made = await(library.create(std::nullopt, QStringLiteral("Doc"), pages));
        if (idOut)
            *idOut = made.id;
        return openState(std::nullopt, made.id);
    }
    DocumentPages stored(const QString& id, Folder folder = std::nullopt)
    {
        // Asks the library rather than the editor, so it shows what a save has delivered. A failed
        // load gives no pages at all; textOf() copes with that, while front() or at() on the
        // result would not.
        auto pages = await(library.load(std::move(folder), id));
        return pages ? std::move(*pages) : DocumentPages{};
    }
    QString docFile(const QString& id) const
    {
        // Holds for documents of the root library; expectFileIsAFullEncode() asks the library for
        // the directory instead and so works for folders too.
        return docs + QStringLiteral("/pages_documents/") + id + QStringLiteral(".json");
    }
    // Types into a text block as its view would: the model changes, then the canvas reports.
    static void type(NotesEditorState& state, const QString& blockId, const QString& plain)
    {
        // Text goes into the model before the report because the views edit the content in place.
        // A failed assertion here ends this helper and not the calling test.
        BlockNode* block = state.findBlockById(blockId);
        ASSERT_NE(block, nullptr);
        TextContent::of(*block)->setText(plain);
        state.blocks().onBlockTextChanged(blockId, plain);
    }
    // Lets the autosave fire and its write end; the file then holds what a full encode of the
    // pages writes, whatever the save kept of the pages' earlier texts.
    void autosave(NotesEditorState& state)
    {
        // Also usable when nothing is pending: isSaving() is then false at once, and what remains
        // is the comparison of the file with the pages.
        clock.advance(EditorDocument::kAutosaveDelay);
        ASSERT_TRUE(runUntil([&] { return !state.document().isSaving(); }));
        expectFileIsAFullEncode(state);
    }
    void expectFileIsAFullEncode(NotesEditorState& state)
    {
        // Without an open document there is no file to compare.
        if (!state.document().openDocumentId())
            return;
        // A job after the writes runs once they are done.
        EXPECT_TRUE(await(hub.runInOrder<bool>([] { return true; })));
        QFile file(QDir(*library.directoryOf(state.folderId()))
                       .filePath(*state.document().openDocumentId() + QStringLiteral(".json")));
        // The file is compared with a fresh encode of all pages. A page that was edited but not
        // marked as changed would keep its earlier text in the file and show up here as a
        // difference.
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(withoutSaveTime(file.readAll()),
                  withoutSaveTime(PersistenceService::encode(state.pages())));
    }
    // Leaves the pages as they are but no block active.
    static void clearActive(NotesEditorState& state)
    {
        // Restoring an encode of the very pages on screen changes no content but ends with no
        // active block, which the assertion makes sure of. The blocks are new objects afterwards,
        // so pointers taken before this call must not be used.
        state.document().restoreSnapshot(PersistenceService::encode(state.pages()));
        ASSERT_FALSE(state.activeBlockId());
    }
    static const TextContent* textAt(NotesEditorState& state, int index)
    {
        return TextContent::of(state.currentPage()->nodes.at(std::size_t(index)));
    }

    // The order of these members is needed: docs is made from dir, and the library and the
    // settings are given the clock, the hub and docs. They are destroyed in reverse, so the
    // library goes before the hub and the clock. States are locals of the tests and are gone
    // before all of them.
    QTemporaryDir dir;
    QString docs = dir.path() + QStringLiteral("/documents");
    FakeClock clock;
    LibraryFileHub hub;
    DocumentLibrary library{hub, clock, docs, nullptr};
    AppSettings settings{clock, docs};
};

// ---- Lifecycle

TEST_F(NotesEditorStateTest, AnEmptyFolderGetsMyDocumentOpenedInOneTab)
{
    // Looks at the state between construction and start(): the constructor has already set the
    // library's folder context and made the first seed block active, but nothing can be edited
    // yet.
    auto state = makeState(QStringLiteral("f1"));
    EXPECT_EQ(library.folderContext(), QStringLiteral("f1"));
    EXPECT_TRUE(state->isReadOnly());
    EXPECT_EQ(state->activeBlockId(), QStringLiteral("p1-text-1"));
    await(state->start());

    ASSERT_EQ(state->document().documents().size(), 1);
    EXPECT_EQ(state->document().documents().first().name, QStringLiteral("My document"));
    EXPECT_EQ(state->document().openDocumentId(), state->document().documents().first().id);
    // The document created for the empty folder is also put into the tabs, so the one tab and the
    // open id have to agree.
    EXPECT_EQ(state->document().openTabs(), QStringList{*state->document().openDocumentId()});
    EXPECT_FALSE(state->isReadOnly());
    EXPECT_EQ(state->pages().size(), 2u);
    EXPECT_EQ(state->pages().front().title, QStringLiteral("Introduction"));
    EXPECT_EQ(state->document().currentDocName(), QStringLiteral("My document"));
    EXPECT_EQ(state->document().docTitle(), QStringLiteral("My document"));
    // The seed pages on screen before the load are not the loaded ones: the canvas rebuilds.
    EXPECT_GT(state->generation(), 0);
    const HistoryManager* history =
        state->document().historyOf(*state->document().openDocumentId());
    ASSERT_NE(history, nullptr);
    // Position 0 is the document as opened: there is a history, but nothing to undo in it.
    EXPECT_EQ(history->position(), 0);
}

// With creatingNew the empty folder stays empty after start(), so the state remains read-only
// until createDocument() has supplied something to edit.
TEST_F(NotesEditorStateTest, ANewNoteInAnEmptyFolderIsItsOnlyDocument)
{
    auto state = makeState(QStringLiteral("f1"));
    await(state->start(/*creatingNew=*/true));
    EXPECT_TRUE(state->document().documents().isEmpty());
    EXPECT_TRUE(state->isReadOnly());

    await(state->document().createDocument());
    ASSERT_EQ(state->document().documents().size(), 1);
    EXPECT_EQ(state->document().documents().first().name, QStringLiteral("Untitled"));
    EXPECT_EQ(state->document().openDocumentId(), state->document().documents().first().id);
    EXPECT_FALSE(state->isReadOnly());
    // Asks the library itself as well as the editor's list: a sample document created unseen would
    // make the count 2.
    EXPECT_EQ(await(library.list(QStringLiteral("f1"))).size(), 1);
}

// B is created last and is therefore the library's current document. Asking for A must win over
// that, and must also make A the current one for the next opening.
TEST_F(NotesEditorStateTest, OpeningWithADocumentIdMakesItCurrent)
{
    const DocumentMeta a = await(library.create(std::nullopt, "A", pageOf(1, "pa")));
    const DocumentMeta b = await(library.create(std::nullopt, "B", pageOf(2, "pb")));
    EXPECT_EQ(await(library.currentId(std::nullopt)), b.id);
    auto state = openState(std::nullopt, a.id);
    EXPECT_EQ(state->document().openDocumentId(), a.id);
    EXPECT_EQ(state->pages().front().id, QStringLiteral("pa"));
    EXPECT_EQ(await(library.currentId(std::nullopt)), a.id);
    EXPECT_EQ(state->activeBlockId(), QStringLiteral("b0"));
}

TEST_F(NotesEditorStateTest, NothingIsEditableOrSavedBeforeTheDocumentHasLoaded)
{
    // The inner scope closes the first editor again, so that the bytes read next are its final
    // ones and no other editor has the document open.
    QString id;
    {
        auto first = openWith(pageOf(2), &id);
    }
    const QByteArray before = contentOf(docFile(id));

    auto state = makeState(std::nullopt, id);
    const int generation = state->generation();
    // Each of these calls would change, rename, extend or restore pages if the state were loaded.
    // The seed pages do contain "p1-text-1", so type() finds a block and really does report an
    // edit to the state.
    state->inserting().insertTextBlock();
    state->navigation().onTitleChanged(QStringLiteral("Overwritten"));
    state->blocks().onTapEmptyArea();
    type(*state, QStringLiteral("p1-text-1"), QStringLiteral("typed too early"));
    state->document().triggerUndo();
    EXPECT_FALSE(state->document().hasPendingAutosave());
    EXPECT_FALSE(state->document().isDirty());
    // The three ids are those of the seed page: the inserted text block and the tap on the empty
    // area added nothing to it.
    EXPECT_EQ(idsOf(state->pages().front()), (QStringList{"p1-text-1", "p1-table-1", "p1-text-2"}));
    EXPECT_EQ(state->pages().front().title, QStringLiteral("Introduction"));
    EXPECT_EQ(state->generation(), generation);
    await(state->start());
    // Compared byte for byte, save time included, so even a rewrite of the same content would be
    // noticed.
    EXPECT_EQ(contentOf(docFile(id)), before);
    EXPECT_EQ(textOf(state->pages(), "b1"), QStringLiteral("t1"));
}

// The file is broken after the library has registered the document, so opening finds the entry but
// cannot read its pages.
TEST_F(NotesEditorStateTest, PagesThatNeverLoadedAreNeverSavedUnderTheDocumentsId)
{
    const DocumentMeta made = await(library.create(std::nullopt, "Broken", pageOf(1)));
    QFile file(docFile(made.id));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write("{ not json");
    file.close();

    auto state = openState(std::nullopt, made.id);
    // The dangerous combination: the id is already that of the asked-for document while the screen
    // still shows the seed pages. A save now would put the seed pages under that id, and being
    // read-only is what prevents it.
    EXPECT_EQ(state->document().openDocumentId(), made.id);
    EXPECT_TRUE(state->isReadOnly());
    EXPECT_EQ(state->pages().front().id, QStringLiteral("page-1")); // still the seed pages
    type(*state, QStringLiteral("p1-text-1"), QStringLiteral("lost?"));
    state->inserting().insertDividerBlock();
    // Tries both ways of writing, the explicit save and the one at closing; the events are drained
    // so that a late write would have landed before the check.
    await(state->document().saveNow());
    state.reset();
    drainEvents();
    // The unreadable copy was kept aside; nothing was written in its place.
    EXPECT_FALSE(QFileInfo::exists(docFile(made.id)));
}

// ---- Autosave

TEST_F(NotesEditorStateTest, AutosaveWritesEightHundredMillisecondsAfterTheLastEdit)
{
    QString id;
    auto state = openWith(pageOf(2), &id);
    // The delay restarts with each edit. The first edit alone would be due at 800 ms, but the
    // second comes at 500 ms and moves that to 1300 ms. At 500 + 799 = 1299 ms the file must still
    // hold "t0", and the last millisecond starts the save.
    type(*state, "b0", "first");
    clock.advance(500ms);
    type(*state, "b0", "second");
    clock.advance(799ms);
    drainEvents();
    EXPECT_EQ(textOf(stored(id), "b0"), QStringLiteral("t0"));
    EXPECT_TRUE(state->document().hasPendingAutosave());

    // The spy is set up after the typing, so the two signals it counts are the save's beginning
    // and its end.
    QSignalSpy saving(&state->document(), &EditorDocument::saveStateChanged);
    clock.advance(1ms);
    EXPECT_TRUE(state->document().isSaving());
    ASSERT_TRUE(runUntil([&] { return !state->document().isSaving(); }));
    EXPECT_EQ(saving.count(), 2);
    EXPECT_EQ(textOf(stored(id), "b0"), QStringLiteral("second"));
    EXPECT_FALSE(state->document().isDirty());
    // Two entries: the document as opened and this save. "first" was never saved and so has no
    // step of its own.
    EXPECT_EQ(state->document().history().size(), 2);
}

// Each case gets a document of its own and first makes sure that nothing is pending, so the
// autosave found afterwards can come from that one edit alone.
TEST_F(NotesEditorStateTest, EveryKindOfEditStartsTheAutosave)
{
    struct Case {
        const char* name;
        std::function<void(NotesEditorState&)> edit;
    };
    const std::vector<Case> cases{
        {"table", [](NotesEditorState& s) { s.inserting().insertTableInline(); }},
        {"divider", [](NotesEditorState& s) { s.inserting().insertDividerBlock(); }},
        {"code", [](NotesEditorState& s) { s.inserting().insertCodeBlock(); }},
        {"quote", [](NotesEditorState& s) { s.inserting().insertQuote(); }},
        {"new page", [](NotesEditorState& s) { s.navigation().addPage(); }},
        {"block level", [](NotesEditorState& s) { s.blocks().applyBlockLevel("b1", 1, 22); }},
        {"body style", [](NotesEditorState& s) { s.blocks().changeBlockType("body"); }},
        {"reminder", [](NotesEditorState& s) { s.blocks().insertReminder("b0"); }},
        {"title", [](NotesEditorState& s) { s.navigation().onTitleChanged("Renamed page"); }},
        {"free layout", [](NotesEditorState& s) { s.blocks().toggleFreeLayout(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Three pages, so that edits which restructure the document, such as the new page, run
        // with neighbours present and autosave() can compare those as well.
        auto state = openWith(pagesOf(3, 2));
        ASSERT_FALSE(state->document().hasPendingAutosave());
        c.edit(*state);
        EXPECT_TRUE(state->document().hasPendingAutosave());
        EXPECT_TRUE(state->document().isDirty());
        autosave(*state);
    }

    // Table resizes and reminder ticks are written too.
    QString id;
    auto state = openWith(pageOf(3), &id);
    state->inserting().insertTableInline();
    // An insertion makes the new block active, which is how the test learns the id of the table
    // here and of the reminder below.
    const QString table = *state->activeBlockId();
    // Saving between the steps clears the pending state; otherwise the resize and the tick would
    // pass on the strength of the insertion before them.
    autosave(*state);
    state->blocks().onTableResize(table, 0, 100);
    EXPECT_TRUE(state->document().hasPendingAutosave());
    autosave(*state);
    state->blocks().insertReminder("b0");
    const QString reminder = *state->activeBlockId();
    autosave(*state);
    state->blocks().toggleReminderDone(reminder);
    EXPECT_TRUE(state->document().hasPendingAutosave());
    autosave(*state);
    const DocumentPages saved = stored(id);
    bool done = false;
    double height = 0;
    for (const BlockNode& node : saved.front().nodes) {
        if (node.id == reminder)
            done = TextContent::of(node)->reminderDone;
        if (node.id == table)
            height = TableContent::of(node)->height;
    }
    EXPECT_TRUE(done);
    // A new table is 180 high and the resize added 100.
    EXPECT_EQ(height, 280);
}

TEST_F(NotesEditorStateTest, ASaveEncodesOnlyTheChangedPagesAndWritesWhatAFullEncodeWrites)
{
    QString id;
    auto state = openWith(pagesOf(2, 3), &id);
    // Index 2 is "p2", because the pages are "pg", "p1", "p2" and "p3".
    state->navigation().selectPage(2);
    type(*state, "p2-b1", QStringLiteral("typed on the third page"));
    autosave(*state);
    // The page shown at the opening and the one typed on; the others keep their texts as read.
    EXPECT_EQ(state->document().pagesEncodedLastTime(), 2);

    // Another page renamed from here, and the links to it.
    state->navigation().renamePage(QStringLiteral("p3"), QStringLiteral("Renamed"));
    autosave(*state);
    EXPECT_EQ(state->document().pagesEncodedLastTime(), 2);
    EXPECT_EQ(stored(id).at(3).title, QStringLiteral("Renamed"));

    // Pages added, moved and deleted.
    state->navigation().addTopLevelPage();
    autosave(*state);
    ASSERT_TRUE(state->navigation().movePage(QStringLiteral("p1"), std::nullopt, 0));
    autosave(*state);
    ASSERT_TRUE(state->navigation().deletePage(QStringLiteral("p3")));
    autosave(*state);
    // Four pages at the start, one added and one deleted; the move changes the order and not the
    // count.
    ASSERT_EQ(stored(id).size(), 4u);

    // Each undo step writes the pages it shows, decoding only the changed ones.
    for (int step = 0; step < 4; ++step) {
        // The four steps take back the deletion, the move, the added page and the renaming, in
        // that order. The typing was saved before all of them, which is why its text is still
        // there after the loop and "p3" has its first title again.
        SCOPED_TRACE(step);
        ASSERT_TRUE(state->document().canUndo());
        state->document().triggerUndo();
        expectFileIsAFullEncode(*state);
        // At most one page is encoded for a step, as a step that only reorders pages or takes one
        // away has no new page text to produce.
        EXPECT_LE(state->document().pagesEncodedLastTime(), 1);
    }
    EXPECT_EQ(stored(id).at(3).title, QStringLiteral("Page 3"));
    EXPECT_EQ(textOf(stored(id), "p2-b1"), QStringLiteral("typed on the third page"));
    state->document().triggerRedo();
    expectFileIsAFullEncode(*state);
    EXPECT_EQ(stored(id).at(3).title, QStringLiteral("Renamed"));

    // An edit, and another page shown before its autosave runs.
    state->navigation().selectPage(0);
    // The edit marks the first page as changed, and the mark has to outlast the move to another
    // page: the save runs while page 2 is shown and must still encode page 0.
    state->blocks().applyBlockLevel("b1", 1, 22);
    state->navigation().selectPage(2);
    autosave(*state);
    EXPECT_EQ(TextContent::of(stored(id).front().nodes.at(1))->headingLevel, 1);
}

TEST_F(NotesEditorStateTest, ClosingTheEditorWritesWhatWasNotSavedYet)
{
    // One round closes through dispose() and the destructor, the other through the destructor
    // alone; both must write the same.
    for (const bool destroyOnly : {false, true}) {
        SCOPED_TRACE(destroyOnly ? "destroyed" : "disposed");
        QString id;
        auto state = openWith(pageOf(2), &id);
        type(*state, "b1", QStringLiteral("typed just before closing"));
        // 100 ms is well short of the 800 ms autosave delay, so the text found in the file was
        // written by the closing.
        clock.advance(100ms);
        if (!destroyOnly) {
            state->dispose();
            EXPECT_FALSE(state->document().hasPendingAutosave());
            state->dispose(); // twice is harmless
        }
        state.reset();
        // No timer may be left on the clock, as its callback would reach a state that no longer
        // exists.
        EXPECT_EQ(clock.pendingCount(), 0);
        EXPECT_EQ(textOf(stored(id), "b1"), QStringLiteral("typed just before closing"));
    }

    // Nothing unsaved: closing writes nothing.
    QString id;
    auto state = openWith(pageOf(1), &id);
    const QByteArray before = contentOf(docFile(id));
    // Ten seconds are enough for a needless autosave to fire, had the mere opening started one.
    clock.advance(10s);
    state.reset();
    drainEvents();
    EXPECT_EQ(contentOf(docFile(id)), before);
}

// ---- Undo

TEST_F(NotesEditorStateTest, UndoGoesBackOneSaveAtATime)
{
    QString id;
    auto state = openWith(pageOf(1), &id);
    EXPECT_FALSE(state->document().canUndo());
    state->document().triggerUndo(); // at position 0 nothing changes
    EXPECT_EQ(textOf(state->pages(), "b0"), QStringLiteral("t0"));

    // Each pair of typing and autosave adds one entry, so the history is "t0", "one", "two" and
    // allows exactly two undo steps.
    type(*state, "b0", "one");
    autosave(*state);
    type(*state, "b0", "two");
    autosave(*state);
    EXPECT_TRUE(state->document().canUndo());

    const int generation = state->generation();
    // Undo replaces the pages as a whole, so the generation rises and the canvas has to rebuild.
    // textOf() looks the block up anew for the same reason.
    state->document().triggerUndo();
    EXPECT_EQ(textOf(state->pages(), "b0"), QStringLiteral("one"));
    EXPECT_GT(state->generation(), generation);
    // The caret stays in the block that changed, after the text that is left.
    EXPECT_EQ(state->activeBlockId().value_or(QString()), QStringLiteral("b0"));
    ASSERT_TRUE(state->savedSelection().has_value());
    EXPECT_EQ(state->savedSelection()->blockId, QStringLiteral("b0"));
    // Offset 3 is the length of "one", the text that this step brought back.
    EXPECT_EQ(state->savedSelection()->baseOffset, 3);
    EXPECT_TRUE(state->savedSelection()->isCollapsed());
    state->document().triggerUndo();
    EXPECT_EQ(textOf(state->pages(), "b0"), QStringLiteral("t0"));
    EXPECT_FALSE(state->document().canUndo());
    // Undo writes the restored pages on its own, without an autosave delay; the clock is not
    // advanced here, the test just waits for the write to end.
    ASSERT_TRUE(runUntil([&] { return textOf(stored(id), "b0") == QStringLiteral("t0"); }));

    // An autosave of unchanged pages keeps the redo steps.
    state->document().autoSave();
    autosave(*state);
    EXPECT_TRUE(state->document().canRedo());
    state->document().triggerRedo();
    EXPECT_EQ(textOf(state->pages(), "b0"), QStringLiteral("one"));
    // A new edit after undo drops them.
    type(*state, "b0", "other");
    // The save is what adds "other" to the history. It goes in after "one", and the entry "two"
    // that lay ahead is cut off.
    autosave(*state);
    EXPECT_FALSE(state->document().canRedo());
}

// The history starts from the text as read when it is the encoder's own, else from an encode
// of the pages: either way a save of unchanged pages adds no undo step, and undo goes back to
// the pages as opened.
TEST_F(NotesEditorStateTest, TheHistoryStartsFromTheDocumentAsOpened)
{
    // The pages hold a heading, styled text, a table and a list on a second page, so that a detail
    // lost between reading and encoding would show up as a changed text and so as an extra undo
    // step.
    DocumentPages rich = pageOf(3);
    {
        TextContent* heading = TextContent::of(rich.front().nodes.at(0));
        heading->headingLevel = 1;
        AttributedText styled(QStringLiteral("Bold and blue"));
        // The end offset is included: in "Bold and blue", 0 to 3 is "Bold" and 9 to 12 is "blue".
        styled.addAttribution(NamedAttribution{kBold}, 0, 3);
        styled.addAttribution(ColorAttribution{0xFF2563EBu}, 9, 12);
        rich.front().nodes.emplace_back(
            QStringLiteral("s1"), std::make_unique<TextContent>(QStringLiteral("s1-data"), styled),
            BlockType::text);
        auto table = std::make_unique<TableContent>(QStringLiteral("tb-data"), 2, 2);
        table->cells[1][1] = QStringLiteral("cell");
        rich.front().nodes.emplace_back(QStringLiteral("tb"), std::move(table));
        rich.emplace_back(QStringLiteral("pg2"), QStringLiteral("Second"));
        rich.back().nodes.push_back(
            text(QStringLiteral("c0"), QStringLiteral("item"), TextBlockType::bulletList));
    }
    const QByteArray own = PersistenceService::encode(rich);
    // The same document as another program might write it: same content, other layout.
    const QByteArray foreign = QJsonDocument::fromJson(own).toJson(QJsonDocument::Indented);
    // Makes sure that the two texts really differ at the front; if they were alike, the loop would
    // test the same case twice.
    ASSERT_FALSE(foreign.startsWith(own.left(20)));

    for (const QByteArray& json : {own, foreign}) {
        SCOPED_TRACE(json.left(24).toStdString());
        const DocumentMeta made =
            await(library.createEncoded(std::nullopt, QStringLiteral("Doc"), json));
        auto state = openState(std::nullopt, made.id);
        ASSERT_TRUE(state->document().isLoaded());
        ASSERT_EQ(state->pages().size(), 2u);
        // Asks for a save although nothing was edited. The history's first entry has to equal an
        // encode of the pages, or this save would count as a change and allow an undo.
        state->document().autoSave();
        autosave(*state);
        EXPECT_FALSE(state->document().canUndo());

        type(*state, "b2", "changed");
        autosave(*state);
        ASSERT_TRUE(state->document().canUndo());
        state->document().triggerUndo();
        EXPECT_EQ(textOf(state->pages(), "b2"), QStringLiteral("t2"));
        // Both sides are cut at the offset of the pages key in `own`, because the save time stands
        // before it. This relies on the part in front having the same length in both encodes.
        EXPECT_EQ(PersistenceService::encode(state->pages()).mid(own.indexOf(",\"pages\":")),
                  own.mid(own.indexOf(",\"pages\":")));
        // One undo leads back to the opened document and there is nothing before it, so neither
        // variant left a hidden first step.
        EXPECT_FALSE(state->document().canUndo());
    }
}

TEST_F(NotesEditorStateTest, APictureOfAnotherDeviceOpensAsThisDevicesCopy)
{
    Preferences preferences(dir.path() + QStringLiteral("/preferences.json"));
    // The assets object needs a client to be built. The client is given a loopback address, so the
    // test depends on no outside service, and the picture has to come from the local store.
    BackendSettings nowhere;
    nowhere.projectUrl = QUrl(QStringLiteral("http://127.0.0.1:1"));
    BackendClient client(preferences, clock, nowhere);
    ImageStore store(clock, docs);
    NoteAssets assets(client, store, docs);
    // The library keeps a pointer to an object that lives in this test's body, while the library
    // itself belongs to the fixture and outlives it. That is why the pointer is cleared again at
    // the end.
    library.setAssets(&assets);
    const QString local = store.storeBytes(QByteArray("picture"), QStringLiteral("png"));
    // Another directory but the same file name as the stored picture: the name is what lets the
    // local copy be recognized.
    const QString elsewhere =
        QStringLiteral("/home/other/Documents/pages_documents/imported_assets/") +
        QFileInfo(local).fileName();

    DocumentPages pages = pageOf(1);
    pages.front().nodes.emplace_back(
        QStringLiteral("im"), std::make_unique<ImageContent>(QStringLiteral("im-data"), elsewhere),
        BlockType::image);
    QString id;
    auto state = openWith(std::move(pages), &id);
    // Looks the block up at each call, because undo replaces the blocks and a kept pointer would
    // no longer be good.
    const auto pathOf = [&] {
        return ImageContent::of(*state->findBlockById(QStringLiteral("im")))->imagePath();
    };
    EXPECT_EQ(pathOf(), local);

    // The next save writes it, and undo never brings the other device's path back.
    type(*state, "b0", "changed");
    autosave(*state);
    QFile file(docFile(id));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray written = file.readAll();
    // Checks both directions, since a file that held the two paths side by side would pass the
    // first test alone.
    EXPECT_TRUE(written.contains(local.toUtf8()));
    EXPECT_FALSE(written.contains(elsewhere.toUtf8()));
    state->document().triggerUndo();
    EXPECT_EQ(textOf(state->pages(), "b0"), QStringLiteral("t0"));
    EXPECT_EQ(pathOf(), local);
    library.setAssets(nullptr);
}

// Undo first puts the unsaved text into the history and then steps back. The history goes from
// "t0", "saved" to "t0", "saved", "unsaved"; undo shows "saved" and redo finds "unsaved" again.
// The autosave is no longer needed and must not stay pending.
TEST_F(NotesEditorStateTest, UndoWithUnsavedEditsKeepsThemForRedo)
{
    auto state = openWith(pageOf(1));
    type(*state, "b0", "saved");
    autosave(*state);
    type(*state, "b0", "unsaved");
    state->document().triggerUndo();
    EXPECT_FALSE(state->document().hasPendingAutosave());
    EXPECT_EQ(textOf(state->pages(), "b0"), QStringLiteral("saved"));
    state->document().triggerRedo();
    EXPECT_EQ(textOf(state->pages(), "b0"), QStringLiteral("unsaved"));
}

// Both pages are added before the one autosave, so a single undo takes the count from 5 to 3. The
// index 4 shown until then would lie past the end and is brought back to 2, the last page.
TEST_F(NotesEditorStateTest, UndoToFewerPagesShowsTheLastOne)
{
    DocumentPages pages;
    // The blocks of these pages share the id "b0"; the page ids alone tell them apart.
    for (int i = 0; i < 3; ++i)
        pages.push_back(std::move(pageOf(1, QStringLiteral("p%1").arg(i)).front()));
    auto state = openWith(std::move(pages));
    state->navigation().selectPage(2);
    state->navigation().addPage();
    state->navigation().addPage();
    ASSERT_EQ(state->pages().size(), 5u);
    autosave(*state);
    state->navigation().selectPage(4);
    state->document().triggerUndo();
    EXPECT_EQ(state->pages().size(), 3u);
    EXPECT_EQ(state->currentPageIndex(), 2);
}

// ---- Documents

TEST_F(NotesEditorStateTest, SwitchingSavesTheDocumentLeftAndKeepsSeparateHistories)
{
    const DocumentMeta a = await(library.create(std::nullopt, "A", pageOf(1, "pa")));
    const DocumentMeta b = await(library.create(std::nullopt, "B", pageOf(1, "pb")));
    auto state = openState(std::nullopt, a.id);

    // Switching to the open document only closes the navigator.
    state->setNavigatorShown(true);
    const QByteArray before = contentOf(docFile(a.id));
    // Leaves unsaved text behind, so that a switch to the same document has something it could
    // wrongly write. With the clock moved on, such a save would also carry another time, and the
    // file would differ.
    type(*state, "b0", "typed in A");
    clock.advance(1ms); // a save now would change the file
    await(state->document().switchDocument(a.id));
    EXPECT_FALSE(state->navigatorShown());
    EXPECT_EQ(contentOf(docFile(a.id)), before);

    const int generation = state->generation();
    // Switching writes the document that is left at once: no 800 ms have passed, yet the text is
    // stored.
    await(state->document().switchDocument(b.id));
    EXPECT_EQ(textOf(stored(a.id), "b0"), QStringLiteral("typed in A"));
    EXPECT_EQ(state->document().openDocumentId(), b.id);
    EXPECT_EQ(state->document().openTabs(), (QStringList{a.id, b.id}));
    EXPECT_EQ(state->pages().front().id, QStringLiteral("pb"));
    EXPECT_GT(state->generation(), generation);
    EXPECT_EQ(await(library.currentId(std::nullopt)), b.id);
    EXPECT_FALSE(state->document().hasPendingAutosave());

    // A has its opened text and the save made by the switch, B just its opened text. Undo must
    // therefore be off in B and on again after the return to A.
    EXPECT_EQ(state->document().historyOf(a.id)->size(), 2);
    EXPECT_EQ(state->document().historyOf(b.id)->size(), 1);
    EXPECT_FALSE(state->document().canUndo());
    await(state->document().switchDocument(a.id));
    EXPECT_TRUE(state->document().canUndo());
    state->document().triggerUndo();
    EXPECT_EQ(textOf(state->pages(), "b0"), QStringLiteral("t0"));

    // A document that cannot be loaded is not switched to.
    await(state->document().switchDocument(QStringLiteral("doc-missing")));
    EXPECT_EQ(state->document().openDocumentId(), a.id);
}

// Another device's newer text replaced the open document: it shows, and what was typed here
// since the last save is kept as a copy rather than written over it.
TEST_F(NotesEditorStateTest, AReplacedDocumentIsReadAgainAndUnsavedTypingKeptAsACopy)
{
    QString id;
    auto state = openWith(pageOf(1), &id);
    type(*state, "b0", "typed here");
    ASSERT_TRUE(state->document().isDirty());
    DocumentPages theirs = pageOf(1);
    TextContent::of(theirs.front().nodes.front())->setText(QStringLiteral("from the other device"));
    // Writes the other text through the library and then emits the signal by hand, in place of a
    // sync that would do both. The open state still holds "typed here" as an unsaved edit at that
    // moment.
    await(library.save(std::nullopt, id, theirs));
    emit library.documentReplaced(std::nullopt, id);
    ASSERT_TRUE(runUntil(
        [&] { return textOf(state->pages(), "b0") == QStringLiteral("from the other device"); }));
    EXPECT_FALSE(state->document().isDirty());
    // The history begins anew with the text that was read; a step back to the earlier state would
    // undo the other device's work.
    EXPECT_FALSE(state->document().canUndo());
    EXPECT_EQ(state->document().openDocumentId(), id);
    std::optional<QString> copyId;
    // The copy gets an id of its own, unknown to the test, so it is searched for by the name it
    // has to carry.
    for (const DocumentMeta& meta : await(library.list(std::nullopt)))
        if (meta.name == QStringLiteral("Doc (conflicted copy)"))
            copyId = meta.id;
    ASSERT_TRUE(copyId.has_value());
    EXPECT_EQ(textOf(stored(*copyId), "b0"), QStringLiteral("typed here"));
    // The autosave that was pending writes nothing over it.
    autosave(*state);
    EXPECT_EQ(textOf(stored(id), "b0"), QStringLiteral("from the other device"));
}

TEST_F(NotesEditorStateTest, ClosingTabsOpensTheNeighbourOrTheGallery)
{
    QStringList ids;
    for (const char* name : {"A", "B", "C"})
        ids << await(library.create(std::nullopt, name, pageOf(1))).id;
    auto state = openState(std::nullopt, ids[0]);
    // Opens the three documents one after the other, which puts them into the tabs in this order,
    // and then returns to the middle one. Returning must not add or move a tab.
    await(state->document().switchDocument(ids[1]));
    await(state->document().switchDocument(ids[2]));
    await(state->document().switchDocument(ids[1]));
    ASSERT_EQ(state->document().openTabs(), ids);

    await(state->document().closeTab(ids[1])); // the middle tab: its right neighbour moves in
    // With B gone, C stands at B's old position 1. After C there is no such position any more, so
    // the last remaining tab, A, is opened.
    EXPECT_EQ(state->document().openDocumentId(), ids[2]);
    await(state->document().closeTab(ids[2])); // the last tab: the new last one
    EXPECT_EQ(state->document().openDocumentId(), ids[0]);
    // An unknown tab is ignored: A is still there to be closed by the next call.
    await(state->document().closeTab(QStringLiteral("no-tab")));
    await(state->document().closeTab(ids[0]));
    EXPECT_TRUE(state->document().openTabs().isEmpty());
    EXPECT_TRUE(state->document().galleryShown());
    // Closing the last tab shows the gallery but keeps the document open behind it.
    EXPECT_EQ(state->document().openDocumentId(), ids[0]);
}

TEST_F(NotesEditorStateTest, DeletingTheOnlyDocumentOpensANewOneAndNeverWritesTheOldId)
{
    auto state = openState();
    const QString old = *state->document().openDocumentId();
    // Gives the deleted document an unsaved edit, and with it several chances to be written again:
    // by its autosave, by the deletion opening another document, and by closing.
    type(*state, "p1-text-1", "pending edit");
    clock.advance(1s); // new document ids come from the clock
    await(state->document().deleteDocument(old));
    // Lets any timer left over from the old document run out before the state is disposed and the
    // file is looked for.
    clock.advance(5s);
    state->dispose();
    drainEvents();
    EXPECT_FALSE(QFileInfo::exists(docFile(old)));
    ASSERT_TRUE(state->document().openDocumentId());
    EXPECT_NE(*state->document().openDocumentId(), old);
    EXPECT_EQ(state->document().currentDocName(), QStringLiteral("Untitled"));
    EXPECT_EQ(state->document().openTabs(), QStringList{*state->document().openDocumentId()});
    EXPECT_EQ(state->pages().front().title, QStringLiteral("Untitled"));
    EXPECT_FALSE(state->document().historyOf(old));
}

TEST_F(NotesEditorStateTest, DeletingTheOpenDocumentOpensTheLibrarysNewCurrentOne)
{
    // B was created later and is open; after its deletion the library has A left, which must be
    // opened instead of a newly created document.
    const DocumentMeta a = await(library.create(std::nullopt, "A", pageOf(1, "pa")));
    const DocumentMeta b = await(library.create(std::nullopt, "B", pageOf(1, "pb")));
    auto state = openState(std::nullopt, b.id);
    await(state->document().deleteDocument(b.id));
    EXPECT_EQ(state->document().openDocumentId(), a.id);
    EXPECT_EQ(state->document().documents().size(), 1);
    EXPECT_FALSE(QFileInfo::exists(docFile(b.id)));
}

TEST_F(NotesEditorStateTest, RenamingAndAutomaticNaming)
{
    QString id;
    auto state = openWith(pageOf(1), &id);
    // A fresh document is named automatically from its first page's title.
    await(state->document().renameDocument(id, QStringLiteral("Doc"))); // manual
    const DocumentMeta fresh = await(library.create(std::nullopt, "Untitled", pageOf(1, "pf")));
    await(state->document().switchDocument(fresh.id));

    // The blanks around the title are trimmed before it is used, for the page as well as for the
    // document.
    state->navigation().onTitleChanged(QStringLiteral("  Cells  "));
    EXPECT_EQ(state->pages().front().title, QStringLiteral("Cells"));
    EXPECT_EQ(state->document().currentDocName(), QStringLiteral("Cells")); // shown at once
    // The shown name follows at once, the stored one 600 ms later: after 599 ms the library still
    // says "Untitled", and one more millisecond starts the renaming.
    clock.advance(599ms);
    drainEvents();
    EXPECT_EQ(await(library.list(std::nullopt)).first().name, QStringLiteral("Untitled"));
    clock.advance(1ms);
    ASSERT_TRUE(runUntil([&] {
        // The name must have arrived without the manual mark, or the automatic naming would have
        // switched itself off.
        for (const DocumentMeta& m : await(library.list(std::nullopt)))
            if (m.id == fresh.id)
                return m.name == QStringLiteral("Cells") && !m.nameManuallySet;
        return false;
    }));

    // Another page's title names only that page; a cleared title is "Untitled".
    state->navigation().addPage();
    state->navigation().selectPage(1);
    state->navigation().onTitleChanged(QStringLiteral("Second"));
    state->navigation().onTitleChanged(QStringLiteral("   "));
    EXPECT_EQ(state->pages()[1].title, QStringLiteral("Untitled"));
    // The document follows the first page alone, so the titles given to the second page leave it
    // at "Cells".
    EXPECT_EQ(state->document().currentDocName(), QStringLiteral("Cells"));
    // The link block to the page shows its title.
    EXPECT_EQ(TextContent::of(state->pages()[0].nodes.back())->plainText(),
              QStringLiteral("Untitled"));

    // Blank names become "Untitled" and stop the automatic naming.
    await(state->document().renameDocument(fresh.id, QStringLiteral("   ")));
    EXPECT_EQ(state->document().currentDocName(), QStringLiteral("Untitled"));
    state->navigation().selectPage(0);
    state->navigation().onTitleChanged(QStringLiteral("Not a name"));
    // One second is more than the 600 ms of the naming delay, so a renaming that should not happen
    // would have happened by now.
    clock.advance(1s);
    drainEvents();
    EXPECT_EQ(state->document().currentDocName(), QStringLiteral("Untitled"));
    for (const DocumentMeta& m : await(library.list(std::nullopt)))
        if (m.id == fresh.id || m.id == id) {
            EXPECT_TRUE(m.nameManuallySet);
        }
}

TEST_F(NotesEditorStateTest, AnUntitledDocumentIsNamedAfterItsFirstLineOfText)
{
    // Reads the name the library has stored, as opposed to currentDocName(), which shows a new
    // name before it is stored.
    const auto nameOf = [this](const QString& id) {
        for (const DocumentMeta& m : await(library.list(std::nullopt)))
            if (m.id == id)
                return m.name;
        return QString();
    };
    DocumentPages pages = pageOf(2, "pu");
    // A page called "Untitled" counts as having no title, which is what lets its first line of
    // text name the document.
    pages.front().title = QStringLiteral("Untitled");
    const DocumentMeta note = await(library.create(std::nullopt, "Untitled", std::move(pages)));
    auto state = openState(std::nullopt, note.id);

    // The heading typed where a title could have gone names the note, as its tile shows it.
    type(*state, "b0", QStringLiteral("  Photosynthesis\nPlants make sugar"));
    EXPECT_EQ(state->document().currentDocName(), QStringLiteral("Photosynthesis"));
    clock.advance(EditorDocument::kAutoNameDelay);
    ASSERT_TRUE(runUntil([&] { return nameOf(note.id) == QStringLiteral("Photosynthesis"); }));
    // Further typing follows; a title, once given, wins.
    type(*state, "b0", QStringLiteral("Photosynthesis in leaves"));
    // The name is not fixed by the first typing; it keeps following the line until the page gets a
    // title.
    EXPECT_EQ(state->document().currentDocName(), QStringLiteral("Photosynthesis in leaves"));
    state->navigation().onTitleChanged(QStringLiteral("Plants"));
    type(*state, "b0", QStringLiteral("Something else"));
    EXPECT_EQ(state->document().currentDocName(), QStringLiteral("Plants"));

    // A document that has a name of its own keeps it while its text changes.
    DocumentPages named = pageOf(1, "pn");
    named.front().title = QStringLiteral("Untitled");
    // The page is untitled here too, so what keeps the typed "Hi" from becoming the name is the
    // document's own name alone.
    const DocumentMeta practice =
        await(library.create(std::nullopt, "Tutorial practice", std::move(named)));
    await(state->document().switchDocument(practice.id));
    type(*state, "b0", QStringLiteral("Hi"));
    clock.advance(1s);
    drainEvents();
    EXPECT_EQ(state->document().currentDocName(), QStringLiteral("Tutorial practice"));
    EXPECT_EQ(nameOf(practice.id), QStringLiteral("Tutorial practice"));
}

// ---- Insertion

TEST_F(NotesEditorStateTest, RuleABlocksLandAfterTheActiveBlockElseAtTheEnd)
{
    // `kind` is used in the block's id and also names the case; `focused` says whether inserting
    // that kind asks for the keyboard.
    struct Case {
        const char* kind;
        std::function<void(NotesEditorState&)> insert;
        BlockType type;
        bool focused;
    };
    const std::vector<Case> cases{
        {"text", [](NotesEditorState& s) { s.inserting().insertTextBlock(); }, BlockType::text,
         true},
        {"textbox",
         [](NotesEditorState& s) { s.inserting().insertTextBox(0xFF111111u, 0xFF222222u); },
         BlockType::text, true},
        {"list", [](NotesEditorState& s) { s.inserting().insertBulletList(); }, BlockType::text,
         true},
        {"graph", [](NotesEditorState& s) { s.inserting().insertGraphBlock(); }, BlockType::graph,
         false},
        {"chart", [](NotesEditorState& s) { s.inserting().insertChartBlock(ChartType::pie); },
         BlockType::chart, false},
        {"diagram", [](NotesEditorState& s) { s.inserting().insertDiagramBlock(); },
         BlockType::diagram, false},
        {"math", [](NotesEditorState& s) { s.inserting().insertMathBlock(); }, BlockType::math,
         true},
        {"mindmap",
         [](NotesEditorState& s) { s.inserting().insertMindmapBlock(MindmapMode::embedded); },
         BlockType::mindmap, false},
        {"smartart", [](NotesEditorState& s) { s.inserting().insertSmartArtBlock(); },
         BlockType::smartart, false},
        {"flashcards", [](NotesEditorState& s) { s.inserting().insertFlashcardBlock(); },
         BlockType::flashcards, false},
        {"divider", [](NotesEditorState& s) { s.inserting().insertDividerBlock(); },
         BlockType::divider, false},
        {"spacer", [](NotesEditorState& s) { s.inserting().insertSpacerBlock(); },
         BlockType::spacer, false},
    };
    // Read once for all cases: the clock is not advanced in this test, so every id can be built
    // from this value.
    const qint64 ms = clock.now().millisecondsSinceEpoch();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        auto state = openWith(pageOf(4));
        // Makes the second of four blocks active, so that a block put at the end or after the
        // first one would be told apart.
        state->onBlockFocused("b1");
        QSignalSpy focus(state.get(), &NotesEditorState::focusRequested);
        c.insert(*state);
        // The id made from this millisecond is taken by now, so the second block gets the next
        // number. It lands after the first one because that has become the active block.
        c.insert(*state); // within the same millisecond
        const auto& nodes = state->currentPage()->nodes;
        ASSERT_EQ(nodes.size(), 6u);
        const QString first = QStringLiteral("pg-%1-%2").arg(QLatin1String(c.kind)).arg(ms);
        const QString second = QStringLiteral("pg-%1-%2").arg(QLatin1String(c.kind)).arg(ms + 1);
        EXPECT_EQ(idsOf(*state->currentPage()),
                  (QStringList{"b0", "b1", first, second, "b2", "b3"}));
        // The content's id has the word "data" between the kind and the time, unlike the tables'
        // ids, which end in "-data".
        EXPECT_EQ(nodes[2].content->id(),
                  QStringLiteral("pg-%1-data-%2").arg(QLatin1String(c.kind)).arg(ms));
        EXPECT_EQ(nodes[2].type, c.type);
        EXPECT_EQ(state->activeBlockId(), second);
        // Two insertions give two focus requests or none, depending on the kind.
        EXPECT_EQ(focus.count(), c.focused ? 2 : 0);

        // Without an active block: at the end.
        auto other = openWith(pageOf(2));
        // Needs an own document, because opening one makes its first block active and the
        // insertion would go after that.
        clearActive(*other);
        c.insert(*other);
        EXPECT_EQ(other->currentPage()->nodes.back().type, c.type);
    }
}

TEST_F(NotesEditorStateTest, ContentsOfNewBlocks)
{
    auto state = openWith(pageOf(1));
    state->inserting().insertChartBlock(ChartType::line);
    // The block holds its content through a base type, and the cast doubles as the check that the
    // right kind was made. Each insertion makes the new block active, so activeBlock() is the one
    // just added.
    const auto* chart = dynamic_cast<const ChartContent*>(state->activeBlock()->content.get());
    ASSERT_NE(chart, nullptr);
    EXPECT_EQ(chart->type, ChartType::line);
    EXPECT_EQ(chart->categories, (QStringList{"A", "B", "C"}));
    ASSERT_EQ(chart->series.size(), 1u);
    EXPECT_EQ(chart->series[0].name, QStringLiteral("Series 1"));
    EXPECT_EQ(chart->series[0].values, (std::vector<double>{3, 5, 2}));

    state->inserting().insertGraphBlock();
    const auto* graph = dynamic_cast<const GraphContent*>(state->activeBlock()->content.get());
    ASSERT_EQ(graph->functions.size(), 1u);
    EXPECT_EQ(graph->functions[0].expression, QStringLiteral("x^2"));
    EXPECT_TRUE(graph->functions[0].id.startsWith(QStringLiteral("pg-graph-fn-")));

    state->inserting().insertGraphTemplate(QStringLiteral("supplydemand"));
    // Copied as a string, since the function ids inside the template's graph are built from it:
    // the block's id followed by a short ending.
    const QString id = *state->activeBlockId();
    graph = dynamic_cast<const GraphContent*>(state->activeBlock()->content.get());
    ASSERT_EQ(graph->functions.size(), 2u);
    EXPECT_EQ(graph->functions[0].id, id + QStringLiteral("-d"));
    EXPECT_EQ(graph->functions[1].expression, QStringLiteral("2 + a*x"));
    EXPECT_EQ(graph->parameters.value(QStringLiteral("a")), 1);
    EXPECT_TRUE(graph->showIntersections);
    EXPECT_EQ(graph->yMax, 12);

    // An unknown template name still inserts a graph, with no functions and the lower bound of x
    // at -10.
    state->inserting().insertGraphTemplate(QStringLiteral("nothing-like-it"));
    graph = dynamic_cast<const GraphContent*>(state->activeBlock()->content.get());
    EXPECT_TRUE(graph->functions.empty());
    EXPECT_EQ(graph->xMin, -10);

    state->inserting().insertMindmapBlock(MindmapMode::embedded);
    EXPECT_EQ(dynamic_cast<const MindmapContent*>(state->activeBlock()->content.get())->mode,
              MindmapMode::embedded);
    // The first colour is the accent and the second the background; two different values show a
    // swap.
    state->inserting().insertTextBox(0xFF111111u, 0xFF222222u);
    EXPECT_EQ(TextContent::of(*state->activeBlock())->background, 0xFF222222u);
    EXPECT_EQ(TextContent::of(*state->activeBlock())->accentColor, 0xFF111111u);

    // Code and quote blocks need an active block; each id is free in the document.
    state->inserting().insertCodeBlock();
    EXPECT_EQ(CodeContent::of(*state->activeBlock())->language, kDefaultCodeLanguage);
    state->inserting().insertQuote();
    EXPECT_EQ(state->activeBlock()->type, BlockType::quote);
    // Most blocks go to the end of the page when none is active, but code and quote blocks have to
    // stand after an active one and are not inserted at all.
    clearActive(*state);
    const auto count = state->currentPage()->nodes.size();
    state->inserting().insertCodeBlock();
    state->inserting().insertQuote();
    EXPECT_EQ(state->currentPage()->nodes.size(), count);
}

TEST_F(NotesEditorStateTest, TableIdsAreCountedFromTheBlocksAndStayUnique)
{
    auto state = openWith(pageOf(5));
    state->onBlockFocused("b4");
    state->inserting().insertTableInline();
    // The number is the count of blocks plus one: five blocks give 6.
    EXPECT_EQ(state->activeBlockId(), QStringLiteral("pg-table-6"));
    EXPECT_EQ(state->activeBlock()->content->id(), QStringLiteral("pg-table-6-data"));
    const TableContent* table = TableContent::of(*state->activeBlock());
    EXPECT_EQ(table->rows(), 3);
    EXPECT_EQ(table->columns(), 4);
    EXPECT_EQ(table->height, 180);

    // After a deletion the count gives 6 again, which is taken.
    state->blocks().deleteBlock("b0");
    state->onBlockFocused("b1");
    state->inserting().insertTableInline();
    EXPECT_EQ(state->activeBlockId(), QStringLiteral("pg-table-7"));
    // From six blocks down to four: the count gives 5 now, which is free although higher numbers
    // are in use.
    state->blocks().deleteBlock("b1");
    state->blocks().deleteBlock("b2");
    state->onBlockFocused("b3");
    state->inserting().insertTableInline();
    EXPECT_EQ(state->activeBlockId(), QStringLiteral("pg-table-5"));
    QStringList ids = idsOf(*state->currentPage());
    EXPECT_EQ(QSet<QString>(ids.begin(), ids.end()).size(), ids.size());
}

TEST_F(NotesEditorStateTest, NoTableWithoutAReferenceText)
{
    // The first block is an image and, after clearActive(), no block is active. The text block in
    // second place is not used as the reference, so the page keeps its two blocks.
    std::vector<BlockNode> nodes;
    nodes.emplace_back(QStringLiteral("img"), std::make_unique<ImageContent>("img-data", "a.png"));
    nodes.push_back(text("b1"));
    DocumentPages pages;
    pages.emplace_back(QStringLiteral("pg"), QStringLiteral("P"), std::move(nodes));
    auto state = openWith(std::move(pages));
    clearActive(*state);
    state->inserting().insertTableInline();
    EXPECT_EQ(state->currentPage()->nodes.size(), 2u);
}

TEST_F(NotesEditorStateTest, EnterContinuesListsAndReminders)
{
    DocumentPages pages = pageOf(1);
    pages.front().nodes.push_back(text("n1", "one", TextBlockType::numberedList));
    pages.front().nodes.push_back(text("n2", "two", TextBlockType::numberedList));
    pages.front().nodes.push_back(text("n3", "three", TextBlockType::numberedList));
    auto state = openWith(std::move(pages));
    // The size and line spacing are set on the middle item alone, so the new item can have got
    // them from no other block. The pointer is used before the first insertion and not after it.
    BlockNode* second = state->findBlockById("n2");
    TextContent::of(*second)->fontSize = 16;
    TextContent::of(*second)->lineHeight = 2;

    QSignalSpy focus(state.get(), &NotesEditorState::focusRequested);
    const CanvasCallbacks keys = state->blocks().canvasCallbacks();
    keys.onEnter("n2");
    // List items count in microseconds, unlike the text blocks with their milliseconds.
    const qint64 us = clock.now().microsecondsSinceEpoch();
    EXPECT_EQ(idsOf(*state->currentPage()),
              (QStringList{"b0", "n1", "n2", QStringLiteral("pg-list-%1").arg(us), "n3"}));
    const TextContent* item = textAt(*state, 3);
    EXPECT_EQ(item->blockType, TextBlockType::numberedList);
    EXPECT_EQ(item->fontSize, 16);
    EXPECT_EQ(item->lineHeight, 2);
    EXPECT_TRUE(item->plainText().isEmpty());
    EXPECT_EQ(focus.count(), 1);
    EXPECT_TRUE(state->document().hasPendingAutosave());

    // A body block is not continued.
    keys.onEnter("b0");
    EXPECT_EQ(state->currentPage()->nodes.size(), 5u);
    // Calls the command itself, without the key in between: it too refuses to continue a block
    // that is no list item.
    state->blocks().insertListItemAfter("b0");
    EXPECT_EQ(state->currentPage()->nodes.size(), 5u);

    // Enter in a reminder starts the next one below it.
    state->blocks().insertReminder("b0");
    const QString reminder = *state->activeBlockId();
    EXPECT_EQ(state->activeBlock()->type, BlockType::reminder);
    EXPECT_EQ(state->activeBlock()->content->id(), reminder + QStringLiteral("-data"));
    keys.onEnter(reminder);
    // b0 is at 0 and the first reminder at 1, so the next one belongs at 2, ahead of the list
    // items.
    EXPECT_EQ(idsOf(*state->currentPage()).indexOf(*state->activeBlockId()), 2);
    EXPECT_NE(*state->activeBlockId(), reminder);
}

TEST_F(NotesEditorStateTest, PageBreakLeavesTheNewTextBlockActive)
{
    auto state = openWith(pageOf(2));
    QSignalSpy focus(state.get(), &NotesEditorState::focusRequested);
    // The first block is active after opening, so both new blocks go between b0 and b1. They share
    // the same millisecond but differ in kind, so neither id has to move on.
    state->inserting().insertPageBreak();
    const qint64 ms = clock.now().millisecondsSinceEpoch();
    EXPECT_EQ(idsOf(*state->currentPage()),
              (QStringList{"b0", QStringLiteral("pg-pagebreak-%1").arg(ms),
                           QStringLiteral("pg-text-%1").arg(ms), "b1"}));
    EXPECT_EQ(state->activeBlockId(), QStringLiteral("pg-text-%1").arg(ms));
    // One insertion makes two blocks but asks for the focus once, for the text block.
    ASSERT_EQ(focus.count(), 1);
    EXPECT_EQ(focus.at(0).at(0).toString(), QStringLiteral("pg-text-%1").arg(ms));
}

// ---- Slash palette

TEST_F(NotesEditorStateTest, ChoosingACommandRemovesExactlyTheTypedSlash)
{
    struct Case {
        const char* name;
        QString text;
        int caret; // after the slash and the query; -1: the view reported none
        QString query;
        QString expected;
    };
    const std::vector<Case> cases{
        {"at the end", "abc/", 4, "", "abc"},
        {"in the middle", "abc/ def", 4, "", "abc def"},
        {"with a query", "see /ta rest", 7, "ta", "see  rest"},
        {"earlier slashes stay", "a/b and /", 9, "", "a/b and "},
        {"no caret, slash at the end", "a/b and /", -1, "", "a/b and "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto state = openWith(pageOf(2));
        BlockNode* block = state->findBlockById("b0");
        TextContent::of(*block)->setText(c.text);
        // A selection names a paragraph node inside the block as well as the block, so the node's
        // id has to be fetched from the content.
        const QString node = TextContent::of(*block)->paragraphNode().id;
        QSignalSpy tour(state.get(), &NotesEditorState::tutorialEvent);
        if (c.caret >= 0)
            state->onSelectionChanged(TextSelection{"b0", node, c.caret, node, c.caret});
        // Comes after the selection report, as from a text view: the palette finds the slash by
        // the caret remembered then. In the case without a caret it has to fall back on the slash
        // at the end of the text.
        state->blocks().canvasCallbacks().onSlash(QStringLiteral("b0"), c.query);
        EXPECT_TRUE(state->palette().isOpen());
        EXPECT_TRUE(state->palette().slashMode());
        EXPECT_EQ(state->palette().query(), c.query);
        ASSERT_EQ(tour.count(), 1);
        EXPECT_EQ(tour.at(0).at(0).toString(), QStringLiteral("slashOpened"));
        state->blocks().canvasCallbacks().onSlash(QStringLiteral("b0"),
                                                  QString()); // already open: nothing
        EXPECT_EQ(tour.count(), 1);

        // run() closes the palette, takes the slash out of the text and lets the command act; the
        // divider after b0 shows that the command ran on the slash's block.
        state->palette().run([&] { state->inserting().insertDividerBlock(); });
        EXPECT_FALSE(state->palette().isOpen());
        EXPECT_EQ(textOf(state->pages(), "b0"), c.expected);
        EXPECT_EQ(state->currentPage()->nodes.at(1).type, BlockType::divider);
        EXPECT_TRUE(state->document().hasPendingAutosave());
        ASSERT_EQ(tour.count(), 2);
        EXPECT_EQ(tour.at(1).at(0).toString(), QStringLiteral("slashInserted"));
        // A command picked from the command palette is no slash insertion.
        state->palette().openCommands();
        state->palette().run([&] { state->inserting().insertDividerBlock(); });
        ASSERT_EQ(tour.count(), 3);
        // The third event is the opening of the palette; the insertion that followed it added no
        // "slashInserted".
        EXPECT_EQ(tour.at(2).at(0).toString(), QStringLiteral("commandsOpened"));
    }
}

// Another block made active since the slash was typed (a block put in without the keyboard):
// the command still turns the slash's block, or puts the new block right after it.
TEST_F(NotesEditorStateTest, ASlashCommandActsOnTheSlashsBlockThoughAnotherIsActive)
{
    // Looks for a heading among the spans of the paragraph's text and gives 0 when there is none,
    // so the same function can prove that b1 stayed plain.
    const auto headingOf = [](const BlockNode& block) {
        const DocNode paragraph = TextContent::of(block)->paragraphNode();
        for (const AttributionSpan& span : paragraph.text.spans())
            if (const auto* h = std::get_if<HeadingAttribution>(&span.attribution))
                return h->value;
        return 0;
    };
    struct Case {
        const char* name;
        std::function<void(NotesEditorState&)> command;
        std::optional<BlockType> inserted; // none: a heading on the slash's block
    };
    const std::vector<Case> cases{
        {"heading", [](NotesEditorState& s) { s.blocks().changeBlockType("h1"); }, {}},
        {"divider", [](NotesEditorState& s) { s.inserting().insertDividerBlock(); },
         BlockType::divider},
        {"table", [](NotesEditorState& s) { s.inserting().insertTableInline(); }, BlockType::table},
        {"quote", [](NotesEditorState& s) { s.inserting().insertQuote(); }, BlockType::quote},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto state = openWith(pageOf(2));
        BlockNode* block = state->findBlockById("b0");
        TextContent::of(*block)->setText(QStringLiteral("Mitosis/"));
        const QString node = TextContent::of(*block)->paragraphNode().id;
        // "Mitosis/" has 8 characters, so the caret is right behind the slash.
        state->onSelectionChanged(TextSelection{"b0", node, 8, node, 8});
        state->blocks().canvasCallbacks().onSlash(QStringLiteral("b0"), QString());
        // Moves the active place away while the palette is open. A command that trusted the active
        // block would now act on b1.
        state->onBlockFocused("b1");
        state->palette().run([&] { c.command(*state); });
        EXPECT_EQ(textOf(state->pages(), "b0"), QStringLiteral("Mitosis"));
        const auto& nodes = state->currentPage()->nodes;
        ASSERT_GE(nodes.size(), 2u);
        EXPECT_EQ(nodes[0].id, QStringLiteral("b0"));
        if (c.inserted) {
            EXPECT_EQ(nodes[1].type, *c.inserted);
            // b1 must still be last: a block placed after the active one would have come behind
            // it.
            EXPECT_EQ(nodes.back().id, QStringLiteral("b1"));
        } else {
            EXPECT_EQ(headingOf(nodes[0]), 1);
            EXPECT_EQ(headingOf(nodes[1]), 0);
        }
    }
}

TEST_F(NotesEditorStateTest, APaletteClosedOrOpenedWithoutASlashLeavesTheText)
{
    auto state = openWith(pageOf(2));
    BlockNode* block = state->findBlockById("b0");
    TextContent::of(*block)->setText(QStringLiteral("x/"));
    const QString node = TextContent::of(*block)->paragraphNode().id;
    // Offset 2 is right after the slash in "x/", so the palette has a slash it could remove;
    // closing it without a choice must leave it.
    state->onSelectionChanged(TextSelection{"b0", node, 2, node, 2});
    state->blocks().canvasCallbacks().onSlash(QStringLiteral("b0"), QString());
    state->palette().close();
    EXPECT_EQ(textOf(state->pages(), "b0"), QStringLiteral("x/"));

    // The formatting bar's insert button: slash mode, but no slash was typed.
    TextContent::of(*block)->setText(QStringLiteral("a/b/"));
    // The text ends in a slash on purpose: in slash mode alone it would look like the typed one,
    // but openInsert() recorded none, so both slashes stay.
    state->onBlockFocused("b0");
    state->palette().openInsert();
    EXPECT_TRUE(state->palette().slashMode());
    state->palette().run([&] { state->inserting().insertSpacerBlock(); });
    EXPECT_EQ(textOf(state->pages(), "b0"), QStringLiteral("a/b/"));
    EXPECT_EQ(state->currentPage()->nodes.at(1).type, BlockType::spacer);
}

// ---- Block operations

TEST_F(NotesEditorStateTest, DeleteAndBackspaceKeepThePagesLastBlock)
{
    auto state = openWith(pageOf(1));
    // A page keeps at least one block, so both ways of removing it are refused, and a refused
    // command must not start an autosave.
    state->blocks().deleteBlock("b0");
    state->blocks().onBackspaceAtEmptyBlock("b0");
    EXPECT_EQ(state->currentPage()->nodes.size(), 1u);
    EXPECT_FALSE(state->document().hasPendingAutosave());

    state = openWith(pageOf(3));
    state->blocks().onBackspaceAtEmptyBlock("b0"); // the first block stays
    EXPECT_EQ(state->currentPage()->nodes.size(), 3u);
    QSignalSpy focus(state.get(), &NotesEditorState::focusRequested);
    // The empty-block key removes the block and hands the place and the keyboard to the one before
    // it, which is also why the first block above could not be removed this way.
    state->blocks().canvasCallbacks().onBackspaceAtEmpty("b2");
    EXPECT_EQ(idsOf(*state->currentPage()), (QStringList{"b0", "b1"}));
    EXPECT_EQ(state->activeBlockId(), QStringLiteral("b1"));
    ASSERT_EQ(focus.count(), 1);
    EXPECT_EQ(focus.at(0).at(0).toString(), QStringLiteral("b1"));

    state->blocks().deleteBlock("b0");
    // Deleting a block that is not active leaves the active one alone, though its index has moved
    // from 1 to 0.
    EXPECT_EQ(state->activeBlockId(), QStringLiteral("b1"));
    EXPECT_TRUE(state->document().hasPendingAutosave());
}

TEST_F(NotesEditorStateTest, DuplicateMovesReorderAndResize)
{
    auto state = openWith(pageOf(5));
    BlockNode* source = state->findBlockById("b1");
    source->position = Point{100, 40};
    source->freeWidth = 300;
    state->blocks().duplicateBlock("b1");
    const qint64 us = clock.now().microsecondsSinceEpoch();
    // The reference goes into the page's list and is good until the next insertion, so all checks
    // of the copy come before b1 is duplicated again.
    const BlockNode& copy = state->currentPage()->nodes.at(2);
    EXPECT_EQ(copy.id, QStringLiteral("pg-dup-%1").arg(us));
    EXPECT_EQ(copy.content->id(), QStringLiteral("pg-dup-data-%1").arg(us));
    // The copy is shifted by 24 in both directions, from (100, 40) to (124, 64), and so does not
    // cover its source; the width stays.
    EXPECT_EQ(copy.position, (Point{124, 64}));
    EXPECT_EQ(copy.freeWidth, 300);
    EXPECT_EQ(TextContent::of(copy)->plainText(), QStringLiteral("t1"));
    EXPECT_EQ(state->activeBlockId(), copy.id);
    state->blocks().duplicateBlock("b1"); // same microsecond: still a new id
    EXPECT_EQ(state->activeBlockId(), QStringLiteral("pg-dup-%1").arg(us + 1));

    state = openWith(pageOf(6));
    // The new index counts places in the list before the block is taken out. Moving 1 to 4 puts b1
    // in front of b4, which was at 4, so it ends at index 3. Moving backwards needs no such shift:
    // from 4 to 1 ends at 1.
    state->blocks().onReorderBlocks(1, 4);
    EXPECT_EQ(idsOf(*state->currentPage()), (QStringList{"b0", "b2", "b3", "b1", "b4", "b5"}));
    state->blocks().onReorderBlocks(4, 1);
    EXPECT_EQ(idsOf(*state->currentPage()), (QStringList{"b0", "b4", "b2", "b3", "b1", "b5"}));
    state->blocks().onReorderBlocks(9, 0); // out of range: nothing
    EXPECT_EQ(state->currentPage()->nodes.size(), 6u);

    state->blocks().onBlockMoved("b2", Point{10, 20});
    EXPECT_EQ(state->findBlockById("b2")->position, (Point{10, 20}));
    // Moving and resizing make the block active, even though it was not before.
    EXPECT_EQ(state->activeBlockId(), QStringLiteral("b2"));
    state->blocks().onBlockResized("b3", 280);
    EXPECT_EQ(state->findBlockById("b3")->freeWidth, 280);
    EXPECT_EQ(state->activeBlockId(), QStringLiteral("b3"));
}

TEST_F(NotesEditorStateTest, TableResizeIsClamped)
{
    struct Case {
        double width, height, dw, dh, expectedWidth, expectedHeight;
    };
    // The width is held between 0.4 and 1.0 and the height between 120 and 800. 0.95 + 0.1 gives
    // 1.05 and is cut to 1.0; 130 - 50 gives 80 and is raised to 120; 790 + 50 gives 840 and is
    // cut to 800.
    for (const Case& c : std::vector<Case>{{0.95, 200, 0.1, 0, 1.0, 200},
                                           {0.5, 130, -0.2, -50, 0.4, 120},
                                           {0.9, 790, 0, 50, 0.9, 800}}) {
        auto state = openWith(pageOf(1));
        state->inserting().insertTableInline();
        TableContent* table = TableContent::of(*state->activeBlock());
        table->widthFraction = c.width;
        table->height = c.height;
        state->blocks().onTableResize(*state->activeBlockId(), c.dw, c.dh);
        // Read through the pointer taken before the resize, which works because the table's
        // content is changed in place.
        EXPECT_DOUBLE_EQ(table->widthFraction, c.expectedWidth);
        EXPECT_DOUBLE_EQ(table->height, c.expectedHeight);
    }
}

TEST_F(NotesEditorStateTest, TapBelowTheBlocksReusesAnEmptyLastTextBlockOrAppendsOne)
{
    struct Case {
        const char* name;
        // A function rather than a block, because each block is moved into its document and the
        // table of cases is const.
        std::function<BlockNode()> last;
        bool appends;
    };
    const std::vector<Case> cases{
        {"only spaces", [] { return text("last", "   "); }, false},
        {"text", [] { return text("last", "words"); }, true},
        {"empty link",
         [] {
             BlockNode link = text("last");
             // The link has no text but leads somewhere, so it must not be taken for an empty
             // block to type in.
             TextContent::of(link)->linkPageId = QStringLiteral("elsewhere");
             return link;
         },
         true},
        {"divider", [] { return BlockNode("last", std::make_unique<DividerContent>("last-data")); },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DocumentPages pages = pageOf(1);
        pages.front().nodes.push_back(c.last());
        auto state = openWith(std::move(pages));
        QSignalSpy focus(state.get(), &NotesEditorState::focusRequested);
        state->blocks().onTapEmptyArea();
        const auto& nodes = state->currentPage()->nodes;
        EXPECT_EQ(nodes.size(), c.appends ? 3u : 2u);
        EXPECT_EQ(state->activeBlockId(), nodes.back().id);
        // Reusing the empty block just makes it active and focuses it, which is no edit and must
        // not cause a save; an appended block is one.
        EXPECT_EQ(state->document().hasPendingAutosave(), c.appends);
        ASSERT_EQ(focus.count(), 1);
        if (c.appends) {
            EXPECT_EQ(nodes.back().id,
                      QStringLiteral("pg-text-%1").arg(clock.now().millisecondsSinceEpoch()));
        }
    }
}

TEST_F(NotesEditorStateTest, RemindersAreTickedThenDismissed)
{
    for (const bool emptyAfter : {true, false}) {
        auto state = openWith(pageOf(1));
        state->blocks().insertReminder("b0");
        const QString reminder = *state->activeBlockId();
        if (!emptyAfter)
            TextContent::of(*state->findBlockById("b0"))
                ->setText(QStringLiteral("keep")); // not right after
        // The reminder is active, so the new text block comes directly below it. In the first
        // round it stays empty and is to go together with the reminder; in the second it has text
        // and must stay.
        state->inserting().insertTextBlock();
        if (!emptyAfter)
            TextContent::of(*state->activeBlock())->setText(QStringLiteral("kept"));
        state->blocks().toggleReminderDone(reminder);
        EXPECT_TRUE(TextContent::of(*state->findBlockById(reminder))->reminderDone);
        // The first tick marks the reminder as done, the second removes it. That leaves b0 alone
        // in the first round, and b0 with the written block in the second.
        state->blocks().toggleReminderDone(reminder);
        EXPECT_FALSE(state->findBlockById(reminder));
        EXPECT_EQ(state->currentPage()->nodes.size(), emptyAfter ? 1u : 2u);
        EXPECT_EQ(state->activeBlockId(), QStringLiteral("b0"));
    }
}

TEST_F(NotesEditorStateTest, FreeLayoutHandlesAndScale)
{
    auto state = openWith(pageOf(3));
    QSignalSpy snack(state.get(), &NotesEditorState::snackRequested);
    state->blocks().toggleFreeLayout();
    const auto& nodes = state->currentPage()->nodes;
    // Blocks without a position are stacked at 16 from the left, 132 apart: 16, 148, 280.
    EXPECT_EQ(nodes[0].position, (Point{16, 16}));
    EXPECT_EQ(nodes[1].position, (Point{16, 148}));
    EXPECT_EQ(nodes[2].position, (Point{16, 280}));
    EXPECT_EQ(nodes[2].freeWidth, 340);
    state->blocks().onBlockMoved("b1", Point{50, 60});
    // Off and on again: b1 has a position by now, and switching the layout on must not stack it
    // anew.
    state->blocks().toggleFreeLayout();
    state->blocks().toggleFreeLayout();
    EXPECT_EQ(state->findBlockById("b1")->position, (Point{50, 60}));
    // Each of the three switches reports itself; the second, at index 1, is the one that turned
    // the layout off.
    ASSERT_EQ(snack.count(), 3);
    EXPECT_EQ(snack.at(1).at(0).toString(),
              QStringLiteral("Free layout off — back to document flow"));

    EXPECT_TRUE(state->blocks().showBlockHandles());
    state->blocks().toggleBlockHandles();
    EXPECT_EQ(settings.getBool(QStringLiteral("showBlockHandles")), false);
    // A second editor reads the setting in start(), so this shows that the switch was stored and
    // is not just a value of the first editor.
    auto reopened = openState();
    EXPECT_FALSE(reopened->blocks().showBlockHandles());

    state->setCanvasScale(3);
    EXPECT_EQ(state->canvasScale(), 2.5);
    state->setCanvasScale(0.5);
    EXPECT_EQ(state->canvasScale(), 0.8);
}

TEST_F(NotesEditorStateTest, BlockStylesChangeTheActiveTextBlock)
{
    auto state = openWith(pageOf(2));
    BlockNode* block = state->findBlockById("b0");
    TextContent::of(*block)->setText(QStringLiteral("Heading text"));
    const QString node = TextContent::of(*block)->paragraphNode().id;
    state->onBlockFocused("b0");

    // A caret: the whole paragraph; a range: only the range.
    state->onSelectionChanged(TextSelection{"b0", node, 3, node, 3});
    state->blocks().changeBlockType(QStringLiteral("h1"));
    const AttributedText& whole =
        TextContent::of(*(state->findBlockById("b0")))->paragraphNode().text;
    EXPECT_TRUE(whole.hasAttributionAt(0, HeadingAttribution{1}));
    // "Heading text" has 12 characters, so 0 and 11 are its first and last: a caret at 3 styles
    // everything around it.
    EXPECT_TRUE(whole.hasAttributionAt(11, HeadingAttribution{1}));
    // 8 to 12 is the word "text". The second heading level replaces the first there, while the
    // start of the paragraph keeps it.
    state->onSelectionChanged(TextSelection{"b0", node, 8, node, 12});
    state->blocks().changeBlockType(QStringLiteral("h2"));
    const AttributedText& part =
        TextContent::of(*(state->findBlockById("b0")))->paragraphNode().text;
    EXPECT_TRUE(part.hasAttributionAt(0, HeadingAttribution{1}));
    EXPECT_FALSE(part.hasAttributionAt(8, HeadingAttribution{1}));
    EXPECT_TRUE(part.hasAttributionAt(8, HeadingAttribution{2}));

    // Body on a reminder: a text block without headings, size 12.
    state->blocks().insertReminder("b0");
    const QString reminder = *state->activeBlockId();
    TextContent::of(*state->activeBlock())->setText(QStringLiteral("Call"));
    state->blocks().changeBlockType(QStringLiteral("body"));
    // Found under the reminder's id: the block is turned into a text block, not replaced by
    // another, and keeps its text.
    const BlockNode* plain = state->findBlockById(reminder);
    EXPECT_EQ(plain->type, BlockType::text);
    EXPECT_EQ(TextContent::of(*plain)->plainText(), QStringLiteral("Call"));
    EXPECT_EQ(TextContent::of(*plain)->fontSize, 12);

    // Works on the block it names; the active one is the former reminder.
    state->blocks().applyBlockLevel("b1", 0, 12, TextBlockType::bulletList);
    EXPECT_EQ(TextContent::of(*(state->findBlockById("b1")))->blockType, TextBlockType::bulletList);
    const std::size_t before = state->currentPage()->nodes.size();
    state->blocks().canvasCallbacks().onEnter("b1"); // Enter continues the list now
    EXPECT_EQ(state->currentPage()->nodes.size(), before + 1);
}

// ---- Pages reached later answer their text keys

TEST_F(NotesEditorStateTest, TextKeysReachTheBlocksOfEveryPageReached)
{
    // Both pages have blocks called b0 and b1, as the ids are made per page. It works because
    // blocks are looked up on the page shown.
    DocumentPages pages = pageOf(2, "first");
    pages.push_back(std::move(pageOf(2, "second").front()));
    auto state = openWith(std::move(pages));

    state->navigation().addPage();
    const DocumentPageData& fresh = state->pages().back();
    // Both ids are copied, because the reference to the new page and the active block change with
    // the steps that follow. The active block after addPage() is the link to the new page.
    const QString freshId = fresh.id;
    const QString link = *state->activeBlockId();
    state->navigation().navigateToPage(freshId, fresh.nodes.front().id);
    EXPECT_EQ(state->currentPage()->id, freshId);
    // Enter on a list made on the new page works.
    state->inserting().insertNumberedList();
    state->blocks().canvasCallbacks().onEnter(*state->activeBlockId());
    // The block the page came with, the list item and its continuation.
    EXPECT_EQ(state->currentPage()->nodes.size(), 3u);

    // Back to the parent: its link block becomes active again.
    state->navigation().navigateToPage(*state->currentPage()->parentPageId,
                                       state->currentPage()->sourceBlockId);
    EXPECT_EQ(state->activeBlockId(), link);

    // Blocks an undo step decoded again take the keys as well.
    autosave(*state);
    // Reports a change without making one, which leaves the document with an edit for undo to deal
    // with. What counts is that the blocks are new objects after it.
    state->blocks().onBlockTextChanged("b0", "x");
    state->document().triggerUndo();
    const std::size_t before = state->currentPage()->nodes.size();
    ASSERT_GE(before, 2u);
    state->blocks().canvasCallbacks().onBackspaceAtEmpty(state->currentPage()->nodes[1].id);
    EXPECT_EQ(state->currentPage()->nodes.size(), before - 1);
}

TEST_F(NotesEditorStateTest, KeyBindingsUseControl)
{
    auto state = openWith(pageOf(1));
    const QList<EditorKeyBinding> bindings = state->keyBindings();
    ASSERT_FALSE(bindings.isEmpty());
    for (const EditorKeyBinding& binding : bindings) {
        SCOPED_TRACE(binding.name.toStdString());
        EXPECT_TRUE(binding.keys[0].keyboardModifiers() & Qt::ControlModifier);
        EXPECT_FALSE(binding.keys[0].keyboardModifiers() & Qt::MetaModifier);
    }
    // Gives an empty function when no binding has these keys, which the assertion below turns into
    // a clear failure instead of a call that throws.
    const auto find = [&](const QString& keys) {
        for (const EditorKeyBinding& binding : bindings)
            if (binding.keys == QKeySequence(keys))
                return binding.run;
        return std::function<void()>{};
    };
    ASSERT_TRUE(find(QStringLiteral("Ctrl+Shift+D")));
    find(QStringLiteral("Ctrl+Shift+D"))();
    // The binding runs its command on the state it came from, with no menu or widget in between.
    EXPECT_EQ(state->activeBlock()->type, BlockType::divider);
}

// Each change names what it changed, so the screen repaints that and no more: a block's edit
// names the block, the page's structure the page, the editor's own panels neither.
TEST_F(NotesEditorStateTest, ChangesNameThePageOrTheBlocksTheyChanged)
{
    using Act = std::function<void(NotesEditorState&)>;
    // Focus comes first so that the block is active, then the selection. Equal offsets give a bare
    // caret, different ones a range.
    const auto caretIn = [](NotesEditorState& s, const QString& blockId, int from, int to) {
        s.onBlockFocused(blockId);
        const QString node = TextContent::of(*s.findBlockById(blockId))->paragraphNode().id;
        s.onSelectionChanged(TextSelection{blockId, node, from, node, to});
    };
    struct Case {
        const char* name;
        Act setUp;
        Act act;
        // "whole", "page", "blocks:<id>", or "" for none of the three.
        QString expected;
    };
    const std::vector<Case> cases{
        {"bold at a caret only changes what is typed next",
         [&](auto& s) { caretIn(s, "b1", 1, 1); }, [](auto& s) { s.formatting().toggleBold(); },
         ""},
        {"bold over a range", [&](auto& s) { caretIn(s, "b1", 0, 2); },
         [](auto& s) { s.formatting().toggleBold(); }, "blocks:b1"},
        {"the active block's size", [&](auto& s) { caretIn(s, "b1", 1, 1); },
         [](auto& s) { s.formatting().setFontSize(30); }, "blocks:b1"},
        {"a symbol typed in", [&](auto& s) { caretIn(s, "b2", 1, 1); },
         [](auto& s) { s.symbols().insertIntoActiveText(QStringLiteral("π")); }, "blocks:b2"},
        {"the active block resized", [](auto& s) { s.onBlockFocused("b2"); },
         [](auto& s) { s.blocks().onBlockResized("b2", 300); }, "blocks:b2"},
        {"another block resized moves the highlight", [](auto& s) { s.onBlockFocused("b0"); },
         [](auto& s) { s.blocks().onBlockResized("b2", 300); }, "page"},
        {"a block deleted", {}, [](auto& s) { s.blocks().deleteBlock("b2"); }, "page"},
        {"the title",
         {},
         [](auto& s) { s.navigation().onTitleChanged(QStringLiteral("Cells")); },
         "page"},
        {"the background", {}, [](auto& s) { s.formatting().setBackground(0xFFFFE0E0u); }, "page"},
        {"a pen colour", {}, [](auto& s) { s.ink().setPenColor(EditorInk::penColors()[2]); }, ""},
        {"find opened", {}, [](auto& s) { s.find().open(); }, ""},
        {"the command palette", {}, [](auto& s) { s.palette().openCommands(); }, ""},
        {"another page shown", {}, [](auto& s) { s.navigation().selectPage(1); }, "whole"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The second page is there for the case that shows another page; the other cases stay on
        // "pg", which the checks below rely on.
        auto state = openWith(pagesOf(3, 1));
        ASSERT_TRUE(state->document().isLoaded());
        if (c.setUp)
            c.setUp(*state);
        // The spies start after the set-up, so the signals caused by placing the caret are not
        // counted against the action.
        QSignalSpy whole(state.get(), &NotesEditorState::changed);
        QSignalSpy page(state.get(), &NotesEditorState::pageChanged);
        QSignalSpy blocks(state.get(), &NotesEditorState::blocksChanged);
        c.act(*state);
        QStringList heard;
        if (!whole.isEmpty())
            heard << QStringLiteral("whole");
        for (const QList<QVariant>& args : page) {
            EXPECT_EQ(args.at(0).toString(), QStringLiteral("pg"));
            heard << QStringLiteral("page");
        }
        for (const QList<QVariant>& args : blocks) {
            EXPECT_EQ(args.at(0).toString(), QStringLiteral("pg"));
            heard << QStringLiteral("blocks:") + args.at(1).toStringList().join(u',');
        }
        // Repeats are dropped, so the test fixes which kinds of signal are sent and not how often.
        // An action that sent both a page and a block signal would still fail, as the two words
        // would be joined.
        heard.removeDuplicates();
        EXPECT_EQ(heard.join(u' '), c.expected);
    }
}

} // namespace
} // namespace tavora::notes
