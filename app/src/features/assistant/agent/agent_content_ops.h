#pragma once

#include <QList>
#include <QString>
#include <qcoro/qcorotask.h>

#include "agent_types.h"

namespace tavora::assistant {

// A note or a mind map of the user's, as the agent finds it by name.
struct AgentItemRef {
    QString id;
    QString name;
    QString folderId;
};

// The agent's work on notes and mind maps. Lookups happen before the user confirms, so that
// the confirmation names the stored item; the changes act on exactly that item.
class AgentContentOps {
public:
    virtual ~AgentContentOps() = default;

    // Every note or map the name may mean (bestByNameAll), the best first. Notes come from the
    // backend's index of the user's notes, or from this device's indexes when it cannot be
    // reached.
    virtual QCoro::Task<QList<AgentItemRef>> findNotes(QString query) = 0;
    virtual QCoro::Task<QList<AgentItemRef>> findMindmaps(QString query) = 0;

    virtual QCoro::Task<AgentActionResult> createNoteWithContent(QString folderId, QString title,
                                                                 QString markdown) = 0;
    virtual QCoro::Task<AgentActionResult> createMindmapWithContent(QString folderId, QString title,
                                                                    QString markdownOutline) = 0;
    virtual QCoro::Task<AgentActionResult> renameNote(AgentItemRef note, QString newName) = 0;
    virtual QCoro::Task<AgentActionResult> deleteNote(AgentItemRef note) = 0;
    virtual QCoro::Task<AgentActionResult> renameMindmap(AgentItemRef map, QString newName) = 0;
    virtual QCoro::Task<AgentActionResult> deleteMindmap(AgentItemRef map) = 0;
    // Changes the folder only; a map whose content cannot be read is not written.
    virtual QCoro::Task<AgentActionResult> moveMindmap(AgentItemRef map, QString folderId,
                                                       QString folderName) = 0;
    virtual QCoro::Task<AgentActionResult> duplicateMindmap(AgentItemRef map) = 0;
};

} // namespace tavora::assistant
