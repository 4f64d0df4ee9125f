#include "agent_runner.h"

namespace tavora::assistant {

RunConversation agentRunner(EngineContext&)
{
    // Until the loop is wired, every message goes to the retrieval chat.
    return [](QWidget*, std::optional<QString>, QString, std::function<void(QString)>, QString,
              QList<ChatMessage>, QList<ChatAttachment>)
               -> QCoro::Task<std::optional<AgentConversationResult>> { co_return std::nullopt; };
}

} // namespace tavora::assistant
