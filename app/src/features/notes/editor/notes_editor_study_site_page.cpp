/*
 * Opens a designer screen for the study site of the note in the editor, and serves that screen
 * through a host object filled with callbacks. Reads go from the callbacks to the page's live
 * state, while edits come back through two coroutines that change the state first and then save
 * the document. Each callback holds a guarded pointer to the page, so a call made after the editor
 * is gone yields an empty value, a refusal or an exception.
 */
#include "notes_editor_page.h"
#include "notes_editor_state.h"
#include "src/features/notes/export/document_bundle.h"
#include "src/features/notes/library/image_store.h"
#include "src/features/notes/model/persistence_service.h"
#include "src/shell/screen_request.h"
#include "study_site_host.h"

namespace tavora::notes {

namespace {

// Free functions, not capturing coroutine lambdas: the host's std::function may be gone before
// the save completes.
QCoro::Task<> saveDesignThroughEditor(QPointer<NotesEditorPage> page,
                                      studysite::StudySiteConfig config)
{
    if (!page)
        throw std::runtime_error("The note editor was closed.");
    page->state().assistant().setStudySiteConfig(std::move(config));
    // The save is started before the first suspension and the page is not touched after it, so the
    // editor may close while the save is pending.
    auto saving = page->state().document().saveNow();
    co_await std::move(saving);
}

QCoro::Task<bool> saveBlockThroughEditor(QPointer<NotesEditorPage> page,
                                         std::shared_ptr<BlockNode> edited)
{
    if (!page || !edited || !edited->content)
        co_return false;
    // The content is moved out even if the replacement is then refused, so the caller cannot retry
    // with the same block.
    BlockNode block(edited->id, std::move(edited->content), edited->type);
    // A refused replacement returns false before any save starts; true means the block was
    // replaced and the awaited save finished without throwing.
    if (!page->state().assistant().replaceBlockContent(std::move(block)))
        co_return false;
    auto saving = page->state().document().saveNow();
    co_await std::move(saving);
    co_return true;
}

} // namespace

void NotesEditorPage::openStudySiteDesigner()
{
    if (m_state->pages().empty() || !m_options.openScreen)
        return;
    const QPointer<NotesEditorPage> page(this);
    // One host per opening; the previous one goes with its designer's last use.
    if (m_studySiteHost)
        m_studySiteHost->deleteLater();
    auto* host = new StudySiteHost(this);
    m_studySiteHost = host;
    host->documentId = [page]() -> std::optional<QString> {
        return page ? page->state().document().openDocumentId() : std::nullopt;
    };
    host->title = [page] { return page ? page->state().document().docTitle() : QString(); };
    host->pages = [page]() -> std::shared_ptr<const DocumentPages> {
        // Encoding and decoding gives the designer its own copy, detached from later edits. A
        // failed decode yields empty pages, just as a closed editor does.
        if (!page)
            return std::make_shared<const DocumentPages>();
        // Read back with the window's kinds, or its own kinds' blocks would be left out.
        std::optional<DocumentPages> copy = PersistenceService::decode(
            PersistenceService::encode(page->state().pages()), page->state().document().kinds());
        return std::make_shared<const DocumentPages>(copy ? std::move(*copy) : DocumentPages());
    };
    host->config = [page]() -> std::optional<studysite::StudySiteConfig> {
        return page ? page->state().assistant().studySiteConfig() : std::nullopt;
    };
    host->saveConfig = [page](studysite::StudySiteConfig config) {
        return saveDesignThroughEditor(page, std::move(config));
    };
    host->saveBlock = [page](std::shared_ptr<BlockNode> edited) {
        return saveBlockThroughEditor(page, std::move(edited));
    };
    if (m_options.imageStore) {
        // The reader is captured by value and does not go through the page. With no image store,
        // readAsset stays unassigned.
        const exporting::DocumentBundleService::AssetReader read =
            exporting::DocumentBundleService::imageStoreReader(*m_options.imageStore);
        host->readAsset = [read](const QString& path) { return read(path); };
    }
    host->askAssistant = [page] {
        if (page)
            page->openMirel();
    };
    host->openSet = [page](const QString& setId) {
        if (page && page->m_options.openScreen)
            page->m_options.openScreen(screens::setRequest(setId));
    };
    // Comes last so that the callbacks are in place before the screen receives the host.
    m_options.openScreen(screenRequest(
        QString::fromLatin1(kStudySiteDesignerScreen), QStringLiteral("Study Site designer"),
        {{QStringLiteral("host"), QVariant::fromValue<QObject*>(host)}}));
}

} // namespace tavora::notes
