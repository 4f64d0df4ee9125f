#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <optional>
#include <qcoro/qcorotask.h>

#include "mindmap_backend.h"
#include "src/core/json.h"
#include "src/core/lazy_peer.h"
#include "src/shared/models/entities.h"

namespace tavora {
class ArtifactUnpublisher;
class BackendClient;
class Clock;
} // namespace tavora

namespace tavora::mindmaps {

// The signed-in user's `mindmaps` rows, over the engine's backend client. Errors become empty
// results, signed out nothing is sent, and every request is limited to the user's own rows.
// One per engine, defined by the mind-map feature.
class MindmapRows : public QObject, public MindmapBackend {
    Q_OBJECT
public:
    // The unpublisher is found when a map is deleted; without one nothing is withdrawn.
    MindmapRows(BackendClient& client, Clock& clock, LazyPeer<ArtifactUnpublisher> unpublisher);
    ~MindmapRows() override;

    std::optional<QString> userId() const override;
    QCoro::Task<bool> saveMindmap(FlashMindmap record) override;
    QCoro::Task<QList<FlashMindmap>> loadMindmapsForFolder(QString folderId) override;
    QCoro::Task<QList<FlashMindmap>> loadAllMindmaps() override;
    // The same as fetchMindmapContent, but a failure is logged and reads as none.
    QCoro::Task<std::optional<FlashMindmap>> loadMindmapContent(QString mindmapId);
    QCoro::Task<std::optional<FlashMindmap>> fetchMindmapContent(QString mindmapId) override;
    QCoro::Task<std::optional<Timestamp>> fetchMindmapUpdatedAt(QString mindmapId) override;
    QCoro::Task<> renameMindmap(QString mindmapId, QString title) override;
    QCoro::Task<> setMindmapIcon(QString mindmapId, std::optional<QString> icon) override;
    QCoro::Task<> moveMindmap(QString mindmapId, QString folderId) override;
    QCoro::Task<> deleteMindmap(QString mindmapId) override;

private:
    // The user's maps without content, newest first; with a folder only that folder's.
    QCoro::Task<QList<FlashMindmap>> listMindmaps(QString operation,
                                                  std::optional<QString> folderId);
    // Sets the given columns of the user's mind-map row; a failure is logged as
    // "<operation> failed: ...".
    QCoro::Task<> updateMindmap(QString operation, QString mindmapId, Json changes);
    QList<FlashMindmap> mindmapsFromRows(const Json& rows);

    BackendClient& m_client;
    Clock& m_clock;
    LazyPeer<ArtifactUnpublisher> m_unpublisher;
};

} // namespace tavora::mindmaps
