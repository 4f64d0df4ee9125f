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
#include "tab/search_tab_page.h"

namespace tavora::search {

namespace {

QWidget* makePreview(WindowTree& window, const ScreenRequest& request)
{
    return new PublicArtifactPreviewPage(request.text(QStringLiteral("id")),
                                         request.text(QStringLiteral("title")), request.onBack,
                                         publicPreviewServices(window.engine()));
}

QWidget* makeSearchTab(WindowTree& window)
{
    EngineContext& engine = window.engine();
    SupabaseSync& sync = engine.service<SupabaseSync>();
    FlashRepository& repository = engine.service<FlashRepository>();
    SchoolService* schools = engine.findService<SchoolService>();
    HomeState& home = window.homeState();
    const QPointer<WindowTree> tree(&window);
    SearchTabPage::Actions actions;
    actions.openScreen = [tree](ScreenRequest request) -> QWidget* {
        if (tree && tree->app())
            return tree->app()->openScreen(std::move(request));
        return nullptr;
    };
    actions.loadSchool = [schools]() -> QCoro::Task<SearchTabPage::School> {
        SearchTabPage::School school;
        if (!schools)
            co_return school;
        try {
            auto fetching = schools->fetchMyProfile();
            const auto profile = co_await fetching;
            if (profile) {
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
    const QPointer<HomeState> guardedHome(&home);
    actions.refreshShared = [guardedHome]() -> QCoro::Task<> {
        if (guardedHome)
            co_await guardedHome->loadSharedSets();
    };
    actions.activeSharerIds = [&repository] { return repository.activeSharerDeckIds(); };
    SearchTabState::Fetch fetch = [&sync](PublicQuery query,
                                          std::optional<PublicContentCursor> after,
                                          qint64 shownBefore) {
        return sync.fetchPublicContent(std::move(query.kind), 0, std::move(query.query),
                                       std::move(query.schoolId), std::move(query.subject),
                                       std::move(after), shownBefore);
    };
    return new SearchTabPage(std::move(fetch), home, std::move(actions));
}

} // namespace

void registerFeature(FeatureRegistry& registry)
{
    registry.addPage(QString::fromLatin1(screens::kPublicPreview), makePreview);
    registry.addPage(QString::fromLatin1(home::kSearchTabScreen),
                     [](WindowTree& window, const ScreenRequest&) { return makeSearchTab(window); });
}

} // namespace tavora::search
