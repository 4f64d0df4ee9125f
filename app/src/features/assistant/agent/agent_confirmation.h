#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

#include "agent_types.h"
#include "src/shared/services/agent_response.h"
#include "src/shell/screen_request.h"

namespace tavora {
class Preferences;
}

namespace tavora::assistant {

// How much asking a tool needs: none, "Allow" / "Always allow" unless always allowed, or a
// question every time.
enum class ConfirmTier { read, mutate, destructive };

// A name the table does not know counts as mutate.
ConfirmTier confirmTierFor(const QString& toolName);

// The user's "Always allow" for mutate actions, shared by every window and kept across runs.
class AgentConfirmPreferences {
public:
    static constexpr char kKey[] = "mirel_mutate_always_allow";

    explicit AgentConfirmPreferences(Preferences& preferences) : m_preferences(preferences) {}
    bool mutateAlwaysAllowed() const;
    void setMutateAlwaysAllowed();

private:
    Preferences& m_preferences;
};

enum class AgentMutateChoice { allow, always, cancel };

// How the confirmation pass talks to the user. Dialogs are modal and answered one at a time.
class AgentPrompter {
public:
    virtual ~AgentPrompter() = default;

    // False once the widget the dialogs show over is gone.
    virtual bool isMounted() const = 0;
    // "Which one did you mean?": the index of the chosen label, none when cancelled.
    virtual QCoro::Task<std::optional<int>> pickCandidate(QStringList labels) = 0;
    // "Mirel wants to:" with Cancel and Allow, and "Always allow" when offered.
    virtual QCoro::Task<AgentMutateChoice> askMutate(QString label, bool offerAlwaysAllow) = 0;
    // "Mirel wants to:" with Cancel and "Do it"; true only for "Do it".
    virtual QCoro::Task<bool> askDestructive(QString label) = 0;
    virtual void showSnack(QString text) = 0;
};

// What the pass needs besides the prompter. `resolve` is resolveAgentToolCall over the
// window's host; `runReadTool` answers a read tool (its text is not used here).
struct AgentConfirmDeps {
    AgentPrompter* prompter = nullptr;
    Preferences* preferences = nullptr;
    std::function<QCoro::Task<std::optional<Resolved>>(AgentToolCall call)> resolve;
    std::function<QCoro::Task<QString>(QString name, Json input)> runReadTool;
    // Opens the manual editors of the questions' fallbacks.
    std::function<void(ScreenRequest)> openScreen;
};

// The tools the pass runs silently through runReadTool, recording nothing.
bool isAgentReadTool(const QString& toolName);

struct AgentManualFallback {
    QString label;
    ScreenRequest request;
};
// The button a question of the model offers for doing it by hand, by its "related_action".
std::optional<AgentManualFallback> agentManualFallbackFor(const QString& relatedAction);

// The outcome label of a call whose arguments cannot be read, `why` saying what is wrong.
QString agentMalformedLabel(const AgentToolCall& call, const QString& why);

// "first of set_name, folder_name, name, query" present as text, "?" when none is.
QString agentTargetHint(const AgentToolCall& call);

// Resolves, narrows down, confirms and runs each call in order; one outcome per call at
// most. A call whose arguments cannot be read is recorded as malformed, without a look-up; a
// run that throws or reports failure is recorded as failed with its message.
QCoro::Task<QList<AgentRunOutcome>> confirmAndRunToolCalls(AgentConfirmDeps deps,
                                                           QList<AgentToolCall> calls);

// The lines the chat shows under the answer.
QString summarizeAgentOutcomes(const QList<AgentRunOutcome>& outcomes);

} // namespace tavora::assistant
