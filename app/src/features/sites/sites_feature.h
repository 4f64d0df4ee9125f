#pragma once

namespace tavora {
class FeatureRegistry;
} // namespace tavora

namespace tavora::sites {

// Study sites: a notes document shown as a small learning web site.
void registerFeature(FeatureRegistry& registry);

} // namespace tavora::sites
