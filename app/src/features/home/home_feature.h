#pragma once

namespace tavora {
class FeatureRegistry;
}

namespace tavora::home {

// The home screen: its page (still a titled placeholder, over the design's owls) and the
// design check-in offered once the page first shows.
void registerFeature(FeatureRegistry& registry);

} // namespace tavora::home
