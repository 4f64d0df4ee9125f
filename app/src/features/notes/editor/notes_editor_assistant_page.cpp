/*
 * Connects the note page to the assistant. Opening it packs the current note into a shared handle
 * of callbacks, registers that handle with the agent context and asks the shell for the
 * assistant's screen. Later the assistant calls back through the handle: a free coroutine checks
 * that the page still exists, the page lets its state replace the content or the study-site
 * design, and a successful change is saved before the task finishes. An empty optional means
 * success; a string is the reason for a refusal.
 */
#include <QAbstractButton>

#include "ink_controls.h"
#include "notes_editor_page.h"
#include "notes_editor_state.h"
#include "src/features/notes/export/markdown_export.h"
#include "src/features/notes/import/markdown_to_blocks.h"
#include "src/shared/services/agent_editor_context.h"
#include "src/shell/screen_request.h"

namespace tavora::notes {

namespace {

// A free function, not a capturing coroutine lambda: the handle's std::function may be gone
// before the save completes.
QCoro::Task<std::optional<QString>> applyThroughEditor(QPointer<NotesEditorPage> page,
                                                       QString documentId, QString markdown)
{
    // The handle is shared and can outlive the page, so a late call ends in an error text here
    // instead of reaching a destroyed page.
    if (!page)
        co_return QStringLiteral("The note editor was closed.");
    auto applying = page->applyMirelMarkdown(std::move(documentId), std::move(markdown));
    co_return co_await std::move(applying);
}

QCoro::Task<std::optional<QString>> applyDesignThroughEditor(QPointer<NotesEditorPage> page,
                                                             QString documentId, QString json)
{
    if (!page)
        co_return QStringLiteral("The note editor was closed.");
    auto applying = page->applyMirelStudySiteJson(std::move(documentId), std::move(json));
    co_return co_await std::move(applying);
}

} // namespace

QAbstractButton* NotesEditorPage::askMirelButton() const
{
    return m_inkActions ? m_inkActions->askMirelButton() : nullptr;
}

void NotesEditorPage::openMirel()
{
    // The callbacks capture this guarded pointer rather than the raw page, so after the editor
    // closes the readers return an empty string.
    const QPointer<NotesEditorPage> page(this);
    auto handle = std::make_shared<OpenDocHandle>();
    handle->id = m_state->assistant().assistantDocumentId();
    handle->title = [page] { return page ? page->state().document().docTitle() : QString(); };
    handle->content = [page] {
        if (!page)
            return QString();
        const NotesEditorState& s = page->state();
        return exporting::MarkdownExportService::buildDocument(s.pages(), s.document().docTitle());
    };
    // The id is captured as it was when the assistant was opened. If the editor has moved to
    // another document since, the state compares a stale id and refuses, so the text can't land in
    // the wrong note.
    handle->applyMarkdown = [page, id = handle->id](QString markdown) {
        return applyThroughEditor(page, id, std::move(markdown));
    };
    handle->studySiteConfig = [page] {
        return page ? page->state().assistant().studySiteJson() : QString();
    };
    handle->applyStudySiteJson = [page, id = handle->id](QString json) {
        return applyDesignThroughEditor(page, id, std::move(json));
    };
    handle->folderId = m_state->folderId();

    // This has to run before the assignment below, because it withdraws whatever m_mirelHandle
    // still points to, which is the previous handle.
    withdrawMirelHandle();
    m_mirelHandle = handle;
    if (m_options.agentContext)
        m_options.agentContext->setOpenNote(handle);
    if (m_options.openScreen)
        m_options.openScreen(
            screenRequest(QString::fromLatin1(screens::kAssistant), QStringLiteral("Ask Mirel"),
                          {{QStringLiteral("scope"), QStringLiteral("note:") + handle->id},
                           {QStringLiteral("title"), handle->title()},
                           {QStringLiteral("folderId"), handle->folderId.value_or(QString())}}));
}

void NotesEditorPage::withdrawMirelHandle()
{
    if (m_options.agentContext && m_mirelHandle)
        m_options.agentContext->closeNote(m_mirelHandle);
}

QCoro::Task<std::optional<QString>> NotesEditorPage::applyMirelMarkdown(QString documentId,
                                                                        QString markdown)
{
    std::vector<BlockNode> blocks = markdownToNoteBlocks(markdown);
    // A refusal returns before the save, so nothing is written for it.
    if (std::optional<QString> refused =
            m_state->assistant().replaceContentWithBlocks(documentId, std::move(blocks)))
        co_return refused;
    auto saving = m_state->document().saveNow();
    co_await std::move(saving);
    co_return std::nullopt;
}

QCoro::Task<std::optional<QString>> NotesEditorPage::applyMirelStudySiteJson(QString documentId,
                                                                             QString json)
{
    if (std::optional<QString> refused =
            m_state->assistant().replaceStudySiteFromJson(documentId, json)) {
        emit m_state->snackRequested(*refused);
        co_return refused;
    }
    // The page may be destroyed while the save is suspended. The guard is checked before m_state
    // is used again to announce the result.
    const QPointer<NotesEditorPage> self(this);
    auto saving = m_state->document().saveNow();
    co_await std::move(saving);
    if (self)
        emit m_state->snackRequested(
            QStringLiteral("Study Site design updated — review it in the designer."));
    co_return std::nullopt;
}

} // namespace tavora::notes
