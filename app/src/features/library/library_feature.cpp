/*
 * Plugs the library into the app. registerFeature defines the calendar services the engine lacks,
 * then gives the registry the set kind, two search providers, the tab and folder pages, the
 * palette entries and three openers. Pages are built on request for one window: each gets its own
 * LibraryCommands, whose callbacks go into the view before the view becomes their anchor.
 * Callbacks that may outlast a window or its tour hold them through a QPointer and do nothing once
 * they are gone. Those registered for the whole app hold the engine by reference, so it must
 * outlive the registry.
 */
#include "library_feature.h"

#include <QPointer>
#include <QTimer>

#include "calendar_device.h"
#include "calendar_study_reminders.h"
#include "calendar_sync_service.h"
#include "create_sheet.h"
#include "folder_detail_page.h"
#include "folder_editor.h"
#include "folders_view.h"
#include "library_commands.h"
#include "library_screens.h"
#include "src/features/search/search_screens.h"
#include "src/shared/data/supabase_sync.h"
#include "set_editor.h"
#include "src/app.h"
#include "src/core/async.h"
#include "src/core/engine_context.h"
#include "src/core/keyboard/palette_context.h"
#include "src/core/preferences.h"
#include "src/features/mindmaps/mindmaps_screens.h"
#include "src/features/notes/notes_screens.h"
#include "src/features/onboarding/onboarding_feature.h"
#include "src/features/onboarding/tutorial_steps.h"
#include "src/features/onboarding/zendro_tutorial_layer.h"
#include "src/features/onboarding/zendro_tutorial_service.h"
#include "src/multi_view_app.h"
#include "src/providers/home_state.h"
#include "src/shared/data/flash_repository.h"
#include "src/shared/data/review_events.h"
#include "src/shared/l10n_ext.h"
#include "src/shared/widgets/page_stack.h"
#include "src/shared/widgets/wrap_grid.h"
#include "src/shell/feature_registry.h"
#include "src/shell/nav_commands.h"
#include "src/shell/palette_entries.h"
#include "src/shell/palette_order.h"
#include "src/shell/screen_request.h"
#include "subject_icon_catalog.h"

namespace tavora::library {

namespace {

// This key is stored in the preferences, so renaming it would offer the tour again to people who
// have already had it.
const QString kLibraryTourKey = QStringLiteral("tv_library_tour_v1");

// Turns an empty argument into nullopt, so that the editors can tell "no id" from an id. A
// non-empty value passes through unchanged.
std::optional<QString> optionalArg(const ScreenRequest& request, const QString& key)
{
    const QString value = request.text(key);
    return value.isEmpty() ? std::nullopt : std::optional(value);
}

// The opener is copied into callbacks that can run long after the page was made, so it holds the
// window weakly. When the window or its app is gone it returns null instead of a widget, and
// callers must allow for that.
LibraryCommands::ScreenOpener screenOpener(WindowTree& window)
{
    const QPointer<WindowTree> tree(&window);
    return [tree](ScreenRequest request) -> QWidget* {
        // Both checks are made on each call rather than when the opener is made, because the
        // window can close in between.
        if (tree && tree->app())
            return tree->app()->openScreen(std::move(request));
        return nullptr;
    };
}

// The library tour runs once per installation, shortly after the tab first shows.
void offerLibraryTour(WindowTree& window, FoldersView* view)
{
    onboarding::ZendroTutorialService* tour = onboarding::tutorialOf(window);
    if (!tour)
        return;
    // The tour service is not owned by the view and may go first, so the lambdas below check this
    // pointer each time they run.
    const QPointer<onboarding::ZendroTutorialService> guardedTour(tour);
    const auto targets = [guardedTour, view] {
        if (!guardedTour)
            return;
        guardedTour->setTarget(QString::fromLatin1(onboarding::targets::kLibraryFolderSection),
                               view->folderSection());
        // The typing tile exists only if some feature supplied one, so its target is set only when
        // there is a widget to point at.
        if (view->typingTile())
            guardedTour->setTarget(QString::fromLatin1(onboarding::targets::kLibraryTypingTile),
                                   view->typingTile());
    };
    // The targets are set before the preference is checked, so that they are also known in windows
    // where the automatic start is skipped.
    targets();
    // A rebuild can replace the widgets the tour points at, so the targets are handed over again
    // after each one. With the view as context the connection ends with it, which keeps the
    // captured view pointer valid.
    QObject::connect(view, &FoldersView::rebuilt, view, targets);
    Preferences& preferences = window.engine().preferences();
    if (preferences.getBool(kLibraryTourKey).value_or(false))
        return;
    // Written before the timer starts, so that a second library tab made during the delay finds
    // the flag set and does not schedule the tour again.
    preferences.setBool(kLibraryTourKey, true);
    // The 600 ms let the tab appear first. The view is the timer's context, so the callback is
    // dropped if the view is destroyed meanwhile; the visibility check covers a user who has
    // already moved to another tab.
    QTimer::singleShot(600, view, [guardedTour, view] {
        if (guardedTour && view->isVisible())
            guardedTour->startLibraryTour();
    });
}

// Collects what other features contribute, builds the commands and the view around them, then
// attaches the tour and asks the item kinds to load. The tile maker stays empty when no feature
// offers a tile.
QWidget* makeLibraryTab(WindowTree& window)
{
    EngineContext& engine = window.engine();
    HomeState& home = window.homeState();
    // The tiles other features put after the sets. The view places one (the first registered,
    // the typing trainer's, which the tour points at); any others go into its grid before it.
    FoldersView::TileMaker typingTile;
    const QList<HomeTile> tiles =
        window.features().homeTiles(QString::fromLatin1(HomeTile::kLibrarySetGrid));
    if (!tiles.isEmpty()) {
        // The maker is kept by the view and may run again later, so it holds the window weakly and
        // its own copy of the tile list.
        const QPointer<WindowTree> tree(&window);
        typingTile = [tree, tiles](QWidget* parent) -> QWidget* {
            if (!tree)
                return nullptr;
            // The further tiles can only be placed when the parent is a WrapGrid. With tiles A, B
            // and C, the loop starts at index 1 and adds B and C to the grid, and A is returned
            // for the view to place. With any other parent only A is made.
            if (auto* grid = qobject_cast<WrapGrid*>(parent)) {
                for (qsizetype i = 1; i < tiles.size(); ++i)
                    if (QWidget* tile = tiles[i].make(*tree, grid)) {
                        // The tile's id becomes its object name, which lets the widget be found by
                        // that id.
                        tile->setObjectName(tiles[i].id);
                        grid->addTile(tile);
                    }
            }
            return tiles.first().make(*tree, parent);
        };
    }
    // The commands are made first so the view can take them; then they open over the view.
    auto* commands = new LibraryCommands(nullptr, home, engine.service<SubjectIconCatalog>(),
                                         engine.clock(), screenOpener(window));
    // The same list serves the view and the loading loop below, so both work from the same kinds.
    const QList<LibraryItemKind> kinds = window.features().libraryItemKinds();
    auto* view = new FoldersView(home, kinds, engine.service<CalendarSyncService>(),
                                 commands->callbacks(), typingTile);
    commands->setAnchor(view);
    offerLibraryTour(window, view);
    // The folder tiles count what the kinds hold; their owners load it.
    for (const LibraryItemKind& kind : kinds)
        if (kind.countsByFolder && kind.loadAll)
            kind.loadAll();
    return view;
}

// Builds the page for the folder named in the request. Without a tutorial service the page itself
// is returned; with one, the page comes back wrapped in a tutorial layer, so callers must not
// assume that the widget is a FolderDetailPage.
QWidget* makeFolderPage(WindowTree& window, const ScreenRequest& request)
{
    EngineContext& engine = window.engine();
    HomeState& home = window.homeState();
    // One guarded opener is copied into the commands and into each page action that opens a
    // screen, so they all stop working together when the window goes.
    const LibraryCommands::ScreenOpener open = screenOpener(window);
    auto* commands = new LibraryCommands(nullptr, home, engine.service<SubjectIconCatalog>(),
                                         engine.clock(), open);
    onboarding::ZendroTutorialService* tour = onboarding::tutorialOf(window);
    const QPointer<onboarding::ZendroTutorialService> guardedTour(tour);
    FolderDetailPage::Actions actions{
        .library = commands->callbacks(),
        .publish = [open](const QString& folderId) { open(publishFolderRequest(folderId)); },
        .showPublicLink =
            [open](const QString& folderId) { open(search::folderLinkRequest(folderId)); },
        .loadPublishedKeys =
            [&engine]() { return engine.service<SupabaseSync>().loadMyPublishedArtifactKeys(); },
        .back = request.onBack,
        .startFolderTour = {},
        .openScreen = [open](ScreenRequest request) { open(std::move(request)); },
        .pickerIcons = engine.service<SubjectIconCatalog>().pickerIcons(),
    };
    // The page the tour belongs to; known once it is made.
    auto pageHolder = std::make_shared<QPointer<FolderDetailPage>>();
    // Points the tour at this page's current widgets. It accepts a null page because the holder it
    // is fed from is empty until the page exists and becomes null again when the page is
    // destroyed.
    const auto pointTour = [guardedTour](FolderDetailPage* page) {
        if (!guardedTour || !page)
            return;
        guardedTour->setTarget(QString::fromLatin1(onboarding::targets::kFolderActions),
                               page->actionsRow());
        guardedTour->setTarget(QString::fromLatin1(onboarding::targets::kFolderItemGrid),
                               page->itemGrid());
    };
    // The actions are moved into the page's constructor, so this callback has to be written before
    // there is a page to capture. It shares the holder instead, which is filled in after
    // construction. Without a tour service the action stays empty.
    if (tour)
        actions.startFolderTour = [guardedTour, pageHolder, pointTour] {
            // The targets may still belong to another folder's page that was opened on top, so
            // they are set again right before the tour starts.
            pointTour(*pageHolder);
            if (guardedTour)
                guardedTour->startFolderTour();
        };
    auto* page =
        new FolderDetailPage(request.text(QStringLiteral("folderId")),
                             request.args.value(QStringLiteral("dark")).toBool(),
                             FolderDetailPage::Services{home, engine.service<FlashRepository>(),
                                                        window.features().libraryItemKinds(),
                                                        engine.service<PaletteContextService>(),
                                                        &engine.service<CalendarSyncService>(),
                                                        &engine.clock(), l10n(&window)},
                             std::move(actions));
    // The anchor is the page and not the tutorial layer that may be wrapped around it.
    commands->setAnchor(page);
    if (!tour)
        return page;
    *pageHolder = page;
    // The tour points at the actions row and the item grid, which each rebuild makes anew; a
    // page covered by another folder's page leaves the targets to that one.
    QObject::connect(page, &FolderDetailPage::rebuilt, page, [page, pointTour] {
        if (page->isVisible())
            pointTour(page);
    });
    // The layer wraps the finished page, so the anchor, the holder and the rebuilt connection
    // above all refer to the page inside it.
    return new onboarding::ZendroTutorialLayer(*tour, page, true);
}

// Creating a set or a folder, in the Create group.
QList<PaletteCommand> libraryPaletteCommands(const CommandEnvironment& env)
{
    // Both entries only open a request and create nothing themselves, unlike the free-text
    // templates below. They share one group, and the order constants place them within the
    // palette.
    const QString group = QString::fromLatin1(palette::kCreateGroup);
    return {
        palette::placed(palette::leaf(QStringLiteral("Create set"), QStringLiteral("style"),
                                      palette::words({"new", "set", "deck"}),
                                      palette::opens(env, newSetRequest())),
                        palette::kCreateSets, group),
        palette::placed(palette::leaf(QStringLiteral("Create folder"),
                                      QStringLiteral("create_new_folder"),
                                      palette::words({"new", "folder"}),
                                      palette::opens(env, newFolderRequest())),
                        palette::kCreateFolders, group),
    };
}

// "create set …"/"new set …" and "create folder …"/"new folder …": made at once and opened.
QList<FreeTextTemplate> libraryFreeTextTemplates(const CommandEnvironment& env)
{
    // Returns a label builder that keeps its own copy of the prefix, since it runs after this
    // function has returned. The prefix "Create set: " and the text Biology give the label Create
    // set: "Biology".
    const auto quoted = [](const QString& prefix) {
        return [prefix](const QString& rest) { return prefix + u'"' + rest + u'"'; };
    };
    // Passes on the screen, title and arguments of a request; its other fields, such as onBack,
    // are not forwarded.
    const auto openRequest = [](const CommandEnvironment& e, const ScreenRequest& request) {
        openScreen(e, request.screen, request.title, request.args);
    };
    FreeTextTemplate createSet;
    // Each prefix ends in a space, so that "new settings" does not count as "new set" followed by
    // a name.
    createSet.prefixes = {QStringLiteral("create set "), QStringLiteral("new set ")};
    createSet.icon = QStringLiteral("style");
    createSet.labelBuilder = quoted(QStringLiteral("Create set: "));
    // The environment is captured by value because the action runs later. If it has no createSet
    // callback, nothing can be created on the spot and the new-set request is opened instead.
    createSet.action = [env, openRequest](const QString& name) {
        if (!env.createSet) {
            openRequest(env, newSetRequest());
            return;
        }
        // The set is created first, and what createSet returns decides which page opens.
        openSetPage(env, env.createSet(name));
    };
    FreeTextTemplate createFolder;
    createFolder.prefixes = {QStringLiteral("create folder "), QStringLiteral("new folder ")};
    createFolder.icon = QStringLiteral("create_new_folder");
    createFolder.labelBuilder = quoted(QStringLiteral("Create folder: "));
    // Follows the same path as the set action: without a createFolder callback it falls back to
    // the new-folder request.
    createFolder.action = [env, openRequest](const QString& name) {
        if (!env.createFolder) {
            openRequest(env, newFolderRequest());
            return;
        }
        openFolderPage(env, env.createFolder(name));
    };
    return {createSet, createFolder};
}

} // namespace

// Call this once per engine. The service definitions are skipped when already present, but the
// review connection is made on every call, so a second one would sync each rated set twice.
void registerFeature(FeatureRegistry& registry)
{
    EngineContext& engine = registry.engine();
    // A calendar device that was defined or supplied beforehand is kept. The same double check
    // guards the two services below, which lets a caller put its own in place before registering
    // the feature.
    if (!engine.isDefined<CalendarDevice>() && !engine.findService<CalendarDevice>())
        engine.define<CalendarDevice>([](EngineContext& e) {
            return std::make_unique<CalendarDevice>(e.channels(), e.clock(), e.paths().temp);
        });
    // The sync service reaches the device through the engine, so it also uses one that was
    // supplied in advance.
    if (!engine.isDefined<CalendarSyncService>() && !engine.findService<CalendarSyncService>())
        engine.define<CalendarSyncService>([](EngineContext& e) {
            return std::make_unique<CalendarSyncService>(e.service<FlashRepository>(),
                                                         e.preferences(), e.clock(),
                                                         e.service<CalendarDevice>());
        });
    // Other features reach the study-plan reminders and calendar file through this port.
    if (!engine.isDefined<StudyReminders>() && !engine.findService<StudyReminders>())
        engine.define<StudyReminders>([](EngineContext& e) {
            return std::make_unique<CalendarStudyReminders>(e.service<CalendarSyncService>());
        });

    // Ratings given on the learning screens move the set's reminders.
    QObject::connect(&engine.service<ReviewEvents>(), &ReviewEvents::reviewed, &engine,
                     [&engine](const QString& setId) {
                         // The service is looked up at each rating and not captured, and a rating
                         // is ignored when there is none. The sync runs detached because a signal
                         // handler cannot wait for it.
                         if (auto* calendar = engine.optionalService<CalendarSyncService>())
                             detach(calendar->syncSetAfterReview(setId),
                                    QStringLiteral("syncSetAfterReview"));
                     });

    // The folder page's first tab; the page draws the sets itself.
    registry.addLibraryItemKind(LibraryItemKind{
        .kind = QString::fromLatin1(FolderDetailPage::kSetKind),
        .order = 0,
        .tabTitle = QStringLiteral("Cards"),
        .icon = QStringLiteral("style"),
        .itemWord = QStringLiteral("set"),
        .items =
            [&engine](const QString& folderId) {
                QList<LibraryItem> out;
                for (const auto& set : engine.service<FlashRepository>().sets())
                    if (set->folderId.value_or(QString()) == folderId)
                        out << LibraryItem{.id = set->id,
                                           .name = set->name,
                                           .updatedAt = set->updatedAt.value_or(Timestamp()),
                                           .icon = std::nullopt,
                                           .preview = std::nullopt};
                return out;
            },
        .addLabel = QStringLiteral("New set"),
        .addIcon = QStringLiteral("add"),
    });

    // The folders and the sets, for the palette's "Open folder" and "Open set" commands and
    // every other search.
    registry.addSearchProvider(SearchProvider{
        .id = QStringLiteral("folders"),
        .search =
            [&engine](const QString& query) {
                QList<SearchResult> out;
                for (const auto& folder : engine.service<FlashRepository>().folders()) {
                    // An empty query lists every folder. Otherwise the name must contain the query
                    // in any letter case, so "bio" finds "Biology".
                    if (!query.isEmpty() && !folder->name.contains(query, Qt::CaseInsensitive))
                        continue;
                    out << SearchResult{
                        .title = folder->name,
                        .subtitle = QStringLiteral("folder"),
                        .icon = QStringLiteral("folder"),
                        .keywords = {QStringLiteral("open"), QStringLiteral("folder")},
                        .request = screens::folderRequest(folder->id),
                    };
                }
                return out;
            },
        .palettePriority = palette::kOpenLibrary,
        .needsHomeState = true,
    });
    registry.addSearchProvider(SearchProvider{
        .id = QStringLiteral("sets"),
        .search =
            [&engine](const QString& query) {
                QList<SearchResult> out;
                for (const auto& set : engine.service<FlashRepository>().sets()) {
                    // Uses the same rule as the folders: everything for an empty query, otherwise
                    // a case-insensitive match anywhere in the name.
                    if (!query.isEmpty() && !set->name.contains(query, Qt::CaseInsensitive))
                        continue;
                    out << SearchResult{
                        .title = set->name,
                        .subtitle = QStringLiteral("set"),
                        .icon = QStringLiteral("style"),
                        .keywords = {QStringLiteral("open"), QStringLiteral("set"),
                                     QStringLiteral("deck")},
                        .request = screens::setRequest(set->id),
                    };
                }
                return out;
            },
        .palettePriority = palette::kOpenLibrary,
    });

    // The tab takes no arguments, so its request is dropped here; the folder page below reads its
    // own.
    registry.addPage(
        QString::fromLatin1(kLibraryTabScreen),
        [](WindowTree& window, const ScreenRequest&) { return makeLibraryTab(window); });
    registry.addPage(QString::fromLatin1(screens::kFolder), makeFolderPage);
    registry.addCommands(libraryPaletteCommands);
    registry.addFreeTextTemplates(libraryFreeTextTemplates);
    // Unlike a page, an opener returns no widget. It starts a sheet or editor over the navigator
    // and returns at once, while the coroutine carries on.
    registry.addOpener(
        QString::fromLatin1(kCreateSheetScreen),
        [](WindowTree& window, PageStack& navigator, const ScreenRequest&) {
            // Shared ownership is needed because this function returns while the sheet is still
            // open.
            auto flows = std::make_shared<CreateFlows>(
                window.homeState(), window.engine().service<SubjectIconCatalog>().editorIcons(),
                screenOpener(window));
            // The lambda captures nothing and takes the flows as a parameter. Parameters are
            // copied into the coroutine's frame, while captures would live in the temporary lambda
            // object and be gone after the first suspension.
            detach(
                [](std::shared_ptr<CreateFlows> f, QWidget* anchor) -> QCoro::Task<> {
                    co_await f->showCreateSheet(anchor);
                }(flows, &navigator),
                QStringLiteral("create sheet"));
        });
    registry.addOpener(
        QString::fromLatin1(kFolderEditorScreen),
        [](WindowTree& window, PageStack& navigator, const ScreenRequest& request) {
            // A request without a folder id reaches the editor as nullopt and not as an empty id.
            detach(showFolderEditor(&navigator, window.homeState(),
                                    window.engine().service<SubjectIconCatalog>().editorIcons(),
                                    optionalArg(request, QStringLiteral("folderId"))),
                   QStringLiteral("folder editor"));
        });
    registry.addOpener(
        QString::fromLatin1(kSetEditorScreen),
        [](WindowTree& window, PageStack& navigator, const ScreenRequest& request) {
            const LibraryCommands::ScreenOpener open = screenOpener(window);
            // The folder and the set are optional independently of each other, so a request may
            // name either, both or neither.
            detach(showSetEditor(&navigator, window.homeState(),
                                 window.engine().service<SubjectIconCatalog>().editorIcons(),
                                 optionalArg(request, QStringLiteral("folderId")),
                                 optionalArg(request, QStringLiteral("setId")),
                                 newSetStepsThrough(open)),
                   QStringLiteral("set editor"));
        });
}

} // namespace tavora::library
