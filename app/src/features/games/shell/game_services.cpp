/*
 * Wires the mini-games to the engine: it defines the services they share, packs them into a
 * GameContext and registers game pages. defineGameServices has to come before the first
 * gameContextFor, which asks the engine for what was defined. A page registered through
 * addGamePage gets a new context whenever its screen is built, closed by the screen request's way
 * back. The context holds references into the engine, and its capture function refers to the
 * engine too, so neither may outlive it.
 */
#include "game_services.h"

#include <QPointer>

#include "model/daily_play.h"
#include "model/game_feedback.h"
#include "qt_game_sound_player.h"
#include "src/core/engine_context.h"
#include "src/features/focus/ambient_audio_controller.h"
#include "src/features/focus/focus_feature.h"
#include "src/features/import/capture_inbox_service.h"
#include "src/features/import/capture_sheet.h"
#include "src/multi_view_app.h"
#include "src/shared/data/flash_repository.h"
#include "src/shared/services/ai_service.h"
#include "src/shell/feature_registry.h"

namespace tavora::games {

QString gameScreenId(const QString& gameId)
{
    return QStringLiteral("mindGame_") + gameId;
}

void defineGameServices(EngineContext& engine)
{
    // An existing definition or service is left alone, so calling this twice, or after something
    // else defined DailyPlay, replaces nothing.
    if (!engine.isDefined<DailyPlay>() && !engine.findService<DailyPlay>())
        engine.define<DailyPlay>([](EngineContext& e) {
            return std::make_unique<DailyPlay>(e.preferences(), e.clock());
        });
    if (!engine.isDefined<GameFeedback>() && !engine.findService<GameFeedback>())
        engine.define<GameFeedback>([](EngineContext& e) {
            return std::make_unique<GameFeedback>(
                e.preferences(), std::make_unique<NoHaptics>(),
                [](int) { return std::make_unique<QtGameSoundPlayer>(); });
        });
    focus::defineAmbientSound(engine);
}

namespace {

// The word is taken by value because the coroutine reads it from its own frame.
QCoro::Task<std::optional<QString>> captureWord(EngineContext& engine, QPointer<QWidget> anchor,
                                                CaptureWord word)
{
    // One inbox per capture: it holds nothing between captures.
    auto inbox = std::make_shared<import::CaptureInboxService>(
        engine.service<FlashRepository>(), engine.service<AiService>(), engine.preferences(),
        engine.clock());
    // The sheet gets the inbox by reference; the shared pointer in this coroutine's frame keeps it
    // alive across the await below.
    auto showing = import::showCaptureSheet(
        anchor, *inbox,
        import::CaptureSheet::Options{.front = word.front,
                                      .back = word.back,
                                      .sourceLabel = word.sourceLabel,
                                      .type = import::CaptureSourceType::vocabulary});
    const std::optional<import::CapturedCard> card = co_await std::move(showing);
    // No card means the sheet closed without saving, which is passed on as an empty optional
    // rather than an empty set name.
    if (!card)
        co_return std::nullopt;
    co_return card->setName;
}

CaptureOpener captureOpener(EngineContext& engine)
{
    return [&engine](QWidget* anchor, CaptureWord word) {
        return captureWord(engine, anchor, std::move(word));
    };
}

} // namespace

GameContext gameContextFor(WindowTree& window, const ScreenRequest& request)
{
    return gameContextFor(window.engine(), request.onBack);
}

GameContext gameContextFor(EngineContext& engine, std::function<void()> close)
{
    return GameContext{.play = engine.service<DailyPlay>(),
                       .feedback = engine.service<GameFeedback>(),
                       .ambient = engine.service<focus::AmbientAudioController>(),
                       .clock = engine.clock(),
                       .close = std::move(close),
                       .capture = captureOpener(engine)};
}

bool addGamePage(FeatureRegistry& registry, const QString& gameId, GamePageFactory make)
{
    return registry.addPage(
        gameScreenId(gameId),
        [make = std::move(make)](WindowTree& window, const ScreenRequest& request) -> QWidget* {
            // The context is built per opening, not at registration, because window and request
            // are known only now.
            return make(gameContextFor(window, request));
        });
}

} // namespace tavora::games
