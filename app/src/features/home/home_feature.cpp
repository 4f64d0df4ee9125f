/*
 * Registers the home feature: a cache view for each window, the home page and the Today tab. The
 * cache view is made with the window's states, and the tab built later finds it through
 * homeCacheOf. Every dashboard action goes through that view, so a click made before the library
 * is in is held and run afterwards. Since an action can run long after its click, it looks up the
 * window and the dashboard only when it runs.
 */
#include "home_feature.h"

#include <QPointer>
#include <memory>

#include "focus_launch_dialog.h"
#include "home_cache_view.h"
#include "home_page.h"
#include "home_page_content.h"
#include "home_screens.h"
#include "src/app.h"
#include "src/core/async.h"
#include "src/core/engine_context.h"
#include "src/features/focus/focus_feature.h"
#include "src/features/focus/focus_screens.h"
#include "src/features/library/library_screens.h"
#include "src/multi_view_app.h"
#include "src/shared/data/flash_repository.h"
#include "src/shared/data/storage/flash_storage_io.h"
#include "src/shell/feature_registry.h"
#include "src/shell/screen_request.h"
#include "src/shell/window_states.h"
#include "today_dashboard.h"

namespace tavora::home {

namespace {

QWidget* makeTodayTab(WindowTree& window)
{
    // A held action may outlive the window, so `open` checks this pointer and does nothing once
    // the window is gone.
    const QPointer<WindowTree> tree(&window);
    const auto open = [tree](ScreenRequest request) {
        if (tree && tree->app())
            tree->app()->openScreen(std::move(request));
    };
    HomeState& home = window.homeState();
    // The focus action needs the dashboard as its parent, yet is built before it. This shared slot
    // is filled after construction, and its QPointer turns null when the dashboard is deleted.
    auto shown = std::make_shared<QPointer<QWidget>>();
    // While the tab shows the home cache's figures its actions wait for the library.
    const QPointer<HomeCacheView> cache(homeCacheOf(window));
    const auto once = [cache](std::function<void()> action) {
        whenLibraryReady(cache, std::move(action));
    };
    TodayDashboard::Actions actions;
    actions.create = [open, once] { once([open] { open(library::createSheetRequest()); }); };
    actions.join = [open, once](const QString& code) {
        // The arguments are built at the click, so a held action keeps the code entered then. An
        // empty code adds no argument.
        QVariantMap args;
        if (!code.isEmpty())
            args.insert(QStringLiteral("code"), code);
        once([open, args] {
            open(screenRequest(QString::fromLatin1(screens::kJoin), QStringLiteral("Join a game"),
                               args));
        });
    };
    actions.openSet = [open, once](const QString& setId) {
        once([open, setId] { open(screens::setRequest(setId)); });
    };
    const auto openFocus = [open] { open(focus::focusRequest()); };
    // `home` is held by reference, so the home state must outlive any kept action.
    actions.startFocus = [tree, shown, &home, openFocus, once] {
        once([tree, shown, &home, openFocus] {
            // Looked up when the action runs; without a window or a provider the plain focus page
            // opens instead.
            focus::FocusSessionProvider* provider = tree ? focus::focusSessionOf(*tree) : nullptr;
            if (!provider) {
                openFocus();
                return;
            }
            detach(FocusLaunchDialog::launch(*shown, *provider, home, openFocus),
                   QStringLiteral("focus launch"));
        });
    };
    auto* dashboard =
        new TodayDashboard(home, window.engine().clock(), std::move(actions), nullptr, cache);
    *shown = dashboard;
    return dashboard;
}

} // namespace

void registerFeature(FeatureRegistry& registry)
{
    // Read from the window's start, on the pool, beside the library's own read.
    registry.addWindowState([](WindowStates& states) {
        EngineContext& engine = states.engine();
        // Stays empty without a repository; the view then also gets a null library and has no load
        // to watch.
        std::optional<QString> userId;
        FlashRepository* repository = engine.optionalService<FlashRepository>();
        if (repository)
            userId = repository->backend().userId();
        states.own(std::make_unique<HomeCacheView>(libraryFilePath(engine.paths().appSupport),
                                                   std::move(userId), repository));
    });
    registry.addPage(QString::fromLatin1(screens::kHome),
                     [](WindowTree& window, const ScreenRequest&) { return new HomePage(window); });
    registry.addPage(QString::fromLatin1(kTodayTabScreen),
                     [](WindowTree& window, const ScreenRequest&) { return makeTodayTab(window); });
}

} // namespace tavora::home
