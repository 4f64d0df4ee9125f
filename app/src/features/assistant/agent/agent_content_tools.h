#pragma once

#include <QString>
#include <functional>
#include <vector>

#include "agent_content_ops.h"
#include "agent_read_tools.h"
#include "src/features/notes/model/document_model.h"

namespace tavora::assistant {

// The blocks of a note written in Markdown (markdownToNoteBlocks).
using NoteBlocksFromMarkdown = std::function<std::vector<notes::BlockNode>(const QString&)>;

// Markdown longer than this is not turned into a note or a map.
inline constexpr qsizetype kAgentMaxMarkdownChars = 200000;

// The agent's note and mind-map work through the stores the screens use. Nothing throws: a
// step that could not be done comes back not ok with the reason, never as done.
class AgentContentTools final : public AgentContentOps {
public:
    AgentContentTools(AgentWorkspace workspace, NoteBlocksFromMarkdown toBlocks);

    QCoro::Task<QList<AgentItemRef>> findNotes(QString query) override;
    QCoro::Task<QList<AgentItemRef>> findMindmaps(QString query) override;

    QCoro::Task<AgentActionResult> createNoteWithContent(QString folderId, QString title,
                                                         QString markdown) override;
    QCoro::Task<AgentActionResult> createMindmapWithContent(QString folderId, QString title,
                                                            QString markdownOutline) override;
    QCoro::Task<AgentActionResult> renameNote(AgentItemRef note, QString newName) override;
    QCoro::Task<AgentActionResult> deleteNote(AgentItemRef note) override;
    QCoro::Task<AgentActionResult> renameMindmap(AgentItemRef map, QString newName) override;
    QCoro::Task<AgentActionResult> deleteMindmap(AgentItemRef map) override;
    QCoro::Task<AgentActionResult> moveMindmap(AgentItemRef map, QString folderId,
                                               QString folderName) override;
    QCoro::Task<AgentActionResult> duplicateMindmap(AgentItemRef map) override;

private:
    // The folder is the library's root (empty) or one of the user's own folders.
    bool isOwnFolder(const QString& folderId) const;
    std::optional<FlashMindmap> heldMindmap(const QString& id) const;

    AgentWorkspace m_ws;
    NoteBlocksFromMarkdown m_toBlocks;
};

} // namespace tavora::assistant
