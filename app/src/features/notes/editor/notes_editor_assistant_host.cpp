/*
 * Connects the notes editor to the assistant and to the study-site designer by handing each a set
 * of callbacks. Reads go to the live editor state when a callback runs, while writes first change
 * that state and then await a save. The callbacks can outlive the editor, so they hold a QPointer
 * to the host and test it before use. One assistant handle is registered at a time, and it is
 * withdrawn when a new one is made or the host is destroyed.
 */
#include "notes_editor_assistant_host.h"
#include "notes_editor_state.h"
#include "src/features/notes/export/document_bundle.h"
#include "src/features/notes/export/markdown_export.h"
#include "src/features/notes/import/markdown_to_blocks.h"
#include "src/features/notes/library/image_store.h"
#include "src/features/notes/model/persistence_service.h"
#include "src/shared/services/agent_editor_context.h"
#include "src/shell/screen_request.h"
#include "study_site_host.h"

namespace tavora::notes {

namespace {

// A free function, not a capturing coroutine lambda: the handle's std::function may be gone
// before the save completes.
QCoro::Task<std::optional<QString>> applyThroughEditor(QPointer<EditorAssistantHost> host,
                                                       QString documentId, QString markdown)
{
    // The parameters are taken by value because a coroutine keeps its own copies across
    // suspension, while references could dangle. A returned text is a refusal, and an empty
    // optional means applied and saved.
    if (!host)
        co_return QStringLiteral("The note editor was closed.");
    auto applying = host->applyMirelMarkdown(std::move(documentId), std::move(markdown));
    co_return co_await std::move(applying);
}

QCoro::Task<std::optional<QString>> applyDesignThroughEditor(QPointer<EditorAssistantHost> host,
                                                             QString documentId, QString json)
{
    if (!host)
        co_return QStringLiteral("The note editor was closed.");
    auto applying = host->applyMirelStudySiteJson(std::move(documentId), std::move(json));
    co_return co_await std::move(applying);
}

// Free functions, not capturing coroutine lambdas: the host's std::function may be gone before
// the save completes.
QCoro::Task<> saveDesignThroughEditor(QPointer<EditorAssistantHost> self,
                                      studysite::StudySiteConfig config)
{
    // This task carries no value, so failure travels as an exception that surfaces where the
    // caller awaits it.
    if (!self)
        throw std::runtime_error("The note editor was closed.");
    // The design must be in the state before the save starts, or the old one would be written.
    self->state().assistant().setStudySiteConfig(std::move(config));
    auto saving = self->state().document().saveNow();
    co_await std::move(saving);
}

QCoro::Task<bool> saveBlockThroughEditor(QPointer<EditorAssistantHost> self,
                                         std::shared_ptr<BlockNode> edited)
{
    // False covers a closed editor, a missing block or content, and a replacement the state turns
    // down; nothing is saved in those cases. True comes only after the save has finished.
    if (!self || !edited || !edited->content)
        co_return false;
    // The content is moved out of the shared block, so the caller must not count on it afterwards.
    // The id is kept, as it tells which block to replace.
    BlockNode block(edited->id, std::move(edited->content), edited->type);
    if (!self->state().assistant().replaceBlockContent(std::move(block)))
        co_return false;
    auto saving = self->state().document().saveNow();
    co_await std::move(saving);
    co_return true;
}

} // namespace

// The state is used throughout and must outlive this object. The context, the screen opener and
// the image store may be absent, and each is tested before use.
EditorAssistantHost::EditorAssistantHost(NotesEditorState& state, AgentEditorContext* agentContext,
                                         std::function<void(ScreenRequest)> openScreen,
                                         ImageStore* imageStore, QObject* parent)
    : QObject(parent), m_state(state), m_agentContext(agentContext),
      m_openScreen(std::move(openScreen)), m_imageStore(imageStore)
{
}

EditorAssistantHost::~EditorAssistantHost()
{
    // Otherwise the context would go on offering a note whose callbacks have lost their editor.
    withdrawMirelHandle();
}

void EditorAssistantHost::openMirel()
{
    const QPointer<EditorAssistantHost> self(this);
    auto handle = std::make_shared<OpenDocHandle>();
    // The id is fixed now, and both apply callbacks send it back with their text. If another
    // document is open by then, the ids differ and the Markdown is refused instead of landing in
    // the wrong note.
    handle->id = m_state.assistant().assistantDocumentId();
    handle->title = [self] { return self ? self->state().document().docTitle() : QString(); };
    // The Markdown is built anew on each call, so it includes edits made after the handle was
    // created.
    handle->content = [self] {
        if (!self)
            return QString();
        const NotesEditorState& s = self->state();
        return exporting::MarkdownExportService::buildDocument(s.pages(), s.document().docTitle());
    };
    // The id is copied into the callback; capturing the handle itself would make it own itself and
    // never be freed.
    handle->applyMarkdown = [self, id = handle->id](QString markdown) {
        return applyThroughEditor(self, id, std::move(markdown));
    };
    handle->studySiteConfig = [self] {
        return self ? self->state().assistant().studySiteJson() : QString();
    };
    handle->applyStudySiteJson = [self, id = handle->id](QString json) {
        return applyDesignThroughEditor(self, id, std::move(json));
    };
    handle->folderId = m_state.folderId();

    // This closes whatever m_mirelHandle holds, so it must run before the new handle is stored;
    // afterwards it would close the new one and leave the old one registered.
    withdrawMirelHandle();
    m_mirelHandle = handle;
    if (m_agentContext)
        m_agentContext->setOpenNote(handle);
    // The handle is registered even when no screen can be opened. For a note with id "abc" the
    // scope reads "note:abc".
    if (m_openScreen)
        m_openScreen(
            screenRequest(QString::fromLatin1(screens::kAssistant), QStringLiteral("Ask Mirel"),
                          {{QStringLiteral("scope"), QStringLiteral("note:") + handle->id},
                           {QStringLiteral("title"), handle->title()},
                           {QStringLiteral("folderId"), handle->folderId.value_or(QString())}}));
}

void EditorAssistantHost::withdrawMirelHandle()
{
    if (m_agentContext && m_mirelHandle)
        m_agentContext->closeNote(m_mirelHandle);
}

QCoro::Task<std::optional<QString>> EditorAssistantHost::applyMirelMarkdown(QString documentId,
                                                                            QString markdown)
{
    // Markdown that yields no blocks is refused by the state, so it cannot empty the note.
    std::vector<BlockNode> blocks = markdownToNoteBlocks(markdown);
    if (std::optional<QString> refused =
            m_state.assistant().replaceContentWithBlocks(documentId, std::move(blocks)))
        co_return refused;
    // No member is touched after this await, so the host may be destroyed while the save runs.
    auto saving = m_state.document().saveNow();
    co_await std::move(saving);
    co_return std::nullopt;
}

QCoro::Task<std::optional<QString>> EditorAssistantHost::applyMirelStudySiteJson(QString documentId,
                                                                                 QString json)
{
    // A refusal is both shown in the editor and returned, so the user and the caller each learn of
    // it.
    if (std::optional<QString> refused =
            m_state.assistant().replaceStudySiteFromJson(documentId, json)) {
        emit m_state.snackRequested(*refused);
        co_return refused;
    }
    // The host may be destroyed during the save, so the pointer is taken beforehand and tested
    // before m_state is used again. The caller gets success either way; only the notice is
    // skipped.
    const QPointer<EditorAssistantHost> self(this);
    auto saving = m_state.document().saveNow();
    co_await std::move(saving);
    if (self)
        emit m_state.snackRequested(
            QStringLiteral("Study Site design updated — review it in the designer."));
    co_return std::nullopt;
}

void EditorAssistantHost::openStudySiteDesigner()
{
    // The designer needs at least one page, and leaving here also avoids making a host that no
    // screen would receive.
    if (m_state.pages().empty() || !m_openScreen)
        return;
    const QPointer<EditorAssistantHost> self(this);
    // One host per opening; the previous one goes with its designer's last use.
    if (m_studySiteHost)
        m_studySiteHost->deleteLater();
    // Being a child of this object, the designer's host is destroyed with it at the latest.
    auto* host = new StudySiteHost(this);
    m_studySiteHost = host;
    host->documentId = [self]() -> std::optional<QString> {
        return self ? self->state().document().openDocumentId() : std::nullopt;
    };
    host->title = [self] { return self ? self->state().document().docTitle() : QString(); };
    // Encoding and decoding gives the designer pages of its own, so later edits in the editor do
    // not reach them. If decoding fails or the editor is gone, the result is an empty list, not a
    // null pointer.
    host->pages = [self]() -> std::shared_ptr<const DocumentPages> {
        if (!self)
            return std::make_shared<const DocumentPages>();
        // Read back with the window's kinds, or its own kinds' blocks would be left out.
        std::optional<DocumentPages> copy = PersistenceService::decode(
            PersistenceService::encode(self->state().pages()), self->state().document().kinds());
        return std::make_shared<const DocumentPages>(copy ? std::move(*copy) : DocumentPages());
    };
    host->config = [self]() -> std::optional<studysite::StudySiteConfig> {
        return self ? self->state().assistant().studySiteConfig() : std::nullopt;
    };
    host->saveConfig = [self](studysite::StudySiteConfig config) {
        return saveDesignThroughEditor(self, std::move(config));
    };
    host->saveBlock = [self](std::shared_ptr<BlockNode> edited) {
        return saveBlockThroughEditor(self, std::move(edited));
    };
    // Without an image store readAsset is not set here.
    if (m_imageStore) {
        const exporting::DocumentBundleService::AssetReader read =
            exporting::DocumentBundleService::imageStoreReader(*m_imageStore);
        host->readAsset = [read](const QString& path) { return read(path); };
    }
    host->askAssistant = [self] {
        if (self)
            self->openMirel();
    };
    host->openSet = [self](const QString& setId) {
        if (self && self->m_openScreen)
            self->m_openScreen(screens::setRequest(setId));
    };
    // The variant carries a plain QObject pointer and does not keep the host alive; ownership
    // stays with this object.
    m_openScreen(screenRequest(QString::fromLatin1(kStudySiteDesignerScreen),
                               QStringLiteral("Study Site designer"),
                               {{QStringLiteral("host"), QVariant::fromValue<QObject*>(host)}}));
}

} // namespace tavora::notes
