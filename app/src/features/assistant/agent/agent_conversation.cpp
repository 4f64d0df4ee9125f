/*
 * Carries one user message through the model and runs the tools it asks for. runAgentConversation
 * sends the first request, answers the pending calls in order, appends their results as a user
 * turn to the conversation the model returned, and repeats until a reply asks for no results, the
 * follow-up limit is reached, a request fails or the screen is found closed. The conv helpers wrap
 * the callbacks of AgentConversationDeps and give a fallback answer when one is not set. They take
 * the deps by reference, which holds because runAgentConversation keeps its own copy across each
 * await.
 */
#include "agent_conversation.h"
#include "agent_confirmation.h"
#include "agent_tool_arguments.h"

#include <QPointer>
#include <QStringList>
#include <exception>

#include "src/core/log.h"

namespace tavora::assistant {

namespace {

// A failed or throwing request both mean no reply: the loop must never end in an exception.
QCoro::Task<std::optional<AgentResponse>> convSend(const AgentConversationDeps& deps,
                                                   AgentActRequest request)
{
    if (!deps.agentAct)
        co_return std::nullopt;
    try {
        auto sending = deps.agentAct(std::move(request));
        // The await has to sit inside the try: a task's exception is rethrown at co_await, so
        // handing the task on without awaiting it would let the exception past the handlers.
        co_return co_await std::move(sending);
    } catch (const std::exception& e) {
        logTagged(u"Agent", QStringLiteral("request failed: ") + QString::fromUtf8(e.what()));
    } catch (...) {
        logTagged(u"Agent", QStringLiteral("request failed"));
    }
    co_return std::nullopt;
}

// Failures come back as text rather than as an exception, because the text becomes the tool's
// result and the model can then react to it.
QCoro::Task<QString> convRead(const AgentConversationDeps& deps, QString name, Json input)
{
    if (!deps.readTool)
        co_return QStringLiteral("Read failed: no workspace");
    try {
        auto reading = deps.readTool(std::move(name), std::move(input));
        co_return co_await std::move(reading);
    } catch (const std::exception& e) {
        co_return QStringLiteral("Read failed: ") + QString::fromUtf8(e.what());
    } catch (...) {
        co_return QStringLiteral("Read failed: unknown error");
    }
}

// Without a callback the list is empty, which agentToolResultText reports to the model as nothing
// run.
QCoro::Task<QList<AgentRunOutcome>> convConfirm(const AgentConversationDeps& deps,
                                                QList<AgentToolCall> calls)
{
    if (!deps.confirmAndRun)
        co_return QList<AgentRunOutcome>{};
    auto running = deps.confirmAndRun(std::move(calls));
    co_return co_await std::move(running);
}

// A conversation without a hostAlive callback counts as having a live screen.
bool convHostAlive(const AgentConversationDeps& deps)
{
    return !deps.hostAlive || deps.hostAlive();
}

} // namespace

std::function<QCoro::Task<std::optional<AgentResponse>>(AgentActRequest)>
agentActThrough(AiService& ai)
{
    const QPointer<AiService> service(&ai);
    // The QPointer turns null when the service is destroyed, so the function may be kept longer
    // than the service. It is tested anew at each call.
    return [service](AgentActRequest request) -> QCoro::Task<std::optional<AgentResponse>> {
        if (!service)
            co_return std::nullopt;
        co_return co_await service->agentAct(std::move(request));
    };
}

QString agentReadProgressText(const Json& input)
{
    // The first key with a usable value wins: {"set_name": "Bio"} gives Reading "Bio"…, while
    // {"set_name": 4} yields no text and falls through to the general line.
    for (const char* key : {"note_name", "set_name", "mindmap_name"}) {
        if (const auto value = looseString(input, key))
            return QStringLiteral("Reading \"") + *value + QStringLiteral("\"…");
    }
    return QStringLiteral("Looking at your workspace…");
}

QString agentToolResultText(const AgentToolCall& call, const QList<AgentRunOutcome>& outcomes)
{
    // With nothing recorded, the reason has to be worked out again from the call's own arguments.
    if (outcomes.isEmpty()) {
        const std::optional<QString> why = agentMalformedArguments(call);
        return QStringLiteral("Malformed: ") + why.value_or(QStringLiteral("nothing to do")) +
               QStringLiteral(". Nothing was run.");
    }
    // When a call left several outcomes, the last one speaks for it.
    const AgentRunOutcome& outcome = outcomes.last();
    const QString detail =
        outcome.message.isEmpty() ? QString() : QStringLiteral(" (") + outcome.message + u')';
    switch (outcome.status) {
    case AgentRunStatus::done:
        return QStringLiteral("Done: ") + outcome.label + detail + u'.';
    case AgentRunStatus::cancelled:
        return QStringLiteral("Skipped by the user: ") + outcome.label +
               QStringLiteral(". Nothing was changed; do not say it was done.");
    // No full stop is added after the label, since a question such as "Which one?" brings its own
    // mark.
    case AgentRunStatus::question:
        return QStringLiteral("Shown to the user as a question: ") + outcome.label +
               QStringLiteral(" Their answer will come as their next message.");
    // A message replaces the label here instead of following it in brackets, so the model reads
    // one plain reason.
    case AgentRunStatus::notFound:
        return QStringLiteral("Not found: ") +
               (outcome.message.isEmpty() ? outcome.label : outcome.message) +
               QStringLiteral(". Nothing was changed.");
    case AgentRunStatus::failed:
        return QStringLiteral("Failed: ") + outcome.label + detail + u'.';
    case AgentRunStatus::malformed:
        return QStringLiteral("Malformed: ") + outcome.label +
               QStringLiteral(". Nothing was run; call the tool again with every argument it "
                              "needs.");
    }
    return QString();
}

QCoro::Task<std::optional<AgentConversationResult>>
runAgentConversation(AgentConversationDeps deps, std::optional<QString> contextName,
                     QString message, std::function<void(QString)> progress, QString tier,
                     QList<ChatMessage> history, QList<ChatAttachment> attachments)
{
    // Capturing by reference is sound because progress is a parameter held in the coroutine frame.
    // An empty function means nobody listens.
    const auto report = [&progress](const QString& text) {
        if (progress)
            progress(text);
    };

    report(QStringLiteral("Thinking…"));
    AgentActRequest first;
    first.contextName = contextName;
    first.tier = tier;
    first.message = message;
    first.history = std::move(history);
    first.attachments = std::move(attachments);
    std::optional<AgentResponse> reply = co_await convSend(deps, std::move(first));

    QList<AgentRunOutcome> outcomes;
    // Once the screen is gone nothing more runs, and nobody is left to read a reply.
    bool closed = false;
    int followUps = 0;
    // The test is for the presence of the list, not its content: an empty list still makes a
    // follow-up. With a limit of 6, at most 7 requests go out, counting the first.
    while (reply && reply->needsToolResults && followUps < kAgentMaxFollowUps) {
        QList<Json> conversation = reply->conversation.value_or(QList<Json>{});
        Json results = Json::array();
        int answered = 0;
        for (const AgentPendingCall& call : *reply->needsToolResults) {
            QString result;
            // Reads and actions share this count, so the 51st call is the first refused. It still
            // gets a result, which keeps one answer for each pending id.
            if (++answered > kAgentMaxPendingPerReply) {
                result = QStringLiteral("Not run: too many tool calls in one reply.");
            } else if (isAgentReadTool(call.name)) {
                report(agentReadProgressText(call.input));
                result = co_await convRead(deps, call.name, call.input);
            } else if (closed || !convHostAlive(deps)) {
                closed = true;
                result = QStringLiteral("Not run: the assistant was closed.");
            } else {
                // Actions go one at a time, so the outcomes that come back belong to this call's
                // id and the next call starts only after this one has ended.
                const AgentToolCall action{call.name, call.input};
                QList<AgentToolCall> one;
                one.append(action);
                auto running = convConfirm(deps, std::move(one));
                const QList<AgentRunOutcome> ran = co_await std::move(running);
                outcomes += ran;
                result = agentToolResultText(action, ran);
            }
            results.push_back(Json{{"type", "tool_result"},
                                   {"tool_use_id", toJson(call.id)},
                                   {"content", toJson(result)}});
        }
        // The results gathered so far are dropped, as no further request will carry them.
        if (closed)
            break;
        conversation.append(Json{{"role", "user"}, {"content", std::move(results)}});

        report(QStringLiteral("Thinking…"));
        AgentActRequest next;
        next.contextName = contextName;
        next.tier = tier;
        // The raw messages already hold the whole exchange, so message, history and attachments
        // stay unset in a follow-up.
        next.rawMessages = std::move(conversation);
        ++followUps;
        reply = co_await convSend(deps, std::move(next));
    }

    // Work that already ran must still be reported, so a failed request gives none only when there
    // are no outcomes. A closed screen gives a result even without outcomes, but never a text.
    if (closed || !reply) {
        if (outcomes.isEmpty() && !closed)
            co_return std::nullopt;
        AgentConversationResult result;
        result.outcomes = std::move(outcomes);
        co_return result;
    }

    // Calls that come without a request for their results run last; the model never hears of
    // them, so the outcome lines are all that tells of them.
    if (!reply->toolCalls.isEmpty()) {
        AgentConversationResult result;
        result.outcomes = std::move(outcomes);
        // The screen may have gone during the last request, so it is asked again before a dialog
        // is opened.
        if (!convHostAlive(deps))
            co_return result;
        auto running = convConfirm(deps, reply->toolCalls);
        result.outcomes += co_await std::move(running);
        result.text = reply->text;
        co_return result;
    }

    const QString text = reply->text.value_or(QString()).trimmed();
    // Outcomes alone are enough for a result; its text then stays unset rather than blank.
    if (text.isEmpty() && outcomes.isEmpty())
        co_return std::nullopt;
    AgentConversationResult result;
    result.outcomes = std::move(outcomes);
    if (!text.isEmpty())
        result.text = text;
    co_return result;
}

} // namespace tavora::assistant
