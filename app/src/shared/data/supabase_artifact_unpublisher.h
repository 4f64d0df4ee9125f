#pragma once

#include <QString>
#include <qcoro/qcorotask.h>

#include "src/shared/data/supabase_sync.h"

namespace tavora {

class EngineContext;

// Lets deletions of folders, notes and mind maps take their publication down through the
// engine's SupabaseSync, which is looked up at the call so that it is made on first use.
class SupabaseArtifactUnpublisher final : public ArtifactUnpublisher {
public:
    explicit SupabaseArtifactUnpublisher(EngineContext& engine);
    QCoro::Task<> unpublishArtifact(QString sourceId, QString sourceType) override;

private:
    EngineContext& m_engine;
};

// Provides the engine's ArtifactUnpublisher unless one was provided already (a test's).
void ensureArtifactUnpublisher(EngineContext& engine);

} // namespace tavora
