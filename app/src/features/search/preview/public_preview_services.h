#pragma once

#include "public_artifact_preview_page.h"

namespace tavora {
class EngineContext;
}

namespace tavora::search {

// The engine's backend and notes library for the preview; opens files in the browser.
PublicArtifactPreviewPage::Services publicPreviewServices(EngineContext& engine);

} // namespace tavora::search
