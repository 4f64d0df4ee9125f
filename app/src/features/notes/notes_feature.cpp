/*
 * Plugs notes into the App: services on the window's engine, two editor screens, the block kinds,
 * the library tab, the palette commands and an index load. Each service is defined as a factory
 * that pulls its dependencies from the engine, so the document library is put together from the
 * rows, the assets, the outbox and the program's file hub. Screens and commands look their
 * services up when they run, not at registration. Several callbacks can outlive the object they
 * use, so they hold it through a QPointer or ask the engine whether it has shut down.
 */
#include "notes_feature.h"

#include <QNetworkReply>
#include <QPointer>
#include <qcoro/qcoronetworkreply.h>

#include "blocks/block_kind_registration.h"
#include "editor/notes_editor_page.h"
#include "editor/notes_editor_state.h"
#include "editor/qt_audio_recorder.h"
#include "library/app_settings.h"
#include "library/document_library.h"
#include "library/image_store.h"
#include "library/note_assets.h"
#include "note_commands.h"
#include "notes_document_rows.h"
#include "notes_library_services.h"
#include "notes_look.h"
#include "notes_screens.h"
#include "src/app.h"
#include "src/core/engine_context.h"
#include "src/core/writes_in_flight.h"
#include "src/features/onboarding/onboarding_feature.h"
#include "src/multi_view_app.h"
#include "src/shared/data/backend_client/backend_client.h"
#include "src/shared/data/flash_repository.h"
#include "src/shared/data/library_backend.h"
#include "src/shared/data/storage/library_file_hub.h"
#include "src/shared/data/storage/outbox_store.h"
#include "src/shared/data/sync/artifact_unpublisher.h"
#include "src/shared/services/agent_editor_context.h"
#include "src/shared/services/ai_service.h"
#include "src/shell/feature_registry.h"
#include "src/shell/nav_commands.h"

namespace tavora::notes {

QString notesOutboxPath(const AppPaths& paths)
{
    // The literal brings its own leading slash: an appSupport of "/data" gives
    // "/data/outbox/notes_documents.json".
    return paths.appSupport + QStringLiteral("/outbox/notes_documents.json");
}

// Each definition is guarded by isDefined and findService, so a second call, or an engine that was
// given its own service beforehand, keeps the one it has.
void defineServices(EngineContext& engine)
{
    if (!engine.isDefined<NotesDocumentRows>() && !engine.findService<NotesDocumentRows>())
        engine.define<NotesDocumentRows>([](EngineContext& e) {
            // The unpublisher goes in as a lookup, not a pointer: it is resolved when the rows ask
            // for it, and may be absent.
            return std::make_unique<NotesDocumentRows>(e.service<BackendClient>(), e.clock(), [&e] {
                return e.optionalService<ArtifactUnpublisher>();
            });
        });
    // The window's document library; its files are written through the program's one file
    // thread, shared with the other windows.
    if (!engine.isDefined<ImageStore>() && !engine.findService<ImageStore>())
        engine.define<ImageStore>([](EngineContext& e) {
            return std::make_unique<ImageStore>(e.clock(), e.paths().documents);
        });
    if (!engine.isDefined<NoteAssets>() && !engine.findService<NoteAssets>())
        engine.define<NoteAssets>([](EngineContext& e) {
            // Works on the same documents folder as the image store it is given; the two paths
            // must stay equal.
            return std::make_unique<NoteAssets>(e.service<BackendClient>(), e.service<ImageStore>(),
                                                e.paths().documents);
        });
    if (!engine.isDefined<DocumentLibrary>() && !engine.findService<DocumentLibrary>())
        engine.define<DocumentLibrary>([](EngineContext& e) {
            LibraryFileHub& hub = e.process().get<LibraryFileHub>();
            auto library = std::make_unique<DocumentLibrary>(hub, e.clock(), e.paths().documents,
                                                             &e.service<NotesDocumentRows>());
            // Assets, outbox and write tracking are set before the connections and the first
            // sendPending below, so that send already has them.
            library->setAssets(&e.service<NoteAssets>());
            library->setOutbox(&OutboxStore::of(hub, notesOutboxPath(e.paths())));
            library->setWritesInFlight(&e.service<WritesInFlight>());
            // The library is handed over by the return, so the lambdas keep a plain pointer. It is
            // also the context object of both connections: Qt drops them when the library is
            // destroyed, and the pointer is not used after that.
            DocumentLibrary* raw = library.get();
            // What an earlier run, or a lost connection, left unsent goes now, and whenever
            // the user is back.
            QObject::connect(&e.service<BackendClient>(), &BackendClient::authStateChanged, raw,
                             [raw](AuthEvent event) {
                                 // Other auth events send nothing.
                                 if (event == AuthEvent::signedIn ||
                                     event == AuthEvent::initialSession ||
                                     event == AuthEvent::tokenRefreshed)
                                     raw->sendPending();
                             });
            // The monitor is optional. Without one, pending writes still go out on the auth events
            // above and on the direct call below.
            if (ConnectivityMonitor* connectivity = e.optionalService<ConnectivityMonitor>())
                QObject::connect(connectivity, &ConnectivityMonitor::stateChanged, raw,
                                 [raw](const QList<ConnectionKind>& kinds) {
                                     // The signal reports changes in both directions; going
                                     // offline must not start a send.
                                     if (isOnlineState(kinds))
                                         raw->sendPending();
                                 });
            // A sign-in that happened before this library was built has already emitted its
            // signal, and the connection above will not see it.
            raw->sendPending();
            return library;
        });
    if (!engine.isDefined<AppSettings>() && !engine.findService<AppSettings>())
        engine.define<AppSettings>([](EngineContext& e) {
            return std::make_unique<AppSettings>(e.clock(), e.paths().documents);
        });
}

namespace {

// A generated picture is fetched once with a plain GET (no credentials go to its host); a
// failed, cut-off or oversized answer gives none.
QCoro::Task<std::optional<QByteArray>> downloadGeneratedPicture(QPointer<BackendClient> client,
                                                                QString url)
{
    // 67,108,864 bytes; a picture of exactly this size still passes, one byte more is aborted.
    constexpr qint64 kMaxPictureBytes = 64LL * 1024 * 1024;
    // The backend is optional and may also have gone by the time a picture is asked for.
    if (!client)
        co_return std::nullopt;
    QNetworkRequest request{QUrl(url)};
    // In milliseconds: a transfer that stalls for a minute is aborted and ends in the error branch
    // below.
    request.setTransferTimeout(60'000);
    // Held weakly because the reply can be deleted while the coroutine waits, for instance
    // together with its network manager.
    const QPointer<QNetworkReply> reply = client->network().get(request);
    QObject::connect(reply, &QNetworkReply::downloadProgress, reply, [reply](qint64 received) {
        // Aborting finishes the reply with an error, so the wait below ends and the error check
        // turns it into no picture.
        if (received > kMaxPictureBytes)
            reply->abort();
    });
    auto finished = qCoro(reply.data()).waitForFinished();
    co_await finished;
    // Must be asked again after the wait, before anything touches the reply.
    if (!reply)
        co_return std::nullopt;
    // Deletion waits for the event loop, so the reads below still have a live reply; doing it here
    // covers both the failing and the successful return.
    reply->deleteLater();
    // An answer without an HTTP status converts to 0, which falls outside 200 to 299 and counts as
    // failed.
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (reply->error() != QNetworkReply::NoError || status < 200 || status >= 300)
        co_return std::nullopt;
    co_return reply->readAll();
}

// The editor screen over the window's document library; a new note gets a fresh document.
QWidget* makeEditorPage(WindowTree& window, const ScreenRequest& request, bool createNew)
{
    EngineContext& engine = window.engine();
    const QString folder = request.text(QStringLiteral("folderId"));
    const QString document = request.text(QStringLiteral("documentId"));
    // An empty folderId or documentId becomes nullopt. With createNew, a documentId in the request
    // is dropped too, so the new-note screen does not reopen an existing note.
    auto* state = new NotesEditorState(
        engine.service<DocumentLibrary>(), engine.service<AppSettings>(), engine.clock(),
        folder.isEmpty() ? std::nullopt : std::optional<QString>(folder),
        document.isEmpty() || createNew ? std::nullopt : std::optional<QString>(document),
        registeredBlockKinds(window.features()));
    state->media().setAudioRecorder(std::make_unique<QtAudioRecorder>());
    // Beside the pictures, where their upload to the user's other devices finds them.
    state->media().setRecordingsDir(engine.service<ImageStore>().assetsDir());
    // Null when the engine has no backend; the editor still opens, and its picture downloads give
    // nothing.
    QPointer<BackendClient> client = engine.optionalService<BackendClient>();
    return new NotesEditorPage(
        state,
        NotesEditorPage::Options{
            .onBack = request.onBack,
            .createNew = createNew,
            .imageStore = &engine.service<ImageStore>(),
            .flashRepository = &engine.service<FlashRepository>(),
            .ai = engine.optionalService<AiService>(),
            .download =
                [client](QString url) { return downloadGeneratedPicture(client, std::move(url)); },
            .tutorial = onboarding::appTutorialOf(window),
            // The App's "open" commands, read afresh at each opening of the palette.
            .navigationCommands =
                [app = QPointer<ZendroApp>(window.app())] {
                    // Stays empty once the App is gone.
                    QList<PaletteNavCommand> commands;
                    if (!app)
                        return commands;
                    for (const AppNavCommand& c : buildAppNavCommands(app->commandEnvironment()))
                        commands.append({c.label, c.icon, c.keywords, c.action});
                    return commands;
                },
            .agentContext = &engine.service<AgentEditorContext>(),
            .openScreen =
                [app = QPointer<ZendroApp>(window.app())](ScreenRequest next) {
                    if (app)
                        app->openScreen(std::move(next));
                }});
}

// Both screens share makeEditorPage and differ only in createNew.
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
    // The load may be started after the engine has shut down, when its services must no longer be
    // asked for.
    if (engine.isShutDown())
        co_return;
    auto refreshing = engine.service<DocumentLibrary>().refreshGlobalIndex();
    co_await refreshing;
}

} // namespace

void registerFeature(FeatureRegistry& registry)
{
    // Services come first, so that what is registered after them finds them defined.
    defineServices(registry.engine());
    registerEditorScreens(registry);
    registerBlockKinds(registry);
    addLibraryKind(registry);
    // "Open note: ..." lists the window's global index of notes.
    EngineContext& engine = registry.engine();
    registry.addCommands([&engine](const CommandEnvironment& env) {
        if (engine.isShutDown())
            return QList<PaletteCommand>{};
        DocumentLibrary& library = engine.service<DocumentLibrary>();
        // The navigation callbacks can be kept longer than this call, so each one checks that the
        // library still exists.
        const QPointer<DocumentLibrary> alive(&library);
        NoteNavigation navigation{
            .notes = [alive] { return alive ? alive->globalIndex() : QList<NoteRef>{}; },
            .loadEditor = {},
            .setFolderContext =
                [alive](const QString& folderId) {
                    // An empty folderId means no folder and reaches the library as nullopt.
                    if (alive)
                        alive->setFolderContext(
                            folderId.isEmpty() ? std::nullopt : std::optional<QString>(folderId));
                },
            .refreshIndex = {},
        };
        return notePaletteCommands(env, navigation);
    });
    // This load refreshes the global index that the palette's note list reads, which is why
    // refreshIndex is left empty above.
    registry.addIndexLoad(QStringLiteral("Notes index load"),
                          [&engine] { return refreshNoteIndex(engine); });
}

} // namespace tavora::notes
