#include "notes_feature.h"

#include <QPointer>

#include "editor/notes_editor_page.h"
#include "editor/notes_editor_state.h"
#include "library/app_settings.h"
#include "library/document_library.h"
#include "library/image_store.h"
#include "note_commands.h"
#include "notes_document_rows.h"
#include "notes_library_services.h"
#include "notes_look.h"
#include "notes_screens.h"
#include "src/app.h"
#include "src/core/engine_context.h"
#include "src/multi_view_app.h"
#include "src/shared/data/backend_client/backend_client.h"
#include "src/shared/data/flash_repository.h"
#include "src/shared/data/storage/library_file_hub.h"
#include "src/shared/data/sync/artifact_unpublisher.h"
#include "src/shell/feature_registry.h"

namespace tavora::notes {

void defineServices(EngineContext& engine)
{
    if (!engine.isDefined<NotesDocumentRows>() && !engine.findService<NotesDocumentRows>())
        engine.define<NotesDocumentRows>([](EngineContext& e) {
            return std::make_unique<NotesDocumentRows>(e.service<BackendClient>(), e.clock(), [&e] {
                return e.optionalService<ArtifactUnpublisher>();
            });
        });
    // The window's document library; its files are written through the program's one file
    // thread, shared with the other windows.
    if (!engine.isDefined<DocumentLibrary>() && !engine.findService<DocumentLibrary>())
        engine.define<DocumentLibrary>([](EngineContext& e) {
            return std::make_unique<DocumentLibrary>(e.process().get<LibraryFileHub>(), e.clock(),
                                                     e.paths().documents,
                                                     &e.service<NotesDocumentRows>());
        });
    if (!engine.isDefined<ImageStore>() && !engine.findService<ImageStore>())
        engine.define<ImageStore>([](EngineContext& e) {
            return std::make_unique<ImageStore>(e.clock(), e.paths().documents);
        });
    if (!engine.isDefined<AppSettings>() && !engine.findService<AppSettings>())
        engine.define<AppSettings>([](EngineContext& e) {
            return std::make_unique<AppSettings>(e.clock(), e.paths().documents);
        });
}

namespace {

// The editor screen over the window's document library; a new note gets a fresh document.
QWidget* makeEditorPage(WindowTree& window, const ScreenRequest& request, bool createNew)
{
    EngineContext& engine = window.engine();
    const QString folder = request.text(QStringLiteral("folderId"));
    const QString document = request.text(QStringLiteral("documentId"));
    auto* state = new NotesEditorState(
        engine.service<DocumentLibrary>(), engine.service<AppSettings>(), engine.clock(),
        folder.isEmpty() ? std::nullopt : std::optional<QString>(folder),
        document.isEmpty() || createNew ? std::nullopt : std::optional<QString>(document));
    return new NotesEditorPage(
        state, NotesEditorPage::Options{.onBack = request.onBack,
                                        .createNew = createNew,
                                        .imageStore = &engine.service<ImageStore>(),
                                        .flashRepository = &engine.service<FlashRepository>()});
}

void registerEditorScreens(FeatureRegistry& registry)
{
    registry.addPage(QString::fromLatin1(kNotesEditorScreen),
                     [](WindowTree& window, const ScreenRequest& request) {
                         return makeEditorPage(window, request, false);
                     });
    registry.addPage(QString::fromLatin1(kNewNoteScreen),
                     [](WindowTree& window, const ScreenRequest& request) {
                         return makeEditorPage(window, request, true);
                     });
}

QCoro::Task<> refreshNoteIndex(EngineContext& engine)
{
    if (engine.isShutDown())
        co_return;
    auto refreshing = engine.service<DocumentLibrary>().refreshGlobalIndex();
    co_await refreshing;
}

} // namespace

void registerFeature(FeatureRegistry& registry)
{
    defineServices(registry.engine());
    registerEditorScreens(registry);
    addLibraryKind(registry);
    // "Open note: ..." lists the window's global index of notes.
    EngineContext& engine = registry.engine();
    registry.addCommands([&engine](const CommandEnvironment& env) {
        if (engine.isShutDown())
            return QList<PaletteCommand>{};
        DocumentLibrary& library = engine.service<DocumentLibrary>();
        const QPointer<DocumentLibrary> alive(&library);
        NoteNavigation navigation{
            .notes = [alive] { return alive ? alive->globalIndex() : QList<NoteRef>{}; },
            .loadEditor = {},
            .setFolderContext =
                [alive](const QString& folderId) {
                    if (alive)
                        alive->setFolderContext(
                            folderId.isEmpty() ? std::nullopt : std::optional<QString>(folderId));
                },
            .refreshIndex = {},
        };
        return notePaletteCommands(env, navigation);
    });
    registry.addIndexLoad(QStringLiteral("Notes index load"),
                          [&engine] { return refreshNoteIndex(engine); });
}

} // namespace tavora::notes
