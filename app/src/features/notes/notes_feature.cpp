#include "notes_feature.h"

#include "library/app_settings.h"
#include "library/document_library.h"
#include "library/image_store.h"
#include "note_commands.h"
#include "notes_document_rows.h"
#include "notes_library_services.h"
#include "notes_look.h"
#include "notes_screens.h"
#include "src/core/engine_context.h"
#include "src/shared/data/backend_client/backend_client.h"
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

void registerFeature(FeatureRegistry& registry)
{
    defineServices(registry.engine());
    addLibraryKind(registry);
    // No editor and no note index yet: the palette offers the new note's placeholder only.
    registry.addCommands(
        [](const CommandEnvironment& env) { return notePaletteCommands(env, NoteNavigation{}); });
}

} // namespace tavora::notes
