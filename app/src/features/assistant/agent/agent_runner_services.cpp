/*
 * Builds the agent that a screen can start and wires one conversation to the window's services.
 * agentRunner returns a function that remembers the window; each call to it makes a WindowAgent
 * with its own stores, host and prompter, packs them into callbacks and hands these to
 * runAgentConversation. Tool calls travel from there to the read tools or through the confirmation
 * pass, which resolves them against the host.
 */
#include "agent_runner.h"

#include <QPointer>
#include <QWidget>
#include <memory>

#include "agent_confirmation.h"
#include "agent_content_tools.h"
#include "agent_conversation.h"
#include "agent_prompter_dialogs.h"
#include "agent_read_tools.h"
#include "agent_tool_resolver.h"
#include "agent_tool_resolver_services.h"
#include "src/core/engine_context.h"
#include "src/core/preferences.h"
#include "src/features/mindmaps/mindmap_index.h"
#include "src/features/notes/import/markdown_to_blocks.h"
#include "src/features/notes/library/document_library.h"
#include "src/multi_view_app.h"
#include "src/shared/data/flash_repository.h"
#include "src/shared/services/ai_service.h"

namespace tavora::assistant {

namespace {

// Everything one conversation holds on to, alive until it ends whatever happens to the
// screen that started it.
struct WindowAgent {
    // Members are destroyed in reverse order, so the content tools outlive the host that was made
    // from them. Keep `content` above `host`.
    AgentWorkspace workspace;
    std::unique_ptr<AgentContentTools> content;
    std::unique_ptr<AgentHost> host;
    std::unique_ptr<AgentPrompterDialogs> prompter;
};

// The parameters are taken by value, as the coroutine still needs them after its caller has
// returned.
QCoro::Task<std::optional<AgentConversationResult>>
runWindowAgent(QPointer<WindowTree> window, QPointer<QWidget> view,
               std::optional<QString> contextName, QString message,
               std::function<void(QString)> progress, QString tier, QList<ChatMessage> history,
               QList<ChatAttachment> attachments, std::optional<QString> folderId)
{
    // Without a running window and a live view there is no result. The engine may be used only
    // past this check.
    if (!window || window->engine().isShutDown() || !view)
        co_return std::nullopt;
    EngineContext& e = window->engine();
    auto agent = std::make_shared<WindowAgent>();
    agent->workspace =
        AgentWorkspace{&e.service<FlashRepository>(), &e.service<notes::DocumentLibrary>(),
                       &e.service<mindmaps::MindmapIndex>()};
    agent->content =
        std::make_unique<AgentContentTools>(agent->workspace, [](const QString& markdown) {
            return notes::markdownToNoteBlocks(markdown);
        });
    std::optional<AgentHost> host = agentHostFor(window, view, *agent->content);
    if (!host)
        co_return std::nullopt;
    agent->host = std::make_unique<AgentHost>(std::move(*host));
    agent->host->folderId = std::move(folderId);
    agent->prompter = std::make_unique<AgentPrompterDialogs>(view);

    // A copy of guarded pointers: a read started after a store has gone finds null and reports it.
    const AgentWorkspace workspace = agent->workspace;
    const auto readTool = [workspace](QString name, Json input) {
        return executeAgentReadTool(workspace, std::move(name), std::move(input));
    };
    AgentConfirmDeps confirm;
    confirm.prompter = agent->prompter.get();
    confirm.preferences = &e.preferences();
    // The callbacks share ownership of the agent, which keeps the host alive for as long as one of
    // them exists.
    confirm.resolve = [agent](AgentToolCall call) {
        return resolveAgentToolCall(*agent->host, std::move(call));
    };
    confirm.runReadTool = readTool;
    confirm.openScreen = [agent](ScreenRequest request) { agent->host->open(std::move(request)); };

    AgentConversationDeps deps;
    deps.agentAct = agentActThrough(e.service<AiService>());
    deps.readTool = readTool;
    // `confirm` holds the prompter as a bare pointer; capturing `agent` beside it keeps that
    // pointer valid.
    deps.confirmAndRun = [confirm, agent](QList<AgentToolCall> calls) {
        return confirmAndRunToolCalls(confirm, std::move(calls));
    };
    // Follows the view that started the conversation, not the window.
    deps.hostAlive = [view] { return !view.isNull(); };
    co_return co_await runAgentConversation(
        std::move(deps), std::move(contextName), std::move(message), std::move(progress),
        std::move(tier), std::move(history), std::move(attachments));
}

} // namespace

RunConversation agentRunner(WindowTree& tree)
{
    // The returned function may be kept longer than the window, so it holds a guarded pointer;
    // once the window is gone, a call gives no result.
    const QPointer<WindowTree> window(&tree);
    return [window](QWidget* host, std::optional<QString> contextName, QString message,
                    std::function<void(QString)> progress, QString tier, QList<ChatMessage> history,
                    QList<ChatAttachment> attachments, std::optional<QString> folderId) {
        return runWindowAgent(window, host, std::move(contextName), std::move(message),
                              std::move(progress), std::move(tier), std::move(history),
                              std::move(attachments), std::move(folderId));
    };
}

} // namespace tavora::assistant
