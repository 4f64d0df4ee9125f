/*
 * Reads and rewrites parts of the open document for an assistant: its study-site design, the
 * content of one block, or the whole content. The class holds no document data and works on the
 * pages in the editor state it refers to. An edit first passes its checks, then records history
 * where it is to be undoable, changes the pages, marks the document dirty and emits the change.
 * Methods that take a document id compare it with the current one, so an answer that arrives after
 * the user has switched documents is refused.
 */
#include "editor_assistant.h"

#include "notes_editor_state.h"

namespace tavora::notes {

namespace {

// The design is kept on the first page that carries one.
const studysite::StudySiteConfig* documentDesign(const DocumentPages& pages)
{
    // The pointer leads into the page itself, so it must not be used after the designs are reset
    // or the pages are replaced.
    for (const DocumentPageData& p : pages)
        if (p.studySite)
            return &*p.studySite;
    return nullptr;
}

// Deck widgets the assistant wrote without their set's cards take them from the current
// design, and a design without a widget list keeps the current widgets.
void keepCurrentStudyWidgets(studysite::StudySiteConfig& next, const Json& object,
                             const studysite::StudySiteConfig& current)
{
    using studysite::StudySiteWidgetType;
    // A missing key is told apart from an empty list: with "widgets": [] the design keeps no
    // widgets, because the loop below then has nothing to fill.
    if (!object.contains("widgets")) {
        for (const studysite::StudySiteWidget& widget : current.widgets)
            if (next.widgets.size() < studysite::StudySiteConfig::kMaxWidgets)
                next.widgets.append(widget);
        return;
    }
    for (studysite::StudySiteWidget& widget : next.widgets) {
        // A widget that brought its own snapshot is left as it is.
        if (widget.type != StudySiteWidgetType::deck || widget.deckSnapshot)
            continue;
        const studysite::StudySiteWidget* match = nullptr;
        for (const studysite::StudySiteWidget& old : current.widgets)
            if (old.id == widget.id) {
                match = &old;
                break;
            }
        // The deck id is the second choice, for a widget that came back under a new id. Testing
        // that it is set keeps two widgets without a deck id from counting as a match.
        if (!match && widget.deckId)
            for (const studysite::StudySiteWidget& old : current.widgets)
                if (old.type == StudySiteWidgetType::deck && old.deckId == widget.deckId) {
                    match = &old;
                    break;
                }
        if (!match || !match->deckSnapshot)
            continue;
        widget.deckSnapshot = match->deckSnapshot;
        // The deck id and the card list are filled in just where the new widget left them out, so
        // a card choice in the new design wins over the old one.
        if (!widget.deckId)
            widget.deckId = match->deckId;
        if (widget.cardIds.isEmpty())
            widget.cardIds = match->cardIds;
    }
}

} // namespace

EditorAssistant::EditorAssistant(NotesEditorState& state) : m_state(state)
{
}

QString EditorAssistant::assistantDocumentId() const
{
    // The fallback makes the id check work without an open document too: a request made in that
    // state carries the same text it is compared with later.
    return m_state.document().openDocumentId().value_or(
        QString::fromLatin1(kNoDocumentAssistantId));
}

QString EditorAssistant::studySiteJson() const
{
    const studysite::StudySiteConfig* design = documentDesign(m_state.m_pages);
    const Json json = design ? design->toJson() : studysite::StudySiteConfig().toJson();
    return QString::fromStdString(dumpJson(json));
}

std::optional<QString> EditorAssistant::replaceStudySiteFromJson(const QString& documentId,
                                                                 const QString& jsonText)
{
    // The refusals come before the first change to the state, so a returned error means the
    // document and its history are as they were. The page test also covers the front() call at the
    // end.
    if (m_state.isReadOnly() || m_state.m_pages.empty())
        return QStringLiteral("The note is not open for editing any more.");
    if (documentId != assistantDocumentId())
        return QStringLiteral("The editor shows another note now. Open “%1” again and ask once "
                              "more.")
            .arg(documentId);
    const QString invalid = QStringLiteral("Mirel returned an invalid Study Site design.");
    // The length is tested before parsing, so an oversized text costs no parse. It counts UTF-16
    // units, not bytes.
    if (jsonText.size() > kMaxStudySiteJsonChars)
        return invalid;
    const std::optional<Json> object = tryParseJson(jsonText.toUtf8());
    if (!object || !object->is_object())
        return invalid;
    studysite::StudySiteConfig next;
    // Valid JSON can still be no valid design; fromJson reports that by throwing, which becomes
    // the same error text as a parse failure.
    try {
        next = studysite::StudySiteConfig::fromJson(*object);
    } catch (const std::exception&) {
        return invalid;
    }
    // This must happen before the reset below, which destroys the design that current points to.
    if (const studysite::StudySiteConfig* current = documentDesign(m_state.m_pages))
        keepCurrentStudyWidgets(next, *object, *current);

    m_state.document().cancelAutosave();
    // History is recorded while the pages still hold the old design, so undo has it to return to.
    m_state.document().recordHistory();
    m_state.document().allPagesChanged();
    for (DocumentPageData& p : m_state.m_pages)
        p.studySite.reset();
    m_state.m_pages.front().studySite = std::move(next);
    m_state.document().markDirty();
    m_state.emitChanged();
    return std::nullopt;
}

std::optional<studysite::StudySiteConfig> EditorAssistant::studySiteConfig() const
{
    const studysite::StudySiteConfig* design = documentDesign(m_state.m_pages);
    // The caller gets a copy, which stays valid when the pages change later.
    return design ? std::optional<studysite::StudySiteConfig>(*design) : std::nullopt;
}

void EditorAssistant::setStudySiteConfig(studysite::StudySiteConfig config)
{
    // Unlike replaceStudySiteFromJson, this records no history, so the call makes no undo step of
    // its own.
    if (m_state.isReadOnly() || m_state.m_pages.empty())
        return;
    m_state.document().allPagesChanged();
    for (DocumentPageData& p : m_state.m_pages)
        p.studySite.reset();
    m_state.m_pages.front().studySite = std::move(config);
    m_state.document().markDirty();
    m_state.emitChanged();
}

bool EditorAssistant::replaceBlockContent(BlockNode edited)
{
    // A node without content is refused, as moving it in would leave the block empty of content.
    if (m_state.isReadOnly() || !edited.content)
        return false;
    // The search covers the whole document, not just the page shown.
    for (DocumentPageData& p : m_state.m_pages)
        for (BlockNode& node : p.nodes) {
            if (node.id != edited.id)
                continue;
            m_state.document().cancelAutosave();
            m_state.document().recordHistory();
            // The canvas may still show the old content until it redraws.
            m_state.retire(BlockNode(node.id, std::move(node.content), node.type));
            // Content and type are replaced together; id, position and free width stay with the
            // old node. The retired node above is built first because it needs the old content and
            // the old type.
            node.content = std::move(edited.content);
            node.type = edited.type;
            m_state.document().markPageChanged(p);
            ++m_state.m_generation;
            m_state.document().markDirty();
            m_state.emitChanged();
            return true;
        }
    return false;
}

std::optional<QString> EditorAssistant::replaceContentWithBlocks(const QString& documentId,
                                                                 std::vector<BlockNode> blocks)
{
    if (m_state.isReadOnly())
        return QStringLiteral("The note is not open for editing any more.");
    // The assistant read one document; writing its answer into another would lose that one.
    if (documentId != assistantDocumentId())
        return QStringLiteral("The editor shows another note now. Open “%1” again and ask once "
                              "more.")
            .arg(documentId);
    if (blocks.empty())
        return QStringLiteral("Mirel's text has nothing to put in the note.");

    m_state.document().cancelAutosave();
    m_state.document().recordHistory();
    DocumentPages pages;
    if (m_state.m_pages.size() == 1) {
        // This refers into the pages that replacePages swaps out, so what is kept has to be copied
        // before that call.
        const DocumentPageData& old = m_state.m_pages.front();
        DocumentPageData kept(old.id, old.title, std::move(blocks));
        kept.backgroundColor = old.backgroundColor;
        kept.inkStrokes = old.inkStrokes;
        kept.handwritten = old.handwritten;
        kept.freeLayout = old.freeLayout;
        kept.studySite = old.studySite;
        kept.parentPageId = old.parentPageId;
        kept.sourceBlockId = old.sourceBlockId;
        kept.childPageIds = old.childPageIds;
        pages.push_back(std::move(kept));
    } else {
        // The several old pages give way to one with a new id made from the clock, such as
        // page-1000 at millisecond 1000.
        DocumentPageData one(QStringLiteral("page-%1").arg(m_state.blocks().nowMs()),
                             m_state.document().docTitle(), std::move(blocks));
        // The study-site design lives on the first page; it is not the assistant's to drop.
        if (const studysite::StudySiteConfig* design = documentDesign(m_state.m_pages))
            one.studySite = *design;
        pages.push_back(std::move(one));
    }
    m_state.replacePages(std::move(pages));
    // The old index and active block may not exist among the new pages, so both are set again
    // before the change is emitted.
    m_state.m_pageIndex = 0;
    m_state.m_activeBlockId =
        m_state.m_pages.front().nodes.empty()
            ? std::nullopt
            : std::optional<QString>(m_state.m_pages.front().nodes.front().id);
    m_state.document().markDirty();
    m_state.emitChanged();
    return std::nullopt;
}

} // namespace tavora::notes
