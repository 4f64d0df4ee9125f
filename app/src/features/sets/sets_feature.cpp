#include "src/features/sets/sets_feature.h"

#include <QPointer>

#include "src/app.h"
#include "src/core/engine_context.h"
#include "src/core/keyboard/palette_context.h"
#include "src/features/sets/file_picker.h"
#include "src/features/sets/set_ai_feature.h"
#include "src/features/sets/set_detail_page.h"
#include "src/multi_view_app.h"
#include "src/providers/home_state.h"
#include "src/shared/data/flash_repository.h"
#include "src/shared/data/supabase_sync.h"
#include "src/shared/services/ai_service.h"
#include "src/shell/feature_registry.h"

namespace tavora::sets {

namespace {

QWidget* makeSetPage(WindowTree& window, const ScreenRequest& request)
{
    EngineContext& engine = window.engine();
    const QPointer<WindowTree> tree(&window);
    AiService* ai = engine.optionalService<AiService>();
    const QPointer<AiService> guardedAi(ai);
    SetDetailPage::Services services{
        .home = window.homeState(),
        .repository = engine.service<FlashRepository>(),
        .palette = engine.service<PaletteContextService>(),
        .picker = engine.service<DialogFilePicker>(),
        .sync = engine.optionalService<SupabaseSync>(),
        .readTier =
            ai ? std::function<QCoro::Task<QString>()>([guardedAi]() -> QCoro::Task<QString> {
                if (!guardedAi)
                    co_return QString();
                co_return co_await guardedAi->getTier();
            })
               : std::function<QCoro::Task<QString>()>(),
    };
    return new SetDetailPage(
        request.text(QStringLiteral("setId")), services,
        [tree](ScreenRequest next) {
            if (tree && tree->app())
                tree->app()->openScreen(std::move(next));
        },
        request.onBack);
}

} // namespace

void registerFeature(FeatureRegistry& registry)
{
    EngineContext& engine = registry.engine();
    if (!engine.isDefined<DialogFilePicker>() && !engine.findService<DialogFilePicker>())
        engine.define<DialogFilePicker>(
            [](EngineContext&) { return std::make_unique<DialogFilePicker>(); });
    registry.addPage(QString::fromLatin1(screens::kSet), makeSetPage);
    registerSetAiScreens(registry);
}

} // namespace tavora::sets
