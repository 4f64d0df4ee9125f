/*
 * Connects the public-content screens to the app: registerFeature gives the registry four page
 * builders and four openers. A page builder takes the services it needs from the window's engine,
 * wraps them in callbacks and returns a new widget, so the pages themselves do not look services
 * up. The openers return no page; each copies its ids out of the request and hands runExport a job
 * for a short-lived PublicExportFlow. HomeState and the window are held through QPointer because
 * callbacks may run after they are gone, while engine services are captured by reference or raw
 * pointer and so must outlive the pages.
 */
#include "search_feature.h"

#include "preview/public_artifact_preview_page.h"
#include "preview/public_preview_services.h"
#include "src/core/engine_context.h"
#include "src/features/home/home_screens.h"
#include "src/app.h"
#include "src/multi_view_app.h"
#include "src/providers/home_state.h"
#include "src/shared/data/flash_repository.h"
#include "src/shared/data/school_service.h"
#include "src/shared/data/supabase_sync.h"
#include "src/shell/feature_registry.h"
#include "src/shell/screen_request.h"
#include "search_screens.h"
#include "set_preview/set_preview_page.h"
#include "src/core/async.h"
#include "src/shared/data/analytics_service.h"
#include "src/shared/data/backend_client/backend_client.h"
#include "src/shared/widgets/theme.h"
#include "tab/search_tab_page.h"
#include "publishing/public_export_flow.h"
#include "src/features/library/library_screens.h"
#include "src/features/mindmaps/mindmap_index.h"
#include "src/features/mindmaps/mindmaps_feature.h"
#include "src/features/mindmaps/mindmaps_screens.h"
#include "src/features/notes/library/document_library.h"
#include "src/features/notes/library/image_store.h"
#include "src/features/notes/notes_feature.h"
#include "src/shared/widgets/file_chooser.h"
#include "src/shared/widgets/page_stack.h"
#include <QDesktopServices>
#include <QLabel>
#include <QVBoxLayout>

namespace tavora::search {

namespace {

QWidget* makePreview(WindowTree& window, const ScreenRequest& request)
{
    return new PublicArtifactPreviewPage(request.text(QStringLiteral("id")),
                                         request.text(QStringLiteral("title")), request.onBack,
                                         publicPreviewServices(window.engine()));
}

// Supplies the tab with one fetch function for searching and a set of actions for everything else.
// SupabaseSync, FlashRepository and FileChooser are fetched as required services, while
// SchoolService is looked up with findService and may be null.
QWidget* makeSearchTab(WindowTree& window)
{
    EngineContext& engine = window.engine();
    SupabaseSync& sync = engine.service<SupabaseSync>();
    FlashRepository& repository = engine.service<FlashRepository>();
    SchoolService* schools = engine.findService<SchoolService>();
    HomeState& home = window.homeState();
    const QPointer<WindowTree> tree(&window);
    SearchTabPage::Actions actions;
    // Yields null once the window is destroyed or has no app, so callers must be ready for a
    // request that opens nothing.
    actions.openScreen = [tree](ScreenRequest request) -> QWidget* {
        if (tree && tree->app())
            return tree->app()->openScreen(std::move(request));
        return nullptr;
    };
    // The captured pointer lives in this closure, not in the coroutine frame, so the stored action
    // must stay alive until the task it started has finished.
    actions.loadSchool = [schools]() -> QCoro::Task<SearchTabPage::School> {
        SearchTabPage::School school;
        if (!schools)
            co_return school;
        // The school is optional information: a failed profile request is swallowed here and the
        // caller gets whatever was filled in so far, at worst a default School.
        try {
            auto fetching = schools->fetchMyProfile();
            const auto profile = co_await fetching;
            if (profile) {
                // The id is taken even when no name is known. The name comes from the linked
                // school if that is non-empty, else from the non-empty raw text of the profile;
                // with neither it keeps its default.
                school.id = profile->schoolId;
                if (profile->school && !profile->school->name.isEmpty())
                    school.name = profile->school->name;
                else if (profile->schoolNameRaw && !profile->schoolNameRaw->isEmpty())
                    school.name = profile->schoolNameRaw;
            }
        } catch (...) {
        }
        co_return school;
    };
    // The refresh may be asked for after the home state has been destroyed; the task then finishes
    // without doing anything.
    const QPointer<HomeState> guardedHome(&home);
    actions.refreshShared = [guardedHome]() -> QCoro::Task<> {
        if (guardedHome)
            co_await guardedHome->loadSharedSets();
    };
    actions.activeSharerIds = [&repository] { return repository.activeSharerDeckIds(); };
    // A chooser that was already defined or can already be found is kept, so the dialog one is
    // only a fallback. This has to come before the service lookup below, which relies on some
    // chooser being there.
    if (!engine.isDefined<FileChooser>() && !engine.findService<FileChooser>())
        engine.define<FileChooser>(
            [](EngineContext&) { return std::make_unique<DialogFileChooser>(); });
    FileChooser& chooser = engine.service<FileChooser>();
    actions.pickRoomFile = [&chooser](QWidget* anchor) {
        return chooser.chooseFile(anchor, QStringLiteral("Publish a room"),
                                  QStringLiteral("Mirel rooms (*.mirelroom)"));
    };
    actions.publish = [&sync](ArtifactPublication publication) -> QCoro::Task<> {
        auto publishing = sync.publishArtifact(std::move(publication));
        co_await publishing;
    };
    // Turns the tab's query into the backend call. The query arrives by value, so its fields can
    // be moved out; the cursor and shownBefore pass through unchanged, which leaves the paging
    // state with the caller.
    SearchTabState::Fetch fetch = [&sync](PublicQuery query,
                                          std::optional<PublicContentCursor> after,
                                          qint64 shownBefore) {
        return sync.fetchPublicContent(std::move(query.kind), 0, std::move(query.query),
                                       std::move(query.schoolId), std::move(query.subject),
                                       std::move(after), shownBefore);
    };
    return new SearchTabPage(std::move(fetch), home, std::move(actions));
}

// Keeps a missing argument apart from an empty one: without the key the result is nullopt, while a
// key holding an empty text gives an engaged optional with an empty string.
std::optional<QString> optionalArg(const ScreenRequest& request, const QString& key)
{
    if (!request.has(key))
        return std::nullopt;
    return request.text(key);
}

// Serves both kinds of set. A public set is described by the request's own arguments, and a shared
// one is additionally looked up in the repository by its sharedSetId. The model gets the data and
// the backend calls, the page gets the navigation hooks.
QWidget* makeSetPreview(WindowTree& window, const ScreenRequest& request)
{
    EngineContext& engine = window.engine();
    SupabaseSync& sync = engine.service<SupabaseSync>();
    FlashRepository& repository = engine.service<FlashRepository>();
    AnalyticsService& analytics = engine.service<AnalyticsService>();
    BackendClient* client = engine.findService<BackendClient>();
    const QPointer<HomeState> home(&window.homeState());

    SetPreviewModel::Input input;
    input.name = request.text(QStringLiteral("name"));
    input.description = optionalArg(request, QStringLiteral("description"));
    input.emoji = optionalArg(request, QStringLiteral("emoji"));
    input.publicDeckId = optionalArg(request, QStringLiteral("deckId"));
    input.publisherUserId = optionalArg(request, QStringLiteral("publisherId"));
    // The id is resolved against the sets the repository holds at this moment. If none matches,
    // input.sharedSet stays unset and the page has only the request's arguments to show.
    if (const auto shared = optionalArg(request, QStringLiteral("sharedSetId")))
        for (const auto& set : repository.sharedSets())
            if (set->id == *shared)
                input.sharedSet = set;

    SetPreviewModel::Services services;
    services.fetchCards = [&sync](QString deckId) {
        return sync.fetchPublicDeckCards(std::move(deckId));
    };
    services.copyObject = [&sync](QString bucket, QString source, QString destination,
                                  QString deckId) {
        return sync.copyDeckAttachmentObject(std::move(bucket), std::move(source),
                                             std::move(destination), std::move(deckId));
    };
    services.pushDeck = [&sync](FlashSet set) { return sync.upsertDeck(std::move(set)); };
    services.report = [&sync](QString deckId, QString details, QString reason) {
        return sync.reportPublicDeck(std::move(deckId), std::move(details), std::move(reason));
    };
    services.block = [&sync](QString ownerId) {
        return sync.blockPublicDeckOwner(std::move(ownerId));
    };
    // Reports 0 when the home state is already gone, the same type of answer as a finished update,
    // so the caller needs no separate case for a closed window.
    services.updateCopy = [home](QString copyId, QString mode,
                                 QString originId) -> QCoro::Task<int> {
        if (!home)
            co_return 0;
        co_return co_await home->updateSharedCopy(std::move(copyId), std::move(mode),
                                                  std::move(originId));
    };
    // Counting is detached: the page does not wait for it, and the text only labels the background
    // task. The same holds for countCopy below.
    services.countView = [&analytics](QString deckId) {
        detach(analytics.incrementView(std::move(deckId)), QStringLiteral("count a view"));
    };
    services.countCopy = [&analytics](QString deckId) {
        detach(analytics.incrementCopy(std::move(deckId)), QStringLiteral("count a copy"));
    };
    // The session is read at each call instead of being stored, so a sign-in or sign-out while the
    // page is open is noticed. Without a client or a session the answer is nullopt.
    services.signedInUserId = [client]() -> std::optional<QString> {
        if (client && client->currentSession())
            return client->currentSession()->user.id;
        return std::nullopt;
    };
    auto* model = new SetPreviewModel(std::move(input), repository, std::move(services));
    SetPreviewPage::Hooks hooks;
    hooks.onBack = request.onBack;
    hooks.showLibrary = [home] {
        if (home)
            home->selectTab(1);
    };
    return new SetPreviewPage(model, std::move(hooks));
}

// A folder result without a published file: its name and what the search said of it.
QWidget* makeFolderPreview(WindowTree&, const ScreenRequest& request)
{
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("folderPreviewPage"));
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(24, 24, 24, 24);
    // Each pair ties a request argument to its text style, and the order of the list is the order
    // on the page: name first, then subtitle.
    for (const auto& [key, role] : {std::pair{QStringLiteral("name"), TextRole::Headline},
                                    std::pair{QStringLiteral("subtitle"), TextRole::Body}}) {
        auto* label = new QLabel(request.text(key), page);
        // Names and subtitles come from search results; as plain text, a name such as "<b>x</b>"
        // is shown literally instead of being rendered as rich text.
        label->setTextFormat(Qt::PlainText);
        label->setWordWrap(true);
        label->setFont(Theme::of(page).font(role));
        column->addWidget(label);
    }
    column->addSpacing(24);
    column->addStretch(1);
    return page;
}

// Creates a flow with everything it may need for folders, notes and mind maps, whichever of them
// the job is about.
PublicExportFlow* exportFlow(WindowTree& window, QWidget* anchor)
{
    EngineContext& engine = window.engine();
    // The document library, image store and mind map index are looked up below, so both features
    // must have defined their services first. This runs again for every export, not once per
    // engine.
    notes::defineServices(engine);
    mindmaps::defineServices(engine);
    return new PublicExportFlow(
        anchor, PublicExportFlow::Services{
                    .sync = engine.service<SupabaseSync>(),
                    .repository = engine.service<FlashRepository>(),
                    .preferences = engine.preferences(),
                    .clock = engine.clock(),
                    .documents = &engine.service<notes::DocumentLibrary>(),
                    .images = &engine.service<notes::ImageStore>(),
                    .mindmaps = &engine.service<mindmaps::MindmapIndex>(),
                    .openLink = [](const QString& link) { QDesktopServices::openUrl(QUrl(link)); },
                });
}

// Runs one toggle of the flow on the navigator's top page, then lets the flow go.
void runExport(WindowTree& window, PageStack& navigator,
               std::function<QCoro::Task<>(PublicExportFlow&)> run)
{
    // With an empty stack the navigator itself serves as the anchor, so the flow is never given a
    // null widget.
    QWidget* anchor = navigator.top() ? navigator.top() : &navigator;
    PublicExportFlow* flow = exportFlow(window, anchor);
    // The lambda captures nothing and takes the flow and the job as parameters, because parameters
    // are kept in the coroutine frame while the closure is a temporary that dies at the end of
    // this statement. Turning them into captures would leave the resumed task reading freed
    // memory.
    detach(
        [](QPointer<PublicExportFlow> guarded,
           std::function<QCoro::Task<>(PublicExportFlow&)> job) -> QCoro::Task<> {
            if (!guarded)
                co_return;
            co_await job(*guarded);
            // The flow can be destroyed while the job is suspended, so the guard is tested again
            // before the flow is scheduled for deletion.
            if (guarded)
                guarded->deleteLater();
        }(flow, std::move(run)),
        QStringLiteral("public export"));
}

} // namespace

// Pages are builders that return a widget for a request; openers get the navigator as well and act
// on what is already on screen. Both are keyed by the screen name that callers put in their
// ScreenRequest.
void registerFeature(FeatureRegistry& registry)
{
    registry.addPage(QString::fromLatin1(screens::kPublicPreview), makePreview);
    registry.addPage(QString::fromLatin1(home::kSearchTabScreen),
                     [](WindowTree& window, const ScreenRequest&) { return makeSearchTab(window); });
    registry.addPage(QString::fromLatin1(kPublicSetPreviewScreen), makeSetPreview);
    registry.addPage(QString::fromLatin1(kPublicFolderPreviewScreen), makeFolderPreview);
    registry.addOpener(QString::fromLatin1(library::kPublishFolderScreen),
                       [](WindowTree& window, PageStack& navigator, const ScreenRequest& request) {
                           // The id is copied into the job because the request is only a
                           // reference, and the job may still be running after this opener has
                           // returned. The other openers do the same.
                           const QString id = request.text(QStringLiteral("folderId"));
                           runExport(window, navigator, [id](PublicExportFlow& flow) {
                               return flow.toggleFolder(id);
                           });
                       });
    registry.addOpener(QString::fromLatin1(mindmaps::kPublishMindmapScreen),
                       [](WindowTree& window, PageStack& navigator, const ScreenRequest& request) {
                           const QString id = request.text(QStringLiteral("mindmapId"));
                           runExport(window, navigator, [id](PublicExportFlow& flow) {
                               return flow.toggleMindmap(id);
                           });
                       });
    registry.addOpener(QString::fromLatin1(kFolderLinkScreen),
                       [](WindowTree& window, PageStack& navigator, const ScreenRequest& request) {
                           const QString id = request.text(QStringLiteral("folderId"));
                           runExport(window, navigator, [id](PublicExportFlow& flow) {
                               return flow.showFolderLink(id);
                           });
                       });
    registry.addOpener(QString::fromLatin1(kPublishNoteScreen),
                       [](WindowTree& window, PageStack& navigator, const ScreenRequest& request) {
                           const QString id = request.text(QStringLiteral("documentId"));
                           // publishNoteRequest leaves folderId out when it is empty, so a note
                           // outside a folder arrives here as nullopt rather than as an empty id.
                           const std::optional<QString> folder = optionalArg(request, QStringLiteral("folderId"));
                           runExport(window, navigator, [id, folder](PublicExportFlow& flow) {
                               return flow.toggleNote(id, folder);
                           });
                       });
}

} // namespace tavora::search
