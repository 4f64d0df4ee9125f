#pragma once

#include <QString>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

#include "src/features/assistant/agent/agent_runner.h"
#include "src/features/assistant/agent/agent_types.h"

class QWidget;

namespace tavora::assistant {

// The dialog that ends a palette question.
struct AgentQueryDialog {
    QString message;
    // Long answers scroll.
    bool scrollable = false;
    std::optional<QString> fallbackLabel;
    std::function<QCoro::Task<>()> fallbackAction;
};

// The last question (with its manual way when it has one), else the text, else nothing when
// the tools reported their own effects, else "I'm not sure how to help with that yet.".
std::optional<AgentQueryDialog>
agentQueryDialog(const std::optional<AgentConversationResult>& result);

struct AgentQueryServices {
    RunConversation runAgent;
    std::function<QCoro::Task<QString>()> getTier;
    // The title of the screen the palette was opened over, if it named one.
    std::function<std::optional<QString>()> contextName;
};

// The palette's free-text question: progress in a snack bar over `host`, the result in a
// dialog titled "Mirel".
QCoro::Task<> runAgentQuery(QWidget* host, AgentQueryServices services, QString query);

} // namespace tavora::assistant
