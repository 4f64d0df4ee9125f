#pragma once

#include <QList>
#include <QObject>
#include <QPair>
#include <QString>
#include <optional>
#include <qcoro/qcorotask.h>

#include "src/core/json.h"
#include "src/core/lazy_peer.h"
#include "src/core/timestamp.h"

namespace tavora {
class ArtifactUnpublisher;
class BackendClient;
class Clock;
} // namespace tavora

namespace tavora::notes {

// The signed-in user's `notes_documents` rows, over the engine's backend client. Every request
// is limited to his own rows; none but the fetches fails (a failure is logged as
// "❌ <operation> failed: ..." and gives the empty result: nothing, none, an empty list, false)
// and signed out nothing is sent. The writes answer whether the backend took them: the
// library keeps a write it did not take in its outbox. One per engine, defined by the notes
// feature.
//
// Coroutine arguments are taken by value: callers may pass temporaries that die while the
// call is suspended.
class NotesDocumentRows : public QObject {
    Q_OBJECT
public:
    // The unpublisher is found when a note is deleted; without one nothing is withdrawn.
    NotesDocumentRows(BackendClient& client, Clock& clock,
                      LazyPeer<ArtifactUnpublisher> unpublisher);
    ~NotesDocumentRows() override;

    // Who the rows are of; none signed out.
    std::optional<QString> userId() const;

    // All rows with id, name, folder_id, icon and updated_at, newest first.
    QCoro::Task<QList<Json>> listAllNotesDocs();
    // Rows of one folder (none: the library's root) with id, name, preview,
    // name_manually_set, folder_id, icon and updated_at, newest first.
    QCoro::Task<QList<Json>> listNotesDocs(std::optional<QString> folderId);
    // The document JSON object; none when there is no such row of the user.
    QCoro::Task<std::optional<Json>> loadNotesDocContent(QString docId);
    // The row without its content (the columns of listNotesDocs); none when there is no such
    // row of the user.
    QCoro::Task<std::optional<Json>> loadNotesDocRow(QString docId);
    // The same two, but a failed request throws, so that the outbox can tell it from a
    // missing row; signed out they throw too.
    QCoro::Task<std::optional<Json>> fetchNotesDocRow(QString docId);
    QCoro::Task<std::optional<Json>> fetchNotesDocContent(QString docId);

    // Upserts the whole row, stamped `updatedAt` (UTC), by default now. The library sends the
    // time of the local save, so that a write sent late still counts from when it was made.
    QCoro::Task<bool> saveNotesDoc(Json content, std::optional<QString> folderId,
                                   std::optional<QString> icon, QString docId, QString name,
                                   bool nameManuallySet, QString preview,
                                   std::optional<Timestamp> updatedAt = std::nullopt);
    // None of these changes updated_at, so the list order stays.
    QCoro::Task<bool> setNotesDocIcon(QString docId, std::optional<QString> icon);
    QCoro::Task<bool> renameNotesDoc(QString docId, QString name, bool nameManuallySet);
    // The row's folder (none: the library's root).
    QCoro::Task<bool> moveNotesDoc(QString docId, std::optional<QString> folderId);
    // Name, icon and folder at once (a rename, icon or move sent again later).
    QCoro::Task<bool> setNotesDocEntry(QString docId, QString name, bool nameManuallySet,
                                       std::optional<QString> icon,
                                       std::optional<QString> folderId);
    // Withdraws the note's publication first; a failure there does not stop the delete.
    QCoro::Task<bool> deleteNotesDoc(QString docId);

private:
    // The user's rows, newest first: the columns, narrowed by the filters.
    QCoro::Task<QList<Json>> _list(const char* operation, QString columns,
                                   QList<QPair<QString, QString>> filters);
    // PATCH of the user's row with that id.
    QCoro::Task<bool> _update(const char* operation, QString docId, Json changes);
    // The user's row with these columns; throws when the request fails or nobody is signed in.
    QCoro::Task<std::optional<Json>> _fetchRow(QString docId, QString columns);

    BackendClient& m_client;
    Clock& m_clock;
    LazyPeer<ArtifactUnpublisher> m_unpublisher;
};

} // namespace tavora::notes
