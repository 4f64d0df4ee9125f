#include "typing_feature.h"

#include "src/core/engine_context.h"
#include "src/multi_view_app.h"
#include "src/shared/data/backend_client/backend_client.h"
#include "src/shell/feature_registry.h"
#include "typing_nudge_dialog.h"
#include "typing_observer.h"
#include "typing_trainer_tile.h"

namespace tavora::typing {

void registerFeature(FeatureRegistry& registry)
{
    EngineContext& engine = registry.engine();
    if (!engine.isDefined<TypingObserver>() && !engine.findService<TypingObserver>())
        engine.define<TypingObserver>([](EngineContext& e) {
            return std::make_unique<TypingObserver>(e.preferences(), e.clock(),
                                                    &e.service<BackendClient>());
        });
    registry.addHomeTile(HomeTile{
        .id = QStringLiteral("typingTrainer"),
        .place = QString::fromLatin1(HomeTile::kLibrarySetGrid),
        .make = [](WindowTree& window, QWidget* parent) -> QWidget* {
            auto* observer = window.engine().optionalService<TypingObserver>();
            if (!observer)
                return nullptr;
            return new TypingTrainerTile(window.homeState(), typingTrainerLinks(*observer), parent);
        },
    });
}

void afterTypedAnswer(QWidget* page, int characters, std::chrono::microseconds elapsed)
{
    EngineContext* engine = page ? EngineContext::of(page) : nullptr;
    if (!engine || engine->isShutDown())
        return;
    TypingNudgeDialog::afterTypedAnswer(page, engine->service<TypingObserver>(), characters,
                                        elapsed);
}

} // namespace tavora::typing
