#pragma once

namespace tavora {
class FeatureRegistry;
} // namespace tavora

namespace tavora::cards {

// Card making: the composer page for `screens::kCardComposer`.
void registerFeature(FeatureRegistry& registry);

} // namespace tavora::cards
