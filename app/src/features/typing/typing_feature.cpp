/*
 * Connects the typing trainer to the rest of the app: it puts the observer on the engine and
 * offers the trainer as a home tile, a page and a search entry. The tile, the page and the nudge
 * all reach the trainer through one helper, which builds it over the engine's preferences and
 * clock. A finished exercise goes to the caller's callback or, without one, to the engine's
 * observer. Typed answers from learning pages pass through here on their way to the nudge dialog.
 */
#include "typing_feature.h"

#include <QPointer>

#include "src/core/async.h"
#include "src/core/engine_context.h"
#include "src/multi_view_app.h"
#include "src/shared/data/backend_client/backend_client.h"
#include "src/shared/widgets/page_stack.h"
#include "src/shell/feature_registry.h"
#include "typing_nudge_dialog.h"
#include "typing_observer.h"
#include "typing_practice.h"
#include "typing_screens.h"
#include "typing_trainer_tile.h"

namespace tavora::typing {

namespace {

// One opening of the trainer over the engine's preferences and clock; each finished exercise
// reaches the typing observer.
QWidget* makeTrainer(EngineContext& engine, bool unlockAll, std::function<void()> onBack,
                     std::function<void(TypingSessionResult)> onSession = {})
{
    TypingPractice::Options options;
    // The guarded pointer lets the trainer outlive the observer: a result that arrives when there
    // is none is dropped.
    if (!onSession) {
        QPointer<TypingObserver> observer = engine.optionalService<TypingObserver>();
        onSession = [observer](TypingSessionResult result) {
            if (observer)
                detach(observer->recordTypingSession(result),
                       QStringLiteral("TypingObserver.recordTypingSession"));
        };
    }
    options.hooks = TrainerHooks{std::move(onSession), unlockAll};
    options.onBack = std::move(onBack);
    // Preferences and clock are handed over as plain pointers, so the engine has to outlive the
    // trainer page.
    options.preferences = &engine.preferences();
    options.clock = &engine.clock();
    return new TypingPractice(std::move(options));
}

} // namespace

QWidget* makeTypingPracticePage(TypingPracticeOptions options, PageStack* navigator)
{
    // Without a navigator or an engine the result is null, so callers check it before pushing the
    // page.
    EngineContext* engine = navigator ? EngineContext::of(navigator) : nullptr;
    if (!engine)
        return nullptr;
    const QPointer<PageStack> stack = navigator;
    return makeTrainer(
        *engine, options.unlockAll,
        [stack] {
            if (stack)
                stack->pop();
        },
        std::move(options.onSession));
}

void registerFeature(FeatureRegistry& registry)
{
    EngineContext& engine = registry.engine();
    // An observer that is already defined or provided is kept, so this does not replace it.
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
            TypingTrainerLinks links = typingTrainerLinks(*observer);
            // The link captures the engine and not the window reference, which is only a parameter
            // of this maker.
            EngineContext* engine = &window.engine();
            links.makeTrainerPage = [engine](bool unlockAll, std::function<void()> onBack) {
                return makeTrainer(*engine, unlockAll, std::move(onBack));
            };
            return new TypingTrainerTile(window.homeState(), std::move(links), parent);
        },
    });
    const QString screen = QString::fromLatin1(kTypingTrainerScreen);
    registry.addPage(screen, [](WindowTree& window, const ScreenRequest& request) -> QWidget* {
        // A request that carries no "unlockAll" reads as false, so lessons then unlock in
        // sequence.
        return makeTrainer(window.engine(), request.args.value(QStringLiteral("unlockAll")).toBool(),
                           request.onBack);
    });
    registry.addSearchableScreen(SearchableScreen{
        QStringLiteral("Typing trainer"),
        QStringLiteral("keyboard"),
        {QStringLiteral("typing"), QStringLiteral("touch typing"), QStringLiteral("keyboard"),
         QStringLiteral("wpm"), QStringLiteral("lessons")},
        screenRequest(screen, QStringLiteral("Typing trainer")),
    });
}

void afterTypedAnswer(QWidget* page, int characters, std::chrono::microseconds elapsed)
{
    EngineContext* engine = page ? EngineContext::of(page) : nullptr;
    // The shutdown check comes before the service lookup below, so a late answer does not ask a
    // closed engine for its observer.
    if (!engine || engine->isShutDown())
        return;
    TypingNudgeDialog::afterTypedAnswer(page, engine->service<TypingObserver>(), characters,
                                        elapsed);
}

} // namespace tavora::typing
