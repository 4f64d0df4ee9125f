/*
 * Forwards a request to unpublish an artifact to the sync engine and returns the engine's task, so
 * its outcome reaches the caller.
 */
#include "src/shared/data/supabase_artifact_unpublisher.h"

#include <utility>

#include "src/shared/data/supabase_sync.h"

namespace tavora {

SupabaseArtifactUnpublisher::SupabaseArtifactUnpublisher(SupabaseSync& sync) : m_sync(sync)
{
}

QCoro::Task<> SupabaseArtifactUnpublisher::unpublishArtifact(QString sourceId, QString sourceType)
{
    return m_sync.unpublishArtifact(std::move(sourceId), std::move(sourceType));
}

} // namespace tavora
