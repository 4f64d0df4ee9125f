#pragma once

#include <QList>
#include <QString>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

#include "agent_types.h"
#include "src/core/json.h"
#include "src/shared/services/agent_response.h"
#include "src/shared/services/ai_results.h"
#include "src/shared/services/ai_service.h"

namespace tavora::assistant {

// What one conversation talks to. Each is called on the window's event loop.
struct AgentConversationDeps {
    // One "agent_act" request; none when it failed (AiService::agentAct).
    std::function<QCoro::Task<std::optional<AgentResponse>>(AgentActRequest)> agentAct;
    // A read tool's answer for the model (executeAgentReadTool).
    std::function<QCoro::Task<QString>(QString name, Json input)> readTool;
    // Resolves, confirms and runs the calls in order.
    std::function<QCoro::Task<QList<AgentRunOutcome>>(QList<AgentToolCall>)> confirmAndRun;
    // Whether the screen that asked can still show dialogs.
    std::function<bool()> hostAlive;
};

// AiService::agentAct for the deps; a service that is gone answers like a failed request.
std::function<QCoro::Task<std::optional<AgentResponse>>(AgentActRequest)>
agentActThrough(AiService& ai);

// Follow-up requests of one conversation.
inline constexpr int kAgentMaxFollowUps = 6;
// Pending calls of one reply that are answered; the rest are told they did not run.
inline constexpr int kAgentMaxPendingPerReply = 50;

// What the model is told of one action call it asked for, from what became of it (no outcome:
// nothing was recorded, as for a question without text). The model writes its reply from these,
// so each says whether the work was done, skipped by the user, found nothing, failed or could
// not be read.
QString agentToolResultText(const AgentToolCall& call, const QList<AgentRunOutcome>& outcomes);

// The user's message through the model. Its read tools are answered here; each other call is
// confirmed and run as it comes, and its real result goes back to the model before it goes on.
// None when there is neither an outcome nor text.
QCoro::Task<std::optional<AgentConversationResult>>
runAgentConversation(AgentConversationDeps deps, std::optional<QString> contextName,
                     QString message, std::function<void(QString)> progress, QString tier,
                     QList<ChatMessage> history = {}, QList<ChatAttachment> attachments = {});

// The progress text shown while a read tool runs.
QString agentReadProgressText(const Json& input);

} // namespace tavora::assistant
