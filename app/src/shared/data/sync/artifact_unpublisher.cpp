#include "src/shared/data/sync/artifact_unpublisher.h"

#include "src/core/log.h"
#include "src/shared/data/rest_requests.h"

namespace tavora {

QCoro::Task<> unpublishBeforeDelete(ArtifactUnpublisher* unpublisher, QString sourceId,
                                    QString sourceType, QString itemWord)
{
    if (!unpublisher)
        co_return;
    try {
        auto pending = unpublisher->unpublishArtifact(sourceId, sourceType);
        co_await pending;
    } catch (...) {
        logLine(LogKind::Warning, QStringLiteral("Could not unpublish deleted ") + itemWord +
                                      QStringLiteral(": ") + rest_requests::caughtErrorText());
    }
}

} // namespace tavora
