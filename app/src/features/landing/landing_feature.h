#pragma once

namespace tavora {
class FeatureRegistry;
} // namespace tavora

namespace tavora::landing {

// The welcome story of a signed-out user and the download page.
void registerFeature(FeatureRegistry& registry);

} // namespace tavora::landing
