#include "home_feature.h"

#include <QPointer>
#include <memory>

#include "focus_launch_dialog.h"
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
#include "src/shell/feature_registry.h"
#include "src/shell/screen_request.h"
#include "today_dashboard.h"

namespace tavora::home {

namespace {

QWidget* makeTodayTab(WindowTree& window)
{
    const QPointer<WindowTree> tree(&window);
    const auto open = [tree](ScreenRequest request) {
        if (tree && tree->app())
            tree->app()->openScreen(std::move(request));
    };
    HomeState& home = window.homeState();
    auto shown = std::make_shared<QPointer<QWidget>>();
    TodayDashboard::Actions actions;
    actions.create = [open] { open(library::createSheetRequest()); };
    actions.join = [open](const QString& code) {
        QVariantMap args;
        if (!code.isEmpty())
            args.insert(QStringLiteral("code"), code);
        open(screenRequest(QString::fromLatin1(screens::kJoin), QStringLiteral("Join a game"),
                           args));
    };
    actions.openSet = [open](const QString& setId) { open(screens::setRequest(setId)); };
    const auto openFocus = [open] { open(focus::focusRequest()); };
    actions.startFocus = [tree, shown, &home, openFocus] {
        focus::FocusSessionProvider* provider = tree ? focus::focusSessionOf(*tree) : nullptr;
        if (!provider) {
            openFocus();
            return;
        }
        detach(FocusLaunchDialog::launch(*shown, *provider, home, openFocus),
               QStringLiteral("focus launch"));
    };
    auto* dashboard = new TodayDashboard(home, window.engine().clock(), std::move(actions));
    *shown = dashboard;
    return dashboard;
}

} // namespace

void registerFeature(FeatureRegistry& registry)
{
    registry.addPage(QString::fromLatin1(screens::kHome),
                     [](WindowTree& window, const ScreenRequest&) { return new HomePage(window); });
    registry.addPage(QString::fromLatin1(kTodayTabScreen),
                     [](WindowTree& window, const ScreenRequest&) { return makeTodayTab(window); });
}

} // namespace tavora::home
