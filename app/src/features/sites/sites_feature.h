#pragma once

namespace tavora {
class FeatureRegistry;
}

namespace tavora::sites {

// Study sites: a notes document shown as an interactive learning website.
void registerFeature(FeatureRegistry& registry);

} // namespace tavora::sites
