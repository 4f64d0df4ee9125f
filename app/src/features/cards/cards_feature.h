#pragma once

#include "attachment_viewer.h"

namespace tavora {
class EngineContext;
class FeatureRegistry;
} // namespace tavora

namespace tavora::cards {

// The engine's media for the attachment views: stored files, downloads and speech.
CardMedia cardMedia(EngineContext& engine);

// Card making: the composer page for `kCardComposerScreen` (cards_screens.h).
void registerFeature(FeatureRegistry& registry);

} // namespace tavora::cards
