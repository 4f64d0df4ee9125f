/*
 * Presents the notes of a folder as one kind of library item: its tab, its tiles, their actions
 * and the counts per folder. Nearly everything goes through FolderNotes: items and countsByFolder
 * read what it holds, load and loadAll start tasks that fill it, and its changed signal, passed on
 * by watch, tells the page to read again. The editing actions are started without waiting, while
 * open, create and togglePublish only return a request for a screen.
 */
#include "notes_library_services.h"

#include "folder_notes.h"
#include "library/document_library.h"
#include "src/features/search/search_screens.h"
#include "notes_look.h"
#include "notes_screens.h"
#include "src/core/async.h"
#include "src/core/engine_context.h"
#include "src/shared/data/backend_client/backend_client.h"
#include "src/shell/feature_registry.h"
#include "thumbnails/thumbnail_cache.h"

namespace tavora::notes {

// FolderNotes is built over the DocumentLibrary, so the engine needs that service by then;
// registerFeature sees to it by calling defineServices first.
void defineLibraryServices(EngineContext& engine)
{
    if (!engine.isDefined<FolderNotes>() && !engine.findService<FolderNotes>())
        engine.define<FolderNotes>([](EngineContext& e) {
            return std::make_unique<FolderNotes>(e.service<DocumentLibrary>());
        });
    if (!engine.isDefined<ThumbnailCache>() && !engine.findService<ThumbnailCache>())
        engine.define<ThumbnailCache>([](EngineContext&) {
            return std::make_unique<ThumbnailCache>();
        });
}

void addLibraryKind(FeatureRegistry& registry)
{
    EngineContext& engine = registry.engine();
    defineLibraryServices(engine);
    // Looked up at each call, not once at registration. The engine is held by reference and must
    // outlive the registered kind.
    const auto notes = [&engine]() -> FolderNotes& { return engine.service<FolderNotes>(); };
    registry.addLibraryItemKind(LibraryItemKind{
        .kind = QStringLiteral("note"),
        .order = 20,
        .tabTitle = QStringLiteral("Notes"),
        .icon = QStringLiteral("article"),
        .itemWord = QStringLiteral("note"),
        .items =
            [notes](const QString& folderId) {
                // Answers at once from the notes already loaded; before load has run for the
                // folder, the list may lack notes that exist on the backend.
                QList<LibraryItem> out;
                for (const DocumentMeta& meta : notes().documents(folderId))
                    out << LibraryItem{.id = meta.id,
                                       .name = meta.name,
                                       .updatedAt = meta.updatedAt,
                                       .icon = meta.icon,
                                       .preview = meta.preview};
                return out;
            },
        .countsByFolder = [notes] { return notes().counts(); },
        .load =
            [notes](const QString& folderId) {
                // The caller gets neither a result nor a wait; it learns of the outcome through
                // watch.
                detach(notes().loadFolder(folderId), QStringLiteral("[Library] folder notes"));
            },
        .loadAll =
            [notes, &engine] {
                // Read at the moment of the call, so a later sign-in needs another loadAll.
                const bool signedIn = engine.service<BackendClient>().currentUserId().has_value();
                detach(notes().loadCounts(signedIn), QStringLiteral("[Library] notes counts"));
            },
        .watch =
            [notes](QObject* context, std::function<void()> onChange) {
                // The connection ends by itself when the context object is destroyed.
                return QObject::connect(&notes(), &FolderNotes::changed, context,
                                        std::move(onChange));
            },
        .actions =
            LibraryItemActions{
                .open =
                    [notes](const QString& id) {
                        // A note whose folder is not known gets an empty folderId, which the
                        // editor screen reads as no folder. A note "n1" in "bio" opens with
                        // folderId "bio" and documentId "n1".
                        return notesEditorRequest(notes().folderOf(id).value_or(QString()), id);
                    },
                .rename =
                    [notes](const QString& id, const QString& name) {
                        detach(notes().rename(id, name), QStringLiteral("[Library] rename"));
                    },
                .setIcon =
                    [notes](const QString& id, const std::optional<QString>& icon) {
                        detach(notes().setIcon(id, icon), QStringLiteral("[Library] set icon"));
                    },
                .move =
                    [notes](const QString& id, const QString& folderId) {
                        detach(notes().move(id, folderId), QStringLiteral("[Library] move"));
                    },
                .exportItem = {},
                .togglePublish =
                    [notes](const QString& id) {
                        // Changes nothing by itself: it returns a request, and here an unknown
                        // folder is passed on as nullopt, not as an empty string.
                        return search::publishNoteRequest(id, notes().folderOf(id));
                    },
                .remove =
                    [notes](const QString& id) {
                        detach(notes().remove(id), QStringLiteral("[Library] delete"));
                    },
            },
        .addLabel = QStringLiteral("New note"),
        .addIcon = QStringLiteral("article"),
        .addColor = kNewNoteTileColor,
        .create = [](const QString& folderId) { return newNoteRequest(folderId); },
    });
}

} // namespace tavora::notes
