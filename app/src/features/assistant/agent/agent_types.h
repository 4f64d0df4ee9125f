#pragma once

#include <QList>
#include <QString>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

#include "src/shared/services/agent_response.h"

namespace tavora::assistant {

// What became of one tool call. `failed` and `malformed` are ours: an action that ran and
// could not do its work (nothing found when it ran, a write refused) is never reported as done,
// and a call whose arguments cannot be read is never reported as a search that found nothing.
enum class AgentRunStatus { done, cancelled, question, notFound, failed, malformed };

struct AgentRunOutcome {
    QString label; // the action's label, the question, or the not-found text
    AgentRunStatus status = AgentRunStatus::done;
    // Why a run failed, for the user; empty otherwise.
    QString message;
    // Questions only: a button that lets the user do it by hand.
    std::optional<QString> fallbackLabel;
    std::function<QCoro::Task<>()> fallbackAction;
};

// What running a confirmed action gave. Not ok means it did nothing (its message says why);
// `notFound` when that is because its item was not there.
struct AgentActionResult {
    bool ok = true;
    QString message;
    bool notFound = false;

    static AgentActionResult done(QString message = {}) { return {true, std::move(message)}; }
    static AgentActionResult failed(QString message) { return {false, std::move(message)}; }
    static AgentActionResult missing(QString message) { return {false, std::move(message), true}; }
};

// One tool call made concrete: what the confirmation shows, the work it runs, and the other
// items the user may have meant.
struct Resolved {
    QString label;
    std::function<QCoro::Task<AgentActionResult>()> run;
    QList<Resolved> alternates;
    bool requiresConfirmation = false;
};

// A name as the agent's labels and messages show it, in straight double quotes.
inline QString agentQuoted(const QString& text)
{
    return u'"' + text + u'"';
}

struct AgentConversationResult {
    QList<AgentRunOutcome> outcomes;
    std::optional<QString> text;
};

} // namespace tavora::assistant
