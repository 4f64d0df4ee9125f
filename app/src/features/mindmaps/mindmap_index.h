#pragma once

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <optional>
#include <qcoro/qcorotask.h>

#include "mindmaps_screens.h"
#include "src/core/json.h"
#include "src/core/ordered_map.h"
#include "src/shared/data/storage/outbox_store.h"
#include "src/shared/models/entities.h"

namespace tavora {
class Clock;
class RetryBackoff;
class WritesInFlight;
} // namespace tavora

namespace tavora::mindmaps {

class MindmapBackend;

// The user's mind maps as the library shows them: an index in memory, filled by the list
// loads, whose changes go straight to the backend's rows (never to the library file). One per
// engine, defined by the mind-map feature; other features reach it through this header.
//
// A list read before a local edit can arrive after it: maps edited (or deleted) here since
// the read began keep what was done here.
//
// With an outbox a whole map's save is kept on file before it is sent and until the backend
// has taken it: one that cannot reach the backend, or that a quit cuts off, is sent again by
// sendPending(), with the check the save asked for; a map written elsewhere meanwhile keeps
// both, this one as "<title> (conflicted copy)".
class MindmapIndex : public QObject {
    Q_OBJECT
public:
    MindmapIndex(MindmapBackend& backend, Clock& clock, QObject* parent = nullptr);
    ~MindmapIndex() override;

    // Where saves are kept until the backend has taken them; null: nowhere (the default).
    void setOutbox(OutboxStore* outbox);
    // Where the engine counts the saves under way (quitting waits a moment for them).
    void setWritesInFlight(WritesInFlight* writes);
    // Sends the signed-in user's kept saves (never another user's): at start, on reconnect and
    // sign-in, and after a failed send with a growing wait.
    void sendPending();
    // The map has a save kept here that the backend has not taken yet.
    bool isPending(const QString& mindmapId) const { return m_pending.contains(mindmapId); }
    bool isRetryPending() const;

    QList<FlashMindmap> allMindmaps() const { return m_maps.values(); }
    int mindmapCount() const { return int(m_maps.size()); }
    // Newest first; the empty text gives the maps at the library's root.
    QList<FlashMindmap> mindmapsForFolder(const QString& folderId) const;

    // Changed here (stamped now, except the icon), notified, then sent to the backend.
    QCoro::Task<FlashMindmap> createMindmap(QString folderId, QString title);
    QCoro::Task<> saveMindmap(FlashMindmap record);
    // An editor's save: written (and stamped now) unless the stored row's change time is no
    // longer `knownAt`, the time the editor last read or wrote, or when `overwrite`. A map
    // without a stored row is written. `storedAt`: the time written when saved.
    struct EditorSave {
        MindmapSaveOutcome outcome = MindmapSaveOutcome::failed;
        std::optional<Timestamp> storedAt;
    };
    QCoro::Task<EditorSave> saveEditedMindmap(FlashMindmap record, std::optional<Timestamp> knownAt,
                                              bool overwrite);
    QCoro::Task<> renameMindmap(QString mindmapId, QString title);
    QCoro::Task<> setMindmapIcon(QString mindmapId, std::optional<QString> icon);
    // Into another folder (the empty text: the root); the content stays where it is.
    QCoro::Task<> moveMindmap(QString mindmapId, QString folderId);
    // Sent to the backend even when the index does not hold the map.
    QCoro::Task<> deleteMindmap(QString mindmapId);

    // The list loads add and replace entries and never remove any; the full load keeps the
    // content of a map that was opened.
    QCoro::Task<> loadMindmapsForFolder(QString folderId);
    QCoro::Task<> loadAllMindmaps();
    // The map's stored content; none when it has none (or nobody is signed in). Throws when
    // the request fails.
    QCoro::Task<std::optional<Json>> loadMindmapContent(QString mindmapId);
    // The stored row with its content; none when there is none. Throws when the request fails.
    QCoro::Task<std::optional<FlashMindmap>> loadStoredMindmap(QString mindmapId);

    // The folder was deleted: its maps go to the root, stamped now (the backend moves their
    // rows with the folder's deletion).
    void moveFolderToRoot(const QString& folderId);
    // Empties the index (sign-out).
    void clear();

signals:
    void changed();
    // isPending() changed for some map.
    void pendingChanged();

private:
    void markEdited(const QString& mindmapId) { m_editedAt.insert(mindmapId, ++m_edits); }
    bool editedSince(const QString& mindmapId, quint64 since) const
    {
        return m_editedAt.value(mindmapId, 0) > since;
    }

    // Keeps a whole map's save in the outbox; its seq, 0 when it is not kept.
    QCoro::Task<qint64> keep(FlashMindmap record, std::optional<Timestamp> knownAt, bool overwrite);
    // After a send: the backend took it (the kept save goes), or it could not be reached.
    QCoro::Task<> settleKept(QString mindmapId, qint64 seq, bool taken);
    // Sends one kept save again; false when the backend could not be reached.
    QCoro::Task<bool> resend(OutboxEntry entry);
    // An unchecked save kept until the backend takes it; whether it took it.
    QCoro::Task<bool> sendKept(FlashMindmap record);
    QCoro::Task<> flushOutbox();
    void setPending(const QString& mindmapId, bool pending);

    MindmapBackend& m_backend;
    Clock& m_clock;
    QPointer<OutboxStore> m_outbox;
    RetryBackoff* m_retry = nullptr;
    bool m_flushing = false;
    bool m_flushAgain = false;
    QSet<QString> m_pending;
    OutboxClaims m_claims;
    QHash<QString, qint64> m_latestSeq; // the last save kept of each map
    // The times the outbox wrote maps at: an editor that last knew the map before that write
    // is not told it was written elsewhere.
    QHash<QString, Timestamp> m_resentAt;
    OrderedMap<QString, FlashMindmap> m_maps;
    quint64 m_edits = 0;
    QHash<QString, quint64> m_editedAt;
};

// The title of the copy kept of a map beside a newer one written elsewhere.
QString conflictedMindmapTitle(const QString& title);

} // namespace tavora::mindmaps
