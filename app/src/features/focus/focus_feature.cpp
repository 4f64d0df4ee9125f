/*
 * Connects focus sessions to the rest of the app: it defines the engine-wide services, gives a
 * window its session, registers the focus page and its start action, and starts the tray item.
 * registerFeature defines the services first, because the window state callback and the page later
 * fetch them from the engine. The page finds its session through focusSessionOf, whether that
 * session is lent by the engine or owned by the window.
 */
#include "focus_feature.h"

#include "ambient_audio_controller.h"
#include "focus_screens.h"
#include "focus_session_page.h"
#include "focus_session_provider.h"
#include "focus_shield_client.h"
#include "focus_tray.h"
#include "src/app.h"
#include "src/core/engine_context.h"
#include "src/core/log.h"
#include "src/features/learn/learn_screens.h"
#include "src/multi_view_app.h"
#include "src/providers/home_state.h"
#include "src/shared/data/flash_repository.h"
#include "src/shell/capture_event_bus.h"
#include "src/shell/command_environment.h"
#include "src/shell/feature_registry.h"
#include "src/shell/palette_entries.h"
#include "src/shell/palette_order.h"
#include "src/shell/window_states.h"

namespace tavora::focus {

namespace {

// The engine's shield client: every window's session talks to the same channel.
struct EngineShield {
    explicit EngineShield(EngineContext& engine) : client(engine.channels(), engine.clock()) {}
    ChannelFocusShield client;
};

// Serves both as the engine's factory and for windows that own their session. The provider gets a
// plain pointer to the client inside EngineShield, so it must not outlive the engine's services.
std::unique_ptr<FocusSessionProvider> makeProvider(EngineContext& engine)
{
    return std::make_unique<FocusSessionProvider>(engine.clock(), engine.preferences(),
                                                  &engine.service<EngineShield>().client);
}

QWidget* makeFocusPage(WindowTree& window, const ScreenRequest& request)
{
    FocusSessionProvider* provider = focusSessionOf(window);
    if (!provider)
        return nullptr;
    EngineContext& engine = window.engine();
    // openSet may run after the window has gone; the QPointer is null by then, and the check in
    // the lambda stops there.
    const QPointer<WindowTree> tree(&window);
    FlashRepository& repository = engine.service<FlashRepository>();
    auto openSet = [tree, &repository](const QString& setId) -> QWidget* {
        // A set deleted since the session started opens nothing.
        if (!tree || !tree->app() || !repository.getSetById(setId))
            return nullptr;
        return tree->app()->openScreen(learn::studyRequest(
            learn::kLearningModesScreen, QStringLiteral("Learning space"), setId,
            {{QStringLiteral("mode"), QStringLiteral("solo")}, {QStringLiteral("dark"), false}}));
    };
    return new FocusSessionPage(FocusSessionPage::Services{*provider,
                                                           engine.service<AmbientAudioController>(),
                                                           window.homeState().look(),
                                                           std::move(openSet), request.onBack});
}

} // namespace

void defineServices(EngineContext& engine)
{
    if (!engine.isDefined<EngineShield>())
        engine.define<EngineShield>(
            [](EngineContext& e) { return std::make_unique<EngineShield>(e); });
    // findService is asked as well, so a session that the engine already holds is kept just like
    // one that was merely defined.
    if (!engine.isDefined<FocusSessionProvider>() && !engine.findService<FocusSessionProvider>())
        engine.define<FocusSessionProvider>(makeProvider);
    defineAmbientSound(engine);
}

void defineAmbientSound(EngineContext& engine)
{
    if (!engine.isDefined<AmbientAudioController>() &&
        !engine.findService<AmbientAudioController>())
        engine.define<AmbientAudioController>(
            [](EngineContext&) { return std::make_unique<AmbientAudioController>(); });
}

void registerFeature(FeatureRegistry& registry)
{
    EngineContext& engine = registry.engine();
    defineServices(engine);
    registry.addWindowState([](WindowStates& states) {
        EngineContext& e = states.engine();
        // A lent session gets no dispose callback, so closing this window leaves it running. The
        // other branch passes one along, which stops the window's own session when its states are
        // released.
        if (states.servesEngineView()) {
            states.lend(e.service<FocusSessionProvider>());
            return;
        }
        states.own(makeProvider(e), [](FocusSessionProvider& provider) { provider.dispose(); });
    });
    registry.addPage(QString::fromLatin1(kFocusScreen), makeFocusPage);
    // F alone, on the home page.
    CommandAction start;
    start.id = QStringLiteral("focus.start");
    start.entry = palette::placed(palette::leaf(QStringLiteral("Start focus session"),
                                                QStringLiteral("timer"),
                                                palette::words({"study", "pomodoro", "timer"}), {},
                                                true, QStringLiteral("F")),
                                  palette::kPages + 10);
    start.keys = {QKeySequence(Qt::Key_F)};
    start.scope = KeyScope::home;
    // opens() returns a callable, and the second pair of parentheses runs it at once.
    start.run = [](const CommandEnvironment& env) { palette::opens(env, focusRequest())(); };
    registry.addAction(std::move(start));
}

FocusSessionProvider* focusSessionOf(const WindowTree& window)
{
    return window.states().find<FocusSessionProvider>();
}

FocusTrayManager* startFocusTray(EngineContext& engine)
{
    // A later call returns the manager made by the first, so a second tray item is not created.
    if (FocusTrayManager* running = engine.findService<FocusTrayManager>())
        return running;
    // An engine without a focus session gets no tray item and no log line. The test comes before
    // the service calls below, which ask for that session.
    if (!engine.isDefined<FocusSessionProvider>() && !engine.findService<FocusSessionProvider>())
        return nullptr;
    if (!FocusTrayManager::desktopHasTray()) {
        logTagged(u"Focus", QStringLiteral("this desktop has no tray: the focus session shows in "
                                           "its window only"));
        return nullptr;
    }
    return &engine.provide(std::make_unique<FocusTrayManager>(
        engine.service<FocusSessionProvider>(), engine.service<CaptureEventBus>(),
        FocusTrayManager::Options{}));
}

} // namespace tavora::focus
