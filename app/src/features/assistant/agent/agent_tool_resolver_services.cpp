/*
 * Builds the AgentHost through which the assistant's tools reach one window. Plain pointers to the
 * home state, the engine's services and `content` are borrowed, so these must outlive the host.
 * The callbacks hold QPointers instead and look at them on each call, so a late call finds a null
 * pointer once the app or the widget is gone.
 */
#include "agent_tool_resolver_services.h"

#include <QPointer>

#include "src/app.h"
#include "src/core/engine_context.h"
#include "src/multi_view_app.h"
#include "src/shared/data/flash_repository.h"
#include "src/shared/services/agent_editor_context.h"
#include "src/shared/widgets/snack_bar.h"

namespace tavora::assistant {

std::optional<AgentHost> agentHostFor(WindowTree* tree, QWidget* widget, AgentContentOps& content)
{
    if (!tree || !widget)
        return std::nullopt;
    EngineContext& engine = tree->engine();
    AgentHost host;
    host.home = &tree->homeState();
    host.repository = &engine.service<FlashRepository>();
    host.content = &content;
    host.editor = &engine.service<AgentEditorContext>();
    host.preferences = &engine.preferences();
    host.useAiService(engine.service<AiService>());

    const QPointer<ZendroApp> app(tree->app());
    const QPointer<QWidget> over(widget);
    // Built anew on each call; without an app the list is empty, so no command matches.
    host.navCommands = [app] {
        return app ? buildAppNavCommands(app->commandEnvironment()) : QList<AppNavCommand>();
    };
    host.openScreen = [app](ScreenRequest request) {
        if (app)
            app->openScreen(std::move(request));
    };
    // Without the widget, or a snack bar host for it, the message is dropped.
    host.showSnack = [over](QString text, std::chrono::milliseconds duration) {
        if (SnackBarHost* bars = over ? SnackBarHost::of(over) : nullptr)
            bars->showMessage(SnackBarMessage{.text = text, .duration = duration});
    };
    host.hideSnack = [over] {
        if (SnackBarHost* bars = over ? SnackBarHost::of(over) : nullptr)
            bars->dismissCurrent();
    };
    host.isMounted = [over] { return !over.isNull(); };
    return host;
}

} // namespace tavora::assistant
