#pragma once

#include <QList>
#include <QString>
#include <optional>

#include "src/core/json.h"

namespace tavora {

// One tool call of the assistant that is to be resolved, confirmed and run.
struct AgentToolCall {
    QString name;
    Json input = Json::object();

    static AgentToolCall fromJson(const Json& json);
};

// A tool call whose result the model waits for; its id goes back as "tool_use_id".
struct AgentPendingCall {
    QString id;
    QString name;
    Json input = Json::object();

    static AgentPendingCall fromJson(const Json& json);
};

// One reply of "agent_act". A value of the wrong JSON type anywhere throws JsonTypeError.
struct AgentResponse {
    QList<AgentToolCall> toolCalls;
    std::optional<QString> text;
    // Present, even empty, while the model waits for tool results; none for a final reply.
    std::optional<QList<AgentPendingCall>> needsToolResults;
    // The conversation in the model's own format, sent back unchanged in the next request.
    std::optional<QList<Json>> conversation;

    static AgentResponse fromJson(const Json& json);
};

} // namespace tavora
