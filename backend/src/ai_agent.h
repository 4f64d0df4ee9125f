#pragma once

#include <QJsonArray>
#include <QJsonObject>

namespace tavora::backend {

// "agent_act": the assistant acting on the learner's library through the App's tools. The
// server keeps nothing between requests: each reply carries the conversation so far in
// "conversation", and a follow-up sends it back in "raw_messages" with the tool results
// appended.
struct AgentTurn {
    QJsonArray messages;     // for the model
    QJsonArray conversation; // what the reply hands back, before the model's answer
};

AgentTurn agentTurn(const QJsonObject& request);
// The App's reply ("text", "tool_calls", "needs_tool_results", "conversation") from the model's
// JSON; tools the App does not have are left out. Throws AiFailure when nothing is usable.
QJsonObject agentReply(const QJsonObject& modelReply, const AgentTurn& turn);

} // namespace tavora::backend
