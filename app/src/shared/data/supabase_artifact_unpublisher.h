#pragma once

#include <QString>
#include <qcoro/qcorotask.h>

#include "src/shared/data/sync/artifact_unpublisher.h"

namespace tavora {

class SupabaseSync;

// Lets deletions of folders, notes and mind maps take their publication down through the
// engine's SupabaseSync.
class SupabaseArtifactUnpublisher final : public ArtifactUnpublisher {
public:
    explicit SupabaseArtifactUnpublisher(SupabaseSync& sync);
    QCoro::Task<> unpublishArtifact(QString sourceId, QString sourceType) override;

private:
    SupabaseSync& m_sync;
};

} // namespace tavora
