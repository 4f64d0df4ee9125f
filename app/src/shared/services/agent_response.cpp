/*
 * Reads an assistant reply that is already parsed into the plain structs of the header.
 * AgentResponse::fromJson takes the top-level keys and passes both lists of calls to readObjects,
 * which lets the element type read itself; readInput supplies the arguments for either kind of
 * call.
 */
#include "src/shared/services/agent_response.h"

namespace tavora {

namespace {

Json readInput(const Json& json)
{
    const Json* input = optObject(json, "input");
    return input ? *input : Json::object();
}

// Each element of the array under `key` must be an object.
template <typename T>
std::optional<QList<T>> readObjects(const Json& json, std::string_view key)
{
    // A missing list gives none and an empty one an empty list; needsToolResults depends on that
    // difference.
    const Json* array = optArray(json, key);
    if (!array)
        return std::nullopt;
    QList<T> items;
    for (const Json& element : *array) {
        if (!element.is_object())
            throw JsonTypeError('"' + std::string(key) + "\" must hold objects only");
        items.append(T::fromJson(element));
    }
    return items;
}

} // namespace

AgentToolCall AgentToolCall::fromJson(const Json& json)
{
    return {readString(json, "name"), readInput(json)};
}

AgentPendingCall AgentPendingCall::fromJson(const Json& json)
{
    return {readString(json, "id"), readString(json, "name"), readInput(json)};
}

AgentResponse AgentResponse::fromJson(const Json& json)
{
    AgentResponse response;
    // Here the two cases may merge: without calls there is nothing to run.
    response.toolCalls =
        readObjects<AgentToolCall>(json, "tool_calls").value_or(QList<AgentToolCall>());
    response.text = optString(json, "text");
    response.needsToolResults = readObjects<AgentPendingCall>(json, "needs_tool_results");
    if (const Json* conversation = optArray(json, "conversation")) {
        QList<Json> messages;
        // Messages are copied whatever their JSON type, since nothing here interprets them.
        for (const Json& message : *conversation)
            messages.append(message);
        response.conversation = std::move(messages);
    }
    return response;
}

} // namespace tavora
