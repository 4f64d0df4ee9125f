#pragma once

#include "src/features/cards/attachment_viewer.h"
#include "src/features/cards/cards_screens.h"

namespace tavora {
class EngineContext;
class FeatureRegistry;
} // namespace tavora

namespace tavora::cards {

// The engine's media for the attachment views: stored files, downloads and speech.
CardMedia cardMedia(EngineContext& engine);

// Card making: the composer page for `kCardComposerScreen`.
void registerFeature(FeatureRegistry& registry);

} // namespace tavora::cards
