#pragma once

#include <QList>
#include <QString>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

#include "agent_types.h"
#include "src/shared/services/ai_results.h"

class QWidget;

namespace tavora {
class WindowTree;
}

namespace tavora::assistant {

// One agent conversation started from a screen: `host` is the widget its dialogs and snack
// bars show over; the conversation stops asking once it is gone. `folderId` is the folder the
// chat is about, where the sets it makes go; none for the top level.
using RunConversation = std::function<QCoro::Task<std::optional<AgentConversationResult>>(
    QWidget* host, std::optional<QString> contextName, QString message,
    std::function<void(QString)> progress, QString tier, QList<ChatMessage> history,
    QList<ChatAttachment> attachments, std::optional<QString> folderId)>;

// The window's agent: the loop over AiService with the read tools, the resolver and the
// confirmation pass, acting through the window's services.
RunConversation agentRunner(WindowTree& window);

} // namespace tavora::assistant
