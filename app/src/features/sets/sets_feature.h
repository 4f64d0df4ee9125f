#pragma once

namespace tavora {
class FeatureRegistry;
}

namespace tavora::sets {

// Registers the set page.
void registerFeature(FeatureRegistry& registry);

} // namespace tavora::sets
