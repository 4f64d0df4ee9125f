/*
 * Runs a real editor page against a test library and drives it the way the assistant does, through
 * the handle that a click on the ask button leaves in the agent context. The tests follow one
 * path: store a note, open it, ask, apply something through the handle, then compare the pages in
 * memory, the pages in the library and the undo state. They cover what survives a replacement,
 * what is refused without side effects, how designs move to page 0, and what is left of the handle
 * and the designer host once the editor is gone.
 */
#include <QAbstractButton>
#include <gtest/gtest.h>

#include "../canvas/editor_page_fixture.h"
#include "src/features/notes/import/markdown_to_blocks.h"
#include "src/shared/services/agent_editor_context.h"
#include "src/shell/screen_request.h"
#include "study_site_host.h"

namespace tavora::notes {
namespace {

using namespace tavora::test;
using namespace Qt::Literals::StringLiterals;

// Page p gets the id "p" plus p, a title counted from 1 and one text block. With a count of 2 the
// second page is "p1", titled "Page 2", holding block "p1-b0" with "old text 1". Each page also
// carries one ink stroke and a background colour, so a test can tell whether the page itself
// survived. The design goes on the first page, so count must be at least 1.
DocumentPages assistantPages(int count)
{
    DocumentPages pages;
    for (int p = 0; p < count; ++p) {
        std::vector<BlockNode> nodes;
        const QString id = QStringLiteral("p%1-b0").arg(p);
        nodes.emplace_back(id, std::make_unique<TextContent>(
                                   id, QStringLiteral("old text %1").arg(p), TextContent::Style{}));
        DocumentPageData page(QStringLiteral("p%1").arg(p), QStringLiteral("Page %1").arg(p + 1),
                              std::move(nodes));
        page.inkStrokes.push_back(InkStroke{{{1, 1}, {20, 30}}, 0xFF112233u, 4, false});
        page.backgroundColor = 0xFFFFF8E1u;
        pages.push_back(std::move(page));
    }
    studysite::StudySiteConfig design;
    design.tagline = QStringLiteral("Cells, all of them");
    pages.front().studySite = design;
    return pages;
}

QStringList pageTitles(const DocumentPages& pages)
{
    QStringList titles;
    for (const DocumentPageData& p : pages)
        titles.append(p.title);
    return titles;
}

// Joins the plain text of the text blocks with a bar and skips other blocks, so "Summary|Cells
// divide." stands for two blocks in that order. Styles such as bold don't show in it.
QString pageText(const DocumentPageData& page)
{
    QStringList texts;
    for (const BlockNode& node : page.nodes)
        if (TextContent::of(node))
            texts.append(TextContent::of(node)->plainText());
    return texts.join(u'|');
}

class AssistantPageTest : public canvas::EditorPageFixture {
protected:
    // The page withdraws its handle from `context` when it goes: it goes first.
    void TearDown() override { page.reset(); }

    QString store(const QString& name, const DocumentPages& pages)
    {
        return await(library.create(std::nullopt, name, pages)).id;
    }
    bool openStored(const QString& id)
    {
        // Each call makes a new state and a new page. Tests that open a note several times reset
        // the page between rounds, so that the old page is gone before its replacement is set up.
        state = new NotesEditorState(library, settings, clock, std::nullopt, id);
        NotesEditorPage::Options options{.onBack = [] {}};
        options.agentContext = &context;
        options.openScreen = [this](ScreenRequest request) { requests.append(request); };
        page = std::make_unique<NotesEditorPage>(state, std::move(options));
        page->resize(1000, 700);
        page->show();
        // The note is loaded asynchronously, so the pages can be checked only after the page
        // reports itself ready.
        return runUntil([&] { return page->isReady(); });
    }
    std::shared_ptr<OpenDocHandle> askMirel()
    {
        // Goes through the visible button and reads the handle back from the context, so the
        // wiring of the button is tested along with the handle.
        page->askMirelButton()->click();
        return context.openNote();
    }
    std::optional<QString> apply(const std::shared_ptr<OpenDocHandle>& handle,
                                 const QString& markdown)
    {
        return await(handle->applyMarkdown(markdown));
    }

    // The context is a member of this class while the page belongs to the base fixture. Without
    // the reset in TearDown the context would be destroyed first, and the page's destructor would
    // then call into it.
    AgentEditorContext context;
    QList<ScreenRequest> requests;
};

TEST_F(AssistantPageTest, AskMirelOffersTheOpenNoteAndOpensTheAssistantWithItsScope)
{
    const QString id = store(QStringLiteral("Biology"), assistantPages(2));
    ASSERT_TRUE(openStored(id));
    ASSERT_NE(page->askMirelButton(), nullptr);
    EXPECT_EQ(page->askMirelButton()->toolTip(), QStringLiteral("Ask Mirel"));

    const std::shared_ptr<OpenDocHandle> handle = askMirel();
    ASSERT_NE(handle, nullptr);
    EXPECT_EQ(handle, page->mirelHandle());
    EXPECT_EQ(handle->id, id);
    EXPECT_EQ(handle->title(), QStringLiteral("Biology"));
    EXPECT_TRUE(handle->content().startsWith(QStringLiteral("# Biology\n")));
    // This text sits on the second page, so finding it shows that the content covers the whole
    // note and not just the current page.
    EXPECT_TRUE(handle->content().contains(QStringLiteral("old text 1")));
    EXPECT_TRUE(handle->studySiteConfig().contains(QStringLiteral("Cells, all of them")));
    EXPECT_TRUE(handle->applyMarkdown != nullptr);

    ASSERT_EQ(requests.size(), 1);
    EXPECT_EQ(requests[0].screen, QString::fromLatin1(screens::kAssistant));
    EXPECT_EQ(requests[0].text(QStringLiteral("scope")), QStringLiteral("note:") + id);
    EXPECT_EQ(requests[0].text(QStringLiteral("title")), QStringLiteral("Biology"));
    // The key is sent even for a note outside any folder; its value is then an empty string.
    EXPECT_TRUE(requests[0].args.contains(QStringLiteral("folderId")));

    // Every opening makes a fresh handle.
    EXPECT_NE(askMirel(), handle);
}

// The state is built without a document id and no event loop runs before the checks, so the
// library is still loading. Its assistant id is then the placeholder "note-editor". Passing that
// same id back must still be refused, which shows that matching ids alone are not enough, and the
// seeded pages must stay as they were.
TEST_F(AssistantPageTest, BeforeTheLibraryHasLoadedTheHandleNamesNoDocumentAndChangesNothing)
{
    NotesEditorState loading(library, settings, clock, std::nullopt, std::nullopt);
    EXPECT_EQ(loading.assistant().assistantDocumentId(), QStringLiteral("note-editor"));
    const QStringList seeded = pageTitles(loading.pages());
    std::vector<BlockNode> blocks = markdownToNoteBlocks(u"# Early"_s);
    EXPECT_TRUE(loading.assistant()
                    .replaceContentWithBlocks(QStringLiteral("note-editor"), std::move(blocks))
                    .has_value());
    EXPECT_EQ(pageTitles(loading.pages()), seeded);
}

// With a single page only the blocks are exchanged: id, title, ink and background colour stay. The
// heading and the paragraph become two blocks, and the bold marks turn into style, leaving "Cells
// divide." as plain text.
TEST_F(AssistantPageTest, MarkdownReplacesAOnePageNoteKeepingThePageItself)
{
    const QString id = store(QStringLiteral("Biology"), assistantPages(1));
    ASSERT_TRUE(openStored(id));
    EXPECT_EQ(apply(askMirel(), QStringLiteral("# Summary\nCells **divide**.")), std::nullopt);

    ASSERT_EQ(state->pages().size(), 1u);
    const DocumentPageData& only = state->pages().front();
    EXPECT_EQ(only.id, QStringLiteral("p0"));
    EXPECT_EQ(only.title, QStringLiteral("Page 1"));
    ASSERT_EQ(only.inkStrokes.size(), 1u);
    EXPECT_EQ(only.inkStrokes.front().color, 0xFF112233u);
    EXPECT_EQ(only.backgroundColor, std::optional<Argb>(0xFFFFF8E1u));
    EXPECT_EQ(pageText(only), QStringLiteral("Summary|Cells divide."));
    EXPECT_EQ(state->currentPageIndex(), 0);
    // The old block is gone, so the active block must have moved to the first new one.
    EXPECT_EQ(state->activeBlockId(), std::optional<QString>(only.nodes.front().id));

    // Saved at once.
    EXPECT_FALSE(state->isDirty());
    // Reads the note back from the library without the test having saved anything, so the content
    // can only have come from the save that belongs to applying.
    const std::optional<DocumentPages> stored = await(library.load(std::nullopt, id));
    ASSERT_TRUE(stored.has_value());
    ASSERT_EQ(stored->size(), 1u);
    EXPECT_EQ(pageText(stored->front()), QStringLiteral("Summary|Cells divide."));
    EXPECT_EQ(stored->front().inkStrokes.size(), 1u);
}

// Several pages can't keep their identities in one, so the result is a new page with a generated
// id, the document's title and no ink. Only the design is carried over from the old pages.
TEST_F(AssistantPageTest, MarkdownFoldsSeveralPagesIntoOneAndUndoBringsThemBack)
{
    const QString id = store(QStringLiteral("Biology"), assistantPages(3));
    ASSERT_TRUE(openStored(id));
    // Starts from the last page, because index 2 would point past the end once a single page is
    // left. The index must come back to 0.
    state->navigation().selectPage(2);
    EXPECT_EQ(apply(askMirel(), QStringLiteral("- one\n- two")), std::nullopt);

    ASSERT_EQ(state->pages().size(), 1u);
    const DocumentPageData& only = state->pages().front();
    EXPECT_EQ(only.title, QStringLiteral("Biology"));
    EXPECT_TRUE(only.id.startsWith(QStringLiteral("page-")));
    EXPECT_TRUE(only.inkStrokes.empty());
    EXPECT_EQ(pageText(only), QStringLiteral("one|two"));
    EXPECT_EQ(state->currentPageIndex(), 0);
    // The study-site design of page 0 stays with the document.
    ASSERT_TRUE(only.studySite.has_value());
    EXPECT_EQ(only.studySite->tagline, QStringLiteral("Cells, all of them"));

    // One undo is enough to bring back all three pages, so the whole replacement counts as a
    // single step.
    state->triggerUndo();
    EXPECT_EQ(pageTitles(state->pages()),
              (QStringList{QStringLiteral("Page 1"), QStringLiteral("Page 2"),
                           QStringLiteral("Page 3")}));
    EXPECT_EQ(pageText(state->pages()[1]), QStringLiteral("old text 1"));
}

// Two reasons for a refusal, each checked for side effects in the shown document, its page titles,
// the undo state and the stored copy. The second text holds just blank lines and an empty code
// fence, which give no block to put in.
TEST_F(AssistantPageTest, RefusedMarkdownChangesNothing)
{
    const QString first = store(QStringLiteral("Biology"), assistantPages(2));
    const QString second = store(QStringLiteral("Chemistry"), assistantPages(1));
    const struct {
        const char* name;
        bool switchDocument;
        QString markdown;
    } cases[] = {
        {"the editor shows another note by now", true, QStringLiteral("# New")},
        {"the Markdown yields no block", false, QStringLiteral("\n  \n```\n```\n")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(openStored(first));
        const std::shared_ptr<OpenDocHandle> handle = askMirel();
        // The handle keeps the id of the first note while the editor now shows the second, so the
        // ids no longer match when the Markdown is applied.
        if (c.switchDocument)
            await(state->switchDocument(second));
        // Taken after the switch, so the comparison is against the note on screen: "Chemistry" in
        // the first case, "Biology" in the second.
        const QString shown = state->openDocumentId().value_or(QString());
        const QStringList titles = pageTitles(state->pages());
        // A refusal must not leave an undo step behind, so the value from before the call is
        // compared with the one after it.
        const bool couldUndo = state->canUndo();

        const std::optional<QString> refused = apply(handle, c.markdown);
        ASSERT_TRUE(refused.has_value());
        EXPECT_FALSE(refused->isEmpty());
        EXPECT_EQ(state->openDocumentId().value_or(QString()), shown);
        EXPECT_EQ(pageTitles(state->pages()), titles);
        EXPECT_EQ(state->canUndo(), couldUndo);
        const std::optional<DocumentPages> stored = await(library.load(std::nullopt, shown));
        ASSERT_TRUE(stored.has_value());
        EXPECT_EQ(pageTitles(*stored), titles);
        // Closes the editor so that the next case opens the first note afresh. The library needs
        // no repair, since a refused text is not saved.
        page.reset();
    }
}

// A design from an older file sits on page 1; the deck widget carries its set's cards.
DocumentPages pagesWithDeckDesign()
{
    DocumentPages pages = assistantPages(2);
    // Clears the design that assistantPages put on page 0, so the one on page 1 is the only design
    // in the note.
    pages.front().studySite.reset();
    studysite::StudySiteConfig design;
    studysite::StudySiteWidget deck(QStringLiteral("w1"), studysite::StudySiteWidgetType::deck,
                                    QStringLiteral("Flashcards"));
    deck.deckId = QStringLiteral("set-1");
    deck.deckSnapshot = Json{{"title", "Cells"}};
    deck.cardIds = {QStringLiteral("c1")};
    design.widgets.append(deck);
    design.widgets.append(studysite::StudySiteWidget(
        QStringLiteral("w2"), studysite::StudySiteWidgetType::reveal, QStringLiteral("Reveal")));
    pages[1].studySite = design;
    return pages;
}

// Writes each widget as id, type, set and snapshot mark, and adds the cards only if there are
// some. The deck widget above becomes "w1:deck:set-1:snapshot:c1", while the reveal widget, with
// neither set nor snapshot, becomes "w2:reveal::".
QString widgetSummary(const studysite::StudySiteConfig& design)
{
    QStringList parts;
    for (const studysite::StudySiteWidget& w : design.widgets)
        parts.append(QStringLiteral("%1:%2:%3:%4")
                         .arg(w.id, studysite::toName(w.type), w.deckId.value_or(QString()),
                              w.deckSnapshot ? QStringLiteral("snapshot") : QString()) +
                     (w.cardIds.isEmpty() ? QString() : u':' + w.cardIds.join(u',')));
    return parts.join(u' ');
}

// In the second case w1 names no set and gets set-1, its snapshot and card c1 back through its id.
// The unknown w9 finds the same set through its deckId and takes the snapshot, but keeps the card
// c7 it came with. Nothing matches w8, so it has neither snapshot nor cards. The old w2 is missing
// from the new list and therefore disappears.
TEST_F(AssistantPageTest, AStudySiteDesignFromMirelGoesOnPageZeroKeepingTheSetsCards)
{
    const QString id = store(QStringLiteral("Biology"), pagesWithDeckDesign());
    const struct {
        const char* name;
        QString json;
        QString widgets;
    } cases[] = {
        {"no widget list keeps the current widgets", QStringLiteral(R"({"tagline": "New look"})"),
         QStringLiteral("w1:deck:set-1:snapshot:c1 w2:reveal::")},
        {"deck widgets matched by id, then by set",
         QStringLiteral(R"({"tagline": "New look", "widgets": [{"id": "w1", "type": "deck"},
             {"id": "w9", "type": "deck", "deckId": "set-1", "cardIds": ["c7"]},
             {"id": "w8", "type": "deck", "deckId": "set-2"}]})"),
         QStringLiteral("w1:deck:set-1:snapshot:c1 w9:deck:set-1:snapshot:c7 w8:deck:set-2:")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(openStored(id));
        const std::shared_ptr<OpenDocHandle> handle = askMirel();
        EXPECT_EQ(await(handle->applyStudySiteJson(c.json)), std::nullopt);
        const DocumentPages& pages = state->pages();
        ASSERT_TRUE(pages[0].studySite.has_value());
        // The older design must be gone from page 1, otherwise the note would hold two designs.
        EXPECT_FALSE(pages[1].studySite.has_value());
        EXPECT_EQ(pages[0].studySite->tagline, QStringLiteral("New look"));
        EXPECT_EQ(widgetSummary(*pages[0].studySite), c.widgets);
        // The same handle returns the new design, because its callback reads the state at the time
        // of the call and holds no copy.
        EXPECT_TRUE(handle->studySiteConfig().contains(QStringLiteral("New look")));
        const std::optional<DocumentPages> stored = await(library.load(std::nullopt, id));
        ASSERT_TRUE(stored.has_value() && (*stored)[0].studySite.has_value());
        EXPECT_EQ((*stored)[0].studySite->tagline, QStringLiteral("New look"));
        // Undone in one step.
        state->triggerUndo();
        EXPECT_FALSE(state->pages()[0].studySite.has_value());
        ASSERT_TRUE(state->pages()[1].studySite.has_value());
        page.reset();
        // Applying has saved the new design, so the original pages are stored again for the next
        // case.
        await(library.save(std::nullopt, id, pagesWithDeckDesign()));
    }
}

// Covers text that isn't JSON, JSON that isn't an object, and objects whose fields have the wrong
// type. All of them give the same message. The editor stays open through the loop, so a trace left
// by one bad input would also show in the following rounds.
TEST_F(AssistantPageTest, AnInvalidStudySiteDesignIsRefusedNotReportedAsDone)
{
    const QString id = store(QStringLiteral("Biology"), pagesWithDeckDesign());
    ASSERT_TRUE(openStored(id));
    const std::shared_ptr<OpenDocHandle> handle = askMirel();
    for (const QString& json :
         {QStringLiteral("not json"), QStringLiteral("[1, 2]"), QStringLiteral(R"("text")"),
          QStringLiteral(R"({"spacingScale": "wide"})"), QStringLiteral(R"({"widgets": 3})")}) {
        SCOPED_TRACE(json.toStdString());
        EXPECT_EQ(
            await(handle->applyStudySiteJson(json)),
            std::optional<QString>(QStringLiteral("Mirel returned an invalid Study Site design.")));
        EXPECT_FALSE(state->pages()[0].studySite.has_value());
        // Both widgets are still on page 1, so a refused design has neither moved the old one nor
        // changed part of it.
        EXPECT_EQ(state->pages()[1].studySite->widgets.size(), 2);
        EXPECT_FALSE(state->canUndo());
    }
}

TEST_F(AssistantPageTest, TheStudySiteDesignerWorksOnTheOpenNoteThroughItsHost)
{
    DocumentPages stored = assistantPages(2);
    stored[0].studySite.reset();
    // Puts the design on the second page only, so the host has to look past page 0 to find it.
    stored[1].studySite = studysite::StudySiteConfig();
    stored[1].studySite->tagline = QStringLiteral("From an older file");
    const QString id = store(QStringLiteral("Biology"), stored);
    ASSERT_TRUE(openStored(id));

    page->openStudySiteDesigner();
    ASSERT_EQ(requests.size(), 1);
    EXPECT_EQ(requests[0].screen, QString::fromLatin1(kStudySiteDesignerScreen));
    // The host travels as a plain object pointer in the request's arguments. The guarded pointer
    // lets the end of the test see that the host has been destroyed.
    QPointer<StudySiteHost> host = qobject_cast<StudySiteHost*>(
        requests[0].args.value(QStringLiteral("host")).value<QObject*>());
    ASSERT_TRUE(host);
    EXPECT_EQ(host->documentId(), std::optional<QString>(id));
    EXPECT_EQ(host->title(), QStringLiteral("Biology"));
    // A design on a later page is read, and saving moves it to page 0.
    ASSERT_TRUE(host->config().has_value());
    EXPECT_EQ(host->config()->tagline, QStringLiteral("From an older file"));
    studysite::StudySiteConfig design;
    design.tagline = QStringLiteral("Designed");
    await(host->saveConfig(design));
    ASSERT_TRUE(state->pages()[0].studySite.has_value());
    EXPECT_FALSE(state->pages()[1].studySite.has_value());
    const std::optional<DocumentPages> saved = await(library.load(std::nullopt, id));
    ASSERT_TRUE(saved && (*saved)[0].studySite);
    EXPECT_EQ((*saved)[0].studySite->tagline, QStringLiteral("Designed"));

    // The pages handed out are a copy; a block edit goes back through the host, undoable.
    std::shared_ptr<const DocumentPages> copy = host->pages();
    ASSERT_EQ(copy->size(), 2u);
    // Carries the id of the block on the second page, which is how the host finds the block to
    // replace.
    auto edited = std::make_shared<BlockNode>(
        QStringLiteral("p1-b0"),
        std::make_unique<TextContent>(QStringLiteral("p1-b0"), QStringLiteral("new text"),
                                      TextContent::Style{}));
    EXPECT_TRUE(await(host->saveBlock(edited)));
    EXPECT_EQ(pageText(state->pages()[1]), QStringLiteral("new text"));
    EXPECT_EQ(pageText((*copy)[1]), QStringLiteral("old text 1"));
    auto missing = std::make_shared<BlockNode>(
        QStringLiteral("nope"),
        std::make_unique<TextContent>(QStringLiteral("nope"), QString(), TextContent::Style{}));
    // A block whose id is in none of the pages is reported as false.
    EXPECT_FALSE(await(host->saveBlock(missing)));
    state->triggerUndo();
    EXPECT_EQ(pageText(state->pages()[1]), QStringLiteral("old text 1"));

    // The host goes with the editor.
    page.reset();
    EXPECT_FALSE(host);
}

// Runs once with the editor's handle still in the context and once with another handle put in its
// place. Closing the page must clear the context in the first round and leave the other handle
// alone in the second.
TEST_F(AssistantPageTest, ClosingTheEditorWithdrawsOnlyItsOwnHandle)
{
    const QString id = store(QStringLiteral("Biology"), assistantPages(1));
    for (const bool replacedMeanwhile : {false, true}) {
        SCOPED_TRACE(replacedMeanwhile ? "another editor replaced it" : "still its own");
        ASSERT_TRUE(openStored(id));
        const std::shared_ptr<OpenDocHandle> mine = askMirel();
        ASSERT_NE(mine, nullptr);
        // A bare handle is enough, because the context is only compared by pointer.
        const auto other = std::make_shared<OpenDocHandle>();
        if (replacedMeanwhile)
            context.setOpenNote(other);
        page.reset();
        EXPECT_EQ(context.openNote(), replacedMeanwhile ? other : nullptr);
        // A handle that outlives its editor refuses instead of writing anywhere.
        const std::optional<QString> refused = apply(mine, QStringLiteral("# Late"));
        // The test still holds the handle, so its callback runs after the page is gone and has to
        // return an error text.
        EXPECT_TRUE(refused.has_value());
    }
}

} // namespace
} // namespace tavora::notes
