#pragma once

#include <optional>

#include "agent_tool_resolver.h"

class QWidget;

namespace tavora {
class WindowTree;
}

namespace tavora::assistant {

class AgentContentOps;

// The host of a conversation of `tree`'s window shown over `widget` (a sheet over the window
// may lie outside the tree): the window's home state, the engine's repository, editor slots,
// preferences and AI client, the window's navigator, "Open …" commands and snack bars over
// the widget. None without a tree. `content` must outlive the host.
std::optional<AgentHost> agentHostFor(WindowTree* tree, QWidget* widget, AgentContentOps& content);

} // namespace tavora::assistant
