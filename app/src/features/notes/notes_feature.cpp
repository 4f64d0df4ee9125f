#include "src/features/notes/notes_feature.h"

#include "src/core/engine_context.h"
#include "src/features/notes/notes_document_rows.h"
#include "src/shared/data/backend_client/backend_client.h"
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
}

void registerFeature(FeatureRegistry& registry)
{
    defineServices(registry.engine());
    // The folder page's "Notes" tab; documents are listed once the document library exists.
    registry.addLibraryItemKind(LibraryItemKind{
        .kind = QStringLiteral("note"),
        .order = 20,
        .tabTitle = QStringLiteral("Notes"),
        .icon = QStringLiteral("article"),
        .itemWord = QStringLiteral("note"),
        .items = [](const QString&) { return QList<LibraryItem>{}; },
        .addLabel = QStringLiteral("New note"),
        .addIcon = QStringLiteral("article"),
        .addColor = 0xFF0EA5E9,
        .create =
            [](const QString& folderId) {
                return screenRequest(QString::fromLatin1(screens::kNewNote),
                                     QStringLiteral("New note"),
                                     {{QStringLiteral("folderId"), folderId}});
            },
    });
}

} // namespace tavora::notes
