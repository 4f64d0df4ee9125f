#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <optional>
#include <qcoro/qcorotask.h>

#include "src/core/json.h"

namespace tavora {

class SyncContext;

// The user's `notes_documents` rows. Every request is limited to his own rows; none fails (a
// failure is logged and gives the empty result) and signed out nothing is sent.
class NotesDocumentRows {
public:
    explicit NotesDocumentRows(SyncContext& context);

    // Reads.
    QCoro::Task<QList<Json>> listAllNotesDocs();
    QCoro::Task<QList<Json>> listNotesDocs(std::optional<QString> folderId);
    QCoro::Task<std::optional<Json>> loadNotesDocContent(QString docId);

    // Writes.
    QCoro::Task<> saveNotesDoc(Json content, std::optional<QString> folderId,
                               std::optional<QString> icon, QString docId, QString name,
                               bool nameManuallySet, QString preview);
    QCoro::Task<> setNotesDocIcon(QString docId, std::optional<QString> icon);
    QCoro::Task<> renameNotesDoc(QString docId, QString name, bool nameManuallySet);
    // Withdraws the note's publication first.
    QCoro::Task<> deleteNotesDoc(QString docId);

private:
    // The user's rows, newest first: the columns, narrowed by the filters.
    QCoro::Task<QList<Json>> _list(const char* operation, QString columns,
                                   QList<QPair<QString, QString>> filters);
    // PATCH of the user's row with that id.
    QCoro::Task<> _update(const char* operation, QString docId, Json changes);

    SyncContext& m_context;
};

} // namespace tavora
