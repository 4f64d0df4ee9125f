#pragma once

namespace tavora {
class FeatureRegistry;
}

namespace tavora::sites {

// Study sites: nothing registers yet; the hosts call the site widgets directly.
void registerFeature(FeatureRegistry& registry);

} // namespace tavora::sites
