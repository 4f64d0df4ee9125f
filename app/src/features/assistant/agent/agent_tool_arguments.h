#pragma once

#include <QString>
#include <QStringList>
#include <optional>

#include "src/shared/services/agent_response.h"

namespace tavora::assistant {

// Why a tool call of the model cannot be read as the tool it names (an unknown tool, a required
// argument missing, blank or of the wrong JSON type), or none when it can. A call that names
// nothing of the user's is not malformed: its search finds nothing.
std::optional<QString> agentMalformedArguments(const AgentToolCall& call);

// The arguments `toolName` cannot do without; none for an unknown tool.
QStringList agentRequiredArguments(const QString& toolName);

} // namespace tavora::assistant
