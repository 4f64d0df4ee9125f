/*
 * Connects mind maps to the rest of the app. It defines the engine's services for them, with the
 * index placed over the rows and fed by connection, folder and sign-in events, and registers the
 * folder tab, editor page, openers, commands, search and index load. User actions go through the
 * index and not to the rows directly. The coroutines that create or import a map store it first
 * and open the editor afterwards, checking after each wait that the window is still there.
 */
#include "mindmaps_feature.h"

#include <QPointer>

#include "editor/mindmap_editor_page.h"
#include "mindmap_commands.h"
#include "mindmap_index.h"
#include "mindmap_preview.h"
#include "mindmap_rows.h"
#include "mindmaps_look.h"
#include "mindmaps_screens.h"
#include "src/app.h"
#include "src/core/async.h"
#include "src/core/engine_context.h"
#include "src/core/writes_in_flight.h"
#include "src/multi_view_app.h"
#include "src/shared/data/auth_event.h"
#include "src/shared/data/backend_client/backend_client.h"
#include "src/shared/data/flash_repository.h"
#include "src/shared/data/library_backend.h"
#include "src/shared/data/storage/library_file_hub.h"
#include "src/shared/data/storage/outbox_store.h"
#include "src/shared/data/sync/artifact_unpublisher.h"
#include "src/shared/models/mindmap/mindmap_model.h"
#include "src/shared/services/agent_editor_context.h"
#include "src/shared/widgets/file_chooser.h"
#include "src/shared/widgets/snack_bar.h"
#include "src/shell/command_environment.h"
#include "src/shell/feature_registry.h"
#include "src/shell/nav_commands.h"
#include "tutorial/tutorial_service.h"

namespace tavora::mindmaps {

// A service is defined only when it has neither a definition nor an instance, so a second call
// changes nothing. The factories take what they need from the engine they are given, and the index
// in turn asks for the backend defined above it.
void defineServices(EngineContext& engine)
{
    // The rows are the index's backend; a test may provide a fake first.
    if (!engine.isDefined<MindmapBackend>() && !engine.findService<MindmapBackend>())
        engine.define<MindmapBackend>([](EngineContext& e) {
            return std::make_unique<MindmapRows>(e.service<BackendClient>(), e.clock(), [&e] {
                return e.optionalService<ArtifactUnpublisher>();
            });
        });
    if (!engine.isDefined<FileChooser>() && !engine.findService<FileChooser>())
        engine.define<FileChooser>(
            [](EngineContext&) { return std::make_unique<DialogFileChooser>(); });
    if (!engine.isDefined<MindmapIndex>() && !engine.findService<MindmapIndex>())
        engine.define<MindmapIndex>([](EngineContext& e) {
            // The unique pointer keeps ownership until the return, while the raw pointer serves
            // the connections below. Those use the index as their context object, so Qt drops them
            // when it is destroyed and no handler runs on a dead index.
            auto index = std::make_unique<MindmapIndex>(e.service<MindmapBackend>(), e.clock());
            MindmapIndex* raw = index.get();
            // Set before anything is sent, because sendPending at the end of this factory is meant
            // to deliver what an earlier run left in this file.
            raw->setOutbox(
                &OutboxStore::of(e.process().get<LibraryFileHub>(),
                                 e.paths().appSupport + QStringLiteral("/outbox/mindmaps.json")));
            raw->setWritesInFlight(&e.service<WritesInFlight>());
            // What an earlier run, or a lost connection, left unsent goes now, and whenever
            // the user is back.
            if (ConnectivityMonitor* connectivity = e.optionalService<ConnectivityMonitor>())
                QObject::connect(connectivity, &ConnectivityMonitor::stateChanged, raw,
                                 [raw](const QList<ConnectionKind>& kinds) {
                                     // Changes to an offline state are ignored; a change between
                                     // two online states just tries again.
                                     if (isOnlineState(kinds))
                                         raw->sendPending();
                                 });
            // When a folder is deleted its maps are kept and moved out to the root.
            QObject::connect(&e.service<FlashRepository>(), &FlashRepository::folderDeleted, raw,
                             &MindmapIndex::moveFolderToRoot);
            QObject::connect(
                &e.service<BackendClient>(), &BackendClient::authStateChanged, raw,
                [raw](AuthEvent event) {
                    // Signing out or deleting the account empties the index, so that the next user
                    // does not see these maps. A refreshed token also triggers sending, since
                    // writes may have been held up while the old one was no longer accepted.
                    if (event == AuthEvent::signedOut || event == AuthEvent::userDeleted)
                        raw->clear();
                    else if (event == AuthEvent::signedIn || event == AuthEvent::initialSession ||
                             event == AuthEvent::tokenRefreshed)
                        raw->sendPending();
                });
            // Comes last, once the outbox, the write tracking and the connections are in place. It
            // covers the case where the user is already signed in and online, so that no event
            // would start the sending.
            raw->sendPending();
            return index;
        });
}

namespace {

// The folder page's "Mindmaps" tab: the folder's maps from the index, as document tiles.
void addFolderKind(FeatureRegistry& registry)
{
    EngineContext& engine = registry.engine();
    registry.addLibraryItemKind(LibraryItemKind{
        .kind = QStringLiteral("mindmap"),
        .order = 10,
        .tabTitle = QStringLiteral("Mindmaps"),
        .icon = QStringLiteral("account_tree"),
        .itemWord = QStringLiteral("mindmap"),
        .items =
            [&engine](const QString& folderId) {
                // Built from what the index holds now, without a request; the load entry below
                // asks the backend.
                QList<LibraryItem> out;
                for (const FlashMindmap& map :
                     engine.service<MindmapIndex>().mindmapsForFolder(folderId)) {
                    // A map whose content gives no preview data, for instance one known only from
                    // a listing, keeps an item without a cover.
                    LibraryItem item{.id = map.id,
                                     .name = map.title,
                                     .updatedAt = map.updatedAt,
                                     .icon = map.icon,
                                     .preview = std::nullopt};
                    // Read at each listing: the content changes as the map is edited.
                    if (auto data = previewMap(map.content.get()))
                        item.cover = [shared = std::make_shared<const mindmap::MindMapData>(
                                          std::move(*data))](QPainter& painter,
                                                             const QRectF& area) {
                            // The layout is made at paint time for the area it is given. The map
                            // data is held by a shared pointer, so the cover can be copied cheaply
                            // and stays valid after this listing has ended.
                            paintMindmapPreview(painter, area,
                                                mindmapPreview(*shared, area.size()));
                        };
                    out << item;
                }
                return out;
            },
        .countsByFolder =
            [&engine] {
                // Maps without a folder are left out, and a folder without maps has no entry.
                // Three maps in "a", "a" and no folder give only a count of 2 for "a".
                QHash<QString, int> counts;
                for (const FlashMindmap& map : engine.service<MindmapIndex>().allMindmaps())
                    if (!map.folderId.isEmpty())
                        ++counts[map.folderId];
                return counts;
            },
        .load =
            [&engine](const QString& folderId) {
                // Nothing is requested without a cloud sign-in. The task is detached, so the
                // caller does not wait for it and learns of new maps through the watch entry.
                if (engine.service<FlashRepository>().isCloudAuthenticated())
                    detach(engine.service<MindmapIndex>().loadMindmapsForFolder(folderId),
                           QStringLiteral("loadMindmapsForFolder"));
            },
        .loadAll =
            [&engine] {
                if (engine.service<FlashRepository>().isCloudAuthenticated())
                    detach(engine.service<MindmapIndex>().loadAllMindmaps(),
                           QStringLiteral("loadAllMindmaps"));
            },
        .watch =
            [&engine](QObject* context, std::function<void()> onChange) {
                // The connection is handed back so that the caller can end it early; otherwise it
                // lasts until the context object or the index is gone.
                return QObject::connect(&engine.service<MindmapIndex>(), &MindmapIndex::changed,
                                        context, std::move(onChange));
            },
        .actions =
            LibraryItemActions{
                .open = [](const QString& id) { return openMindmapRequest(id); },
                .rename =
                    [&engine](const QString& id, const QString& title) {
                        // Detached like the other edits here: the caller gets no result, and the
                        // text names the task.
                        detach(engine.service<MindmapIndex>().renameMindmap(id, title),
                               QStringLiteral("rename mindmap"));
                    },
                .setIcon =
                    [&engine](const QString& id, const std::optional<QString>& icon) {
                        detach(engine.service<MindmapIndex>().setMindmapIcon(id, icon),
                               QStringLiteral("mindmap icon"));
                    },
                .move =
                    [&engine](const QString& id, const QString& folderId) {
                        detach(engine.service<MindmapIndex>().moveMindmap(id, folderId),
                               QStringLiteral("move mindmap"));
                    },
                .exportItem = [](const QString& id) { return exportMindmapRequest(id); },
                .togglePublish = [](const QString& id) { return publishMindmapRequest(id); },
                .remove =
                    [&engine](const QString& id) {
                        detach(engine.service<MindmapIndex>().deleteMindmap(id),
                               QStringLiteral("delete mindmap"));
                    },
            },
        .addLabel = QStringLiteral("New mindmap"),
        .addIcon = QStringLiteral("account_tree"),
        .addColor = kNewMindmapTileColor,
        .create = [](const QString& folderId) { return newMindmapRequest(folderId); },
    });
    // Loads the map's content and opens its editor over the window.
    registry.addOpener(QString::fromLatin1(kOpenMindmap), [](WindowTree& window, PageStack&,
                                                             const ScreenRequest& request) {
        // The request carries only an id, so the map is looked up in the index. An id the index
        // does not hold opens nothing, and neither does a window without an app.
        const QString id = request.text(QStringLiteral("mindmapId"));
        for (const FlashMindmap& map : window.engine().service<MindmapIndex>().allMindmaps())
            if (map.id == id && window.app())
                detach(openMindmap(window.app()->commandEnvironment(),
                                   storeOf(window.engine().service<MindmapIndex>()), map),
                       QStringLiteral("open mindmap"));
    });
}

// A new map in the folder, titled with the folder's name ("Mind map" when the folder is not
// known), stored at once and then edited.
QCoro::Task<> createAndOpenMindmap(QPointer<WindowTree> window, QString folderId)
{
    // The window is held by a QPointer because it can close while the coroutine waits. A plain
    // reference would dangle then; the QPointer turns null and can be tested.
    if (!window || window->engine().isShutDown())
        co_return;
    EngineContext& engine = window->engine();
    // A null folder covers both cases, an empty id and an id the repository does not know. A
    // folder named "Biology" gives a map titled "Biology".
    const std::shared_ptr<FlashFolder> folder =
        folderId.isEmpty() ? nullptr : engine.service<FlashRepository>().getFolderById(folderId);
    const QString title = folder ? folder->name : mindmap::kDefaultMapTitle;
    MindmapIndex& index = engine.service<MindmapIndex>();
    auto creating = index.createMindmap(folderId, title);
    const FlashMindmap created = co_await std::move(creating);
    // If the window closed in the meantime, the map stays created and only the editor is not
    // opened.
    if (!window || !window->app())
        co_return;
    // The new row is what the editor has read: its first save is checked against it.
    const ScreenRequest editor = mindmapEditorRequest(
        editorRequestFor(storeOf(index), created, std::nullopt, created.updatedAt));
    window->app()->openScreen(editor);
}

// Asks for a Markdown outline, stores it as a new map of the folder and opens it.
QCoro::Task<> importAndOpenMindmap(QPointer<WindowTree> window, QString folderId)
{
    // Unlike createAndOpenMindmap this needs the app from the start, since the file dialog and the
    // error messages belong to it.
    if (!window || window->engine().isShutDown() || !window->app())
        co_return;
    EngineContext& engine = window->engine();
    // Kept apart from the window, as both are used after the waits below and either may be gone by
    // then.
    const QPointer<ZendroApp> app(window->app());
    auto choosing = engine.service<FileChooser>().chooseFile(
        app, QStringLiteral("Import Markdown outline"),
        QStringLiteral("Markdown outlines (*.md *.markdown *.txt)"));
    const std::optional<QString> path = co_await std::move(choosing);
    // No path means that the user closed the dialog, which is no error and shows no message.
    if (!path || !window || !app || engine.isShutDown())
        co_return;
    QString error;
    // Without a map the reason is in the error text, which is shown as it is. Nothing has been
    // stored at this point, so a bad file leaves no trace in the folder.
    std::optional<mindmap::MindMapData> map = mindmapFromOutlineFile(*path, &error);
    if (!map) {
        app->snackBars()->showMessage(SnackBarMessage{.text = error, .error = true});
        co_return;
    }
    MindmapIndex& index = engine.service<MindmapIndex>();
    // The map is created first to get a record with an id and a stored time; the outline's content
    // is saved into that record in a second step.
    auto creating = index.createMindmap(folderId, map->title);
    const FlashMindmap created = co_await std::move(creating);
    if (!window || engine.isShutDown())
        co_return;
    // The record's id is the map's, so that both name the same thing.
    map->id = created.id;
    // Copied into the change and not moved, because the same content is handed to the editor at
    // the end.
    Json content = map->toJson();
    FlashMindmap::Changes changes;
    changes.content = std::make_shared<const Json>(content);
    auto saving =
        index.saveEditedMindmap(created.copyWith(std::move(changes)), created.updatedAt, false);
    const MindmapIndex::EditorSave saved = co_await std::move(saving);
    if (!window || !app)
        co_return;
    // The editor opens only on a confirmed save. With another outcome it would show content that
    // is not known to be stored.
    if (saved.outcome != MindmapSaveOutcome::saved) {
        app->snackBars()->showMessage(SnackBarMessage{
            .text = QStringLiteral("Could not store the imported mind map."), .error = true});
        co_return;
    }
    // The save above came after the creation, so the editor starts from that save's time. With the
    // creation time its first save would be checked against an outdated row.
    app->openScreen(mindmapEditorRequest(
        editorRequestFor(storeOf(index), created, std::move(content), saved.storedAt)));
}

// The editor over the map the request carries.
QWidget* makeEditorPage(WindowTree& window, const ScreenRequest& request)
{
    // The request travels as a variant. If the argument is missing or of another type, Qt's
    // value() gives a default-made request and does not fail.
    auto editor = request.args.value(QStringLiteral("request")).value<MindmapEditorRequest>();
    MindMapEditorPage::Options options;
    options.onBack = request.onBack;
    // The callbacks may run long after this function has returned, so they hold the app by
    // QPointer and do nothing once it is gone.
    options.openScreen = [app = QPointer<ZendroApp>(window.app())](ScreenRequest next) {
        if (app)
            app->openScreen(std::move(next));
    };
    // The App's "open" commands, read afresh at each opening of the canvas palette.
    options.openCommands = [app = QPointer<ZendroApp>(window.app())] {
        QList<CanvasOpenCommand> commands;
        if (!app)
            return commands;
        for (const AppNavCommand& c : buildAppNavCommands(app->commandEnvironment()))
            commands.append({c.label, c.action});
        return commands;
    };
    options.tutorial = &window.engine().service<TutorialService>(); // one tour per window
    options.agentContext = &window.engine().service<AgentEditorContext>();
    // Made without a parent, so the caller has to take the page over.
    return new MindMapEditorPage(std::move(editor), window.engine().clock(), std::move(options));
}

// The startup load. The engine may have been shut down between registering the load and running
// it, and then no service is asked for.
QCoro::Task<> loadMindmapIndex(EngineContext& engine)
{
    if (engine.isShutDown())
        co_return;
    auto loading = engine.service<MindmapIndex>().loadAllMindmaps();
    co_await loading;
}

} // namespace

// The services are defined first because the entries registered afterwards look them up in the
// engine. Those lookups happen inside the callbacks, so registering does not itself create the
// index.
void registerFeature(FeatureRegistry& registry)
{
    EngineContext& engine = registry.engine();
    defineServices(engine);
    addFolderKind(registry);
    registry.addPage(QString::fromLatin1(kMindmapEditorScreen), makeEditorPage);
    registry.addOpener(QString::fromLatin1(kNewMindmapScreen),
                       [](WindowTree& window, PageStack&, const ScreenRequest& request) {
                           // The folder id is read out of the request here and passed by value,
                           // since the request need not live as long as the coroutine. The same
                           // holds for the import below.
                           detach(createAndOpenMindmap(QPointer<WindowTree>(&window),
                                                       request.text(QStringLiteral("folderId"))),
                                  QStringLiteral("new mindmap"));
                       });
    registry.addOpener(QString::fromLatin1(kImportMindmapScreen),
                       [](WindowTree& window, PageStack&, const ScreenRequest& request) {
                           detach(importAndOpenMindmap(QPointer<WindowTree>(&window),
                                                       request.text(QStringLiteral("folderId"))),
                                  QStringLiteral("import mindmap"));
                       });
    registry.addCommands([&engine](const CommandEnvironment& env) {
        // The palette can ask for commands after the engine has shut down, when its services must
        // no longer be used; an empty list is the answer then.
        if (engine.isShutDown())
            return QList<PaletteCommand>{};
        return mindmapPaletteCommands(env);
    });
    // The palette's "Open mindmap: …" entries and every other search.
    registry.addSearchProvider(mindmapSearchProvider([&engine] {
        // Asked anew through the callback, so searches see the index as it is at that time and not
        // as it was at registration.
        return engine.isShutDown() ? QList<FlashMindmap>{}
                                   : engine.service<MindmapIndex>().allMindmaps();
    }));
    registry.addIndexLoad(QStringLiteral("Mind-map index load"),
                          [&engine] { return loadMindmapIndex(engine); });
}

} // namespace tavora::mindmaps
