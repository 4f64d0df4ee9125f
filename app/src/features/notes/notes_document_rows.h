#pragma once

#include <QList>
#include <QObject>
#include <QPair>
#include <QString>
#include <optional>
#include <qcoro/qcorotask.h>

#include "src/core/json.h"
#include "src/core/lazy_peer.h"

namespace tavora {
class ArtifactUnpublisher;
class BackendClient;
class Clock;
} // namespace tavora

namespace tavora::notes {

// The signed-in user's `notes_documents` rows, over the engine's backend client. Every request
// is limited to his own rows; none fails (a failure is logged as "❌ <operation> failed: ..."
// and gives the empty result: nothing, none, an empty list) and signed out nothing is sent.
// The local document file is the first copy, so a lost write loses nothing. One per engine,
// defined by the notes feature.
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

    // Upserts the whole row, stamped now (UTC).
    QCoro::Task<> saveNotesDoc(Json content, std::optional<QString> folderId,
                               std::optional<QString> icon, QString docId, QString name,
                               bool nameManuallySet, QString preview);
    // None of these changes updated_at, so the list order stays.
    QCoro::Task<> setNotesDocIcon(QString docId, std::optional<QString> icon);
    QCoro::Task<> renameNotesDoc(QString docId, QString name, bool nameManuallySet);
    // The row's folder (none: the library's root).
    QCoro::Task<> moveNotesDoc(QString docId, std::optional<QString> folderId);
    // Withdraws the note's publication first; a failure there does not stop the delete.
    QCoro::Task<> deleteNotesDoc(QString docId);

private:
    // The user's rows, newest first: the columns, narrowed by the filters.
    QCoro::Task<QList<Json>> _list(const char* operation, QString columns,
                                   QList<QPair<QString, QString>> filters);
    // PATCH of the user's row with that id.
    QCoro::Task<> _update(const char* operation, QString docId, Json changes);

    BackendClient& m_client;
    Clock& m_clock;
    LazyPeer<ArtifactUnpublisher> m_unpublisher;
};

} // namespace tavora::notes
