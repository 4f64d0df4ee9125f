#pragma once

#include <QJsonArray>
#include <QJsonObject>

namespace tavora::backend {

// "agent_act": the assistant acting on the learner's library through the App's tools, spoken to
// the provider as OpenAI-compatible tool calls. The server keeps nothing between requests: each
// reply carries the conversation so far, in the provider's message format, in "conversation",
// and a follow-up sends it back in "raw_messages" with the App's tool results appended.
struct AgentTurn {
    QJsonArray messages;     // for the provider: the system message, then the conversation
    QJsonArray conversation; // the provider's messages so far, without the system message
};

// The provider's messages for the App's request ("message", "history", "attachments",
// "context", or "raw_messages" on a follow-up). Throws AiFailure (400) for a conversation that
// is not one this server could have handed out.
AgentTurn agentTurn(const QJsonObject& request);
// The App's tools as the provider's function definitions ("tools" of the request).
QJsonArray agentTools();
// The App's reply ("text", "tool_calls", "needs_tool_results", "conversation") from the
// provider's assistant message; tools the App does not have are left out. Throws AiFailure when
// nothing is usable.
QJsonObject agentReply(const QJsonObject& assistantMessage, const AgentTurn& turn);

} // namespace tavora::backend
