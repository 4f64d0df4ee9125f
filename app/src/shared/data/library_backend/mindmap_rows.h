#pragma once

#include <QList>
#include <QString>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

#include "src/core/json.h"
#include "src/shared/models/entities.h"

class QObject;

namespace tavora {

class BackendClient;
class Clock;
class SupabaseSync;

// The user's mind-map rows. Errors become empty results, signed out nothing is sent, and
// every request is limited to the user's own rows.
class MindmapRows {
public:
    // `owner` is the object that owns these rows; a delete stops when it is gone.
    MindmapRows(const QObject& owner, BackendClient& client, SupabaseSync& sync, Clock& clock,
                std::function<std::optional<QString>()> userId);

    QCoro::Task<> saveMindmap(FlashMindmap record);
    // Without content, newest first.
    QCoro::Task<QList<FlashMindmap>> loadMindmapsForFolder(QString folderId);
    QCoro::Task<QList<FlashMindmap>> loadAllMindmaps();
    QCoro::Task<std::optional<FlashMindmap>> loadMindmapContent(QString mindmapId);
    // The same, but a failed request throws.
    QCoro::Task<std::optional<FlashMindmap>> fetchMindmapContent(QString mindmapId);
    QCoro::Task<> renameMindmap(QString mindmapId, QString title);
    QCoro::Task<> setMindmapIcon(QString mindmapId, std::optional<QString> icon);
    // Withdraws the map's publication, then deletes its row.
    QCoro::Task<> deleteMindmap(QString mindmapId);

private:
    // The user's maps without content, newest first; with a folder only that folder's.
    QCoro::Task<QList<FlashMindmap>> listMindmaps(QString operation,
                                                  std::optional<QString> folderId);
    // Sets the given columns of the user's mind-map row; a failure is logged as
    // "<operation> failed: ...".
    QCoro::Task<> updateMindmap(QString operation, QString mindmapId, Json changes);
    QList<FlashMindmap> mindmapsFromRows(const Json& rows);

    const QObject& m_owner;
    BackendClient& m_client;
    SupabaseSync& m_sync;
    Clock& m_clock;
    std::function<std::optional<QString>()> m_userId;
};

} // namespace tavora
