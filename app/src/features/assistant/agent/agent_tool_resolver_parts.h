#pragma once

// The resolver's shared machinery, for its parts (sets and folders, cards, notes and maps,
// generation); not for other callers.

#include <QList>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

#include "agent_tool_resolver.h"
#include "src/shared/models/entities.h"
#include "src/shared/models/flash_entities.h"

namespace tavora::assistant::resolver_parts {

using RunFn = std::function<QCoro::Task<AgentActionResult>()>;

// Two blanks, a middle dot, two blanks: what sets apart candidates of the same name.
inline const QString kSuffixSeparator = QStringLiteral("  \u00B7  ");

QList<std::shared_ptr<FlashSet>> findSetAll(const AgentHost& host, const QString& name);
QList<std::shared_ptr<FlashFolder>> findFolderAll(const AgentHost& host, const QString& name);
int setCountOf(const AgentHost& host, const QString& folderId);
// The folder's name, "Home" for the top level or a folder that is gone.
QString folderNameOf(const AgentHost& host, const QString& folderId);
QString plural(qsizetype count, const QString& noun);

Resolved withAlternates(Resolved primary, QList<Resolved> alternates);
std::optional<Resolved> withSet(const AgentHost& host, const QString& name,
                                const std::function<Resolved(const FlashSet&)>& build);
std::optional<Resolved> withFolder(const AgentHost& host, const QString& name,
                                   const std::function<Resolved(const FlashFolder&)>& build);
// The first candidate with the others as alternates; none for no candidate.
std::optional<Resolved> firstWithAlternates(QList<Resolved> candidates);

// Each part resolves the tools it knows; `handled` is false for a name it does not know.
std::optional<Resolved> resolveSetOrFolderTool(AgentHost& host, const QString& name,
                                               const Json& input, bool& handled);
std::optional<Resolved> resolveCardTool(AgentHost& host, const QString& name, const Json& input,
                                        bool& handled);
QCoro::Task<std::optional<Resolved>> resolveDocumentTool(AgentHost& host, QString name, Json input,
                                                         bool& handled);

} // namespace tavora::assistant::resolver_parts
