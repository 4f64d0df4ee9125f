#pragma once

#include <optional>

#include "agent_tool_resolver.h"

class QWidget;

namespace tavora::assistant {

class AgentContentOps;

// The host of a conversation shown over `widget`: its window's home state, the engine's
// repository, editor slots, preferences and AI client, the window's navigator, "Open …"
// commands and snack bars. None when the widget belongs to no window. `content` must outlive
// the host.
std::optional<AgentHost> agentHostFor(QWidget* widget, AgentContentOps& content);

} // namespace tavora::assistant
