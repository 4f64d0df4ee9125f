/*
 * Lets an outside text replace the content of the note being edited, and hands out the note's id
 * and study-site design for that purpose. The id given by assistantDocumentId comes back as the
 * argument of replaceContentWithBlocks, which refuses when the editor has moved on. A refusal is a
 * message for the user, and success is an empty optional. Saving is left to the caller.
 */
#include "notes_editor_state.h"

namespace tavora::notes {

namespace {

// The design is kept on the first page that carries one.
const studysite::StudySiteConfig* documentDesign(const DocumentPages& pages)
{
    // The result points into the given pages, so it holds only until they change; copy the design
    // to keep it.
    for (const DocumentPageData& p : pages)
        if (p.studySite)
            return &*p.studySite;
    return nullptr;
}

} // namespace

QString NotesEditorState::assistantDocumentId() const
{
    // With no document open a fixed id stands in, so an answer still matches until a document is
    // opened.
    return m_openId.value_or(QString::fromLatin1(kNoDocumentAssistantId));
}

QString NotesEditorState::studySiteJson() const
{
    // Without a design on any page the defaults are written out, so the caller gets a complete
    // configuration.
    const studysite::StudySiteConfig* design = documentDesign(m_pages);
    const Json json = design ? design->toJson() : studysite::StudySiteConfig().toJson();
    return QString::fromStdString(dumpJson(json));
}

std::optional<QString> NotesEditorState::replaceContentWithBlocks(const QString& documentId,
                                                                  std::vector<BlockNode> blocks)
{
    if (!editable())
        return QStringLiteral("The note is not open for editing any more.");
    // The assistant read one document; writing its answer into another would lose that one.
    if (documentId != assistantDocumentId())
        return QStringLiteral("The editor shows another note now. Open “%1” again and ask once "
                              "more.")
            .arg(documentId);
    if (blocks.empty())
        return QStringLiteral("Mirel's text has nothing to put in the note.");

    // The refusals all come before this, so a refused call leaves pages and history as they were.
    // The history entry has to be made while m_pages still holds the old content.
    cancelAutosave();
    recordHistory();
    DocumentPages pages;
    // A single page keeps its id, ink and links, and only its blocks change. Any other count
    // becomes one new page: three pages turn into one, titled after the document.
    if (m_pages.size() == 1) {
        const DocumentPageData& old = m_pages.front();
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
        DocumentPageData one(QStringLiteral("page-%1").arg(nowMs()), docTitle(), std::move(blocks));
        // The study-site design lives on the first page; it is not the assistant's to drop.
        if (const studysite::StudySiteConfig* design = documentDesign(m_pages))
            one.studySite = *design;
        pages.push_back(std::move(one));
    }
    // The old page is read by reference above, so the swap must come after the copying.
    replacePages(std::move(pages));
    m_pageIndex = 0;
    // The old active block may be gone, so the first new one takes over, or none.
    m_activeBlockId = m_pages.front().nodes.empty()
                          ? std::nullopt
                          : std::optional<QString>(m_pages.front().nodes.front().id);
    m_dirty = true;
    emitChanged();
    return std::nullopt;
}

} // namespace tavora::notes
