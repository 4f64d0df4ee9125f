/*
 * Takes the tool calls of the model through the user's consent and reports what became of them.
 * confirmAndRunToolCalls works strictly in order: questions and read tools are settled at once,
 * while another call passes an argument check, a look-up, a choice among candidates and a question
 * set by its tier before its action runs. The window under the dialogs can vanish during a
 * co_await, so the pass checks for it again before it shows anything more. The stored "always
 * allow" answer links the calls: one reply can set it, and later mutate calls read it.
 * summarizeAgentOutcomes turns the collected outcomes into chat text.
 */
#include "agent_confirmation.h"

#include <QSet>
#include <exception>

#include "agent_tool_arguments.h"
#include "agent_tool_resolver.h"
#include "src/core/preferences.h"
#include "src/features/cards/cards_screens.h"
#include "src/features/library/library_screens.h"

namespace tavora::assistant {

// The fallback makes an unlisted tool ask instead of running silently. A new deleting tool has to
// be added to the destructive set, or a stored "always allow" could let it run without a question.
ConfirmTier confirmTierFor(const QString& toolName)
{
    static const QSet<QString> read{
        QStringLiteral("open_item"),      QStringLiteral("whats_due"),
        QStringLiteral("start_test"),     QStringLiteral("start_spaced_repetition"),
        QStringLiteral("fact_check_set"), QStringLiteral("find_duplicates_set"),
    };
    static const QSet<QString> destructive{
        QStringLiteral("delete_set"),     QStringLiteral("delete_folder"),
        QStringLiteral("delete_card"),    QStringLiteral("delete_note"),
        QStringLiteral("delete_mindmap"),
    };
    if (read.contains(toolName))
        return ConfirmTier::read;
    if (destructive.contains(toolName))
        return ConfirmTier::destructive;
    return ConfirmTier::mutate;
}

bool AgentConfirmPreferences::mutateAlwaysAllowed() const
{
    // A value that was never stored counts as not allowed, so the first mutate call asks.
    return m_preferences.getBool(QString::fromLatin1(kKey)).value_or(false);
}

// Works one way: this class has no method that withdraws the permission.
void AgentConfirmPreferences::setMutateAlwaysAllowed()
{
    m_preferences.setBool(QString::fromLatin1(kKey), true);
}

// Not the same as ConfirmTier::read. The names here skip the argument check and the look-up and
// leave no outcome, whereas open_item, of the read tier, goes through both and is spared only the
// question.
bool isAgentReadTool(const QString& toolName)
{
    return toolName == QLatin1String("list_items") || toolName == QLatin1String("read_note") ||
           toolName == QLatin1String("read_set") || toolName == QLatin1String("read_mindmap");
}

// An action without an editor listed here, or an empty one, gives none, and the question is then
// shown without a button.
std::optional<AgentManualFallback> agentManualFallbackFor(const QString& relatedAction)
{
    if (relatedAction == QLatin1String("create_card") ||
        relatedAction == QLatin1String("generate_cards_for_set"))
        return AgentManualFallback{QStringLiteral("Set up the cards manually"),
                                   cards::cardComposerRequest(QString())};
    if (relatedAction == QLatin1String("create_set"))
        return AgentManualFallback{QStringLiteral("Create the set manually"),
                                   library::newSetRequest()};
    if (relatedAction == QLatin1String("create_folder"))
        return AgentManualFallback{QStringLiteral("Create the folder manually"),
                                   library::newFolderRequest()};
    return std::nullopt;
}

QString agentMalformedLabel(const AgentToolCall& call, const QString& why)
{
    return QStringLiteral("The request for ") + call.name + QStringLiteral(" was malformed: ") +
           why;
}

QString agentTargetHint(const AgentToolCall& call)
{
    // The order is the priority: with both "name" and "set_name" present, the latter wins. A null
    // counts as absent, but an empty string ends the search and gives an empty hint.
    for (const char* key : {"set_name", "folder_name", "name", "query"}) {
        if (!call.input.is_object())
            break;
        const auto it = call.input.find(key);
        if (it == call.input.end() || it->is_null())
            continue;
        if (it->is_string())
            return QString::fromStdString(it->get<std::string>());
        // Other types are shown as JSON text, so the number 7 gives 7.
        return QString::fromStdString(it->dump());
    }
    return QStringLiteral("?");
}

namespace {

// Leaves the fallback fields unset; only the ask_user branch fills them in afterwards.
AgentRunOutcome outcomeOf(QString label, AgentRunStatus status, QString message = {})
{
    AgentRunOutcome outcome;
    outcome.label = std::move(label);
    outcome.status = status;
    outcome.message = std::move(message);
    return outcome;
}

// Without a `result`, `error` says why and is not empty; with one, `error` stays empty.
struct RunAttempt {
    std::optional<AgentActionResult> result;
    QString error;
};

// An action that throws is one failed call, not the end of the pass.
QCoro::Task<RunAttempt> attemptRun(std::function<QCoro::Task<AgentActionResult>()> run)
{
    RunAttempt attempt;
    try {
        // Calling an empty std::function would throw, and its technical text would reach the user
        // as the message.
        if (!run) {
            attempt.error = QStringLiteral("Nothing to run");
            co_return attempt;
        }
        // `run` is a by-value parameter, so the callable and its captures stay alive in this frame
        // until the task ends. A lambda coroutine reads its captures through that object even
        // after it has been suspended.
        auto running = run();
        attempt.result = co_await std::move(running);
    } catch (const std::exception& error) {
        attempt.error = QString::fromUtf8(error.what());
        if (attempt.error.isEmpty())
            attempt.error = QStringLiteral("Something went wrong");
    } catch (...) {
        attempt.error = QStringLiteral("Something went wrong");
    }
    co_return attempt;
}

// The parameters are taken by value so that they outlast the caller's expressions while the read
// is suspended. A missing reader or a failed read gives an empty string.
QCoro::Task<QString> readQuietly(std::function<QCoro::Task<QString>(QString, Json)> read,
                                 QString name, Json input)
{
    try {
        if (read) {
            auto reading = read(std::move(name), std::move(input));
            co_return co_await std::move(reading);
        }
    } catch (...) {
        // A read tool changes nothing; its failure is the model's business, not the user's.
    }
    co_return QString();
}

} // namespace

// Both parameters are copies because the pass stays suspended while dialogs are open. Leaving the
// loop early drops the remaining calls without an outcome, so the list can be shorter than
// `calls`.
QCoro::Task<QList<AgentRunOutcome>> confirmAndRunToolCalls(AgentConfirmDeps deps,
                                                           QList<AgentToolCall> calls)
{
    QList<AgentRunOutcome> outcomes;
    AgentPrompter* prompter = deps.prompter;
    // A null prompter counts as unmounted, so the pass then ends before its first call with an
    // empty list.
    const auto mounted = [prompter] { return prompter && prompter->isMounted(); };
    for (const AgentToolCall& call : std::as_const(calls)) {
        if (!mounted())
            break;
        if (call.name == QLatin1String("ask_user")) {
            const QString question = agentTextArg(call.input, "question");
            if (question.isEmpty())
                continue;
            AgentRunOutcome outcome = outcomeOf(question, AgentRunStatus::question);
            if (auto fallback =
                    agentManualFallbackFor(agentTextArg(call.input, "related_action"))) {
                outcome.fallbackLabel = fallback->label;
                // Copies the opener and the request, because the button can be pressed after this
                // pass and its locals are gone.
                outcome.fallbackAction = [open = deps.openScreen,
                                          request = fallback->request]() -> QCoro::Task<> {
                    if (open)
                        open(request);
                    co_return;
                };
            }
            outcomes.append(std::move(outcome));
            continue;
        }
        // Comes before the argument check, so a read tool with bad arguments still reaches
        // runReadTool.
        if (isAgentReadTool(call.name)) {
            auto reading = readQuietly(deps.runReadTool, call.name, call.input);
            co_await std::move(reading);
            continue;
        }
        // Has to precede the look-up; otherwise a call that lacks its name would be reported as a
        // target that could not be found.
        if (const std::optional<QString> malformed = agentMalformedArguments(call)) {
            outcomes.append(
                outcomeOf(agentMalformedLabel(call, *malformed), AgentRunStatus::malformed));
            continue;
        }

        std::optional<Resolved> resolved;
        if (deps.resolve) {
            auto resolving = deps.resolve(call);
            try {
                resolved = co_await std::move(resolving);
            } catch (...) {
                resolved.reset(); // a lookup that failed found nothing
            }
        }
        if (!resolved) {
            const QString hint = agentTargetHint(call);
            outcomes.append(
                outcomeOf(QStringLiteral("couldn't find a match for ") + u'"' + hint + u'"',
                          AgentRunStatus::notFound));
            // The window may have gone during the look-up. The outcome is recorded either way;
            // only the snack bar depends on the window.
            if (mounted())
                prompter->showSnack(QStringLiteral("Mirel: couldn't find a match for that (") +
                                    hint + QStringLiteral(")."));
            continue;
        }

        if (!resolved->alternates.isEmpty()) {
            if (!mounted())
                break;
            // The first match goes in front so that the picked index fits this list directly: for
            // A with the alternates B and C, index 2 is C.
            QList<Resolved> candidates{*resolved};
            candidates += resolved->alternates;
            QStringList labels;
            for (const Resolved& candidate : std::as_const(candidates))
                labels << candidate.label;
            auto picking = prompter->pickCandidate(labels);
            const std::optional<int> picked = co_await std::move(picking);
            // An index out of range is treated like a cancel, and the outcome carries the label of
            // the first candidate.
            if (!picked || *picked < 0 || *picked >= candidates.size()) {
                outcomes.append(outcomeOf(candidates.first().label, AgentRunStatus::cancelled));
                continue;
            }
            // Replaces the whole entry, so the label, the action and requiresConfirmation used
            // below are those of the picked candidate.
            resolved = candidates[*picked];
        }

        // The look-up or the picker may have outlived the window. Nothing runs then, not even a
        // read-tier action.
        if (!mounted())
            break;
        // In this switch `break` goes on to run the action, while `continue` gives up this call
        // and moves to the next.
        switch (confirmTierFor(call.name)) {
        case ConfirmTier::destructive: {
            auto asking = prompter->askDestructive(resolved->label);
            if (!co_await std::move(asking)) {
                outcomes.append(outcomeOf(resolved->label, AgentRunStatus::cancelled));
                continue;
            }
            break;
        }
        case ConfirmTier::mutate: {
            // Asks when the call insists on it, when no preferences are at hand, or when "always
            // allow" is not stored. A call that insists is asked about even with the permission
            // stored.
            bool ask = resolved->requiresConfirmation;
            if (!ask)
                ask = !(deps.preferences &&
                        AgentConfirmPreferences(*deps.preferences).mutateAlwaysAllowed());
            if (!ask)
                break;
            if (!mounted()) {
                outcomes.append(outcomeOf(resolved->label, AgentRunStatus::cancelled));
                continue;
            }
            auto asking = prompter->askMutate(resolved->label, !resolved->requiresConfirmation);
            const AgentMutateChoice choice = co_await std::move(asking);
            if (choice == AgentMutateChoice::cancel) {
                outcomes.append(outcomeOf(resolved->label, AgentRunStatus::cancelled));
                continue;
            }
            // For a call that must be confirmed each time, or without preferences, "always" counts
            // as a single allow.
            if (choice == AgentMutateChoice::always && !resolved->requiresConfirmation &&
                deps.preferences)
                AgentConfirmPreferences(*deps.preferences).setMutateAlwaysAllowed();
            break;
        }
        case ConfirmTier::read:
            break;
        }

        // The window is deliberately not checked here: consent already given is carried out even
        // if the window closed under the question. The check at the head of the loop then stops
        // the pass.
        auto running = attemptRun(resolved->run);
        const RunAttempt attempt = co_await std::move(running);
        // No result means the action threw or was empty. A result that is not ok keeps "not found"
        // apart from other failures.
        if (!attempt.result)
            outcomes.append(outcomeOf(resolved->label, AgentRunStatus::failed, attempt.error));
        else if (attempt.result->ok)
            outcomes.append(outcomeOf(resolved->label, AgentRunStatus::done));
        else
            outcomes.append(outcomeOf(resolved->label,
                                      attempt.result->notFound ? AgentRunStatus::notFound
                                                               : AgentRunStatus::failed,
                                      attempt.result->message));
    }
    co_return outcomes;
}

QString summarizeAgentOutcomes(const QList<AgentRunOutcome>& outcomes)
{
    // Also reached when the pass ran only read tools, since those leave no outcome.
    if (outcomes.isEmpty())
        return QStringLiteral("I didn't find anything to do.");
    QStringList lines;
    for (const AgentRunOutcome& outcome : outcomes) {
        switch (outcome.status) {
        case AgentRunStatus::done:
            lines << QStringLiteral("\u2705 ") + outcome.label;
            break;
        case AgentRunStatus::cancelled:
            lines << QStringLiteral("\u23F8\uFE0F Skipped: ") + outcome.label;
            break;
        case AgentRunStatus::question:
            lines << QStringLiteral("\u2753 ") + outcome.label;
            break;
        case AgentRunStatus::notFound:
            // A failed look-up has its whole sentence in the label and no message; an action that
            // missed its target brings a message, which then stands alone.
            lines << (outcome.message.isEmpty() ? outcome.label : outcome.message);
            break;
        case AgentRunStatus::malformed:
            lines << QStringLiteral("\u26A0\uFE0F ") + outcome.label;
            break;
        case AgentRunStatus::failed:
            lines << QStringLiteral("\u26A0\uFE0F ") + outcome.label +
                         (outcome.message.isEmpty() ? QString()
                                                    : QStringLiteral(" \u2014 ") + outcome.message);
            break;
        }
    }
    return lines.join(u'\n');
}

} // namespace tavora::assistant
