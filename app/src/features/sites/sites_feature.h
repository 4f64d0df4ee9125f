#pragma once

namespace tavora {
class FeatureRegistry;
}

namespace tavora::sites {

// Study sites: nothing registers yet; the pieces are called by the hosts that use them.
void registerFeature(FeatureRegistry& registry);

} // namespace tavora::sites
