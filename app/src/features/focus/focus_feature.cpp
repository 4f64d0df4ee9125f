#include "focus_feature.h"

#include "focus_screens.h"
#include "focus_session_provider.h"
#include "src/core/engine_context.h"
#include "src/multi_view_app.h"
#include "src/shell/command_environment.h"
#include "src/shell/feature_registry.h"
#include "src/shell/palette_entries.h"
#include "src/shell/palette_order.h"
#include "src/shell/window_states.h"

namespace tavora::focus {

void registerFeature(FeatureRegistry& registry)
{
    EngineContext& engine = registry.engine();
    if (!engine.isDefined<FocusSessionProvider>() && !engine.findService<FocusSessionProvider>())
        engine.define<FocusSessionProvider>([](EngineContext& e) {
            return std::make_unique<FocusSessionProvider>(e.clock(), e.preferences());
        });
    registry.addWindowState([](WindowStates& states) {
        EngineContext& e = states.engine();
        if (states.servesEngineView()) {
            states.lend(e.service<FocusSessionProvider>());
            return;
        }
        states.own(std::make_unique<FocusSessionProvider>(e.clock(), e.preferences()),
                   [](FocusSessionProvider& provider) { provider.dispose(); });
    });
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
    start.run = [](const CommandEnvironment& env) { palette::opens(env, focusRequest())(); };
    registry.addAction(std::move(start));
}

FocusSessionProvider* focusSessionOf(const WindowTree& window)
{
    return window.states().find<FocusSessionProvider>();
}

} // namespace tavora::focus
