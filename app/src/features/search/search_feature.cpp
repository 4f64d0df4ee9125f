#include "search_feature.h"

#include "preview/public_artifact_preview_page.h"
#include "preview/public_preview_services.h"
#include "src/multi_view_app.h"
#include "src/shell/feature_registry.h"
#include "src/shell/screen_request.h"

namespace tavora::search {

namespace {

QWidget* makePreview(WindowTree& window, const ScreenRequest& request)
{
    return new PublicArtifactPreviewPage(request.text(QStringLiteral("id")),
                                         request.text(QStringLiteral("title")), request.onBack,
                                         publicPreviewServices(window.engine()));
}

} // namespace

void registerFeature(FeatureRegistry& registry)
{
    registry.addPage(QString::fromLatin1(screens::kPublicPreview), makePreview);
}

} // namespace tavora::search
