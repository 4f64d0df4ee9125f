#pragma once

#include <QList>
#include <QPointer>
#include <QString>
#include <qcoro/qcorotask.h>

#include "src/core/json.h"
#include "src/features/mindmaps/mindmap_index.h"
#include "src/features/notes/library/document_library.h"
#include "src/features/notes/library/document_meta.h"
#include "src/shared/data/flash_repository.h"

namespace tavora::assistant {

// The stores the agent reads and changes: the same ones the screens use. Any of them may be
// gone by the time a step runs; the tools then answer that they could not read.
struct AgentWorkspace {
    QPointer<FlashRepository> repo;
    QPointer<notes::DocumentLibrary> library;
    QPointer<mindmaps::MindmapIndex> mindmaps;
};

// Limits of what a read tool hands the model.
inline constexpr int kAgentReadMaxCards = 200;
inline constexpr qsizetype kAgentReadMaxNoteChars = 40000;

// The user's notes, newest first: the backend's index, followed by the notes of this
// device's folder indexes that it does not hold (all of them when the backend cannot be
// reached or nobody is signed in). The backend's index is refreshed first.
QCoro::Task<QList<notes::NoteRef>> agentNoteIndex(AgentWorkspace workspace);

// The mind maps of the user, after reloading their records from the backend.
QCoro::Task<QList<FlashMindmap>> agentMindmapRecords(AgentWorkspace workspace);

// "list_items", "read_note", "read_set" and "read_mindmap": text for the model. Never
// throws; failures come back as "Read failed: …".
QCoro::Task<QString> executeAgentReadTool(AgentWorkspace workspace, QString name, Json input);

} // namespace tavora::assistant
